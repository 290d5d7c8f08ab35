/*
 * Keeps a control's value with its range, default and step, and detects a needed redraw by
 * comparing the value with previousValue, the value last drawn. The background bitmap is reference
 * counted: it is retained on construction and by setBackground, and released when replaced and in
 * the destructor. Double clicks are timed with the frame's clock against a delay fixed at
 * construction. Subclasses report changes through notifyIfChanged, which asks needsRedraw before
 * telling the listener.
 */
#include "gui/controls/GuiControl.h"

#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"
#include "gui/controls/ControlListener.h"
#include "platform/Input.h"

#include <algorithm>

namespace
{
// Shorter system settings make a double click too hard to hit.
constexpr std::int32_t kShortestDoubleClickMs = 250;
// Exactly representable as a float, and far beyond any bitmap's size.
constexpr float kFarOutside = 16777216.0f;
} // namespace

std::int32_t GuiControl::truncateHeld(float x)
{
    // NaN is the only float that compares unequal to itself.
    if (x != x)
    {
        return 0;
    }
    // Held before converting so that the conversion is defined: 3.7 gives 3, -3.7 gives -3, and
    // 1e30 gives 16777216.
    return static_cast<std::int32_t>(std::min(std::max(x, -kFarOutside), kFarOutside));
}

GuiControl::GuiControl(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                       GuiBitmap* newBackground)
    : GuiView(newBounds)
    , listener(newListener)
    , tag(newTag)
    , background(newBackground)
{
    if (background != nullptr)
    {
        background->retain();
    }
    const std::uint32_t systemMs = platform::currentInput().doubleClickTimeMs();
    // A system time of 200 ms becomes 250; one of 500 ms stays 500.
    doubleClickDelay = systemMs < static_cast<std::uint32_t>(kShortestDoubleClickMs)
                           ? kShortestDoubleClickMs
                           : static_cast<std::int32_t>(systemMs);
}

GuiControl::~GuiControl()
{
    if (background != nullptr)
    {
        background->release();
    }
}

bool GuiControl::needsRedraw()
{
    return previousValue != value || GuiView::needsRedraw();
}

void GuiControl::setNeedsRedraw(bool flag)
{
    GuiView::setNeedsRedraw(flag);
    if (flag)
    {
        // Any value other than -1 gets -1, and -1 gets 0, so the two always differ and needsRedraw
        // answers true.
        previousValue = value == -1.0f ? 0.0f : -1.0f;
    }
    else
    {
        previousValue = value;
    }
}

void GuiControl::runIdle()
{
    if (frame != nullptr)
    {
        frame->runIdleTasks();
    }
}

void GuiControl::setValue(float newValue)
{
    value = newValue;
}

float GuiControl::getValue()
{
    return value;
}

void GuiControl::setMinimum(float newMinimum)
{
    minimum = newMinimum;
}

float GuiControl::getMinimum()
{
    return minimum;
}

void GuiControl::setMaximum(float newMaximum)
{
    maximum = newMaximum;
}

float GuiControl::getMaximum()
{
    return maximum;
}

void GuiControl::setPreviousValue(float newPreviousValue)
{
    previousValue = newPreviousValue;
}

float GuiControl::getPreviousValue()
{
    return previousValue;
}

void GuiControl::setDefaultValue(float newDefaultValue)
{
    defaultValue = newDefaultValue;
}

float GuiControl::getDefaultValue()
{
    return defaultValue;
}

void GuiControl::setTag(std::int32_t newTag)
{
    tag = newTag;
}

void GuiControl::setBackground(GuiBitmap* newBackground)
{
    if (newBackground != nullptr)
    {
        newBackground->retain();
    }
    if (background != nullptr)
    {
        background->release();
    }
    background = newBackground;
}

GuiBitmap* GuiControl::getBackground()
{
    return background;
}

void GuiControl::setBackgroundOffset(const GuiPoint& offset)
{
    backgroundOffset = offset;
}

void GuiControl::alignBackgroundOffset()
{
    backgroundOffset = GuiPoint(bounds.left, bounds.top);
}

void GuiControl::setWheelStep(float newWheelStep)
{
    wheelStep = newWheelStep;
}

float GuiControl::getWheelStep()
{
    return wheelStep;
}

void GuiControl::clampValue()
{
    // A NaN value fails both comparisons and is left unchanged.
    if (value > maximum)
    {
        value = maximum;
    }
    else if (value < minimum)
    {
        value = minimum;
    }
}

bool GuiControl::checkDoubleClick()
{
    // Without a frame the clock reads 0.
    const auto now = static_cast<std::int32_t>(frame != nullptr ? frame->getTicks() : 0);
    // Widened so that a clock near its end cannot overflow the sum.
    if (lastClickTime > 0 &&
        static_cast<std::int64_t>(now) < static_cast<std::int64_t>(lastClickTime) + doubleClickDelay)
    {
        // With a delay of 250, presses at 1000 and 1200 make a pair (1200 < 1250); resetting to 0
        // makes a press at 1300 start a new pair.
        lastClickTime = 0;
        return true;
    }
    lastClickTime = now;
    return false;
}

void GuiControl::notifyIfChanged(DrawContext* context)
{
    // needsRedraw also answers the view's own flag, so a control marked for redraw reports to its
    // listener even when its value equals the one last drawn.
    if (needsRedraw() && listener != nullptr)
    {
        listener->valueChanged(context, this);
    }
}

void GuiControl::drawPicture(DrawContext* context, GuiBitmap* picture, const GuiRect& r,
                             const GuiPoint& source)
{
    // picture is used without a null test, so callers must pass a bitmap.
    if (transparent)
    {
        picture->drawTransparent(context, r, source);
    }
    else
    {
        picture->draw(context, r, source);
    }
}
