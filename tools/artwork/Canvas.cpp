/*
 * Draws anti-aliased shapes and text into a width-by-height buffer of colours. A Shape is a signed
 * distance function (negative inside) together with a bounding box padded by a pixel. fill walks
 * the box's pixels, turns the distance at each pixel centre into coverage, and blends the paint in
 * by coverage times alpha. outline reshapes the distance into a band inside the edge and fills
 * that band, while the text functions leave glyph coverage to Font::render and pass each covered
 * pixel on to blend.
 */
#include "tools/artwork/Canvas.h"

#include "tools/artwork/Font.h"

#include <algorithm>
#include <cmath>

namespace artwork
{

Rgb rgb(int red, int green, int blue)
{
    return {static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue)};
}

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    // t of 0 gives a, 1 gives b, 0.5 gives the midpoint, one channel at a time.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Shape roundedRect(double left, double top, double right, double bottom, double radius)
{
    const double cx = (left + right) / 2.0;
    const double cy = (top + bottom) / 2.0;
    // The half-extents are shrunk by the radius, and the radius is subtracted back from the
    // distance below, which rounds the corners.
    const double hx = (right - left) / 2.0 - radius;
    const double hy = (bottom - top) / 2.0 - radius;
    auto distance = [=](double x, double y)
    {
        const double qx = std::fabs(x - cx) - hx;
        const double qy = std::fabs(y - cy) - hy;
        const double ox = std::max(qx, 0.0);
        const double oy = std::max(qy, 0.0);
        // Outside, the length of the overshoot beyond the inner box; inside, the larger of the two
        // negative overshoots.
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
    };
    // The box is widened by a pixel so that the half-covered edge pixels are still visited.
    return {distance, left - 1.0, top - 1.0, right + 1.0, bottom + 1.0};
}

Shape circle(double cx, double cy, double radius)
{
    auto distance = [=](double x, double y)
    { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - radius; };
    return {distance, cx - radius - 1.0, cy - radius - 1.0, cx + radius + 1.0, cy + radius + 1.0};
}

Shape capsule(double ax, double ay, double bx, double by, double halfWidth)
{
    auto distance = [=](double x, double y)
    {
        const double px = x - ax;
        const double py = y - ay;
        const double dx = bx - ax;
        const double dy = by - ay;
        const double length2 = dx * dx + dy * dy;
        // The point is projected onto the segment with t clamped to its ends; a segment of zero
        // length falls back to a circle around a.
        const double t = length2 > 0.0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0.0;
        const double ex = px - dx * t;
        const double ey = py - dy * t;
        return std::sqrt(ex * ex + ey * ey) - halfWidth;
    };
    return {distance, std::min(ax, bx) - halfWidth - 1.0, std::min(ay, by) - halfWidth - 1.0,
            std::max(ax, bx) + halfWidth + 1.0, std::max(ay, by) + halfWidth + 1.0};
}

Canvas::Canvas(int width, int height, const Rgb& fill)
    : w(width)
    , h(height)
    , pixels(static_cast<std::size_t>(width) * height, fill)
{
}

void Canvas::blend(int x, int y, const Rgb& color, double alpha)
{
    // Pixels off the canvas and zero or negative alpha are ignored, so callers may draw partly
    // outside.
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0.0)
    {
        return;
    }
    Rgb& p = pixels[static_cast<std::size_t>(y) * w + x];
    // Alpha above 1 is capped so the mix never goes past the target colour.
    p = mix(p, color, std::min(alpha, 1.0));
}

void Canvas::fill(const Shape& shape, const Rgb& color, double alpha)
{
    fill(
        shape, [&color](double, double) { return color; }, alpha);
}

void Canvas::fill(const Shape& shape, const Paint& paint, double alpha)
{
    // The bounding box is clipped to the canvas, so only pixels that exist are sampled.
    const int top = std::max(0, static_cast<int>(std::floor(shape.top)));
    const int bottom = std::min(h, static_cast<int>(std::ceil(shape.bottom)));
    const int left = std::max(0, static_cast<int>(std::floor(shape.left)));
    const int right = std::min(w, static_cast<int>(std::ceil(shape.right)));
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            // Distance at the pixel centre gives a one-pixel ramp: -0.5 or less is fully covered,
            // 0 is half covered, +0.5 or more is not covered.
            const double coverage = std::clamp(0.5 - shape.distance(cx, cy), 0.0, 1.0);
            if (coverage > 0.0)
            {
                blend(x, y, paint(cx, cy), coverage * alpha);
            }
        }
    }
}

void Canvas::outline(const Shape& shape, double thickness, const Rgb& color, double alpha)
{
    Shape ring = shape;
    // The band is inside the edge: with thickness 2, d = -1 gives -1 (in the band) and d = -3
    // gives 1 (outside it). The lambda holds shape by reference, which fill uses before this
    // function returns.
    ring.distance = [&shape, thickness](double x, double y)
    {
        const double d = shape.distance(x, y);
        return std::max(d, -thickness - d);
    };
    fill(ring, color, alpha);
}

void Canvas::fillPixels(int left, int top, int right, int bottom, const Rgb& color, double alpha)
{
    for (int y = top; y < bottom; ++y)
    {
        for (int x = left; x < right; ++x)
        {
            blend(x, y, color, alpha);
        }
    }
}

void Canvas::text(const Font& font, double x, int baseline, const std::string& s, const Rgb& color,
                  double tracking)
{
    // The font gives each pixel its coverage, which is used as the alpha.
    font.render(x, baseline, s, tracking,
                [&](int px, int py, double coverage) { blend(px, py, color, coverage); });
}

void Canvas::textCentred(const Font& font, double cx, int baseline, const std::string& s, const Rgb& color,
                         double tracking)
{
    // Rounded to a whole pixel: a width of 31 centred on 100 starts at floor(84.5 + 0.5) = 85.
    text(font, std::floor(cx - font.measure(s, tracking) / 2.0 + 0.5), baseline, s, color, tracking);
}

void Canvas::textRight(const Font& font, double right, int baseline, const std::string& s, const Rgb& color,
                       double tracking)
{
    // The text's right edge lands at right, rounded to the nearest whole pixel.
    text(font, std::floor(right - font.measure(s, tracking) + 0.5), baseline, s, color, tracking);
}

} // namespace artwork
