// Fine: glue defines MainWindow members.
#include "gui/app/mainwindow.h"
