#include "tools/thrummel/VstLibrary.h"

namespace
{
// Looked up in this order: the newer name first, as hosts do, since a library that exports
// both means the same function by them.
constexpr const char* kEntryNames[] = {"VSTPluginMain", "main"};
} // namespace

PluginEntryProc VstLibrary::entry() const
{
    const char* name = entryName();
    return name ? reinterpret_cast<PluginEntryProc>(symbol(name)) : nullptr;
}

const char* VstLibrary::entryName() const
{
    for (const char* name : kEntryNames)
    {
        if (symbol(name))
        {
            return name;
        }
    }
    return nullptr;
}
