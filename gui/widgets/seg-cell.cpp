#include "gui/widgets/seg-cell.h"
