// The main window's sections whose subsystems are not built yet: their page
// tables (every page a placeholder, the simple-mode redirects already in
// place) and the hooks the constructor, navigation and event filter call, as
// empty glue. A subsystem that arrives moves its section into its own
// gui/<sub>/main-window-<sub>.cpp and fills it. No section is pending now.
#include "gui/app/mainwindow.h"
