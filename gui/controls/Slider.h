#pragma once

#include "gui/controls/GuiControl.h"

class OffscreenContext;

// Which way a slider runs. Drawing and the mouse read different bits: drawing puts the
// handle at the fraction `value` of the travel with MinAtLeft or MinAtTop and at 1 - value
// otherwise; the mouse turns a position at a fraction of the travel into 1 minus that
// fraction with MinAtRight or MinAtBottom and into the fraction itself otherwise. A style
// therefore carries exactly one of the four direction bits.
enum SliderStyle : std::int32_t
{
    kSliderHorizontal = 1, // without it the slider is vertical
    kSliderVertical = 2,
    kSliderMinAtLeft = 8,
    kSliderMinAtRight = 16,
    kSliderMinAtTop = 32,
    kSliderMinAtBottom = 64
};

// A handle bitmap travelling along a track drawn from the background bitmap, moved by
// dragging (finer under Shift), the wheel and the arrow keys, and reset to its default by a
// press with Control. It draws and tracks on the scale 0..1 whatever minimum and maximum say.
// Drawing composes track and handle off screen and copies the result in one transfer; the
// off-screen buffer exists while the slider belongs to a frame.
class Slider : public GuiControl
{
public:
    // startPosition and endPosition: frame coordinates on the travel axis of the handle's
    // leading edge at the two ends of the travel.
    Slider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
           std::int32_t startPosition, std::int32_t endPosition, GuiBitmap* newHandleBitmap,
           GuiBitmap* newBackground, const GuiPoint& newTrackOffset, std::int32_t newStyle);
    // travelWithHandle: the length the handle covers, its own size included; the travel
    // starts at newHandleOffset inside the control.
    Slider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
           const GuiPoint& newHandleOffset, std::int32_t travelWithHandle, GuiBitmap* newHandleBitmap,
           GuiBitmap* newBackground, const GuiPoint& newTrackOffset, std::int32_t newStyle);
    ~Slider() override;

    void draw(DrawContext* context) override;
    // A free click jumps the handle's centre to the mouse; otherwise only a press on the
    // handle drags it, keeping the grip point. Shift divides the motion by fineFactor from the
    // value it had when Shift went down; releasing Shift jumps back under the mouse. Control
    // with the left button alone resets to the default without a drag.
    void onMouseDown(DrawContext* context, GuiPoint& where) override;
    // Arrows by virtual key: left and down -1 step, up and right +1 step, whatever the
    // slider's direction; a tenth of a step with Shift. Other keys answer -1.
    std::int32_t onKeyDown(VstKeyCode& key) override;
    bool onWheel(DrawContext* context, const GuiPoint& where, float distance) override;
    bool attached(GuiView* parent) override;
    bool detached(GuiView* parent) override;

    virtual void setDrawHandleTransparent(bool flag);
    virtual void setFreeClick(bool flag);
    virtual bool getFreeClick();
    // Where the travel begins inside the control on both axes; sets the drawing limits
    // handleMin and handleMax from it.
    virtual void setHandleOffset(const GuiPoint& offset);
    // Takes the new bitmap's size (a null bitmap keeps the old size); the travel and its
    // limits stay as they were.
    virtual void setHandleBitmap(GuiBitmap* bitmap);
    virtual GuiBitmap* getHandleBitmap();
    virtual void setFineFactor(float factor);
    virtual float getFineFactor();

    std::int32_t getTravel() const { return travel; }
    std::int32_t getHandleMin() const { return handleMin; }
    std::int32_t getHandleMax() const { return handleMax; }
    // The handle's rectangle relative to the control, as drawn.
    GuiRect handleRect() const;

private:
    bool isHorizontal() const { return (style & kSliderHorizontal) != 0; }
    // The handle bitmap's size, when there is one; otherwise the size stays.
    void takeHandleSize();
    // Fraction of the travel at which the handle is drawn.
    float drawnFraction() const;
    // Without the drawing limits.
    GuiRect unlimitedHandleRect() const;

    GuiPoint trackOffset;
    GuiPoint handleOffset;
    GuiBitmap* handleBitmap;
    OffscreenContext* offscreen = nullptr;
    std::int32_t handleWidth = 1;
    std::int32_t handleHeight = 1;
    std::int32_t travel = 0;
    std::int32_t style;
    std::int32_t handleMin = 0;
    std::int32_t handleMax = 0;
    std::int32_t travelStart = 0;
    std::int32_t controlWidth;
    std::int32_t controlHeight;
    float fineFactor = 10.0f;
    bool drawHandleTransparent = true;
    bool freeClick = true;
};
