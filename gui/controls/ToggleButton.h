#pragma once

#include "gui/controls/GuiControl.h"

// A two-state button: each press flips the value between 0 and 1 and tells the listener,
// with no drag, no reset gesture and no begin or end of an edit. Its bitmap holds two images
// of the control's size one above the other: the upper for value 0, the lower for any other.
class ToggleButton : public GuiControl
{
public:
    ToggleButton(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                 GuiBitmap* newBackground);

    void draw(DrawContext* context) override;
    // A value whose integer part is 0 (0.5 included) becomes 1, any other becomes 0. The
    // listener hears every press, redrawn in between or not.
    void onMouseDown(DrawContext* context, GuiPoint& where) override;
};
