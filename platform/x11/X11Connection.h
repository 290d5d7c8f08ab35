#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <X11/Xlib.h>

// X.h names a class of XQueryBestSize CursorShape, which is the window contract's enum of
// pointer shapes; nothing here asks for the best size.
#undef CursorShape

// One connection to the X server, opened by an editor window for itself. Internal to
// platform/x11.
//
// One connection per window rather than one per process with a use count: each window's
// events then arrive in a queue of their own, so dispatching one frame's events never hands
// another frame's paints or presses to the wrong thread or nests them inside a press they
// have nothing to do with; closing the connection gives back every server resource the
// window made (window, graphics context, shared-memory attachment) even when the host
// destroyed things under us; and a connection that breaks takes down one editor, not all
// of them. The price is one socket per open editor, which hosts can afford.
//
// Threads: the process may never have called XInitThreads (it must be the first Xlib call
// of the process, and the host made its own calls long before a plug-in is loaded; calling
// it late is undefined), so Xlib's own locking cannot be relied on. Every Xlib call on a
// connection is made with lock() held instead: the window's own thread normally, and the
// input queries of a tracking loop, which may come from another thread. Opening and closing
// connections and installing the process-wide error handlers are serialised among
// themselves.
//
// Errors: Xlib reports protocol errors and a broken connection through handlers that are
// shared by the whole process. While any connection of ours is open, ours are installed;
// they count errors that arrive on our connections (requests on a window the host has
// destroyed, for one) and pass every other error on to the handler that was installed
// before, so the host's own error handling is unchanged. A broken connection marks the
// connection lost instead of ending the process; see X11Connection.cpp for what that needs
// from the library.
namespace platform::x11
{

class X11Connection
{
public:
    // Null when no display can be opened (no DISPLAY, no server, too many of ours open).
    static std::shared_ptr<X11Connection> open();
    ~X11Connection();

    Display* display() const { return xDisplay; }
    std::mutex& lock() { return mutex; }
    Window root() const { return rootWindow; }
    // The modifier bit of the Alt keys in this server's keyboard mapping.
    unsigned altMask() const { return altModifierMask; }

    // True once the connection broke: every request since then has been dropped.
    bool isLost() const;
    // Protocol errors that arrived on this connection so far. Compare before and after an
    // XSync to learn whether the requests in between failed.
    int errorCount() const;

    // Tick count (see X11Input.cpp) at which the newest press on this connection's window
    // was handed out, for double-click timing.
    std::atomic<std::uint32_t> lastPressMs{0};

    // The connection that input queries use: the one whose press this thread is handling,
    // else the newest one open; null when none is.
    static std::shared_ptr<X11Connection> forInput();
    // Marks this connection as the one whose press the calling thread handles, for the
    // lifetime of the object.
    class PressScope
    {
    public:
        explicit PressScope(const std::shared_ptr<X11Connection>& connection);
        ~PressScope();
        PressScope(const PressScope&) = delete;
        PressScope& operator=(const PressScope&) = delete;

    private:
        std::weak_ptr<X11Connection> previous;
    };

    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

private:
    X11Connection(Display* newDisplay, int newSlot);

    Display* xDisplay;
    int slot; // index into the table the error handlers read
    std::mutex mutex;
    Window rootWindow;
    unsigned altModifierMask;
};

// Milliseconds of the monotonic clock, wrapping at 2^32: the tick count of the X11 input.
std::uint32_t tickCountMs();

} // namespace platform::x11
