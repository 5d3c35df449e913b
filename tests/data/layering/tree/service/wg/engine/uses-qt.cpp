// Bad: the engine builds without Qt.
#include <QString>
