/*
 * Implements in-memory windows and the headless system that tracks them. Each window adds itself
 * to the system's list when built and removes itself when destroyed. Frame and editor sessions
 * count themselves up and down in their constructors and destructors. A window's events call its
 * listener at once or wait in a queue until dispatchPendingEvents. Paints and presses draw through
 * the window's WindowPixels, so an acquireSurface inside a paint gets the same surface. Creation,
 * destruction, cursor, drop and size changes and frame sessions append lines to the system's log,
 * in order.
 */
#include "platform/headless/HeadlessWindow.h"

#include <algorithm>
#include <new>

namespace platform
{

class HeadlessFrameSession : public FrameSession
{
public:
    explicit HeadlessFrameSession(HeadlessWindowSystem& newSystem)
        : system(newSystem)
    {
        // This count and log entry pair with the destructor's, so openSessions is zero again once
        // every session object is gone.
        ++system.sessions;
        system.log.push_back("session opened");
    }
    ~HeadlessFrameSession() override
    {
        --system.sessions;
        system.log.push_back("session closed");
    }
    OptionalBlits optionalBlits() override { return loadOptionalBlits(); }

private:
    HeadlessWindowSystem& system;
};

class HeadlessEditorSession : public EditorSession
{
public:
    explicit HeadlessEditorSession(HeadlessWindowSystem& newSystem)
        : system(newSystem)
    {
        ++system.editorSessions;
    }
    ~HeadlessEditorSession() override { --system.editorSessions; }

private:
    HeadlessWindowSystem& system;
};

std::unique_ptr<NativeWindow> HeadlessWindowSystem::createWindow(SystemWindow parent, std::int32_t width,
                                                                 std::int32_t height,
                                                                 WindowListener& listener)
{
    if (parent.isNone())
    {
        return nullptr;
    }
    // isFirst is true only when no window exists at this moment, so after all windows are
    // destroyed the next one counts as first again.
    return std::make_unique<HeadlessWindow>(*this, parent, width, height, listener, windows.empty());
}

std::vector<HeadlessWindow*> HeadlessWindowSystem::windowsIn(SystemWindow parent) const
{
    std::vector<HeadlessWindow*> inside;
    for (HeadlessWindow* window : windows)
    {
        if (window->getParent().id == parent.id)
        {
            inside.push_back(window);
        }
    }
    return inside;
}

std::unique_ptr<FrameSession> HeadlessWindowSystem::openFrameSession()
{
    return std::make_unique<HeadlessFrameSession>(*this);
}

std::unique_ptr<EditorSession> HeadlessWindowSystem::openEditorSession()
{
    return std::make_unique<HeadlessEditorSession>(*this);
}

HeadlessWindow::HeadlessWindow(HeadlessWindowSystem& newSystem, SystemWindow newParent, std::int32_t newWidth,
                               std::int32_t newHeight, WindowListener& newListener, bool newIsFirst)
    : system(newSystem)
    , parent(newParent)
    , listener(newListener)
    , width(newWidth)
    , height(newHeight)
    , isFirst(newIsFirst)
{
    // Registered first; the destructor removes this pointer, so the list holds only live windows.
    system.windows.push_back(this);
    makePixels();
    log("window created");
}

HeadlessWindow::~HeadlessWindow()
{
    auto& windows = system.windows;
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    log("window destroyed");
}

void HeadlessWindow::log(const std::string& entry)
{
    system.log.push_back(entry);
}

void HeadlessWindow::makePixels()
{
    picture.resize(width, height);
}

Surface* HeadlessWindow::beginDrawing()
{
    return picture.beginDrawing();
}

void HeadlessWindow::endDrawing()
{
    picture.endDrawing();
}

void HeadlessWindow::paint(const WindowRect& damaged)
{
    // A right edge not beyond the left, or a bottom not below the top, makes an empty rectangle,
    // e.g. left 5 and right 5, and nothing is drawn.
    if (destroyed || damaged.left >= damaged.right || damaged.top >= damaged.bottom)
    {
        return;
    }
    Surface* surface = beginDrawing();
    // When no surface can be made, the listener is not called and the paint is not counted.
    if (surface != nullptr)
    {
        ++paints;
        listener.windowPaint(*surface, damaged);
        endDrawing();
    }
}

void HeadlessWindow::press(PressButton button, std::int32_t x, std::int32_t y)
{
    if (destroyed)
    {
        return;
    }
    Surface* surface = beginDrawing();
    if (surface != nullptr)
    {
        listener.windowPress(*surface, button, x, y);
        endDrawing();
    }
}

bool HeadlessWindow::drop(DropKind kind, void** items, std::int32_t count)
{
    // Short-circuit: the listener is asked only while the window lives and drops are on, and its
    // answer is returned.
    return !destroyed && dropsEnabled && listener.windowDrop(kind, items, count);
}

void HeadlessWindow::destroyBySystem()
{
    // Only the first call marks the window and tells the listener; later calls do nothing.
    if (!destroyed)
    {
        destroyed = true;
        listener.windowDestroyed();
    }
}

void HeadlessWindow::queuePaint(const WindowRect& damaged)
{
    // For a paint the button and position are filler; dispatch reads only damaged.
    queue.push_back({true, damaged, PressButton::Left, 0, 0});
}

void HeadlessWindow::queuePress(PressButton button, std::int32_t x, std::int32_t y)
{
    queue.push_back({false, {}, button, x, y});
}

void HeadlessWindow::dispatchPendingEvents()
{
    // Counted even when the queue is empty.
    ++dispatches;
    // Events queued while these run wait for the next call, as new messages would.
    std::vector<QueuedEvent> due;
    due.swap(queue);
    for (const QueuedEvent& event : due)
    {
        if (event.isPaint)
        {
            paint(event.damaged);
        }
        else
        {
            press(event.button, event.x, event.y);
        }
    }
}

ColorRef HeadlessWindow::pixel(std::int32_t x, std::int32_t y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
    {
        return kInvalidColor;
    }
    // A surface of its own, so that a clip rectangle left by a drawing context does not hide
    // the pixel; while a drawing is under way its surface is the only way to the bitmap.
    if (Surface* under = picture.currentDrawing())
    {
        return under->getPixel(x, y);
    }
    // No drawing is under way, so a surface is made just for this read and given back at once.
    Surface* surface = beginDrawing();
    if (surface == nullptr)
    {
        return kInvalidColor;
    }
    const ColorRef color = surface->getPixel(x, y);
    endDrawing();
    return color;
}

void HeadlessWindow::setScreenOrigin(std::int32_t x, std::int32_t y)
{
    originX = x;
    originY = y;
}

Surface* HeadlessWindow::acquireSurface()
{
    // Counted even when no surface can be had, in which case null is returned.
    ++acquisitions;
    return beginDrawing();
}

void HeadlessWindow::releaseSurface(Surface* surface)
{
    // Only a surface that was actually handed out ends a drawing, which keeps the depth balanced
    // when acquireSurface returned null.
    if (surface != nullptr)
    {
        endDrawing();
    }
}

void HeadlessWindow::getScreenOrigin(std::int32_t& x, std::int32_t& y)
{
    x = originX;
    y = originY;
}

void HeadlessWindow::setCursorShape(CursorShape shape)
{
    cursorShape = shape;
    log("cursor " + std::to_string(static_cast<int>(shape)));
}

bool HeadlessWindow::setDropEnabled(bool isEnabled)
{
    dropsEnabled = isEnabled;
    log(isEnabled ? "drops on" : "drops off");
    // The flag is stored even after destruction, but the answer is false then.
    return !destroyed;
}

// The host's window stands at the screen's corner and is the outer window itself.
SystemWindow HeadlessWindow::findOuterWindow()
{
    return parent;
}

bool HeadlessWindow::getOuterWindowPosition(std::int32_t& x, std::int32_t& y)
{
    x = 0;
    y = 0;
    return true;
}

bool HeadlessWindow::getParentRect(WindowRect& rect)
{
    // The window's own current size stands for the parent's area.
    rect = {0, 0, width, height};
    return true;
}

void HeadlessWindow::setSize(std::int32_t newWidth, std::int32_t newHeight)
{
    width = newWidth;
    height = newHeight;
    // A fresh black bitmap replaces the picture, so anything drawn before is lost.
    makePixels();
    log("size " + std::to_string(width) + "x" + std::to_string(height));
}

void HeadlessWindow::setSizeWithAncestors(std::int32_t newWidth, std::int32_t newHeight)
{
    width = newWidth;
    height = newHeight;
    makePixels();
    log("size with ancestors " + std::to_string(width) + "x" + std::to_string(height));
}

} // namespace platform
