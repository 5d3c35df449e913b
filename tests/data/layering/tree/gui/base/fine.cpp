// Fine: the interface base uses the shared protocol.
#include "common/frame-reader.h"

#include <QString>
