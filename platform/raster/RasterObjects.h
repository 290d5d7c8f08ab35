#pragma once

#include "platform/RecycledBlocks.h"
#include "platform/Surface.h"

#include <cstdint>
#include <vector>

// The objects behind the software surface's handles. Internal to platform/raster.
namespace platform::raster
{

struct RasterObject
{
    explicit RasterObject(ObjectKind newKind)
        : kind(newKind)
    {
    }
    virtual ~RasterObject() = default;

    ObjectKind kind;
    bool isStock = false; // shared defaults; deleteObject leaves them alone
};

struct RasterPen : RasterObject, Recycled<RasterPen>
{
    RasterPen(PenStyle newStyle, std::int32_t newWidth, ColorRef newColor, bool newIsNull)
        : RasterObject(ObjectKind::Pen)
        , style(newStyle)
        , width(newWidth)
        , color(newColor)
        , isNull(newIsNull)
    {
    }
    PenStyle style;
    std::int32_t width;
    ColorRef color;
    bool isNull;
};

struct RasterBrush : RasterObject, Recycled<RasterBrush>
{
    explicit RasterBrush(ColorRef newColor)
        : RasterObject(ObjectKind::Brush)
        , color(newColor)
    {
    }
    ColorRef color;
};

struct RasterFontFace; // FreeType face, metrics and rendered glyphs, see RasterText.cpp

// A font asks for its face on first use. Fonts asking for the same face at the same size
// share one, which the process keeps for the next font that asks (RasterText.cpp).
struct RasterFont : RasterObject, Recycled<RasterFont>
{
    explicit RasterFont(const FontRequest& newRequest);
    ~RasterFont() override;
    FontRequest request;
    RasterFontFace* face = nullptr; // found on first use; null when no face could be found
    bool isLoadAttempted = false;
    bool isFaceShared = false; // a face kept by the process; otherwise the font's own
};

// 32-bit pixels, red in the low byte (the ColorRef layout); a one-bit bitmap keeps 0 or 1
// in each element.
struct RasterBitmap : RasterObject
{
    RasterBitmap(std::int32_t newWidth, std::int32_t newHeight, bool newIsMonochrome)
        : RasterObject(ObjectKind::Bitmap)
        , width(newWidth)
        , height(newHeight)
        , isMonochrome(newIsMonochrome)
        , pixels(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight), 0)
    {
    }
    std::int32_t width;
    std::int32_t height;
    bool isMonochrome;
    std::vector<std::uint32_t> pixels;
};

// What a bitmap keeps for a colour: the colour, or on a one-bit bitmap 1 for a light colour
// and 0 for a dark one.
std::uint32_t storedPixel(const RasterBitmap& bitmap, ColorRef color);
// The colour a kept pixel stands for.
inline ColorRef shownColor(const RasterBitmap& bitmap, std::uint32_t pixel)
{
    return bitmap.isMonochrome ? (pixel != 0 ? 0xFFFFFFu : 0u) : pixel;
}

// Text primitives over a font (RasterText.cpp).
std::int32_t measureText(RasterFont* font, const char* text, int length);
struct TextMetrics
{
    std::int32_t ascent;  // pixels above the baseline
    std::int32_t descent; // pixels below it
};
TextMetrics fontMetrics(RasterFont* font);
// Calls plot for every pixel the glyphs set (no anti-aliasing), with the pen starting at x
// on the baseline.
using PlotFn = void (*)(void* target, std::int32_t x, std::int32_t y);
void renderText(RasterFont* font, const char* text, int length, std::int32_t x, std::int32_t baseline,
                PlotFn plot, void* target);

} // namespace platform::raster
