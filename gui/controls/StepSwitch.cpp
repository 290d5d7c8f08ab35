#include "gui/controls/StepSwitch.h"

#include "gui/DrawContext.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"

#include <algorithm>

namespace
{
// With fewer positions there is nothing to choose between, and k / (positions - 1) would
// divide by zero.
constexpr std::int32_t kFewestPositions = 2;
constexpr std::int64_t kFarthestImageTop = 1 << 24;
} // namespace

StepSwitch::StepSwitch(const GuiRect& newBounds, ControlListener* newListener, std::int32_t newTag,
                       std::int32_t newImageCount, std::int32_t newImageHeight, std::int32_t newPositions,
                       GuiBitmap* newBackground, const GuiPoint& newImageOffset)
    : GuiControl(newBounds, newListener, newTag, newBackground)
    , imageOffset(newImageOffset)
    , imageCount(newImageCount)
    , imageHeight(newImageHeight)
    , positions(newPositions < kFewestPositions ? kFewestPositions : newPositions)
{
    defaultValue = 0.0f;
}

void StepSwitch::draw(DrawContext* context)
{
    if (background != nullptr)
    {
        const std::int32_t shown = truncateHeld(static_cast<float>(positions - 1) * value + 0.5f);
        // A value far outside 0..1 picks a place far outside the strip; it is held where
        // every place outside the strip draws alike and the sum stays in 32 bits.
        const std::int64_t top = std::clamp<std::int64_t>(std::int64_t{shown} * imageHeight,
                                                          -kFarthestImageTop, kFarthestImageTop);
        drawPicture(context, background, bounds, GuiPoint(0, static_cast<std::int32_t>(top)));
    }
    setNeedsRedraw(false);
}

void StepSwitch::onMouseDown(DrawContext* context, GuiPoint& where)
{
    if (!mouseEnabled || context == nullptr || frame == nullptr)
    {
        return;
    }
    const MouseButtons pressState = context->getMouseButtons();
    if ((pressState & kMouseLeft) == 0)
    {
        return;
    }
    if (pressState == kResetGesture)
    {
        value = getDefaultValue();
        notifyIfChanged(context);
        return;
    }
    // The positions are slices of the bitmap's width; without a bitmap there is nothing to
    // slice, and a press does nothing.
    if (background == nullptr || background->getWidth() <= 0)
    {
        return;
    }
    const double pixelsPerPosition = static_cast<double>(background->getWidth()) / positions;

    frame->beginEdit(tag);
    do
    {
        const auto k = static_cast<std::int32_t>((where.h - bounds.left) / pixelsPerPosition);
        value = static_cast<float>(k) / static_cast<float>(positions - 1);
        value = value > 1.0f ? 1.0f : value;
        value = value < 0.0f ? 0.0f : value;
        notifyIfChanged(context);
        context->getMouseLocation(where);
        runIdle();
    } while (context->getMouseButtons() == pressState);
    frame->endEdit(tag);
}
