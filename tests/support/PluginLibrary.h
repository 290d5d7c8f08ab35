#pragma once

#include "tools/thrummel/VstLibrary.h"

#include <string>

// The built plug-in library for the tests, loaded through the same loader thrummel uses.
class PluginLibrary : public VstLibrary
{
public:
    using VstLibrary::VstLibrary;

    // Where the build put the plug-in library.
    static std::string builtPath();
    // Copies the built library to a fresh file, so that loading the copy gives a module with
    // library-wide state of its own. The caller removes the file.
    static std::string makePrivateCopy(const std::string& tag);
};
