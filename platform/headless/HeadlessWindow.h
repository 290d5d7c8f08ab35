#pragma once

#include "platform/Window.h"
#include "platform/WindowPixels.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{

class HeadlessWindowSystem;

// A window that exists only in memory, drawn with the build's own surface (GDI on Windows,
// the software surface elsewhere): a test or a picture writer asks for paints, presses and
// drops and reads the pixels back. Events either run at once (paint, press, drop) or wait
// in a queue until dispatchPendingEvents, as a system's queued events do.
class HeadlessWindow : public NativeWindow
{
public:
    HeadlessWindow(HeadlessWindowSystem& newSystem, SystemWindow newParent, std::int32_t newWidth,
                   std::int32_t newHeight, WindowListener& newListener, bool newIsFirst);
    ~HeadlessWindow() override;

    // Events, run now. A paint of an empty rectangle, and anything after the window was
    // destroyed, reaches nobody.
    void paint(const WindowRect& damaged);
    void press(PressButton button, std::int32_t x, std::int32_t y);
    // False without reaching the listener while drops are off.
    bool drop(DropKind kind, void** items, std::int32_t count);
    // The system destroys the window, as when the host closes its own window first.
    void destroyBySystem();
    // Events that wait for dispatchPendingEvents.
    void queuePaint(const WindowRect& damaged);
    void queuePress(PressButton button, std::int32_t x, std::int32_t y);

    // Colour of a pixel of the window; kInvalidColor outside it.
    ColorRef pixel(std::int32_t x, std::int32_t y);
    std::int32_t getWidth() const { return width; }
    std::int32_t getHeight() const { return height; }
    SystemWindow getParent() const { return parent; }
    void setScreenOrigin(std::int32_t x, std::int32_t y);
    // acquireSurface calls so far (paints draw on a surface of their own and do not count).
    int surfaceAcquisitions() const { return acquisitions; }
    // Paints that reached the listener, run now or dispatched from the queue.
    int paintCount() const { return paints; }
    int dispatchCalls() const { return dispatches; }
    bool isDropEnabled() const { return dropsEnabled; }
    bool isDestroyed() const { return destroyed; }
    CursorShape getCursorShape() const { return cursorShape; }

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

    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;

private:
    struct QueuedEvent
    {
        bool isPaint;
        WindowRect damaged;
        PressButton button;
        std::int32_t x;
        std::int32_t y;
    };

    Surface* beginDrawing();
    void endDrawing();
    void makePixels();
    void log(const std::string& entry);

    HeadlessWindowSystem& system;
    SystemWindow parent;
    WindowListener& listener;
    std::int32_t width;
    std::int32_t height;
    bool isFirst;
    WindowPixels picture;
    int acquisitions = 0;
    int paints = 0;
    int dispatches = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    bool dropsEnabled = false;
    bool destroyed = false;
    CursorShape cursorShape = CursorShape::Saved;
    std::vector<QueuedEvent> queue;
};

// Makes headless windows and keeps a log of what the windows and frame sessions were asked
// to do, in order, for tests of who does what when.
class HeadlessWindowSystem : public WindowSystem
{
public:
    std::unique_ptr<NativeWindow> createWindow(SystemWindow parent, std::int32_t width, std::int32_t height,
                                               WindowListener& listener) override;
    std::unique_ptr<FrameSession> openFrameSession() override;
    std::unique_ptr<EditorSession> openEditorSession() override;
    // Adds to sleptMs instead of sleeping, so that scripted runs stay fast and exact.
    void sleepMs(std::uint32_t durationMs) override { sleptMs += durationMs; }

    // The most recently created window that still exists; null when there is none.
    HeadlessWindow* newestWindow() const { return windows.empty() ? nullptr : windows.back(); }
    int openWindows() const { return static_cast<int>(windows.size()); }
    // The windows that still exist inside parent, in creation order.
    std::vector<HeadlessWindow*> windowsIn(SystemWindow parent) const;
    int openSessions() const { return sessions; }
    int openEditorSessions() const { return editorSessions; }

    std::vector<std::string> log;
    std::uint32_t sleptMs = 0;

private:
    friend class HeadlessWindow;
    friend class HeadlessFrameSession;
    friend class HeadlessEditorSession;
    std::vector<HeadlessWindow*> windows; // in creation order
    int sessions = 0;
    int editorSessions = 0;
};

} // namespace platform
