#include "gui/OffscreenContext.h"

#include "gui/GuiBitmap.h"
#include "platform/Surface.h"

OffscreenContext::OffscreenContext(GuiFrame* newFrame, std::int32_t newWidth, std::int32_t newHeight,
                                   const GuiColor& newBackgroundColor)
    : DrawContext(newFrame, nullptr, nullptr)
    , height(newHeight)
    , width(newWidth)
    , ownsBitmap(true)
    , backgroundColor(newBackgroundColor)
{
    clipRect.setFromCorners(0, 0, width, height);
    // A window has the screen's pixel format, so the screen's surface stands in for the
    // frame's window here and the window is not disturbed.
    platform::Surface* screen = platform::acquireScreenSurface();
    nativeContext = platform::createMemorySurface(screen);
    bitmap = screen != nullptr ? screen->createCompatibleBitmap(width, height) : nullptr;
    nativeContext->select(bitmap);
    if (screen != nullptr)
    {
        platform::releaseScreenSurface(screen);
    }

    // The outline covers the first row and column and the fill the rest,
    // so every pixel takes the colour.
    setFillColor(backgroundColor);
    setFrameColor(backgroundColor);
    const GuiRect all(0, 0, width, height);
    fillRect(all);
    drawRect(all);
}

OffscreenContext::OffscreenContext(DrawContext* context, GuiBitmap* source, bool drawIntoBitmap)
    : DrawContext(context->getFrame(), nullptr, nullptr)
    , sourceBitmap(source)
{
    if (source != nullptr)
    {
        width = source->getWidth();
        height = source->getHeight();
        clipRect = GuiRect(0, 0, width, height);
    }
    platform::Surface* like = context->getNativeContext();
    nativeContext = platform::createMemorySurface(like);
    // Drawing into the bitmap needs one; without it the context draws on a copy of its own
    // instead of dereferencing nothing.
    if (drawIntoBitmap && source != nullptr)
    {
        bitmap = source->getHandle();
    }
    else
    {
        bitmap = like->createCompatibleBitmap(width, height);
        ownsBitmap = true;
        drawIntoBitmap = false;
    }
    nativeContext->select(bitmap);
    if (!drawIntoBitmap)
    {
        if (source != nullptr)
        {
            source->draw(this, GuiRect(0, 0, width, height), GuiPoint(0, 0));
        }
        else
        {
            setFillColor(kColorBlack);
            fillRect(GuiRect(0, 0, width, height));
        }
    }
}

OffscreenContext::~OffscreenContext()
{
    platform::deleteMemorySurface(nativeContext);
    nativeContext = nullptr;
    if (ownsBitmap && bitmap != nullptr)
    {
        platform::deleteObject(bitmap);
    }
}

void OffscreenContext::copyTo(DrawContext* destination, GuiRect destRect, GuiPoint sourceOffset)
{
    destRect.offset(destination->getOffset().h, destination->getOffset().v);
    destination->getNativeContext()->bitBlt(destRect.left, destRect.top, destRect.width(), destRect.height(),
                                            *nativeContext, sourceOffset.h, sourceOffset.v,
                                            platform::BlitOp::Copy);
}

void OffscreenContext::copyFrom(DrawContext* source, GuiRect sourceRect, GuiPoint destPoint)
{
    nativeContext->bitBlt(destPoint.h, destPoint.v, sourceRect.width(), sourceRect.height(),
                          *source->getNativeContext(), sourceRect.left + source->getOffset().h,
                          sourceRect.top + source->getOffset().v, platform::BlitOp::Copy);
}
