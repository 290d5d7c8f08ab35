#pragma once

#include "gui/GuiView.h"

class ControlListener;
class GuiBitmap;

// A view that holds one value with a range, a default and a step, names itself to its
// listener with a tag, and may draw from a shared background bitmap.
//
// Redraw detection: previousValue is the value last drawn, and a control whose value differs
// from it needs redrawing, so setValue alone is enough for the frame's next idle pass. Every
// draw ends with setNeedsRedraw(false), which catches previousValue up.
//
// Tracking loops of the controls (slider, step switch) keep this order, which the editor and
// the host rely on: the frame's beginEdit before the first pass; in each pass the new value,
// clamped, the listener told only while needsRedraw() is true, then the mouse read and
// runIdle; the frame's endEdit after the last pass. Mouse, wheel and key handling presuppose a
// control that a frame holds: the frame is their only caller.
class GuiControl : public GuiView
{
public:
    // The background, when given, is retained. The system's double-click time is read here,
    // once, and raised to 250 ms when it is shorter.
    GuiControl(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
               GuiBitmap* newBackground);
    ~GuiControl() override;

    void draw(DrawContext* context) override = 0;
    // True while the value differs from the value last drawn, otherwise the view's flag.
    bool needsRedraw() override;
    // true also moves previousValue away from the value (to -1, or 0 for a value of -1);
    // false catches it up.
    void setNeedsRedraw(bool flag) override;

    // The editor's idle processing through the frame; nothing outside a frame.
    virtual void runIdle();
    // Not clamped, and nobody is told.
    virtual void setValue(float newValue);
    virtual float getValue();
    virtual void setMinimum(float newMinimum);
    virtual float getMinimum();
    virtual void setMaximum(float newMaximum);
    virtual float getMaximum();
    virtual void setPreviousValue(float newPreviousValue);
    virtual float getPreviousValue();
    virtual void setDefaultValue(float newDefaultValue);
    virtual float getDefaultValue();
    virtual void setTag(std::int32_t newTag);
    // Retains the new bitmap before releasing the old one, so setting the held one keeps it.
    virtual void setBackground(GuiBitmap* newBackground);
    virtual GuiBitmap* getBackground();
    virtual void setBackgroundOffset(const GuiPoint& offset);
    // Points the offset at the control's top-left corner, so that a bitmap of the whole
    // window shows the part under the control.
    virtual void alignBackgroundOffset();
    virtual void setWheelStep(float newWheelStep);
    virtual float getWheelStep();
    // The maximum is tested first: with minimum above maximum, values above maximum become
    // maximum and the others below minimum become minimum.
    virtual void clampValue();

    std::int32_t getTag() const { return tag; }
    // True for a press that comes within doubleClickDelay of the previous one (clock of the
    // frame's owner); a third press starts a new pair. Never true while the clock reads 0.
    bool checkDoubleClick();
    std::int32_t getDoubleClickDelay() const { return doubleClickDelay; }
    const GuiPoint& getBackgroundOffset() const { return backgroundOffset; }

protected:
    // The button state of a press that resets the control: the left button and Control alone.
    static constexpr MouseButtons kResetGesture = kMouseLeft | kModControl;

    // Truncates toward zero as a conversion to an integer does, for any float a host may have
    // stored: beyond +-2^24 every handle position and switch image already draws alike, so
    // the result is held there, and NaN counts as 0. A plain conversion of such a value is
    // undefined behaviour.
    static std::int32_t truncateHeld(float x);
    // Tells the listener, if any, when the value differs from the one last drawn.
    void notifyIfChanged(DrawContext* context);
    // Draws part of a bitmap into r, with its transparent colour keyed out when the control
    // is transparent.
    void drawPicture(DrawContext* context, GuiBitmap* picture, const GuiRect& r, const GuiPoint& source);

    ControlListener* listener;
    std::int32_t tag;
    float previousValue = 1.0f;
    float defaultValue = 0.5f;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float wheelStep = 0.1f;
    std::int32_t lastClickTime = -1;
    std::int32_t doubleClickDelay;
    GuiBitmap* background;
    GuiPoint backgroundOffset;
};
