/*
 * Declares a Slider subclass that only adds the vertical style bit to whichever of Slider's two
 * constructor forms is used.
 */
#pragma once

#include "gui/controls/Slider.h"

// A slider whose style always has kSliderVertical; the arguments are Slider's.
class VerticalSlider : public Slider
{
public:
    VerticalSlider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                   std::int32_t startPosition, std::int32_t endPosition, GuiBitmap* newHandleBitmap,
                   GuiBitmap* newBackground, const GuiPoint& newTrackOffset, std::int32_t newStyle);
    // The second form takes a handle offset and a travel with the handle instead of start and end
    // positions.
    VerticalSlider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                   const GuiPoint& newHandleOffset, std::int32_t travelWithHandle, GuiBitmap* newHandleBitmap,
                   GuiBitmap* newBackground, const GuiPoint& newTrackOffset, std::int32_t newStyle);
};
