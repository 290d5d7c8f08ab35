/*
 * Loads the library with LoadLibraryA, finds symbols with GetProcAddress and frees it with
 * FreeLibrary.
 */
#include "tools/thrummel/VstLibrary.h"

#include <windows.h>

VstLibrary::VstLibrary(const std::string& path)
    : handle(LoadLibraryA(path.c_str()))
{
    if (!handle)
    {
        // Only the numeric error code is recorded, not its message.
        loadError = "LoadLibrary failed with error " + std::to_string(GetLastError());
    }
}

VstLibrary::~VstLibrary()
{
    if (handle)
    {
        FreeLibrary(static_cast<HMODULE>(handle));
    }
}

void* VstLibrary::symbol(const char* name) const
{
    return handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name)) : nullptr;
}
