/*
 * Both constructors pass their arguments to Slider unchanged, except the style, which gains
 * kSliderVertical.
 */
#include "gui/controls/VerticalSlider.h"

// ORing the bit in keeps the caller's other style bits, and the caller cannot turn vertical off.
VerticalSlider::VerticalSlider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                               std::int32_t startPosition, std::int32_t endPosition,
                               GuiBitmap* newHandleBitmap, GuiBitmap* newBackground,
                               const GuiPoint& newTrackOffset, std::int32_t newStyle)
    : Slider(newBounds, newListener, newTag, startPosition, endPosition, newHandleBitmap, newBackground,
             newTrackOffset, newStyle | kSliderVertical)
{
}

// Same as the other form, but for the Slider constructor that takes a handle offset and a travel
// with the handle.
VerticalSlider::VerticalSlider(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                               const GuiPoint& newHandleOffset, std::int32_t travelWithHandle,
                               GuiBitmap* newHandleBitmap, GuiBitmap* newBackground,
                               const GuiPoint& newTrackOffset, std::int32_t newStyle)
    : Slider(newBounds, newListener, newTag, newHandleOffset, travelWithHandle, newHandleBitmap,
             newBackground, newTrackOffset, newStyle | kSliderVertical)
{
}
