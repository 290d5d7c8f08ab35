#pragma once

#include <string>

// The library file --plugin means. Empty: the Thrummelgrinder plug-in installed with
// thrummel, found relative to the executable (beside it, in ../plugin as the build puts it,
// or in ../lib/vst as an installation does), else by name. A text with a '/' is a path; a
// bare name is a file in the current folder if there is one, else looked up, with or
// without its ".so" and ignoring case, in the folders of $VST_PATH (separated by ':'), then
// ~/.vst, /usr/local/lib/vst and /usr/lib/vst, each with its subfolders. Throws ToolError
// (ExitCode::kPlugin) when nothing is found.
std::string locatePlugin(const std::string& requested);
