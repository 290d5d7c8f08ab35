#pragma once

#include "gui/GuiView.h"
#include "platform/Window.h"

#include <memory>

class FrameOwner;
class GuiBitmap;

// The root of an editor's window contents: it owns the native child window, keeps the
// views in drawing order (first drawn first, last on top) with the background bitmap, and
// hands presses, keys, wheel turns and drops to the right view.
//
// Drawing: a paint draws the background's damaged part and every view that touches the
// damage; an idle call redraws only the views that say they need it, and only after the
// first paint, so nothing is drawn before the system has asked for the window. Every paint,
// idle redraw, press and wheel turn gets a drawing context of its own, made on the window's
// surface and given back at once; the frame keeps no back buffer.
//
// Ownership: the frame holds one reference to each view (taken over from the caller of
// addView) and one to the background; the focus view is not retained. The owner is
// borrowed and outlives the frame. Used only on the thread that owns the window.
class GuiFrame : public GuiView, private platform::WindowListener
{
public:
    // bounds is the window's rectangle, (0, 0) and the editor's size; without a parent no
    // window is made and the frame draws nothing.
    GuiFrame(const GuiRect& newBounds, platform::SystemWindow newParentWindow, FrameOwner* newOwner);
    ~GuiFrame() override;

    void draw(DrawContext* context) override;
    void drawArea(DrawContext* context, const GuiRect& area) override;
    // A press ends any text edit first, even one on the view that is hit.
    void onMouseDown(DrawContext* context, GuiPoint& where) override;
    void redrawIfNeeded(DrawContext* context) override;
    std::int32_t onKeyDown(VstKeyCode& key) override;
    std::int32_t onKeyUp(VstKeyCode& key) override;
    bool onDrop(void** items, std::int32_t count, std::int32_t kind, GuiPoint& where) override;
    // The target is the view under the mouse, at the mouse's current location; `where` is not
    // used. Without a context one is made on the window for the call.
    bool onWheel(DrawContext* context, const GuiPoint& where, float distance) override;
    FrameOwner* getEditor() override { return owner; }

    // Takes over the caller's reference; false (and the caller keeps it) when the list
    // cannot grow.
    virtual bool addView(GuiView* view);
    // True whether or not the view was there; focus and modal views are not touched.
    virtual bool removeView(GuiView* view, bool withRelease = true);
    virtual bool removeAll(bool withRelease = true);
    virtual bool containsView(GuiView* view);
    virtual std::int32_t viewCount();
    // Null for an index outside 0 .. viewCount() - 1.
    virtual GuiView* viewAt(std::int32_t index);

    bool createWindow(platform::SystemWindow newParentWindow);
    bool setDropEnabled(bool flag);
    void setBackground(GuiBitmap* bitmap);
    GuiBitmap* getBackground() const { return background; }
    bool isOpen() const { return open; }
    void setOpen(bool flag) { open = flag; }
    platform::NativeWindow* getNativeWindow() const { return window.get(); }
    platform::SystemWindow getParentWindow() const { return parentWindow; }
    std::int32_t viewCapacity() const { return capacity; }

    GuiView* getFocusView() const { return focusView; }
    // The previous focus view, if any, loses its focus after the change; the new one is not
    // told anything by the frame.
    void setFocusView(GuiView* view);
    GuiView* getModalView() const { return modalView; }
    // False while another modal view is set; setModalView(nullptr) clears it first.
    bool setModalView(GuiView* view);

    // The host's idle call: redraws what needs it, once the first paint has happened.
    void idle();
    // Draws one view of the frame at once, or the whole frame for any other view or null.
    void paintNow(GuiView* view);
    bool anyNeedsRedraw();
    // Hands the window what has arrived for it; the owner's idle processing calls it.
    void dispatchPendingEvents();

    // The owner's idle processing; tracking loops call it on every pass.
    virtual void runIdleTasks();
    std::uint32_t getTicks();
    void beginEdit(std::int32_t tag);
    void endEdit(std::int32_t tag);
    // Mouse position relative to the window's top-left corner; always true.
    bool getMouseLocation(GuiPoint& p);
    // The last view whose closed bounds hold the mouse, mouse-enabled or not; the modal view
    // when one is set.
    GuiView* viewUnderMouse();
    // 0 puts back the shape shown before the first call, 1 to 6 are wait and the five
    // resize arrows; other values do nothing.
    void setCursorShape(std::int32_t shape);

    platform::SystemWindow findOuterWindow();
    bool getWindowPosition(std::int32_t& x, std::int32_t& y);
    bool getOuterRect(GuiRect& r);
    bool resize(std::int32_t width, std::int32_t height);

private:
    void windowPaint(platform::Surface& surface, const platform::WindowRect& damaged) override;
    void windowPress(platform::Surface& surface, platform::PressButton button, std::int32_t x,
                     std::int32_t y) override;
    void windowWheel(float distance) override;
    void windowDestroyed() override;
    bool windowDrop(platform::DropKind kind, void** items, std::int32_t count) override;
    bool windowEditColors(platform::EditColors& colors) override;

    // Runs draw(context) on a context over the window's surface; nothing without a window.
    template <typename Draw>
    void drawOnWindow(Draw&& drawWith);

    FrameOwner* owner;
    platform::SystemWindow parentWindow;
    GuiBitmap* background = nullptr;
    std::int32_t count = 0;
    std::int32_t capacity = 0;
    GuiView** views = nullptr;
    GuiView* modalView = nullptr;
    GuiView* focusView = nullptr;
    bool firstDrawPending = true;
    bool open = true;
    bool dropEnabled = false;
    std::unique_ptr<platform::NativeWindow> window;
    std::unique_ptr<platform::FrameSession> session;
};
