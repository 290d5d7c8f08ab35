/*
 * Implements the root view that owns a native child window and the ordered list of views drawn on
 * it. The constructor opens a frame session and creates the window, registering this frame as its
 * listener; window paints, presses, wheel turns and drops come back through the window* callbacks,
 * which wrap the system surface in a DrawContext and pass on to draw, drawArea, onMouseDown,
 * onWheel and onDrop. Views live in a realloc-grown array in drawing order, and input is searched
 * from the last entry down. A modal view, when set, takes presses and idle redraws ahead of the
 * list. Any draw clears firstDrawPending, which idle waits on.
 */
#include "gui/GuiFrame.h"

#include "gui/DrawContext.h"
#include "gui/FrameOwner.h"
#include "gui/GuiBitmap.h"
#include "gui/TextEditColors.h"
#include "platform/Input.h"

#include <cstdlib>

namespace
{

// The view list grows by this many slots at a time.
constexpr std::int32_t kViewSlotStep = 20;

// The highest shape value setCursorShape passes to the window; any larger value is ignored.
constexpr std::int32_t kLastCursorShape =
    static_cast<std::int32_t>(platform::CursorShape::SizeNorthWestSouthEast);

} // namespace

// The session is opened before the window, so the drawing entries are stored before the window
// exists; with no parent, createWindow returns false and the frame stays windowless.
GuiFrame::GuiFrame(const GuiRect& newBounds, platform::SystemWindow newParentWindow, FrameOwner* newOwner)
    : GuiView(newBounds)
    , owner(newOwner)
    , parentWindow(newParentWindow)
{
    // Every frame loads the optional drawing entries for itself; they are shared by the
    // whole process, so the newest frame's load is the one in use. Each entry is replaced in
    // one store: another user-interface thread may be drawing with it meanwhile.
    session = platform::currentWindowSystem().openFrameSession();
    // With no session an empty set is stored, so the previous frame's entries are replaced either
    // way.
    setOptionalDrawingEntries(session != nullptr ? session->optionalBlits() : platform::OptionalBlits{});
    createWindow(parentWindow);
}

// Cursor reset and drop disabling need the window, so they run before it is released; removeAll
// also ends any focus edit and releases the frame's reference on each view.
GuiFrame::~GuiFrame()
{
    setCursorShape(0);
    setDropEnabled(false);
    removeAll(true);
    setBackground(nullptr);
    session.reset();
    // The window goes last: whatever the system sends while it is destroyed no longer
    // reaches this frame.
    window.reset();
}

bool GuiFrame::createWindow(platform::SystemWindow newParentWindow)
{
    // With no parent, the stored parent and window keep their old values.
    if (newParentWindow.isNone())
    {
        return false;
    }
    parentWindow = newParentWindow;
    window =
        platform::currentWindowSystem().createWindow(parentWindow, bounds.width(), bounds.height(), *this);
    if (window == nullptr)
    {
        return false;
    }
    // The swapped-buttons setting is read only for the window system's first window and kept in
    // the shared gButtonsSwapped.
    if (window->wasFirstWindow())
    {
        gButtonsSwapped = platform::currentInput().areButtonsSwapped();
    }
    setDropEnabled(true);
    return true;
}

bool GuiFrame::setDropEnabled(bool flag)
{
    // Disabling drops that were never enabled needs no window, so this succeeds even on a
    // windowless frame.
    if (!dropEnabled && !flag)
    {
        return true;
    }
    if (window == nullptr)
    {
        return false;
    }
    window->setDropEnabled(flag);
    // The flag changes only after the window has been told.
    dropEnabled = flag;
    return true;
}

// Swaps the frame's one reference: the old bitmap is released and the new one retained; null
// leaves no background.
void GuiFrame::setBackground(GuiBitmap* bitmap)
{
    if (background != nullptr)
    {
        background->release();
    }
    background = bitmap;
    if (background != nullptr)
    {
        background->retain();
    }
}

// Drawing

void GuiFrame::draw(DrawContext* context)
{
    // Clearing this lets idle start redrawing; idle does nothing until some draw has run.
    firstDrawPending = false;
    if (background != nullptr)
    {
        background->draw(context, GuiRect(0, 0, background->getWidth(), background->getHeight()),
                         GuiPoint(0, 0));
    }
    // Index 0 is drawn first, so later views paint over earlier ones and the modal view ends up on
    // top of all of them.
    for (std::int32_t i = 0; i < count; ++i)
    {
        views[i]->draw(context);
    }
    if (modalView != nullptr)
    {
        modalView->draw(context);
    }
}

void GuiFrame::drawArea(DrawContext* context, const GuiRect& area)
{
    firstDrawPending = false;
    if (background != nullptr)
    {
        // The damaged part of the bitmap goes to the same position, since bitmap pixels map one to
        // one onto window coordinates.
        background->draw(context, area, GuiPoint(area.left, area.top));
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (views[i]->overlaps(area))
        {
            views[i]->drawArea(context, area);
        }
    }
    // The modal view is drawn whole with draw, not clipped to the area.
    if (modalView != nullptr && modalView->overlaps(area))
    {
        modalView->draw(context);
    }
}

void GuiFrame::redrawIfNeeded(DrawContext* context)
{
    if (!open)
    {
        return;
    }
    // While a modal view is set, only it is redrawn; otherwise a flagged frame draws everything,
    // and an unflagged frame lets each view redraw itself.
    if (modalView != nullptr)
    {
        modalView->redrawIfNeeded(context);
    }
    else if (needsRedraw())
    {
        draw(context);
        setNeedsRedraw(false);
    }
    else
    {
        for (std::int32_t i = 0; i < count; ++i)
        {
            views[i]->redrawIfNeeded(context);
        }
    }
}

template <typename Draw>
void GuiFrame::drawOnWindow(Draw&& drawWith)
{
    if (window == nullptr)
    {
        return;
    }
    platform::Surface* surface = window->acquireSurface();
    if (surface == nullptr)
    {
        return;
    }
    {
        // The context lives in an inner block, so it is destroyed before the surface is handed
        // back.
        DrawContext context(this, surface, window.get());
        drawWith(&context);
    }
    window->releaseSurface(surface);
}

void GuiFrame::idle()
{
    // Because anyNeedsRedraw is always true while a modal view is set, that view is visited on
    // every idle call once the first paint has run.
    if (!open || firstDrawPending || !anyNeedsRedraw())
    {
        return;
    }
    drawOnWindow([this](DrawContext* context) { redrawIfNeeded(context); });
}

void GuiFrame::paintNow(GuiView* view)
{
    // A view not in the list, such as one set only as modal, falls back to drawing the whole
    // frame.
    const bool isOwnView = view != nullptr && containsView(view);
    drawOnWindow(
        [this, view, isOwnView](DrawContext* context)
        {
            if (isOwnView)
            {
                view->draw(context);
            }
            else
            {
                draw(context);
            }
        });
}

bool GuiFrame::anyNeedsRedraw()
{
    if (modalView != nullptr || needsRedraw())
    {
        return true;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (views[i]->needsRedraw())
        {
            return true;
        }
    }
    return false;
}

void GuiFrame::dispatchPendingEvents()
{
    if (window != nullptr)
    {
        window->dispatchPendingEvents();
    }
}

// Dispatch

void GuiFrame::onMouseDown(DrawContext* context, GuiPoint& where)
{
    // The focus view is told while it is still the focus view: a text entry ends its edit
    // only then (and clears the focus itself).
    if (focusView != nullptr)
    {
        focusView->loseFocus(nullptr);
        focusView = nullptr;
    }
    // A null context passes -1 as the buttons value to contains.
    const MouseButtons buttons = context != nullptr ? context->getMouseButtons() : -1;
    if (modalView != nullptr)
    {
        // A modal view swallows every press: one outside it is dropped instead of reaching the
        // views beneath.
        if (modalView->contains(where, buttons))
        {
            modalView->onMouseDown(context, where);
        }
        return;
    }
    // Searched from the topmost view down; only the first enabled view containing the point gets
    // the press.
    for (std::int32_t i = count - 1; i >= 0; --i)
    {
        GuiView* view = views[i];
        if (view->isMouseEnabled() && view->contains(where, buttons))
        {
            view->onMouseDown(context, where);
            return;
        }
    }
}

namespace
{

// Tries the focus view, then the modal view, then the views from the top down, stopping at the
// first result other than -1. For example, if focus returns -1 and modal returns 0, the result is
// 0 and no list view sees the key. Unlike presses, a modal view does not stop keys from reaching
// the list.
template <typename Handler>
std::int32_t dispatchKey(GuiView* focusView, GuiView* modalView, GuiView** views, std::int32_t count,
                         Handler&& handle)
{
    if (focusView != nullptr)
    {
        const std::int32_t used = handle(focusView);
        if (used != -1)
        {
            return used;
        }
    }
    if (modalView != nullptr)
    {
        const std::int32_t used = handle(modalView);
        if (used != -1)
        {
            return used;
        }
    }
    for (std::int32_t i = count - 1; i >= 0; --i)
    {
        const std::int32_t used = handle(views[i]);
        if (used != -1)
        {
            return used;
        }
    }
    return -1;
}

} // namespace

std::int32_t GuiFrame::onKeyDown(VstKeyCode& key)
{
    return dispatchKey(focusView, modalView, views, count,
                       [&key](GuiView* view) { return view->onKeyDown(key); });
}

std::int32_t GuiFrame::onKeyUp(VstKeyCode& key)
{
    return dispatchKey(focusView, modalView, views, count,
                       [&key](GuiView* view) { return view->onKeyUp(key); });
}

bool GuiFrame::onDrop(void** items, std::int32_t itemCount, std::int32_t kind, GuiPoint& where)
{
    // Drops are refused outright while a modal or focus view is set.
    if (modalView != nullptr || focusView != nullptr)
    {
        return false;
    }
    for (std::int32_t i = count - 1; i >= 0; --i)
    {
        GuiView* view = views[i];
        GuiRect r;
        // Uses the bounds directly (closed edges) rather than contains; a view that declines lets
        // the search go on to the views below.
        if (view->isMouseEnabled() && where.isInside(view->getBounds(r)) &&
            view->onDrop(items, itemCount, kind, where))
        {
            return true;
        }
    }
    return false;
}

bool GuiFrame::onWheel(DrawContext* context, const GuiPoint&, float distance)
{
    GuiView* target = viewUnderMouse();
    if (target == nullptr)
    {
        return false;
    }
    GuiPoint location;
    // The position is read again instead of taken from the argument, so the (0, 0) from
    // windowWheel plays no part.
    getMouseLocation(location);
    if (context != nullptr)
    {
        return target->onWheel(context, location, distance);
    }
    bool isUsed = false;
    // If the window has no surface, the handler is never called and false is returned.
    drawOnWindow([&](DrawContext* own) { isUsed = target->onWheel(own, location, distance); });
    return isUsed;
}

// Views

bool GuiFrame::addView(GuiView* view)
{
    // Grows by kViewSlotStep when full (capacity 0, 20, 40 and so on); if realloc fails, the old
    // array and count stay intact.
    if (count == capacity)
    {
        const std::int32_t newCapacity = capacity + kViewSlotStep;
        auto* grown = static_cast<GuiView**>(std::realloc(views, sizeof(GuiView*) * newCapacity));
        if (grown == nullptr)
        {
            return false;
        }
        views = grown;
        capacity = newCapacity;
    }
    views[count++] = view;
    // The frame is set before attached runs, so the view can already reach the editor from there.
    view->setFrame(this);
    view->attached(this);
    return true;
}

bool GuiFrame::removeView(GuiView* view, bool withRelease)
{
    // Only the first match is removed; the later entries shift down one place, keeping drawing
    // order, and the capacity stays the same.
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (views[i] != view)
        {
            continue;
        }
        for (std::int32_t j = i + 1; j < count; ++j)
        {
            views[j - 1] = views[j];
        }
        --count;
        view->detached(this);
        if (withRelease)
        {
            view->release();
        }
        break;
    }
    return true;
}

bool GuiFrame::removeAll(bool withRelease)
{
    // The focus view is told while it is still the focus view: a text entry ends its edit
    // only then (and clears the focus itself).
    if (focusView != nullptr)
    {
        focusView->loseFocus(nullptr);
        focusView = nullptr;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        views[i]->detached(this);
        if (withRelease)
        {
            views[i]->release();
        }
    }
    // The array is freed, so the next addView starts again from capacity 0.
    std::free(views);
    views = nullptr;
    count = 0;
    capacity = 0;
    return true;
}

bool GuiFrame::containsView(GuiView* view)
{
    for (std::int32_t i = 0; i < count; ++i)
    {
        if (views[i] == view)
        {
            return true;
        }
    }
    return false;
}

std::int32_t GuiFrame::viewCount()
{
    return count;
}

GuiView* GuiFrame::viewAt(std::int32_t index)
{
    return index >= 0 && index < count ? views[index] : nullptr;
}

// The field changes before the old view is told, so during loseFocus the frame already reports the
// new focus; passing the current focus view again makes it lose focus while it stays recorded as
// the focus.
void GuiFrame::setFocusView(GuiView* view)
{
    GuiView* previous = focusView;
    focusView = view;
    if (previous != nullptr)
    {
        previous->loseFocus(nullptr);
    }
}

// The modal view is attached and detached here, but it is not retained, released or given this
// frame through setFrame.
bool GuiFrame::setModalView(GuiView* view)
{
    if (view != nullptr && modalView != nullptr)
    {
        return false;
    }
    if (modalView != nullptr)
    {
        modalView->detached(this);
    }
    modalView = view;
    if (modalView != nullptr)
    {
        modalView->attached(this);
    }
    return true;
}

// Owner and system

void GuiFrame::runIdleTasks()
{
    if (owner != nullptr)
    {
        owner->idlePump();
    }
}

std::uint32_t GuiFrame::getTicks()
{
    // Without an owner the tick count is 0.
    return owner != nullptr ? owner->getTicks() : 0;
}

void GuiFrame::beginEdit(std::int32_t tag)
{
    if (owner != nullptr)
    {
        owner->beginEdit(tag);
    }
}

void GuiFrame::endEdit(std::int32_t tag)
{
    if (owner != nullptr)
    {
        owner->endEdit(tag);
    }
}

bool GuiFrame::getMouseLocation(GuiPoint& p)
{
    // The screen position minus the window's screen origin; for example, cursor (500, 300) over a
    // window at (420, 250) gives (80, 50). Without a window the screen position is returned
    // unchanged.
    platform::currentInput().getCursorPosition(p.h, p.v);
    if (window != nullptr)
    {
        std::int32_t x = 0;
        std::int32_t y = 0;
        window->getScreenOrigin(x, y);
        p.h -= x;
        p.v -= y;
    }
    return true;
}

GuiView* GuiFrame::viewUnderMouse()
{
    if (modalView != nullptr)
    {
        return modalView;
    }
    GuiPoint p;
    getMouseLocation(p);
    for (std::int32_t i = count - 1; i >= 0; --i)
    {
        GuiRect r;
        // Tests the bounds, not the mouse area, and ignores isMouseEnabled.
        if (p.isInside(views[i]->getBounds(r)))
        {
            return views[i];
        }
    }
    return nullptr;
}

void GuiFrame::setCursorShape(std::int32_t shape)
{
    if (shape < 0 || shape > kLastCursorShape || window == nullptr)
    {
        return;
    }
    window->setCursorShape(static_cast<platform::CursorShape>(shape));
}

// Geometry

platform::SystemWindow GuiFrame::findOuterWindow()
{
    return window != nullptr ? window->findOuterWindow() : platform::SystemWindow{};
}

bool GuiFrame::getWindowPosition(std::int32_t& x, std::int32_t& y)
{
    // False while the frame is closed, even if the window still exists.
    return open && window != nullptr && window->getOuterWindowPosition(x, y);
}

bool GuiFrame::getOuterRect(GuiRect& r)
{
    platform::WindowRect outer{};
    if (!open || window == nullptr || !window->getParentRect(outer))
    {
        return false;
    }
    r = GuiRect(outer.left, outer.top, outer.right, outer.bottom);
    return true;
}

bool GuiFrame::resize(std::int32_t width, std::int32_t height)
{
    if (!open || (width == bounds.width() && height == bounds.height()))
    {
        return false;
    }
    // If the owner's host accepts the size, only the native window is resized and the bounds are
    // left alone; otherwise the bounds keep their top-left corner and take the new size (left 0,
    // width 400 gives right 400), and the window is resized along with its ancestors.
    if (owner != nullptr && owner->canHostResize() && owner->requestHostResize(width, height))
    {
        if (window != nullptr)
        {
            window->setSize(width, height);
        }
        return true;
    }
    bounds.right = bounds.left + width;
    bounds.bottom = bounds.top + height;
    if (window != nullptr)
    {
        window->setSizeWithAncestors(width, height);
    }
    return true;
}

// Window events

void GuiFrame::windowPaint(platform::Surface& surface, const platform::WindowRect& damaged)
{
    DrawContext context(this, &surface, window.get());
    drawArea(&context, GuiRect(damaged.left, damaged.top, damaged.right, damaged.bottom));
}

// The button is ignored; the press coordinates go straight to onMouseDown.
void GuiFrame::windowPress(platform::Surface& surface, platform::PressButton, std::int32_t x, std::int32_t y)
{
    DrawContext context(this, &surface, window.get());
    GuiPoint where(x, y);
    onMouseDown(&context, where);
}

void GuiFrame::windowWheel(float distance)
{
    // The null context makes onWheel build its own on the window.
    onWheel(nullptr, GuiPoint(0, 0), distance);
}

void GuiFrame::windowDestroyed()
{
    // Closing stops idle redraws, resizing and geometry queries; the window object stays owned
    // until the destructor.
    setOpen(false);
    parentWindow = platform::SystemWindow{};
}

bool GuiFrame::windowDrop(platform::DropKind kind, void** items, std::int32_t itemCount)
{
    GuiPoint where;
    getMouseLocation(where);
    return onDrop(items, itemCount, static_cast<std::int32_t>(kind), where);
}

bool GuiFrame::windowEditColors(platform::EditColors& colors)
{
    // Only a focus view that is a TextEditColors supplies colours; otherwise false is returned and
    // colors is left untouched.
    auto* editing = dynamic_cast<TextEditColors*>(focusView);
    if (editing == nullptr)
    {
        return false;
    }
    colors.text = editing->getFontColor().toColorRef();
    colors.background = editing->getBackColor().toColorRef();
    return true;
}
