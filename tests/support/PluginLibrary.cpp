/*
 * Reports where the build put the plug-in library, and copies that library under a tagged name.
 */
#include "tests/support/PluginLibrary.h"

#include <fstream>

#ifndef THR_PLUGIN_FILE
#define THR_PLUGIN_FILE ""
#endif

std::string PluginLibrary::builtPath()
{
    return THR_PLUGIN_FILE;
}

std::string PluginLibrary::makePrivateCopy(const std::string& tag)
{
    const std::string source = builtPath();
    const std::string::size_type dot = source.rfind('.');
    // The tag goes before the last dot: lib/thr.so with tag a gives lib/thr-a.so.
    const std::string copy = source.substr(0, dot) + "-" + tag + source.substr(dot);
    std::ifstream in(source, std::ios::binary);
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return copy;
}
