#pragma once

#include <string>
#include <vector>

// thrummel snapshot OUT.png [--set NAME=VALUE]...
//
// Draws this build's own editor, with the parameters set as asked, in a window that exists
// only in memory and writes it as an RGB PNG of the editor's size. args are the words after
// "snapshot". Returns the exit status; throws ToolError for what the user should hear about.
int runSnapshot(const std::vector<std::string>& args);
