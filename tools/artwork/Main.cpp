// Draws the editor's seven bitmaps and writes them as 8-bit palette BMP files:
//
//     thr_artwork OUTPUT_DIR [FONT_DIR]
//
// 201 the 500 x 350 panel, 202 and 203 the long and short slider tracks, 204 the slider
// handle, 205 and 206 the on/off button in its two orders, 207 the filter-type switch
// strip. The pictures are computed, not painted: every label sits at the position of its
// control, derived here from the same bitmap sizes and offsets the editor lays its
// controls out with, so moving a control means changing one number below and running the
// generator again. The fonts are the Liberation faces of the fonts-liberation package;
// the same faces and FreeType give byte-identical files on every run.

#include "tools/artwork/Canvas.h"
#include "tools/artwork/Font.h"
#include "tools/artwork/PaletteBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#ifndef THR_ARTWORK_FONT_DIR
#define THR_ARTWORK_FONT_DIR "/usr/share/fonts/truetype/liberation"
#endif

namespace
{

using namespace artwork;

// Bitmap sizes: they fix the editor's layout arithmetic.
constexpr int kPanelWidth = 500;
constexpr int kPanelHeight = 350;
constexpr int kTrackWidth = 32;       // 202 and 203
constexpr int kLongTrackHeight = 150; // 202
constexpr int kShortTrackHeight = 74; // 203
constexpr int kHandleWidth = 30;      // 204
constexpr int kHandleHeight = 12;
constexpr int kButtonWidth = 30; // 205 and 206: two 30 x 15 images
constexpr int kButtonHeight = 30;
constexpr int kSwitchWidth = 80; // 207: four 80 x 30 images
constexpr int kSwitchImageHeight = 30;
constexpr int kSwitchPositions = 4;

// Where the editor puts its controls. The nine sliders stand side by side, one track width
// plus 15 pixels apart, from x = 45, with their tops at y = 90; the readouts, 37 x 15, lie
// under them starting 3 pixels further left, at y = 169 under the short sliders and 245
// under the long ones. The two buttons sit under the first and the last slider at y = 220,
// the switch under the third and fourth.
constexpr int kSliderCount = 9;
constexpr int kSliderLeft = 45;
constexpr int kSliderPitch = kTrackWidth + 15;
constexpr int kSliderTop = 90;
constexpr int kReadoutWidth = 37;
constexpr int kReadoutHeight = 15;
constexpr int kReadoutInset = 3;
constexpr int kReadoutGap = 5; // between a track's bottom and its readout
constexpr int kButtonTop = 220;
constexpr int kSwitchLeft = 3 * kSliderPitch;
constexpr int kSwitchTop = 220;

struct SliderLook
{
    const char* label;
    bool isLong;
};

// Left to right: in the order of the panel, not of the parameters.
constexpr SliderLook kSliders[kSliderCount] = {
    {"in-gain", false},   {"pre-quantize", true},  {"cutoff", false},
    {"resonance", false}, {"distortion", true},    {"crackness", true},
    {"add-noize", true},  {"post-quantize", true}, {"out-gain", false},
};

int sliderLeft(int i)
{
    return kSliderLeft + i * kSliderPitch;
}

int trackHeight(int i)
{
    return kSliders[i].isLong ? kLongTrackHeight : kShortTrackHeight;
}

int readoutTop(int i)
{
    return kSliderTop + trackHeight(i) + kReadoutGap;
}

int buttonLeft(int which)
{
    return which == 0 ? sliderLeft(0) : sliderLeft(kSliderCount - 1);
}

// Travel of a handle's top edge: the track's height less the handle's, less one pixel.
int handleTravel(int height)
{
    return height - kHandleHeight - 1;
}

// The palette of the panel. The surface is a cool blue-grey on which the editor's light
// grey readouts (fill 204, outline 238, text 51) read as small windows; labels are a
// brighter tint of the surface, so nothing on the panel is pure white.
const Rgb kSurface = rgb(84, 98, 116);
const Rgb kSurfaceDeep = rgb(64, 76, 92);
const Rgb kSurfaceHigh = rgb(110, 125, 144);
const Rgb kBand = rgb(46, 54, 66);
const Rgb kBandEdge = rgb(34, 40, 50);
const Rgb kLabel = rgb(226, 231, 238);
const Rgb kMuted = rgb(150, 163, 180);
const Rgb kDimLabel = rgb(172, 183, 198);
const Rgb kTick = rgb(146, 160, 178);
const Rgb kAccent = rgb(242, 140, 52);
const Rgb kGroove = rgb(20, 23, 29);
const Rgb kMetalLight = rgb(228, 231, 235);
const Rgb kMetalDark = rgb(128, 136, 148);
const Rgb kOutline = rgb(30, 34, 41);
const Rgb kCap = rgb(44, 50, 60);
const Rgb kCapLight = rgb(70, 79, 92);
const Rgb kLampOff = rgb(92, 34, 32);
const Rgb kLampOn = rgb(255, 62, 40);
const Rgb kLampCore = rgb(255, 200, 170);
const Rgb kKey = rgb(255, 255, 255);

struct Fonts
{
    explicit Fonts(const std::string& dir)
        : title(dir + "/LiberationSans-Bold.ttf", 30)
        , vendor(dir + "/LiberationSans-Bold.ttf", 15)
        , tagline(dir + "/LiberationSans-Regular.ttf", 10)
        , label(dir + "/LiberationSans-Bold.ttf", 10)
        , small(dir + "/LiberationSans-Bold.ttf", 9)
        , narrow(dir + "/LiberationSansNarrow-Bold.ttf", 9)
        , credits(dir + "/LiberationSans-Regular.ttf", 9)
    {
    }
    Font title;
    Font vendor;
    Font tagline;
    Font label;
    Font small;
    Font narrow;
    Font credits;
};

void screw(Canvas& c, double cx, double cy)
{
    c.fill(circle(cx, cy + 0.6, 4.2), kBandEdge, 0.6);
    c.fill(circle(cx, cy, 3.8), [cx, cy](double x, double y)
           { return mix(kMetalLight, kMetalDark, std::clamp((x - cx + y - cy) / 7.6 + 0.5, 0.0, 1.0)); });
    c.fill(capsule(cx - 2.4, cy + 1.2, cx + 2.4, cy - 1.2, 0.55), kOutline, 0.85);
}

// A vertical rail of brushed metal with a screw near each end.
void rail(Canvas& c, double left, double top, double right, double bottom)
{
    c.fill(roundedRect(left - 1, top - 1, right + 1, bottom + 1, 4), kBandEdge);
    const double mid = (left + right) / 2.0;
    const double half = (right - left) / 2.0;
    c.fill(roundedRect(left, top, right, bottom, 3),
           [mid, half](double x, double)
           {
               const double t = std::fabs(x - mid) / half;
               return mix(rgb(186, 194, 205), rgb(96, 106, 121), t * t);
           });
    c.fill(roundedRect(mid - 1.5, top + 16, mid + 1.5, bottom - 16, 1.5), kMetalDark, 0.55);
    screw(c, mid, top + 8);
    screw(c, mid, bottom - 8);
}

// The little picture of the footer: a smooth wave goes into a cog and leaves it as a
// staircase with a few sparks, which is what the plug-in does to a drum.
void grinderPicture(Canvas& c, double cx, double cy)
{
    const double cogRadius = 13;
    const double amplitude = 9.0;
    const double span = 72.0;
    const double radiansPerPixel = 2.0 * 3.14159265358979 / 36.0;
    // The smooth wave, drawn as short straight pieces.
    const double waveLeft = cx - cogRadius - 8 - span;
    for (int i = 0; i < 72; ++i)
    {
        const double x0 = waveLeft + i;
        const double y0 = cy - amplitude * std::sin(i * radiansPerPixel);
        const double y1 = cy - amplitude * std::sin((i + 1) * radiansPerPixel);
        c.fill(capsule(x0, y0, x0 + 1, y1, 0.8), kMuted);
    }
    // The same wave after the cog, held and quantized to five levels.
    const double stairLeft = cx + cogRadius + 8;
    const double step = 4.0;
    double previousY = cy;
    for (int i = 0; i < 18; ++i)
    {
        const double x0 = stairLeft + i * step;
        const double level = std::floor(std::sin(i * step * radiansPerPixel) * 2.0 + 0.5);
        const double y = cy - level * amplitude / 2.0;
        if (i > 0)
        {
            c.fill(capsule(x0, previousY, x0, y, 0.8), kLabel);
        }
        c.fill(capsule(x0, y, x0 + step, y, 0.8), kLabel);
        previousY = y;
    }
    // Cog: a disc with eight teeth around a hub.
    for (int k = 0; k < 8; ++k)
    {
        const double a = k * 3.14159265358979 / 4.0 + 0.2;
        const double ux = std::cos(a);
        const double uy = std::sin(a);
        c.fill(capsule(cx + ux * (cogRadius - 2), cy + uy * (cogRadius - 2), cx + ux * (cogRadius + 3),
                       cy + uy * (cogRadius + 3), 2.6),
               kAccent);
    }
    c.fill(circle(cx, cy, cogRadius), kAccent);
    c.fill(circle(cx, cy, cogRadius - 4.5), kBand);
    c.fill(circle(cx, cy, 3.2), kAccent);
    // Sparks flying off the cog's top right.
    const double sparks[][4] = {{11, -15, 16, -21}, {15, -10, 22, -13}, {5, -18, 6, -25}};
    for (const auto& s : sparks)
    {
        c.fill(capsule(cx + s[0], cy + s[1], cx + s[2], cy + s[3], 0.7), rgb(255, 200, 120));
    }
}

Canvas drawBackground(const Fonts& f)
{
    Canvas c(kPanelWidth, kPanelHeight, kSurface);

    // Header and footer bands.
    const int headerBottom = 52;
    const int footerTop = 272;
    c.fill(roundedRect(-8, -8, kPanelWidth + 8, headerBottom, 0),
           [](double, double y) { return mix(rgb(58, 67, 81), kBand, y / 52.0); });
    c.fillPixels(0, headerBottom, kPanelWidth, headerBottom + 1, kBandEdge);
    c.fillPixels(0, headerBottom + 1, kPanelWidth, headerBottom + 2, kSurfaceHigh);
    c.fillPixels(0, footerTop, kPanelWidth, kPanelHeight, kBand);
    c.fillPixels(0, footerTop - 1, kPanelWidth, footerTop, kSurfaceDeep);
    c.fillPixels(0, footerTop, kPanelWidth, footerTop + 1, kBandEdge);

    // Title and maker.
    const int contentLeft = sliderLeft(0) - kReadoutInset;
    const int contentRight = sliderLeft(kSliderCount - 1) - kReadoutInset + kReadoutWidth;
    c.text(f.title, contentLeft + 1, 36, "Thrummelgrinder", kBandEdge);
    c.text(f.title, contentLeft, 35, "Thrummelgrinder", kLabel);
    c.text(f.tagline, contentLeft + 1, 47, "drum distortion and bit reduction", kMuted);
    c.textRight(f.vendor, contentRight, 35, "Vantorlyx", kAccent, 1.0);
    c.textRight(f.credits, contentRight, 47, "audio tools", kMuted);

    // Slider labels, centred over their tracks; neighbours alternate between two rows so
    // that long words have room, the upper row with a short stem down to its track.
    for (int i = 0; i < kSliderCount; ++i)
    {
        const double centre = sliderLeft(i) + kTrackWidth / 2.0;
        const bool isUpper = i % 2 == 0;
        const int baseline = isUpper ? 69 : 82;
        c.textCentred(f.label, centre, baseline, kSliders[i].label, kLabel);
        if (isUpper)
        {
            c.fill(capsule(centre, baseline + 4, centre, kSliderTop - 2, 0.5), kMuted);
        }
    }

    // A recessed seat around every readout window.
    for (int i = 0; i < kSliderCount; ++i)
    {
        const int left = sliderLeft(i) - kReadoutInset;
        const int top = readoutTop(i);
        c.fillPixels(left - 1, top - 1, left + kReadoutWidth + 1, top, kSurfaceDeep);
        c.fillPixels(left - 1, top, left, top + kReadoutHeight, kSurfaceDeep);
        c.fillPixels(left - 1, top + kReadoutHeight, left + kReadoutWidth + 1, top + kReadoutHeight + 1,
                     kSurfaceHigh);
        c.fillPixels(left + kReadoutWidth, top, left + kReadoutWidth + 1, top + kReadoutHeight, kSurfaceHigh);
    }

    // "invert" over each button, "filter type" over the switch.
    for (int which = 0; which < 2; ++which)
    {
        c.textCentred(f.label, buttonLeft(which) + kButtonWidth / 2.0, kButtonTop - 5, "invert", kLabel);
    }
    c.textCentred(f.label, kSwitchLeft + kSwitchWidth / 2.0, kSwitchTop - 5, "filter type", kLabel);

    // Rails near both edges, over the bands.
    rail(c, 12, 8, 24, kPanelHeight - 8);
    rail(c, kPanelWidth - 24, 8, kPanelWidth - 12, kPanelHeight - 8);

    // Footer: the picture and the credits.
    grinderPicture(c, kPanelWidth / 2.0, 296);
    c.textCentred(f.credits, kPanelWidth / 2.0, 338,
                  "Thrummelgrinder 1.0  \xC2\xB7  made by Vantorlyx  \xC2\xB7  crunch responsibly", kMuted);
    return c;
}

// A dark groove down the middle of the track, with a scale of eleven ticks on both sides
// at the handle's centre for the values 0, 0.1 ... 1.
Canvas drawTrack(int height)
{
    Canvas c(kTrackWidth, height, kSurface);
    const double mid = kTrackWidth / 2.0;
    const int travel = handleTravel(height);
    for (int k = 0; k <= 10; ++k)
    {
        const int y = kHandleHeight / 2 + travel * k / 10;
        const int length = k % 5 == 0 ? 7 : 4;
        c.fillPixels(3, y, 3 + length, y + 1, kTick);
        c.fillPixels(kTrackWidth - 3 - length, y, kTrackWidth - 3, y + 1, kTick);
    }
    const double top = 3.0;
    const double bottom = height - 3.0;
    c.fill(roundedRect(mid - 4.0, top - 0.5, mid + 4.0, bottom + 1.0, 3.5), kSurfaceHigh);
    c.fill(roundedRect(mid - 4.0, top - 1.0, mid + 4.0, bottom, 3.5), kSurfaceDeep);
    c.fill(roundedRect(mid - 3.0, top, mid + 3.0, bottom, 2.5), [mid](double x, double)
           { return mix(kGroove, rgb(48, 54, 64), std::clamp((x - mid + 3) / 8, 0.0, 1.0)); });
    return c;
}

// A horizontal grip bar: a bevelled metal cap with an orange index line across its middle.
// Outside the rounded corners the key colour lets the track show through.
Canvas drawHandle()
{
    Canvas c(kHandleWidth, kHandleHeight, kSurface);
    const Shape body = roundedRect(0, 0, kHandleWidth, kHandleHeight, 3.5);
    c.fill(body, kOutline);
    c.fill(roundedRect(1, 1, kHandleWidth - 1, kHandleHeight - 1, 2.6),
           [](double, double y) { return mix(kMetalLight, kMetalDark, y / kHandleHeight); });
    c.fillPixels(2, 1, kHandleWidth - 2, 2, rgb(246, 247, 249), 0.8);
    c.fillPixels(3, 3, kHandleWidth - 3, 4, kMetalDark, 0.55);
    c.fillPixels(3, 8, kHandleWidth - 3, 9, kMetalDark, 0.55);
    c.fillPixels(2, 5, kHandleWidth - 2, 7, kAccent);
    for (int y = 0; y < kHandleHeight; ++y)
    {
        for (int x = 0; x < kHandleWidth; ++x)
        {
            if (body.distance(x + 0.5, y + 0.5) >= 0.5)
            {
                c.fillPixels(x, y, x + 1, y + 1, kKey);
            }
        }
    }
    return c;
}

// One 30 x 15 image of the on/off button: a dark key cap with a lamp and its word.
void drawButtonImage(Canvas& c, const Fonts& f, int top, bool isLit)
{
    const double t = top;
    c.fill(roundedRect(0.5, t + 0.5, kButtonWidth - 0.5, t + 15, 3.0), kOutline);
    c.fill(roundedRect(1.5, t + 1.5, kButtonWidth - 1.5, t + 14, 2.2),
           [t](double, double y) { return mix(kCapLight, kCap, (y - t) / 15.0); });
    const double lx = 8.0;
    const double ly = t + 7.5;
    if (isLit)
    {
        c.fill(circle(lx, ly, 5.5), kLampOn, 0.35);
        c.fill(circle(lx, ly, 3.6), kLampOn);
        c.fill(circle(lx - 0.8, ly - 0.8, 1.5), kLampCore, 0.9);
    }
    else
    {
        c.fill(circle(lx, ly, 3.6), kLampOff);
        c.fill(circle(lx - 0.9, ly - 1.0, 1.2), rgb(150, 96, 92), 0.6);
    }
    c.outline(circle(lx, ly, 4.1), 0.8, kOutline, 0.8);
    c.textCentred(f.small, 20.5, top + 11, isLit ? "on" : "off", isLit ? kLabel : kDimLabel);
}

Canvas drawButton(const Fonts& f, bool isLitFirst)
{
    Canvas c(kButtonWidth, kButtonHeight, kSurface);
    drawButtonImage(c, f, 0, isLitFirst);
    drawButtonImage(c, f, kButtonHeight / 2, !isLitFirst);
    return c;
}

// Four images of the filter-type switch: the four names in a row, a lamp over each and a
// lever in a slot under them; image k has lamp k lit and the lever under name k.
Canvas drawSwitch(const Fonts& f)
{
    static const char* const kNames[kSwitchPositions] = {"LP1", "LP2", "BP2", "HP2"};
    Canvas c(kSwitchWidth, kSwitchImageHeight * kSwitchPositions, kSurface);
    const double column = static_cast<double>(kSwitchWidth) / kSwitchPositions;
    for (int k = 0; k < kSwitchPositions; ++k)
    {
        const double t = k * kSwitchImageHeight;
        for (int p = 0; p < kSwitchPositions; ++p)
        {
            const double cx = column * (p + 0.5);
            const bool isLit = p == k;
            if (isLit)
            {
                c.fill(circle(cx, t + 4.0, 4.0), kLampOn, 0.3);
                c.fill(circle(cx, t + 4.0, 2.6), kLampOn);
                c.fill(circle(cx - 0.6, t + 3.4, 1.0), kLampCore, 0.8);
            }
            else
            {
                c.fill(circle(cx, t + 4.0, 2.6), kLampOff);
            }
            c.outline(circle(cx, t + 4.0, 3.0), 0.7, kOutline, 0.8);
            c.textCentred(f.narrow, cx, static_cast<int>(t) + 17, kNames[p], isLit ? kLabel : kDimLabel);
        }
        // Slot and lever.
        c.fill(roundedRect(column / 2 - 5, t + 21, kSwitchWidth - column / 2 + 5, t + 27, 3), kSurfaceHigh);
        c.fill(roundedRect(column / 2 - 5, t + 20.5, kSwitchWidth - column / 2 + 5, t + 26.5, 3), kGroove);
        const double lx = column * (k + 0.5);
        c.fill(roundedRect(lx - 6, t + 19, lx + 6, t + 29.5, 2.0), kOutline);
        c.fill(roundedRect(lx - 5, t + 20, lx + 5, t + 28.5, 1.5),
               [t](double, double y) { return mix(kMetalLight, kMetalDark, (y - t - 20) / 9.0); });
        c.fillPixels(static_cast<int>(lx) - 1, static_cast<int>(t) + 21, static_cast<int>(lx) + 1,
                     static_cast<int>(t) + 28, kAccent);
    }
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR [FONT_DIR]\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    try
    {
        const Fonts fonts(argc == 3 ? argv[2] : THR_ARTWORK_FONT_DIR);
        writePaletteBmp(drawBackground(fonts), false, out + "/201-background.bmp");
        writePaletteBmp(drawTrack(kLongTrackHeight), false, out + "/202-track-long.bmp");
        writePaletteBmp(drawTrack(kShortTrackHeight), false, out + "/203-track-short.bmp");
        writePaletteBmp(drawHandle(), true, out + "/204-handle.bmp");
        writePaletteBmp(drawButton(fonts, true), false, out + "/205-button-lit-first.bmp");
        writePaletteBmp(drawButton(fonts, false), false, out + "/206-button.bmp");
        writePaletteBmp(drawSwitch(fonts), false, out + "/207-filter-switch.bmp");
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
