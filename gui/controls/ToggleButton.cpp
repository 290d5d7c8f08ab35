/*
 * Draws the two-image bitmap according to the value, and flips the value on a left-button press
 * before reporting it to the listener.
 */
#include "gui/controls/ToggleButton.h"

#include "gui/DrawContext.h"
#include "gui/GuiBitmap.h"
#include "gui/controls/ControlListener.h"

ToggleButton::ToggleButton(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                           GuiBitmap* newBackground)
    : GuiControl(newBounds, newListener, newTag, newBackground)
{
}

void ToggleButton::draw(DrawContext* context)
{
    if (background != nullptr)
    {
        // Value 0 shows the upper image; any other value shifts the source down by half the
        // bitmap's height, so a 40-pixel bitmap shows its lower half from y 20.
        drawPicture(context, background, bounds,
                    GuiPoint(0, value == 0.0f ? 0 : background->getHeight() / 2));
    }
    setNeedsRedraw(false);
}

void ToggleButton::onMouseDown(DrawContext* context, GuiPoint&)
{
    if (!mouseEnabled || context == nullptr || (context->getMouseButtons() & kMouseLeft) == 0)
    {
        return;
    }
    value = truncateHeld(value) != 0 ? 0.0f : 1.0f;
    runIdle();
    if (listener != nullptr)
    {
        listener->valueChanged(context, this);
    }
}
