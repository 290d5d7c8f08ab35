/*
 * Keeps one screen-compatible bitmap and lends out a memory surface selected onto it. beginDrawing
 * and endDrawing nest through depth: only the outermost pair creates the surface, and the last end
 * selects the earlier bitmap back before deleting it.
 */
#include "platform/WindowPixels.h"

namespace platform
{

WindowPixels::~WindowPixels()
{
    if (pixels != nullptr)
    {
        deleteObject(pixels);
    }
}

bool WindowPixels::resize(std::int32_t width, std::int32_t height)
{
    Surface* screen = acquireScreenSurface();
    // The new bitmap is made before the old one is deleted, so a failure leaves the old pixels in
    // place.
    GfxObject fresh = screen != nullptr ? screen->createCompatibleBitmap(width, height) : nullptr;
    if (screen != nullptr)
    {
        releaseScreenSurface(screen);
    }
    if (fresh == nullptr)
    {
        return false;
    }
    if (pixels != nullptr)
    {
        deleteObject(pixels);
    }
    pixels = fresh;
    if (Surface* surface = beginDrawing())
    {
        GfxObject black = surface->createSolidBrush(0);
        surface->fillRect(0, 0, width, height, black);
        surface->deleteObject(black);
        endDrawing();
    }
    return true;
}

Surface* WindowPixels::beginDrawing()
{
    if (pixels == nullptr)
    {
        return nullptr;
    }
    if (depth == 0)
    {
        drawing = createMemorySurface(nullptr);
        if (drawing == nullptr)
        {
            return nullptr;
        }
        previousBitmap = drawing->select(pixels);
    }
    ++depth;
    return drawing;
}

void WindowPixels::endDrawing()
{
    // An end with no begin, at depth zero, is ignored.
    if (depth == 0 || --depth > 0)
    {
        return;
    }
    drawing->select(previousBitmap);
    deleteMemorySurface(drawing);
    drawing = nullptr;
}

} // namespace platform
