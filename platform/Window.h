#pragma once

#include "platform/Surface.h"

#include <cstdint>
#include <memory>

// The native window behind the GUI toolkit: one child window per editor frame, made inside
// a window that the host supplies, plus what the frame needs from the window system for its
// whole life.
//
// Coordinates: window coordinates are pixels from the window's top-left corner, x to the
// right and y downwards; a damaged rectangle is half-open (left and top inside, right and
// bottom outside), like every rectangle handed to a Surface. Screen coordinates are the
// same pixels from the screen's top-left corner.
//
// Threads and order: everything here runs on the thread that created the window, which is
// the thread on which the host calls the editor. The window never calls its listener from
// another thread and never on its own initiative: listener calls happen inside the host's
// own message handling (Windows), or inside dispatchPendingEvents, which the toolkit calls
// from its idle processing (systems without a callback thread of their own, and the
// headless window). A listener call never arrives while another one is running, except that
// a press handler may call dispatchPendingEvents itself (a control tracking the mouse keeps
// the window painting), and what that dispatches runs nested inside the press. After
// windowDestroyed no further call arrives.
namespace platform
{

// A window of the system that this code did not make (the host's window, or one of its
// ancestors): a window handle on Windows, a window id on X11. Never destroyed here.
struct SystemWindow
{
    std::uintptr_t id = 0;

    static SystemWindow fromPointer(void* handle) { return {reinterpret_cast<std::uintptr_t>(handle)}; }
    void* toPointer() const { return reinterpret_cast<void*>(id); }
    bool isNone() const { return id == 0; }
};

struct WindowRect
{
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

enum class PressButton
{
    Left,
    Middle,
    Right
};

// The pointer shapes a frame may ask for. Saved puts back the shape that was showing when
// the window was first asked for a shape.
enum class CursorShape
{
    Saved,
    Wait,
    SizeWestEast,
    SizeNorthSouth,
    SizeAll,
    SizeNorthEastSouthWest,
    SizeNorthWestSouthEast
};

// What is dropped on the window. Files: items is an array of count zero-terminated paths.
// Text: items holds one pointer to the text, and count is the size in bytes of the block
// that holds it (at least the text's length plus its terminator). items and what it points
// to are valid during the call only.
enum class DropKind
{
    Files = 0,
    Text = 1
};

// Colours of a native text-entry field that the window hosts; see WindowListener.
struct EditColors
{
    ColorRef text;
    ColorRef background;
};

// Implemented by the owner of a window (the frame). The surfaces handed in belong to the
// window and are valid during the call only.
class WindowListener
{
public:
    virtual ~WindowListener() = default;

    // The system asks for the damaged part of the window to be drawn. Never called for an
    // empty damage.
    virtual void windowPaint(Surface& surface, const WindowRect& damaged) = 0;
    // A button went down at (x, y), window coordinates.
    virtual void windowPress(Surface& surface, PressButton button, std::int32_t x, std::int32_t y) = 0;
    // The wheel turned over the window: positive away from the user, one per notch. Only
    // systems that deliver the wheel to the window call it (X11); on Windows the wheel
    // reaches the frame from the host, through the editor.
    virtual void windowWheel(float distance) = 0;
    // The system destroyed the window (its parent went away, for one); the NativeWindow
    // object stays until its owner deletes it, but it draws nothing more.
    virtual void windowDestroyed() = 0;
    // Something was dropped on the window while drops are enabled; true when it was taken.
    // The drop location is wherever the pointer is now.
    virtual bool windowDrop(DropKind kind, void** items, std::int32_t count) = 0;
    // A native text-entry field inside the window is about to paint: false when the
    // listener has no text being edited, and the field then keeps the system's colours.
    virtual bool windowEditColors(EditColors& colors) = 0;
};

class EditField;
class EditFieldListener;
struct EditFieldSetup;

class NativeWindow
{
public:
    // Destroys the window (the listener hears nothing of it) and gives back what it used.
    virtual ~NativeWindow() = default;

    // A surface on the window outside a paint: for idle redraws, presses and wheel turns.
    // What is drawn on it is on screen once it is released. Null when none can be had.
    virtual Surface* acquireSurface() = 0;
    virtual void releaseSurface(Surface* surface) = 0;

    // Screen position of the window's top-left corner.
    virtual void getScreenOrigin(std::int32_t& x, std::int32_t& y) = 0;
    virtual void setCursorShape(CursorShape shape) = 0;
    // Starts or stops taking drops; answers false when the window can no longer take them.
    virtual bool setDropEnabled(bool isEnabled) = 0;
    // Hands the listener what has arrived for this window (Windows: one pending paint of
    // the thread; X11: everything queued on the window's connection, damage that arrived
    // together merged into one paint; headless: the events a test queued). Called by the
    // idle processing, also from inside a press.
    virtual void dispatchPendingEvents() = 0;

    // Size and place, for editors that change size. The outer window is the nearest
    // ancestor-or-self that has a title bar, has no parent, or whose parent differs from
    // this window's size by more than 60 pixels in width or height; none when there is none.
    virtual SystemWindow findOuterWindow() = 0;
    // Top-left corner of the outer window in its parent's client coordinates.
    virtual bool getOuterWindowPosition(std::int32_t& x, std::int32_t& y) = 0;
    // The parent window's rectangle in the coordinates of the parent's parent.
    virtual bool getParentRect(WindowRect& rect) = 0;
    // Resizes this window alone, keeping its position.
    virtual void setSize(std::int32_t width, std::int32_t height) = 0;
    // Resizes this window and, where the host gave no way to do it, the chain of windows
    // around it, keeping the difference in size each had from its child.
    virtual void setSizeWithAncestors(std::int32_t width, std::int32_t height) = 0;

    // True when this window was the first of the process's open windows, the one that set
    // up what they share (the window class, on Windows).
    virtual bool wasFirstWindow() const = 0;

    // A native text-entry field over setup.rect (platform/EditField.h); null where the system
    // offers none, and the toolkit then edits in a field of its own.
    virtual std::unique_ptr<EditField> createEditField(const EditFieldSetup& setup,
                                                       EditFieldListener& listener);
};

// What a frame holds from the window system from its construction to its destruction,
// with a window or without: on Windows the thread's OLE initialisation (drops need it)
// and its own load of the optional drawing library. Deleting it gives both back.
class FrameSession
{
public:
    virtual ~FrameSession() = default;
    // The optional transfers as loaded for this frame; each may be null.
    virtual OptionalBlits optionalBlits() = 0;
};

// What an editor holds from the window system for its whole life, open or closed: on
// Windows one OLE initialisation of its thread, balanced when the session is deleted, so
// that OLE stays ready for the drop targets of the frames it opens. Nothing elsewhere.
class EditorSession
{
public:
    virtual ~EditorSession() = default;
};

class WindowSystem
{
public:
    virtual ~WindowSystem() = default;

    // A visible child window of width × height at (0, 0) of parent, with listener (not
    // owned, outlives the window); null for a none parent.
    virtual std::unique_ptr<NativeWindow> createWindow(SystemWindow parent, std::int32_t width,
                                                       std::int32_t height, WindowListener& listener) = 0;
    virtual std::unique_ptr<FrameSession> openFrameSession() = 0;
    // Null where the system needs nothing held for an editor.
    virtual std::unique_ptr<EditorSession> openEditorSession() { return nullptr; }
    virtual void sleepMs(std::uint32_t durationMs) = 0;
};

// The system's windows, from the backend the build uses.
WindowSystem& systemWindowSystem();
// The window system the toolkit uses: the system's, unless a test installed its own.
WindowSystem& currentWindowSystem();
// Installs a replacement (not owned); null puts the system's back.
void setWindowSystem(WindowSystem* replacement);

} // namespace platform
