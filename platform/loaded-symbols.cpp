/*
 * Passes a symbol lookup to dlsym, starting behind this code's object.
 */
#include "platform/loaded-symbols.h"

#include <dlfcn.h>

void* OrvoPlatform::LoadedSymbols::nextDefinition(const char* symbol)
{
    return ::dlsym(RTLD_NEXT, symbol);
}
