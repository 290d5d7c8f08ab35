/*
 * Implements a software drawing surface over a bitmap of 32-bit pixel words, where each word is
 * either a 24-bit RGB colour or a single 0/1 bit. Each surface starts with shared stock objects,
 * and select swaps caller-made objects into the matching slot, returning the one it replaced.
 * Shape calls first build a Coverage limited by reachable, which is the bitmap bounds intersected
 * with the clip. The shape routines then mark pixels in that Coverage, and paintStroke or
 * paintFill send every marked pixel through mixPixel and writePixel, which store it via
 * storedPixel. bitBlt copies blocks between the bitmaps of two surfaces, converting between
 * formats, and it copies backward when one bitmap overlaps itself. The pen position and dash phase
 * persist between moveTo and lineTo calls.
 */
#include "platform/raster/RasterSurface.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::raster
{

namespace
{

// Keeps the low 24 colour bits; every colour the surface takes in is masked with it, so 0x01123456
// is stored as 0x123456.
constexpr ColorRef kRgbMask = 0xFFFFFF;

// The shared defaults live as long as the code that holds them: a plug-in library can be
// unloaded, and whatever it left on the heap would be lost with it.
template <typename Object, typename... Args>
std::unique_ptr<Object> makeStock(Args... args)
{
    // Arguments are passed by value to the constructor; the owner returned here is kept in a
    // function-local static, so each default is built once on first use and freed at static
    // destruction.
    auto object = std::make_unique<Object>(args...);
    object->isStock = true;
    return object;
}

RasterPen* stockNullPen()
{
    // Width 0 with the null flag set; lineTo, polyline, polygon, shape and arc test isNull and
    // skip stroking altogether.
    static const auto pen = makeStock<RasterPen>(PenStyle::Solid, 0, ColorRef{0}, true);
    return pen.get();
}

RasterPen* stockBlackPen()
{
    static const auto pen = makeStock<RasterPen>(PenStyle::Solid, 1, ColorRef{0}, false);
    return pen.get();
}

RasterBrush* stockWhiteBrush()
{
    static const auto brush = makeStock<RasterBrush>(kRgbMask);
    return brush.get();
}

RasterFont* stockSystemFont()
{
    // Immediately invoked lambda, so the request is filled in only once, when the static is first
    // initialised.
    static const auto font = []
    {
        FontRequest request{};
        request.heightPx = 13;
        request.weight = 700;
        const char face[] = "Sans";
        // sizeof face counts the terminating zero, so five bytes are copied and faceName must hold
        // at least that many.
        std::copy(face, face + sizeof face, request.faceName);
        return makeStock<RasterFont>(request);
    }();
    return font.get();
}

// What a fresh memory surface holds: one black one-bit pixel; a screen surface holds a
// colour one so that it makes colour bitmaps.
RasterBitmap* stockBitmap(bool isColour)
{
    // Both statics are built on the first call, whichever format was asked for.
    static const auto mono = makeStock<RasterBitmap>(1, 1, true);
    static const auto colour = makeStock<RasterBitmap>(1, 1, false);
    return isColour ? colour.get() : mono.get();
}

} // namespace

// On a colour bitmap the RGB bits are stored unchanged; on a one-bit bitmap the channel sum
// decides. For example, 0x808080 sums to 384 and gives 1, while 0x7F8080 sums to 383 and gives 0,
// and pure 0x0000FF (255) gives 0.
std::uint32_t storedPixel(const RasterBitmap& target, ColorRef color)
{
    if (!target.isMonochrome)
    {
        return color & kRgbMask;
    }
    const int sum = static_cast<int>(color & 0xFF) + static_cast<int>((color >> 8) & 0xFF) +
                    static_cast<int>((color >> 16) & 0xFF);
    return sum >= 3 * 128 ? 1u : 0u;
}

// A screen surface starts on the 1×1 colour stock bitmap, a memory surface on the 1×1 one-bit one;
// both start with the black pen, white brush and stock font.
RasterSurface::RasterSurface(bool newIsScreen)
    : isScreen(newIsScreen)
    , bitmap(stockBitmap(newIsScreen))
    , pen(stockBlackPen())
    , brush(stockWhiteBrush())
    , font(stockSystemFont())
{
}

GfxObject RasterSurface::createPen(PenStyle style, std::int32_t width, ColorRef color)
{
    // The object is handed to the caller as a raw heap pointer behind the GfxObject handle; the
    // colour is masked before storing.
    return new RasterPen(style, width, color & kRgbMask, false);
}

GfxObject RasterSurface::createSolidBrush(ColorRef color)
{
    return new RasterBrush(color & kRgbMask);
}

GfxObject RasterSurface::createFont(const FontRequest& request)
{
    return new RasterFont(request);
}

GfxObject RasterSurface::createCompatibleBitmap(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0)
    {
        return nullptr;
    }
    // Non-positive sizes give null. A screen surface always makes colour bitmaps; a memory surface
    // copies the format of whatever bitmap it currently holds, so selecting a colour bitmap first
    // changes what later calls create.
    return new RasterBitmap(width, height, !isScreen && bitmap->isMonochrome);
}

GfxObject RasterSurface::nullPen()
{
    return stockNullPen();
}

GfxObject RasterSurface::currentObject(ObjectKind kind)
{
    switch (kind)
    {
    case ObjectKind::Pen:
        return pen;
    case ObjectKind::Brush:
        return brush;
    case ObjectKind::Font:
        return font;
    case ObjectKind::Bitmap:
        return bitmap;
    }
    // Reached only for a kind outside the four handled cases.
    return nullptr;
}

GfxObject RasterSurface::select(GfxObject object)
{
    // The handle is assumed to point at a RasterObject; its kind field picks which slot is
    // replaced. Null changes nothing and returns null, as does an unknown kind.
    auto* o = static_cast<RasterObject*>(object);
    if (o == nullptr)
    {
        return nullptr;
    }
    GfxObject previous = nullptr;
    switch (o->kind)
    {
    case ObjectKind::Pen:
        previous = pen;
        pen = static_cast<RasterPen*>(o);
        break;
    case ObjectKind::Brush:
        previous = brush;
        brush = static_cast<RasterBrush*>(o);
        break;
    case ObjectKind::Font:
        previous = font;
        font = static_cast<RasterFont*>(o);
        break;
    case ObjectKind::Bitmap:
        previous = bitmap;
        bitmap = static_cast<RasterBitmap*>(o);
        break;
    }
    return previous;
}

void RasterSurface::deleteObject(GfxObject object)
{
    platform::deleteObject(object);
}

ColorRef RasterSurface::setBackgroundColor(ColorRef color)
{
    const ColorRef previous = backgroundColor;
    // The previous value returned is the stored, already-masked one, not what the caller
    // originally passed.
    backgroundColor = color & kRgbMask;
    return previous;
}

ColorRef RasterSurface::setTextColor(ColorRef color)
{
    const ColorRef previous = textColor;
    textColor = color & kRgbMask;
    return previous;
}

void RasterSurface::setBackgroundOpaque(bool newIsOpaque)
{
    isOpaque = newIsOpaque;
}

bool RasterSurface::isBackgroundOpaque()
{
    return isOpaque;
}

void RasterSurface::setLineMix(LineMix newMix)
{
    mix = newMix;
}

// Corners are stored as given, with no ordering; if right ≤ left or bottom ≤ top, no pixel passes
// isInClip and all clipped drawing stops.
void RasterSurface::setClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    hasClip = true;
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
}

// Half-open in both axes: a pixel must be on the bitmap and, once a clip is set, satisfy left ≤ x
// < right and top ≤ y < bottom.
bool RasterSurface::isInClip(std::int32_t x, std::int32_t y) const
{
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height)
    {
        return false;
    }
    return !hasClip || (x >= clipLeft && x < clipRight && y >= clipTop && y < clipBottom);
}

// Checks only the bitmap bounds, not the clip; shownColor turns the stored word back into a
// ColorRef.
bool RasterSurface::readPixel(std::int32_t x, std::int32_t y, ColorRef& color) const
{
    if (x < 0 || y < 0 || x >= bitmap->width || y >= bitmap->height)
    {
        return false;
    }
    color = shownColor(*bitmap, bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + x]);
    return true;
}

void RasterSurface::writePixel(std::int32_t x, std::int32_t y, ColorRef color)
{
    if (!isInClip(x, y))
    {
        return;
    }
    // Row-major index computed in size_t, so y × width cannot overflow 32-bit arithmetic on large
    // bitmaps.
    bitmap->pixels[static_cast<std::size_t>(y) * bitmap->width + x] = storedPixel(*bitmap, color);
}

// Applies the current line mix against the shown colour already at the pixel. Under NotXor,
// painting black on white gives ~(0xFFFFFF ^ 0) & mask = 0, and painting a colour over itself
// gives white.
void RasterSurface::mixPixel(std::int32_t x, std::int32_t y, ColorRef color)
{
    ColorRef old = 0;
    if (!isInClip(x, y) || !readPixel(x, y, old))
    {
        return;
    }
    switch (mix)
    {
    case LineMix::Copy:
        writePixel(x, y, color);
        break;
    case LineMix::Merge:
        writePixel(x, y, old | color);
        break;
    case LineMix::NotXor:
        writePixel(x, y, ~(old ^ color) & kRgbMask);
        break;
    }
}

// Both boxes are left/top/right/bottom, and the result may be empty when the shape lies wholly off
// the bitmap or outside the clip.
PixelBox RasterSurface::reachable(const PixelBox& shapeBox) const
{
    PixelBox box = intersect(shapeBox, {0, 0, bitmap->width, bitmap->height});
    if (hasClip)
    {
        box = intersect(box, {clipLeft, clipTop, clipRight, clipBottom});
    }
    return box;
}

void RasterSurface::paintStroke(const Coverage& coverage)
{
    // The pen colour is read when painting, after the shape has been marked.
    coverage.forEachMarked([this](std::int32_t x, std::int32_t y) { mixPixel(x, y, pen->color); });
}

void RasterSurface::paintFill(const Coverage& coverage)
{
    // Without a brush the fill is skipped and the coverage is discarded.
    if (brush != nullptr)
    {
        coverage.forEachMarked([this](std::int32_t x, std::int32_t y) { mixPixel(x, y, brush->color); });
    }
}

void RasterSurface::moveTo(std::int32_t x, std::int32_t y)
{
    penX = x;
    penY = y;
    // Restarting the dash phase makes a new path begin its pattern from the start, whereas
    // consecutive lineTo calls pass the same dashPosition on.
    dashPosition = 0;
}

void RasterSurface::lineTo(std::int32_t x, std::int32_t y)
{
    if (!pen->isNull)
    {
        const SurfacePoint ends[2] = {{penX, penY}, {x, y}};
        // The coverage is the box around both ends grown by the pen's reach, cut down to what is
        // on the bitmap and inside the clip.
        Coverage coverage(reachable(boxAround(ends, 2, penReach(pen->width))));
        strokeLine(coverage, pen->style, pen->width, dashPosition, penX, penY, x, y);
        paintStroke(coverage);
    }
    // The pen moves to the end point even when the null pen drew nothing.
    penX = x;
    penY = y;
}

void RasterSurface::polyline(const SurfacePoint* points, int count)
{
    if (pen->isNull || count < 2)
    {
        return;
    }
    // Every segment marks this one coverage, and painting happens once after the loop rather than
    // once per segment.
    Coverage coverage(reachable(boxAround(points, count, penReach(pen->width))));
    // Each polyline starts its dash pattern afresh; the pen position from moveTo/lineTo is left
    // untouched.
    dashPosition = 0;
    for (int i = 1; i < count; ++i)
    {
        strokeLine(coverage, pen->style, pen->width, dashPosition, points[i - 1].x, points[i - 1].y,
                   points[i].x, points[i].y);
    }
    paintStroke(coverage);
}

void RasterSurface::polygon(const SurfacePoint* points, int count)
{
    // Fewer than two points draws nothing, neither fill nor outline.
    if (count < 2)
    {
        return;
    }
    // The fill coverage is not grown, and it is painted before the outline so the stroke lies over
    // the fill.
    Coverage fill(reachable(boxAround(points, count, 0)));
    fillPolygon(fill, points, count);
    paintFill(fill);
    if (!pen->isNull)
    {
        Coverage outline(reachable(boxAround(points, count, penReach(pen->width))));
        dashPosition = 0;
        for (int i = 0; i < count; ++i)
        {
            const SurfacePoint& a = points[i];
            // The modulo closes the shape with an edge from the last point back to the first; with
            // two points that gives the edges a→b and b→a.
            const SurfacePoint& b = points[(i + 1) % count];
            strokeLine(outline, pen->style, pen->width, dashPosition, a.x, a.y, b.x, b.y);
        }
        paintStroke(outline);
    }
}

void RasterSurface::fillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                             GfxObject fillBrush)
{
    // Only brush handles are accepted. The rectangle is written straight into the bitmap, ignoring
    // the line mix and the selected brush.
    auto* b = static_cast<RasterBrush*>(fillBrush);
    if (b == nullptr || b->kind != ObjectKind::Brush)
    {
        return;
    }
    const PixelBox box = reachable({left, top, right, bottom});
    if (box.isEmpty())
    {
        return;
    }
    // The colour is converted once for the whole rectangle, then each clipped row span is filled
    // with std::fill.
    const std::uint32_t value = storedPixel(*bitmap, b->color);
    for (std::int32_t y = box.top; y < box.bottom; ++y)
    {
        std::uint32_t* row = bitmap->pixels.data() + static_cast<std::size_t>(y) * bitmap->width;
        std::fill(row + box.left, row + box.right, value);
    }
}

void RasterSurface::shape(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                          SurfacePoint start, SurfacePoint end, bool isPie, bool isFull)
{
    // Corners may come in either order: (10,5)–(2,8) becomes left 2, top 5, right 10, bottom 8.
    if (right < left)
    {
        std::swap(left, right);
    }
    if (bottom < top)
    {
        std::swap(top, bottom);
    }
    // A box less than one pixel wide or tall draws nothing.
    if (right - left < 1 || bottom - top < 1)
    {
        return;
    }
    const PixelBox box{left, top, right, bottom};
    // Both coverages share the shape's own box, clipped, without the extra pen reach that lines
    // get.
    Coverage interior(reachable(box));
    Coverage outline(reachable(box));
    ellipseShape(interior, outline, box, start, end, isFull, pen->isNull);
    // Only pie and full ellipse paint the interior; an arc paints only its outline.
    if (isPie || isFull)
    {
        paintFill(interior);
    }
    if (!pen->isNull)
    {
        paintStroke(outline);
    }
}

void RasterSurface::ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    // Start and end are unused placeholders here because isFull is set.
    shape(left, top, right, bottom, {0, 0}, {0, 0}, false, true);
}

void RasterSurface::arc(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        SurfacePoint start, SurfacePoint end)
{
    // With the null pen an arc has nothing to draw, so it returns before shape.
    if (pen->isNull)
    {
        return;
    }
    shape(left, top, right, bottom, start, end, false, false);
}

void RasterSurface::pie(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        SurfacePoint start, SurfacePoint end)
{
    shape(left, top, right, bottom, start, end, true, false);
}

void RasterSurface::setPixel(std::int32_t x, std::int32_t y, ColorRef color)
{
    writePixel(x, y, color);
}

// Unlike readPixel, this also honours the clip and reports a pixel outside it as kInvalidColor.
ColorRef RasterSurface::getPixel(std::int32_t x, std::int32_t y)
{
    ColorRef color = 0;
    if (!isInClip(x, y) || !readPixel(x, y, color))
    {
        return kInvalidColor;
    }
    return color;
}

// Fills the 4-connected region whose shown colour equals the seed pixel's, and only when that seed
// equals the masked colour argument, e.g. 0xFF00FF00 is compared as 0x00FF00.
void RasterSurface::floodFill(std::int32_t x, std::int32_t y, ColorRef color)
{
    ColorRef seed = 0;
    if (brush == nullptr || !isInClip(x, y) || !readPixel(x, y, seed) || seed != (color & kRgbMask))
    {
        return;
    }
    Coverage area(reachable({0, 0, bitmap->width, bitmap->height}));
    // An explicit vector stack keeps the search depth off the call stack, so large regions do not
    // recurse.
    std::vector<SurfacePoint> pending{{x, y}};
    // Marking a pixel before pushing it means each pixel is pushed at most once, even where
    // neighbours share it; this is also what ends the loop.
    area.mark(x, y);
    while (!pending.empty())
    {
        const SurfacePoint p = pending.back();
        pending.pop_back();
        const SurfacePoint neighbours[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (const SurfacePoint& n : neighbours)
        {
            ColorRef c = 0;
            if (!area.isMarked(n.x, n.y) && isInClip(n.x, n.y) && readPixel(n.x, n.y, c) && c == seed)
            {
                area.mark(n.x, n.y);
                pending.push_back(n);
            }
        }
    }
    // The brush colour is written directly, ignoring the line mix.
    area.forEachMarked([this](std::int32_t px, std::int32_t py) { writePixel(px, py, brush->color); });
}

std::int32_t RasterSurface::textWidth(const char* text, int length)
{
    return measureText(font, text, length);
}

namespace
{

// Carries the surface, colour and rectangle through renderText's untyped callback argument.
struct TextTarget
{
    RasterSurface* surface;
    ColorRef color;
    std::int32_t left, top, right, bottom;
};

// Drops glyph pixels outside the drawText rectangle (half-open); writePixel then applies the
// bitmap bounds and the clip.
void plotText(void* target, std::int32_t x, std::int32_t y)
{
    auto* t = static_cast<TextTarget*>(target);
    if (x >= t->left && x < t->right && y >= t->top && y < t->bottom)
    {
        t->surface->writePixel(x, y, t->color);
    }
}

} // namespace

// One line, centred vertically in the rectangle, clipped to it. An opaque background
// paints the text cell (the line's full height over the text's width) first.
void RasterSurface::drawText(const char* text, int length, std::int32_t left, std::int32_t top,
                             std::int32_t right, std::int32_t bottom, unsigned format)
{
    const std::int32_t width = measureText(font, text, length);
    const TextMetrics metrics = fontMetrics(font);
    const std::int32_t lineHeight = metrics.ascent + metrics.descent;
    std::int32_t x = left;
    // Centring wins when both flags are set. For left 0, right 100 and width 40, centred text
    // gives x 30 and right-aligned gives 60; text wider than the box starts left of it and is
    // clipped.
    if (format & kTextCenter)
    {
        x = left + (right - left - width) / 2;
    }
    else if (format & kTextRight)
    {
        x = right - width;
    }
    // With top 0, bottom 20 and line height 14, y is 3; glyphs are placed on the baseline at y
    // plus the ascent.
    const std::int32_t y = top + (bottom - top - lineHeight) / 2;
    if (isOpaque)
    {
        // The cell is clamped to the rectangle in both axes before being painted with the
        // background colour.
        for (std::int32_t py = std::max(y, top); py < std::min(y + lineHeight, bottom); ++py)
        {
            for (std::int32_t px = std::max(x, left); px < std::min(x + width, right); ++px)
            {
                writePixel(px, py, backgroundColor);
            }
        }
    }
    TextTarget target{this, textColor, left, top, right, bottom};
    renderText(font, text, length, x, y + metrics.ascent, plotText, &target);
}

namespace
{

// How a source pixel becomes a destination one: as it is (both bitmaps of one format), or
// turned from colour to one bit or from one bit to colour.
enum class Conversion
{
    None,
    ToMonochrome,
    ToColour
};

struct BlitColours
{
    std::uint32_t sourceBackground; // the colour that becomes 1 on a one-bit destination
    std::uint32_t one;              // what a 1 becomes on a colour destination
    std::uint32_t zero;             // and a 0
    std::uint32_t mask;             // the bits a destination pixel keeps
};

// kConversion is a template argument, so the switch is fixed per instantiation. Colour to one bit
// maps the source surface's background to 1 and everything else to 0; one bit to colour maps 1 to
// the destination's background colour and 0 to its text colour.
template <Conversion kConversion>
std::uint32_t converted(std::uint32_t raw, const BlitColours& colours)
{
    switch (kConversion)
    {
    case Conversion::ToMonochrome:
        return raw == colours.sourceBackground ? 1u : 0u;
    case Conversion::ToColour:
        return raw != 0 ? colours.one : colours.zero;
    case Conversion::None:
        break;
    }
    return raw;
}

// The result is always masked to the destination's bits; on a one-bit bitmap, Invert of 1 with 1
// gives 0, and And of 1 with 0 gives 0.
template <BlitOp kOp>
std::uint32_t combined(std::uint32_t d, std::uint32_t s, std::uint32_t mask)
{
    switch (kOp)
    {
    case BlitOp::Invert:
        return (d ^ s) & mask;
    case BlitOp::And:
        return (d & s) & mask;
    case BlitOp::Copy:
        break;
    }
    return s & mask;
}

// Rows of count pixels, rowCount of them, stepping by the bitmaps' widths. Backward runs from
// the last pixel of the last row to the first: where source and destination are one bitmap
// and the destination lies further on, every source pixel is then read before it is written,
// as memmove does.
template <Conversion kConversion, BlitOp kOp>
void blitRows(std::uint32_t* destination, std::size_t destinationStride, const std::uint32_t* source,
              std::size_t sourceStride, std::int32_t count, std::int32_t rowCount, bool isBackward,
              const BlitColours& colours)
{
    for (std::int32_t r = 0; r < rowCount; ++r)
    {
        // j runs from the last row down to row 0 when going backward, and forward otherwise.
        const std::int32_t j = isBackward ? rowCount - 1 - r : r;
        std::uint32_t* d = destination + static_cast<std::size_t>(j) * destinationStride;
        const std::uint32_t* s = source + static_cast<std::size_t>(j) * sourceStride;
        if (isBackward)
        {
            for (std::int32_t i = count - 1; i >= 0; --i)
            {
                d[i] = combined<kOp>(d[i], converted<kConversion>(s[i], colours), colours.mask);
            }
        }
        else
        {
            for (std::int32_t i = 0; i < count; ++i)
            {
                d[i] = combined<kOp>(d[i], converted<kConversion>(s[i], colours), colours.mask);
            }
        }
    }
}

template <Conversion kConversion>
void blitRowsWith(BlitOp op, std::uint32_t* destination, std::size_t destinationStride,
                  const std::uint32_t* source, std::size_t sourceStride, std::int32_t count,
                  std::int32_t rowCount, bool isBackward, const BlitColours& colours)
{
    // Turns the runtime op into a template argument, giving nine blitRows instantiations in all,
    // with no per-pixel switch.
    switch (op)
    {
    case BlitOp::Copy:
        blitRows<kConversion, BlitOp::Copy>(destination, destinationStride, source, sourceStride, count,
                                            rowCount, isBackward, colours);
        break;
    case BlitOp::Invert:
        blitRows<kConversion, BlitOp::Invert>(destination, destinationStride, source, sourceStride, count,
                                              rowCount, isBackward, colours);
        break;
    case BlitOp::And:
        blitRows<kConversion, BlitOp::And>(destination, destinationStride, source, sourceStride, count,
                                           rowCount, isBackward, colours);
        break;
    }
}

} // namespace

PixelBox RasterSurface::blockReach(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                   const RasterBitmap& from, std::int32_t sourceX, std::int32_t sourceY) const
{
    // In 64 bits: coordinates near the ends of the 32-bit range must not wrap. The result
    // lies within 0..width and 0..height.
    const PixelBox writable = reachable({0, 0, bitmap->width, bitmap->height});
    // Each bound is the tightest of three limits: the block itself, the source bitmap and the
    // writable area. For width 10, x = -3 and writable left 0, left is 3; with sourceX 5 on a
    // 12-wide source, right is at most 7, so columns 3 to 6 are copied.
    const std::int64_t left =
        std::max({std::int64_t{0}, -std::int64_t{sourceX}, std::int64_t{writable.left} - x});
    const std::int64_t right =
        std::min({std::int64_t{width}, std::int64_t{from.width} - sourceX, std::int64_t{writable.right} - x});
    const std::int64_t top =
        std::max({std::int64_t{0}, -std::int64_t{sourceY}, std::int64_t{writable.top} - y});
    const std::int64_t bottom = std::min(
        {std::int64_t{height}, std::int64_t{from.height} - sourceY, std::int64_t{writable.bottom} - y});
    if (left >= right || top >= bottom)
    {
        return {0, 0, 0, 0};
    }
    return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
            static_cast<std::int32_t>(bottom)};
}

// The block is copied directly, row by row: only its pixels whose source lies on the source
// bitmap and whose destination lies on this bitmap inside the clip take part.
void RasterSurface::bitBlt(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                           Surface& source, std::int32_t sourceX, std::int32_t sourceY, BlitOp op)
{
    // The source is assumed to be a RasterSurface, since its bitmap and colours are read directly.
    auto& src = static_cast<RasterSurface&>(source);
    const RasterBitmap& from = *src.bitmap;
    const PixelBox block = blockReach(x, y, width, height, from, sourceX, sourceY);
    if (block.isEmpty())
    {
        return;
    }
    const bool isSourceMono = from.isMonochrome;
    const bool isDestMono = bitmap->isMonochrome;
    // The source surface's background picks the pixels that become 1; this surface's background
    // and text colours are what 1 and 0 become.
    const BlitColours colours{src.backgroundColor, backgroundColor, textColor, isDestMono ? 1u : kRgbMask};
    // Within one bitmap the destination's offset from the source is the same for every pixel.
    const bool isBackward =
        &from == bitmap && (std::int64_t{y} - sourceY) * bitmap->width + (std::int64_t{x} - sourceX) > 0;
    // For the direction test above: on one 100-wide bitmap, copying from (0,0) to (1,0) gives an
    // offset of 1 and runs backward, while copying to (0,-1) gives -100 and runs forward. The
    // block corner is offset in 64 bits; blockReach keeps both corners on their bitmaps, so the
    // indices are non-negative.
    std::uint32_t* destination = bitmap->pixels.data() +
                                 static_cast<std::size_t>(std::int64_t{y} + block.top) * bitmap->width +
                                 static_cast<std::size_t>(std::int64_t{x} + block.left);
    const std::uint32_t* start = from.pixels.data() +
                                 static_cast<std::size_t>(std::int64_t{sourceY} + block.top) * from.width +
                                 static_cast<std::size_t>(std::int64_t{sourceX} + block.left);
    // Both counts are positive here because an empty block has already returned.
    const std::int32_t count = block.right - block.left;
    const std::int32_t rowCount = block.bottom - block.top;
    const auto destinationStride = static_cast<std::size_t>(bitmap->width);
    const auto sourceStride = static_cast<std::size_t>(from.width);
    // Colour to one bit and one bit to colour convert each pixel; same-format copies pass words
    // through unchanged.
    if (!isSourceMono && isDestMono)
    {
        blitRowsWith<Conversion::ToMonochrome>(op, destination, destinationStride, start, sourceStride, count,
                                               rowCount, isBackward, colours);
    }
    else if (isSourceMono && !isDestMono)
    {
        blitRowsWith<Conversion::ToColour>(op, destination, destinationStride, start, sourceStride, count,
                                           rowCount, isBackward, colours);
    }
    else
    {
        blitRowsWith<Conversion::None>(op, destination, destinationStride, start, sourceStride, count,
                                       rowCount, isBackward, colours);
    }
}

} // namespace platform::raster
