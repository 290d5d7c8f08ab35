#pragma once

#include "platform/Window.h"

#include <cstdint>
#include <memory>

namespace platform::x11
{

// Editor windows on X11: each is a child of the window id the host passed, on a display
// connection of its own (the DISPLAY of the process), drawn by the software surface into
// memory and put on screen with XPutImage, through shared memory where the server offers
// it. Its events are handled in dispatchPendingEvents only: a plug-in has no thread of its
// own to wait on the connection, so the editor's idle call and the idle pump of a tracking
// loop call it. Expose becomes a paint of the damage (what arrived together merged), buttons
// 1 to 3 presses, buttons 4 and 5 the wheel, and the window's destruction (the host
// destroyed its own window first, or the connection broke) windowDestroyed. Called from
// inside a press, it hands out paints and the destruction only; further presses wait until
// the press is over.
class X11WindowSystem : public WindowSystem
{
public:
    // Without shared memory every picture goes through the connection (the fallback for
    // servers that do not offer it, or on another machine).
    explicit X11WindowSystem(bool newIsSharedMemoryAllowed = true);

    // Null for a none parent, without a display, or when the server refuses the window (a
    // parent id that is not a window, a visual without true colour).
    std::unique_ptr<NativeWindow> createWindow(SystemWindow parent, std::int32_t width, std::int32_t height,
                                               WindowListener& listener) override;
    std::unique_ptr<FrameSession> openFrameSession() override;
    void sleepMs(std::uint32_t durationMs) override;

private:
    bool isSharedMemoryAllowed;
};

// What a window made by X11WindowSystem shows of itself, for tests and diagnostics.
struct WindowFacts
{
    std::uintptr_t windowId; // the child window's id on the server
    int connectionFd;        // the socket of its display connection
    bool usesSharedMemory;   // pictures go through a shared-memory segment
    bool isDestroyed;        // destroyed by the system, or the connection broke
};

// False for a window that X11WindowSystem did not make.
bool describeWindow(NativeWindow& window, WindowFacts& facts);

} // namespace platform::x11
