/*
 * Gives the default behaviour of a view: a rectangle with a redraw flag, mouse-enable and
 * transparency flags, and a reference count that starts at 1. The default handlers decline (keys
 * return -1, drops and wheel turns return false), so the frame's dispatch moves on to the next
 * view. drawArea and redrawIfNeeded both go through draw, and the base draw only clears the redraw
 * flag.
 */
#include "gui/GuiView.h"

#include "gui/GuiFrame.h"

// The mouse area starts equal to the bounds, but after that it changes only through setMouseArea.
GuiView::GuiView(const GuiRect& newBounds)
    : bounds(newBounds)
    , mouseArea(newBounds)
{
}

GuiView::~GuiView() = default;

void GuiView::draw(DrawContext*)
{
    setNeedsRedraw(false);
}

void GuiView::drawArea(DrawContext* context, const GuiRect&)
{
    draw(context);
}

bool GuiView::overlaps(const GuiRect& area)
{
    return area.intersects(bounds);
}

void GuiView::onMouseDown(DrawContext*, GuiPoint&)
{
}

void GuiView::redrawIfNeeded(DrawContext* context)
{
    if (needsRedraw())
    {
        draw(context);
        // The flag is cleared again after draw, so an overriding draw that leaves it set still
        // ends up unflagged.
        setNeedsRedraw(false);
    }
}

std::int32_t GuiView::notify(GuiView*, const char*)
{
    return 0;
}

std::int32_t GuiView::onKeyDown(VstKeyCode&)
{
    return -1;
}

std::int32_t GuiView::onKeyUp(VstKeyCode&)
{
    return -1;
}

bool GuiView::onDrop(void**, std::int32_t, std::int32_t, GuiPoint&)
{
    return false;
}

bool GuiView::onWheel(DrawContext*, const GuiPoint&, float)
{
    return false;
}

void GuiView::loseFocus(DrawContext*)
{
}

void GuiView::gainFocus(DrawContext*)
{
}

bool GuiView::needsRedraw()
{
    return redrawFlag;
}

void GuiView::setNeedsRedraw(bool flag)
{
    redrawFlag = flag;
}

void GuiView::setMouseEnabled(bool flag)
{
    mouseEnabled = flag;
}

bool GuiView::isMouseEnabled()
{
    return mouseEnabled;
}

void GuiView::setMouseArea(const GuiRect& rect)
{
    mouseArea = rect;
}

GuiRect& GuiView::getMouseArea(GuiRect& rect)
{
    rect = mouseArea;
    return rect;
}

bool GuiView::contains(const GuiPoint& where, MouseButtons)
{
    // Uses the bounds, not the mouse area.
    return where.isInside(bounds);
}

void GuiView::setTransparent(bool flag)
{
    transparent = flag;
}

bool GuiView::isTransparent()
{
    return transparent;
}

void GuiView::setBounds(const GuiRect& rect)
{
    bounds = rect;
    setNeedsRedraw(true);
}

GuiRect& GuiView::getBounds(GuiRect& rect)
{
    rect = bounds;
    return rect;
}

void GuiView::setParentView(GuiView* view)
{
    parentView = view;
}

void GuiView::setFrame(GuiFrame* newFrame)
{
    frame = newFrame;
}

FrameOwner* GuiView::getEditor()
{
    // Null until a frame's addView has called setFrame.
    return frame ? frame->getEditor() : nullptr;
}

bool GuiView::detached(GuiView*)
{
    return true;
}

bool GuiView::attached(GuiView*)
{
    return true;
}

void GuiView::release()
{
    if (refCount > 0)
    {
        --refCount;
        if (refCount == 0)
        {
            delete this;
        }
    }
}

void GuiView::retain()
{
    ++refCount;
}

std::int32_t GuiView::referenceCount()
{
    return refCount;
}
