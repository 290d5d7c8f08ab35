#pragma once

// Figures of the running test program that grow when something leaks: open file descriptors
// (X connections among them) and resident memory. For tests that repeat an action many times
// and compare before and after.
#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>
#endif

#if defined(_WIN32)

// Windows programs have no descriptor table to read: -1.
inline int countOpenFds()
{
    return -1;
}

inline int countOpenSockets()
{
    return -1;
}

// The working set, which is what Wine reports as the process's resident memory.
inline long residentBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    {
        return -1;
    }
    return static_cast<long>(counters.WorkingSetSize);
}

#else

namespace process_resources_detail
{
// Calls visit with the target of every open descriptor ("socket:[1234]", "/dev/null" ...).
template <typename Visit>
int forEachOpenFd(Visit visit)
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        const int own = dirfd(dir);
        while (const dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            {
                continue;
            }
            ++count;
            char target[256] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            if (readlink(path.c_str(), target, sizeof target - 1) > 0)
            {
                visit(target);
            }
        }
        closedir(dir);
    }
    return count;
}
} // namespace process_resources_detail

// Open descriptors of the process, not counting the one that reads the list.
inline int countOpenFds()
{
    return process_resources_detail::forEachOpenFd([](const char*) {});
}

// Open sockets: on Linux an X connection is one.
inline int countOpenSockets()
{
    int sockets = 0;
    process_resources_detail::forEachOpenFd(
        [&sockets](const char* target)
        {
            if (std::strncmp(target, "socket:", 7) == 0)
            {
                ++sockets;
            }
        });
    return sockets;
}

inline long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// System V shared-memory segments attached to the process (the X11 window's picture uses one
// where the server offers the extension).
inline int countAttachedSharedMemory()
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
    {
        if (line.find("/SYSV") != std::string::npos)
        {
            ++count;
        }
    }
    return count;
}

#endif
