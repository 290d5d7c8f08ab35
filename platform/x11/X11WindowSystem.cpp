/*
 * Connects the platform's window interface to X11: createWindow passes the host's parent id and
 * the shared-memory choice fixed at construction to X11Window::create, and describeWindow reads an
 * X11Window's state back for tests. systemWindowSystem answers one process-wide instance.
 */
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/X11Window.h"

#include <chrono>
#include <thread>

namespace platform::x11
{

namespace
{

// The software surface's own transfers; nothing to load or give back.
class X11FrameSession : public FrameSession
{
public:
    OptionalBlits optionalBlits() override { return loadOptionalBlits(); }
};

} // namespace

X11WindowSystem::X11WindowSystem(bool newIsSharedMemoryAllowed)
    : isSharedMemoryAllowed(newIsSharedMemoryAllowed)
{
}

std::unique_ptr<NativeWindow> X11WindowSystem::createWindow(SystemWindow parent, std::int32_t width,
                                                            std::int32_t height, WindowListener& listener)
{
    // The parent's opaque id is taken as the server's window id; a zero id, a non-positive size or
    // a failed open gives null.
    return X11Window::create(static_cast<Window>(parent.id), width, height, listener, isSharedMemoryAllowed);
}

std::unique_ptr<FrameSession> X11WindowSystem::openFrameSession()
{
    return std::make_unique<X11FrameSession>();
}

void X11WindowSystem::sleepMs(std::uint32_t durationMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}

bool describeWindow(NativeWindow& window, WindowFacts& facts)
{
    // Windows of other backends fail the cast and leave facts untouched.
    auto* own = dynamic_cast<X11Window*>(&window);
    if (own == nullptr)
    {
        return false;
    }
    facts.windowId = own->id();
    facts.connectionFd = own->connectionFd();
    facts.usesSharedMemory = own->usesSharedMemory();
    facts.isDestroyed = own->isDestroyed();
    return true;
}

} // namespace platform::x11

namespace platform
{

WindowSystem& systemWindowSystem()
{
    // Built once on first call, with shared memory allowed by the constructor's default.
    static x11::X11WindowSystem system;
    return system;
}

} // namespace platform
