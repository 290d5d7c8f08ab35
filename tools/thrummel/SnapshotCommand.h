#pragma once

#include "tools/thrummel/Arguments.h"

// thrummel snapshot OUT.png [--no-clobber] [--set NAME=VALUE]...
//
// Draws this build's own editor, with the parameters set as asked, in a window that exists
// only in memory and writes it to options.outputPath as an RGB PNG of the editor's size,
// through OutputFile as a render writes its sound.
// Returns the exit status; throws ToolError for what the user should hear about.
int runSnapshot(const Options& options);
