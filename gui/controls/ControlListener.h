#pragma once

class DrawContext;
class GuiControl;

// Told when the user changed a control's value; it reads what it needs (tag, value, text)
// from the control. `context` is the drawing context of the gesture, or null when a key
// press caused the change: a listener that redraws the control at once may do so only with
// a context, otherwise the frame's next idle pass redraws it.
class ControlListener
{
public:
    virtual ~ControlListener() = default;
    virtual void valueChanged(DrawContext* context, GuiControl* control) = 0;
};
