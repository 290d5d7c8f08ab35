/*
 * Places a handle bitmap along a travel of `travel` pixels at the value's fraction, and turns
 * mouse, wheel and key input back into a value. The constructors fix where the travel starts and
 * how long it is. setHandleOffset then derives the drawing limits handleMin and handleMax from
 * those and the handle's size, so the size must be known first. Drawing goes through an off-screen
 * context that attached creates and detached deletes. Every input path sets the value, clamps it
 * and tells the listener.
 */
#include "gui/controls/Slider.h"

#include "gui/DrawContext.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"
#include "gui/KeyCode.h"
#include "gui/OffscreenContext.h"
#include "gui/controls/ControlListener.h"

#include <algorithm>

namespace
{
// Lets the initialiser list take a reference while storing the pointer; a null bitmap passes
// through unchanged.
GuiBitmap* retained(GuiBitmap* bitmap)
{
    if (bitmap != nullptr)
    {
        bitmap->retain();
    }
    return bitmap;
}
} // namespace

Slider::Slider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
               std::int32_t startPosition, std::int32_t endPosition, GuiBitmap* newHandleBitmap,
               GuiBitmap* newBackground, const GuiPoint& newTrackOffset, std::int32_t newStyle)
    : GuiControl(newBounds, newListener, newTag, newBackground)
    , trackOffset(newTrackOffset)
    , handleBitmap(retained(newHandleBitmap))
    , style(newStyle)
    , controlWidth(newBounds.width())
    , controlHeight(newBounds.height())
{
    // The handle's size comes first because setHandleOffset adds it to handleMax. Example:
    // bounds.left 100, start 110 and end 190 give travelStart 10 and travel 80.
    takeHandleSize();
    travelStart = startPosition - (isHorizontal() ? bounds.left : bounds.top);
    travel = endPosition - startPosition;
    setHandleOffset(GuiPoint(0, 0));
}

// Built as a slider with no travel from the control's edge, then given its travel.
Slider::Slider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
               const GuiPoint& newHandleOffset, std::int32_t travelWithHandle, GuiBitmap* newHandleBitmap,
               GuiBitmap* newBackground, const GuiPoint& newTrackOffset, std::int32_t newStyle)
    : Slider(newBounds, newListener, newTag,
             (newStyle & kSliderHorizontal) != 0 ? newBounds.left : newBounds.top,
             (newStyle & kSliderHorizontal) != 0 ? newBounds.left : newBounds.top, newHandleBitmap,
             newBackground, newTrackOffset, newStyle)
{
    // Example: travelWithHandle 100 and a 20-pixel handle leave a travel of 80. The limits are set
    // again because the delegated constructor computed them with a travel of 0.
    travel = travelWithHandle - (isHorizontal() ? handleWidth : handleHeight);
    setHandleOffset(newHandleOffset);
}

Slider::~Slider()
{
    // The frame detaches the slider before the last release; this covers one that never
    // belonged to a frame or was dropped without detaching.
    delete offscreen;
    if (handleBitmap != nullptr)
    {
        handleBitmap->release();
    }
}

bool Slider::attached(GuiView* parent)
{
    delete offscreen;
    offscreen = new OffscreenContext(frame, controlWidth, controlHeight, kColorBlack);
    return GuiControl::attached(parent);
}

bool Slider::detached(GuiView* parent)
{
    delete offscreen;
    // Nulled so that the destructor's delete and draw both see that no buffer exists.
    offscreen = nullptr;
    return GuiControl::detached(parent);
}

void Slider::setDrawHandleTransparent(bool flag)
{
    drawHandleTransparent = flag;
}

void Slider::setFreeClick(bool flag)
{
    freeClick = flag;
}

bool Slider::getFreeClick()
{
    return freeClick;
}

void Slider::setHandleOffset(const GuiPoint& offset)
{
    handleOffset = offset;
    if (isHorizontal())
    {
        // Example: offset.h 5, travelStart 10, travel 80 and a handle 20 wide give handleMin 15
        // and handleMax 115.
        handleMin = offset.h + travelStart;
        handleMax = handleMin + travel + handleWidth;
    }
    else
    {
        handleMin = offset.v + travelStart;
        handleMax = handleMin + travel + handleHeight;
    }
}

void Slider::setHandleBitmap(GuiBitmap* bitmap)
{
    if (bitmap != nullptr)
    {
        bitmap->retain();
    }
    if (handleBitmap != nullptr)
    {
        handleBitmap->release();
    }
    handleBitmap = bitmap;
    takeHandleSize();
}

void Slider::takeHandleSize()
{
    if (handleBitmap != nullptr)
    {
        handleWidth = handleBitmap->getWidth();
        handleHeight = handleBitmap->getHeight();
    }
}

GuiBitmap* Slider::getHandleBitmap()
{
    return handleBitmap;
}

void Slider::setFineFactor(float factor)
{
    fineFactor = factor;
}

float Slider::getFineFactor()
{
    return fineFactor;
}

float Slider::drawnFraction() const
{
    // With MinAtLeft, a value of 0.25 draws at 0.25 of the travel; with neither MinAtLeft nor
    // MinAtTop, it draws at 0.75.
    return (style & (kSliderMinAtLeft | kSliderMinAtTop)) != 0 ? value : 1.0f - value;
}

GuiRect Slider::unlimitedHandleRect() const
{
    // The product is taken in floating point and truncated toward zero; beyond the travel
    // every value draws alike.
    const std::int32_t along = truncateHeld(static_cast<float>(travel) * drawnFraction());
    if (isHorizontal())
    {
        const std::int32_t left = handleOffset.h + along;
        return GuiRect(left, handleOffset.v, left + handleWidth, handleOffset.v + handleHeight);
    }
    const std::int32_t top = handleOffset.v + along;
    return GuiRect(handleOffset.h, top, handleOffset.h + handleWidth, top + handleHeight);
}

GuiRect Slider::handleRect() const
{
    // Only the leading edge is raised and only the trailing edge lowered, so a value far out
    // of range squeezes the handle rather than moving it off the track.
    GuiRect r = unlimitedHandleRect();
    if (isHorizontal())
    {
        // Example: handleMin 15 and a leading edge at -80 give a rectangle from 15 to 35 for a
        // 20-pixel handle.
        r.left = r.left < handleMin ? handleMin : r.left;
        r.right = r.left + handleWidth;
        r.right = r.right > handleMax ? handleMax : r.right;
    }
    else
    {
        r.top = r.top < handleMin ? handleMin : r.top;
        r.bottom = r.top + handleHeight;
        r.bottom = r.bottom > handleMax ? handleMax : r.bottom;
    }
    return r;
}

void Slider::draw(DrawContext* context)
{
    if (offscreen != nullptr)
    {
        if (background != nullptr)
        {
            // The whole control is filled from the background starting at trackOffset, so the
            // handle's earlier position is covered before the new one is drawn.
            drawPicture(offscreen, background, GuiRect(0, 0, controlWidth, controlHeight), trackOffset);
        }
        if (handleBitmap != nullptr)
        {
            if (drawHandleTransparent)
            {
                handleBitmap->drawTransparent(offscreen, handleRect(), GuiPoint(0, 0));
            }
            else
            {
                handleBitmap->draw(offscreen, handleRect(), GuiPoint(0, 0));
            }
        }
        offscreen->copyTo(context, bounds, GuiPoint(0, 0));
    }
    setNeedsRedraw(false);
}

void Slider::onMouseDown(DrawContext* context, GuiPoint& where)
{
    if (!mouseEnabled || context == nullptr || frame == nullptr)
    {
        return;
    }
    MouseButtons state = context->getMouseButtons();
    // The reset gesture is tested before the left button alone, so Control with the left button
    // never starts a drag.
    if (state == kResetGesture)
    {
        value = getDefaultValue();
        notifyIfChanged(context);
        return;
    }
    if ((state & kMouseLeft) == 0)
    {
        return;
    }

    const bool horizontal = isHorizontal();
    // The frame coordinate where the travel begins on its axis; once the grip or free-click shift
    // is added, a mouse position equal to it maps to value 0.
    std::int32_t anchor = horizontal ? handleOffset.h + bounds.left : handleOffset.v + bounds.top;
    if (!freeClick)
    {
        GuiRect grip = unlimitedHandleRect();
        grip.offset(bounds.left, bounds.top);
        if (!where.isInside(grip))
        {
            return;
        }
        // Adding the grip point's distance from the handle's leading edge keeps the handle from
        // jumping under the mouse.
        anchor += horizontal ? where.h - grip.left : where.v - grip.top;
    }
    else
    {
        // A 20-pixel handle adds 9, which puts the handle's centre near the mouse.
        anchor += (horizontal ? handleWidth : handleHeight) / 2 - 1;
    }

    float reference = value;
    MouseButtons referenceState = state;
    frame->beginEdit(tag);
    frame->setFocusView(this);
    for (;;)
    {
        state = context->getMouseButtons();
        if ((state & kMouseLeft) == 0)
        {
            break;
        }
        // The reference is the value at the moment Shift went down (or the modifiers changed
        // under Shift); without Shift it follows the value, so that pressing Shift freezes it.
        if (state != referenceState && (state & kModShift) != 0)
        {
            referenceState = state;
            reference = value;
        }
        else if ((state & kModShift) == 0)
        {
            reference = value;
        }
        const std::int32_t along = horizontal ? where.h : where.v;
        // A slider without travel cannot be dragged; it stays at the far end rather than
        // taking the NaN or infinity a division by zero would give.
        value = travel != 0 ? static_cast<float>(along - anchor) / static_cast<float>(travel) : 0.0f;
        if ((style & (kSliderMinAtRight | kSliderMinAtBottom)) != 0)
        {
            value = 1.0f - value;
        }
        if ((state & kModShift) != 0)
        {
            // Example: reference 0.5, raw value 0.7 and fineFactor 10 give 0.52.
            value = reference + (value - reference) / fineFactor;
        }
        clampValue();
        notifyIfChanged(context);
        context->getMouseLocation(where);
        runIdle();
    }
    // Reached only after the left button is up. Every early return above comes before beginEdit,
    // so each beginEdit here is matched by this endEdit.
    frame->endEdit(tag);
}

bool Slider::onWheel(DrawContext* context, const GuiPoint&, float distance)
{
    if (!mouseEnabled || context == nullptr)
    {
        return false;
    }
    float delta = distance * wheelStep;
    if ((context->getMouseButtons() & kModShift) != 0)
    {
        // A wheel distance of 1 with step 0.1 moves the value by 0.1, or by 0.01 with Shift. Shift
        // is read here from the context's mouse state, and the call answers true even when
        // clamping leaves the value unchanged.
        delta *= 0.1f;
    }
    value += delta;
    clampValue();
    notifyIfChanged(context);
    return true;
}

std::int32_t Slider::onKeyDown(VstKeyCode& key)
{
    float step = 0.0f;
    switch (key.virt)
    {
    case kVirtualKeyLeft:
    case kVirtualKeyDown:
        step = -1.0f;
        break;
    case kVirtualKeyUp:
    case kVirtualKeyRight:
        step = 1.0f;
        break;
    default:
        return -1;
    }
    float delta = step * wheelStep;
    // Shift here comes from the key event's own modifiers, not from the mouse state.
    if ((key.modifier & kKeyModifierShift) != 0)
    {
        delta *= 0.1f;
    }
    value += delta;
    clampValue();
    // The listener hears of the step only when the value now differs from the one last drawn; an
    // arrow pressed at a limit still answers 1.
    notifyIfChanged(nullptr);
    return 1;
}
