#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A true-colour drawing surface for the artwork generator. Shapes are given by signed
// distance functions in continuous pixel coordinates (pixel (x, y) covers [x, x + 1) by
// [y, y + 1), its centre is (x + 0.5, y + 0.5)); the coverage of a pixel is its centre's
// distance to the edge clamped to one pixel, which gives smooth edges without
// supersampling. Everything is plain double arithmetic in a fixed order, so a picture comes
// out the same on every run.
namespace artwork
{

struct Rgb
{
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

Rgb rgb(int red, int green, int blue);
Rgb mix(const Rgb& a, const Rgb& b, double t);

// A shape: the distance from (x, y) to its edge, negative inside and positive outside, and
// the box outside which it certainly lies (so drawing visits only the pixels it may touch).
struct Shape
{
    std::function<double(double x, double y)> distance;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};
// Colour of a shape at a point, for gradients.
using Paint = std::function<Rgb(double x, double y)>;

Shape roundedRect(double left, double top, double right, double bottom, double radius);
Shape circle(double cx, double cy, double radius);
// A segment with round ends, `halfWidth` to each side of the line from a to b.
Shape capsule(double ax, double ay, double bx, double by, double halfWidth);

class Font;

class Canvas
{
public:
    Canvas(int width, int height, const Rgb& fill);

    int width() const { return w; }
    int height() const { return h; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }

    // Mixes `color` into pixel (x, y) with opacity `alpha` (0 to 1); points off the
    // canvas are ignored.
    void blend(int x, int y, const Rgb& color, double alpha);
    void fill(const Shape& shape, const Rgb& color, double alpha = 1.0);
    void fill(const Shape& shape, const Paint& paint, double alpha = 1.0);
    // A ring of `thickness` pixels inside the shape's edge.
    void outline(const Shape& shape, double thickness, const Rgb& color, double alpha = 1.0);
    // A hard-edged rectangle of whole pixels, [left, right) by [top, bottom).
    void fillPixels(int left, int top, int right, int bottom, const Rgb& color, double alpha = 1.0);

    // Text with its baseline at `baseline`, starting at `x`, or centred on `x`, or ending
    // at `x`. `tracking` adds that many pixels after every character. UTF-8.
    void text(const Font& font, double x, int baseline, const std::string& s, const Rgb& color,
              double tracking = 0.0);
    void textCentred(const Font& font, double cx, int baseline, const std::string& s, const Rgb& color,
                     double tracking = 0.0);
    void textRight(const Font& font, double right, int baseline, const std::string& s, const Rgb& color,
                   double tracking = 0.0);

private:
    int w;
    int h;
    std::vector<Rgb> pixels;
};

} // namespace artwork
