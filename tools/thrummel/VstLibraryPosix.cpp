/*
 * Loads the library with dlopen, binding every symbol at once and keeping them private to it, and
 * unloads it with dlclose.
 */
#include "tools/thrummel/VstLibrary.h"

#include <dlfcn.h>

VstLibrary::VstLibrary(const std::string& path)
    : handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (!handle)
    {
        const char* reason = dlerror();
        loadError = reason ? reason : "unknown reason";
    }
}

VstLibrary::~VstLibrary()
{
    if (handle)
    {
        dlclose(handle);
    }
}

void* VstLibrary::symbol(const char* name) const
{
    return handle ? dlsym(handle, name) : nullptr;
}
