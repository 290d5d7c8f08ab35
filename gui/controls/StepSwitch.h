#pragma once

#include "gui/controls/GuiControl.h"

// A switch of `positions` positions chosen by the mouse's horizontal place: equal slices of
// the background bitmap's width (not of the bounds), counted from the control's left edge.
// Position k has the value k / (positions - 1); its image is the k-th of the vertical strip
// of imageHeight-pixel images in the bitmap. The default value is 0.
class StepSwitch : public GuiControl
{
public:
    // imageCount and imageOffset are kept for whoever asks but play no part in drawing or
    // tracking.
    StepSwitch(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
               std::int32_t newImageCount, std::int32_t newImageHeight, std::int32_t newPositions,
               GuiBitmap* newBackground, const GuiPoint& newImageOffset);

    void draw(DrawContext* context) override;
    // Tracks the mouse until the button state changes in any way (a modifier too); Control
    // with the left button alone resets to the default without tracking. The switch does not
    // take the frame's focus.
    void onMouseDown(DrawContext* context, GuiPoint& where) override;

    std::int32_t getPositions() const { return positions; }
    std::int32_t getImageCount() const { return imageCount; }
    const GuiPoint& getImageOffset() const { return imageOffset; }

private:
    GuiPoint imageOffset;
    std::int32_t imageCount;
    std::int32_t imageHeight;
    std::int32_t positions;
};
