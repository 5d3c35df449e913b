// The dynamic loader's view of the process's symbols (dlsym(3)).
#pragma once

namespace OrvoPlatform {

class LoadedSymbols
{
public:
    // The definition of a symbol that the loader finds after the caller's own
    // object: how a program that defines a library's function again reaches
    // the library's. Null when no later object defines it.
    static void* nextDefinition(const char* symbol);
};

} // namespace OrvoPlatform
