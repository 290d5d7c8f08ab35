#pragma once

#include <cstddef>
#include <string>

// What thrummel needs from the operating system beyond files: the terminal, its own place
// on disk, and signals.

bool isStderrTerminal();

// The folder holding the running executable, or empty when the system will not say.
std::string executableFolder();

// Makes a write beyond the process's file-size limit, or into a pipe whose reader has gone,
// fail with an error the output code reports and cleans up after, instead of ending the
// process and leaving a partial file behind. Also makes SIGINT, SIGTERM and SIGHUP remove
// the partial file named by setPartialFile before the process ends by the signal as usual.
void prepareProcessSignals();

// The file a signal should remove: the output being written. Empty: none. Called only from
// the main thread; the signal handler reads a copy made here.
void setPartialFile(const std::string& path);

// Writes all count bytes to the descriptor, going on after partial and interrupted writes.
// False when a write fails; errno says why.
bool writeFully(int descriptor, const char* bytes, std::size_t count);
