// Bad: a page includes the main window.
#include "gui/app/mainwindow.h"
