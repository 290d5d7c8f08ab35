#pragma once

#include "platform/Surface.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Which pixels a line, polygon or ellipse covers, worked out apart from any bitmap: the
// software surface collects a shape's pixels first and paints them afterwards, so that a
// mixed pen touches each pixel once however the shape overlaps itself.
namespace platform::raster
{

// A half-open rectangle of pixels: left and top inside, right and bottom outside.
struct PixelBox
{
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;

    bool isEmpty() const { return right <= left || bottom <= top; }
    bool holds(std::int32_t x, std::int32_t y) const
    {
        return x >= left && y >= top && x < right && y < bottom;
    }
};

PixelBox intersect(const PixelBox& a, const PixelBox& b);
// The smallest box holding every point, grown by margin on all sides.
PixelBox boxAround(const SurfacePoint* points, int count, std::int32_t margin);

// The pixels of one shape, kept only within a box: the part of the surface the shape can
// reach, not the whole surface. Marks outside the box are dropped. The box of a control's
// frame line or a small mark fits the coverage's own storage; only larger shapes take their
// cells from the heap.
class Coverage
{
public:
    explicit Coverage(const PixelBox& newBox);
    Coverage(const Coverage&) = delete;
    Coverage& operator=(const Coverage&) = delete;

    void mark(std::int32_t x, std::int32_t y);
    bool isMarked(std::int32_t x, std::int32_t y) const;
    const PixelBox& box() const { return area; }

    // Calls visit(x, y) for every marked pixel, row by row.
    template <typename Visit>
    void forEachMarked(Visit&& visit) const
    {
        for (std::int32_t y = area.top; y < area.bottom; ++y)
        {
            for (std::int32_t x = area.left; x < area.right; ++x)
            {
                if (isMarked(x, y))
                {
                    visit(x, y);
                }
            }
        }
    }

private:
    static constexpr std::size_t kInlineCells = 2048;

    PixelBox area;
    std::uint8_t inlineCells[kInlineCells];
    std::vector<std::uint8_t> heapCells;
    std::uint8_t* cells;
};

// The pixels a pen of `width` reaches beyond the line it follows.
std::int32_t penReach(std::int32_t width);

// Bresenham from (x0, y0) towards (x1, y1), leaving out the end pixel. A dotted pen sets
// three pixels and skips three; dashPosition carries the pattern across joined segments.
void strokeLine(Coverage& coverage, PenStyle style, std::int32_t width, std::int32_t& dashPosition,
                std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);

// Even-odd fill sampled at pixel centres: a pixel is inside when its centre is, which keeps
// the left and top edges of an axis-aligned polygon and drops the right and bottom. Only
// the rows of the coverage's box are scanned.
void fillPolygon(Coverage& coverage, const SurfacePoint* points, int count);

// Ellipses, arcs and pies share one model: the ellipse inscribed in the pixels left..right-1
// and top..bottom-1. Its outline is the inside pixels that have an outside 4-neighbour; an
// arc or a pie keeps the pixels whose direction from the centre lies counter-clockwise
// between the directions of start and end (equal directions, or isFull: all of them).
// Interior gets the inside pixels off the outline, or all of them when isOutlineFilled. Both
// coverages must have the same box.
void ellipseShape(Coverage& interior, Coverage& outline, const PixelBox& box, SurfacePoint start,
                  SurfacePoint end, bool isFull, bool isOutlineFilled);

} // namespace platform::raster
