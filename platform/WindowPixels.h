#pragma once

#include "platform/Surface.h"

#include <cstdint>

namespace platform
{

// A window's picture kept in memory, in the screen's format, for the windows that draw with
// the build's own surface and show the result themselves (headless, X11). Drawing requests
// that nest (a press that lets an idle redraw run) share one surface and so the same pixels;
// the outermost one makes the surface and gives it back, so every request starts from a
// surface's defaults, as a fresh device context does.
class WindowPixels
{
public:
    WindowPixels() = default;
    ~WindowPixels();

    // A fresh all-black bitmap of this size in place of the old one; false (the old one
    // kept) when none can be made.
    bool resize(std::int32_t width, std::int32_t height);
    // Null when there are no pixels or no surface can be made.
    Surface* beginDrawing();
    void endDrawing();
    // The surface of the drawing under way; null when none is.
    Surface* currentDrawing() const { return drawing; }
    GfxObject bitmap() const { return pixels; }

    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;

private:
    GfxObject pixels = nullptr;
    Surface* drawing = nullptr;
    GfxObject previousBitmap = nullptr;
    int depth = 0;
};

} // namespace platform
