/*
 * Works out which pixels a line, polygon or ellipse covers, marking them into a Coverage: one byte
 * per pixel over a half-open box, kept apart from any bitmap. The caller builds a Coverage over a
 * box (boxAround and intersect compute boxes), lets strokeLine, fillPolygon or ellipseShape mark
 * it, then reads it with isMarked or forEachMarked. Marks outside the box are dropped in mark. The
 * Coverage keeps a pointer into either its inline array or its heap vector, which is why it cannot
 * be copied.
 */
#include "platform/raster/ShapeRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::raster
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

// Angle of (dx, dy) in screen coordinates, counter-clockwise as seen on screen, 0..2π.
double screenAngle(double dx, double dy)
{
    // y is negated because screen y grows downward: a point straight above the centre, (0, -5),
    // gives π/2.
    double a = std::atan2(-dy, dx);
    if (a < 0)
    {
        a += 2 * kPi;
    }
    return a;
}

} // namespace

PixelBox intersect(const PixelBox& a, const PixelBox& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

PixelBox boxAround(const SurfacePoint* points, int count, std::int32_t margin)
{
    if (count <= 0)
    {
        return {0, 0, 0, 0};
    }
    // Starting from a one-pixel box keeps right and bottom one past the largest coordinate: points
    // (2,3) and (5,1) give {2,1,6,4} before the margin.
    PixelBox box{points[0].x, points[0].y, points[0].x + 1, points[0].y + 1};
    for (int i = 1; i < count; ++i)
    {
        box.left = std::min(box.left, points[i].x);
        box.top = std::min(box.top, points[i].y);
        box.right = std::max(box.right, points[i].x + 1);
        box.bottom = std::max(box.bottom, points[i].y + 1);
    }
    return {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

// An empty box becomes the zero box, so count is 0 rather than a negative width times height cast
// to size_t.
Coverage::Coverage(const PixelBox& newBox)
    : area(newBox.isEmpty() ? PixelBox{0, 0, 0, 0} : newBox)
{
    const std::size_t count =
        static_cast<std::size_t>(area.right - area.left) * static_cast<std::size_t>(area.bottom - area.top);
    // A box of up to 2048 pixels, such as 64 by 32, uses the inline array, and cells points at
    // whichever storage was chosen.
    if (count <= kInlineCells)
    {
        cells = inlineCells;
        std::fill(inlineCells, inlineCells + count, std::uint8_t{0});
    }
    else
    {
        heapCells.assign(count, 0);
        cells = heapCells.data();
    }
}

void Coverage::mark(std::int32_t x, std::int32_t y)
{
    if (area.holds(x, y))
    {
        // Row-major from the box's top-left: in box {10,20,14,22}, pixel (12,21) is cell 1*4+2 =
        // 6.
        cells[static_cast<std::size_t>(y - area.top) * (area.right - area.left) + (x - area.left)] = 1;
    }
}

bool Coverage::isMarked(std::int32_t x, std::int32_t y) const
{
    return area.holds(x, y) &&
           cells[static_cast<std::size_t>(y - area.top) * (area.right - area.left) + (x - area.left)] != 0;
}

std::int32_t penReach(std::int32_t width)
{
    // Widths 0 and 1 give a single-pixel line; width 5 reaches 2 pixels on each side.
    return width > 1 ? width / 2 : 0;
}

void strokeLine(Coverage& coverage, PenStyle style, std::int32_t width, std::int32_t& dashPosition,
                std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    const std::int32_t dx = std::abs(x1 - x0);
    const std::int32_t dy = -std::abs(y1 - y0);
    const std::int32_t sx = x0 < x1 ? 1 : -1;
    const std::int32_t sy = y0 < y1 ? 1 : -1;
    // The error term keeps dy negative, so a step in x adds dy and a step in y adds dx; both in
    // one pass make a diagonal step.
    std::int32_t err = dx + dy;
    const std::int32_t half = penReach(width);
    while (x0 != x1 || y0 != y1)
    {
        // dashPosition counts every pixel, drawn or not, so positions 0 to 2 of each 6 are set and
        // 3 to 5 skipped, carrying on across calls.
        const bool isDrawn = style == PenStyle::Solid || (dashPosition % 6) < 3;
        ++dashPosition;
        if (isDrawn)
        {
            if (half == 0)
            {
                coverage.mark(x0, y0);
            }
            else
            {
                // A round nib of the pen's width.
                for (std::int32_t ny = -half; ny <= half; ++ny)
                {
                    for (std::int32_t nx = -half; nx <= half; ++nx)
                    {
                        // For half 1 this marks the five-pixel plus, leaving out the corners
                        // because 1+1 > 1.
                        if (nx * nx + ny * ny <= half * half)
                        {
                            coverage.mark(x0 + nx, y0 + ny);
                        }
                    }
                }
            }
        }
        const std::int32_t e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y0 += sy;
        }
    }
}

void fillPolygon(Coverage& coverage, const SurfacePoint* points, int count)
{
    std::vector<double> crossings;
    for (std::int32_t y = coverage.box().top; y < coverage.box().bottom; ++y)
    {
        // Sampling at y + 0.5 means no integer vertex lies on the scan line, and a horizontal edge
        // fails both tests below, so it is never divided by zero.
        const double cy = y + 0.5;
        crossings.clear();
        for (int i = 0; i < count; ++i)
        {
            const SurfacePoint& a = points[i];
            const SurfacePoint& b = points[(i + 1) % count];
            if ((a.y <= cy && b.y > cy) || (b.y <= cy && a.y > cy))
            {
                crossings.push_back(a.x + (cy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
            }
        }
        std::sort(crossings.begin(), crossings.end());
        // Sorted crossings pair up into spans; an odd crossing left over fills nothing.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
        {
            // ceil(c - 0.5) is the first pixel whose centre is at or right of c: crossings 2.0 and
            // 5.0 fill pixels 2, 3 and 4.
            const auto first =
                std::max(static_cast<std::int32_t>(std::ceil(crossings[i] - 0.5)), coverage.box().left);
            const auto last =
                std::min(static_cast<std::int32_t>(std::ceil(crossings[i + 1] - 0.5)), coverage.box().right);
            for (std::int32_t x = first; x < last; ++x)
            {
                coverage.mark(x, y);
            }
        }
    }
}

void ellipseShape(Coverage& interior, Coverage& outline, const PixelBox& box, SurfacePoint start,
                  SurfacePoint end, bool isFull, bool isOutlineFilled)
{
    // Box {0,0,10,6} gives centre (4.5, 2.5) and radii 4.5 and 2.5; the 0.5 floor stops a box one
    // pixel wide or narrower from giving a zero or negative radius.
    const double cx = (box.left + box.right - 1) / 2.0;
    const double cy = (box.top + box.bottom - 1) / 2.0;
    const double rx = std::max((box.right - box.left - 1) / 2.0, 0.5);
    const double ry = std::max((box.bottom - box.top - 1) / 2.0, 0.5);
    auto isInside = [&](std::int32_t x, std::int32_t y)
    {
        if (!box.holds(x, y))
        {
            return false;
        }
        // Adding half a pixel lets edge pixels count as inside: with rx 4.5, x=0 gives -4.5/5 =
        // -0.9.
        const double nx = (x - cx) / (rx + 0.5);
        const double ny = (y - cy) / (ry + 0.5);
        return nx * nx + ny * ny <= 1.0;
    };
    const double startAngle = screenAngle(start.x - cx, start.y - cy);
    double sweep = screenAngle(end.x - cx, end.y - cy) - startAngle;
    // Sweep lies in (0, 2π], so equal directions become a full turn.
    if (sweep <= 0)
    {
        sweep += 2 * kPi;
    }
    const bool isWhole = isFull || (start.x == end.x && start.y == end.y);
    auto isInSweep = [&](std::int32_t x, std::int32_t y)
    {
        if (isWhole)
        {
            return true;
        }
        double a = screenAngle(x - cx, y - cy) - startAngle;
        if (a < 0)
        {
            a += 2 * kPi;
        }
        return a <= sweep;
    };
    // Only the part of the box that the coverages keep is visited.
    const PixelBox kept = intersect(box, outline.box());
    for (std::int32_t y = kept.top; y < kept.bottom; ++y)
    {
        for (std::int32_t x = kept.left; x < kept.right; ++x)
        {
            if (!isInside(x, y) || !isInSweep(x, y))
            {
                continue;
            }
            // The neighbour test ignores the sweep, so the straight cut ends of an arc or pie get
            // no outline.
            const bool isEdge =
                !isInside(x - 1, y) || !isInside(x + 1, y) || !isInside(x, y - 1) || !isInside(x, y + 1);
            if (isEdge)
            {
                outline.mark(x, y);
            }
            if (!isEdge || isOutlineFilled)
            {
                interior.mark(x, y);
            }
        }
    }
}

} // namespace platform::raster
