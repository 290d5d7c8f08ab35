#pragma once

#include "platform/Window.h"
#include "platform/WindowPixels.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Picture.h"

#include <memory>

#include <X11/Xlib.h>

// An editor's child window on X11. Internal to platform/x11; see X11WindowSystem.h for what
// it does and X11Connection.h for its connection and threads.
namespace platform::x11
{

class X11Window : public NativeWindow
{
public:
    // Null when the parent is not a usable window or the server refuses.
    static std::unique_ptr<X11Window> create(Window parent, std::int32_t width, std::int32_t height,
                                             WindowListener& listener, bool isSharedMemoryAllowed);
    ~X11Window() override;

    Surface* acquireSurface() override;
    void releaseSurface(Surface* surface) override;
    void getScreenOrigin(std::int32_t& x, std::int32_t& y) override;
    void setCursorShape(CursorShape shape) override;
    bool setDropEnabled(bool isEnabled) override;
    void dispatchPendingEvents() override;
    SystemWindow findOuterWindow() override;
    bool getOuterWindowPosition(std::int32_t& x, std::int32_t& y) override;
    bool getParentRect(WindowRect& rect) override;
    void setSize(std::int32_t newWidth, std::int32_t newHeight) override;
    void setSizeWithAncestors(std::int32_t newWidth, std::int32_t newHeight) override;
    bool wasFirstWindow() const override { return isFirst; }

    Window id() const { return window; }
    int connectionFd() const { return ConnectionNumber(connection->display()); }
    bool usesSharedMemory() const { return picture != nullptr && picture->usesSharedMemory(); }
    bool isDestroyed() const { return destroyed; }

    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

private:
    // One event for the listener, taken off the queue while the connection is locked and
    // handed out after it is unlocked (the listener draws, which locks it again).
    struct Delivery;

    X11Window(std::shared_ptr<X11Connection> newConnection, WindowListener& newListener, Window newParent,
              std::int32_t newWidth, std::int32_t newHeight);
    bool open(bool isSharedMemoryAllowed);
    // Puts the pixels that changed since the last time on screen, and with damaged also
    // that whole rectangle, which the server has lost.
    void present(const WindowRect* damaged);
    const std::uint32_t* rasterPixels() const;
    void resizeTo(std::int32_t newWidth, std::int32_t newHeight);
    // Answers false when the window is gone (also with the connection): nothing more to do.
    bool isUsable() const { return !destroyed && !connection->isLost(); }

    std::shared_ptr<X11Connection> connection;
    WindowListener& listener;
    Window parent;
    Window window = 0;
    GC gc = nullptr;
    Visual* visual = nullptr; // the parent's, and so the window's
    int depth = 0;
    Cursor cursor = 0;
    std::int32_t width;
    std::int32_t height;
    bool isFirst = false;
    bool isSharedMemoryWanted = true;
    bool destroyed = false;
    bool dropsEnabled = false;
    int pressDepth = 0; // presses and wheel turns being handled, nested
    // What the software surface draws on, and its copy in the server's format.
    WindowPixels pixels;
    std::unique_ptr<X11Picture> picture;
};

} // namespace platform::x11
