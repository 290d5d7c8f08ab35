#include "tools/thrummel/System.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
// The partial output's path for the signal handler, which may not touch a std::string.
// Written by setPartialFile with the signals blocked, so the handler never sees half a path.
char gPartialPath[PATH_MAX + 1] = {};

extern "C" void removePartialAndDie(int signalNumber)
{
    if (gPartialPath[0] != '\0')
    {
        unlink(gPartialPath);
    }
    // End the way the signal would have ended the process, so that the shell sees it.
    std::signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

sigset_t interruptSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    {
        sigaddset(&set, signalNumber);
    }
    return set;
}
} // namespace

bool isStderrTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

std::string executableFolder()
{
    char path[PATH_MAX + 1] = {};
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0)
    {
        return {};
    }
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/'));
}

void prepareProcessSignals()
{
    // With these ignored, the write that crosses the limit returns EFBIG, and a write into a
    // closed pipe EPIPE.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction action = {};
    action.sa_handler = removePartialAndDie;
    action.sa_mask = interruptSignals();
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
    {
        sigaction(signalNumber, &action, nullptr);
    }
}

void setPartialFile(const std::string& path)
{
    // Worker threads leave the signals to the main thread's handler, which this blocks.
    const sigset_t set = interruptSignals();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    const std::size_t length = std::min(path.size(), static_cast<std::size_t>(PATH_MAX));
    std::memcpy(gPartialPath, path.data(), length);
    gPartialPath[length] = '\0';
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

bool writeFully(int descriptor, const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t put = write(descriptor, bytes + done, count - done);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}
