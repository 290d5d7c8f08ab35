// Pixel rules of the drawing context, checked on whichever surface the build uses: the
// software surface natively, GDI in the Windows builds.
#include "gui/GuiBitmap.h"
#include "gui/OffscreenContext.h"
#include "tests/support/Canvas.h"
#include "tests/support/SavedDrawingEntries.h"
#include "tests/support/TestBitmaps.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{

// Three colours kept far apart, so each pixel's expected colour tells which operation must have
// set it.
const GuiColor kBackground(0, 0, 0);
const GuiColor kPen(250, 20, 30);
const GuiColor kBrush(10, 40, 230);

// The right and bottom edges are included: for (2, 3, 12, 15) this is columns 2 and 12 from row 3
// to 15, and rows 3 and 15 from column 2 to 12.
bool onClosedOutline(int x, int y, const GuiRect& r)
{
    const bool onVertical = (x == r.left || x == r.right) && y >= r.top && y <= r.bottom;
    const bool onHorizontal = (y == r.top || y == r.bottom) && x >= r.left && x <= r.right;
    return onVertical || onHorizontal;
}

// drawRect is expected to set both ends of each edge, right and bottom included, and the fill to
// show only strictly inside. For (2, 3, 12, 15) the brush therefore covers x 3 to 11 and y 4 to
// 14, and nothing lies outside the outline.
TEST(DrawingPixels, FramedAndFilledRectangleKeepOutlineAndInteriorApart)
{
    Canvas canvas(20, 20, kBackground);
    const GuiRect r(2, 3, 12, 15);
    canvas.ctx().setFrameColor(kPen);
    canvas.ctx().setFillColor(kBrush);
    canvas.ctx().fillRect(r);
    canvas.ctx().drawRect(r);
    EXPECT_EQ("", canvas.differences(
                      [&](int x, int y)
                      {
                          if (onClosedOutline(x, y, r))
                          {
                              return kPen;
                          }
                          return x > r.left && x < r.right && y > r.top && y < r.bottom ? kBrush
                                                                                        : kBackground;
                      }));
}

// Alone, fillRect(0, 0, 10, 10) must paint x and y from 1 to 9: the left and top edges are skipped
// as well as the right and bottom ones.
TEST(DrawingPixels, FillRectAloneCoversColumnsAndRowsOneInsideTheEdges)
{
    Canvas canvas(12, 12, kBackground);
    canvas.ctx().setFillColor(kBrush);
    canvas.ctx().fillRect(GuiRect(0, 0, 10, 10));
    EXPECT_EQ("",
              canvas.differences([](int x, int y)
                                 { return x >= 1 && x <= 9 && y >= 1 && y <= 9 ? kBrush : kBackground; }));
}

// Each direction must set its start pixel and stop one short of its end. Rightwards from x 2 to 10
// sets 2 through 9; leftwards from 10 to 2 sets 10 down to 3.
TEST(DrawingPixels, LinesLeaveTheirEndPixelUnset)
{
    struct LineCase
    {
        const char* label;
        GuiPoint from;
        GuiPoint to;
    };
    const LineCase cases[] = {
        {"rightwards", {2, 5}, {10, 5}},
        {"leftwards", {10, 5}, {2, 5}},
        {"downwards", {4, 1}, {4, 9}},
        {"upwards", {4, 9}, {4, 1}},
    };
    for (const LineCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        Canvas canvas(12, 12, kBackground);
        canvas.ctx().setFrameColor(kPen);
        canvas.ctx().moveTo(c.from);
        canvas.ctx().lineTo(c.to);
        // The segment's box, whichever way it runs; only the to point is then taken out of it.
        const int x0 = c.from.h < c.to.h ? c.from.h : c.to.h;
        const int x1 = c.from.h < c.to.h ? c.to.h : c.from.h;
        const int y0 = c.from.v < c.to.v ? c.from.v : c.to.v;
        const int y1 = c.from.v < c.to.v ? c.to.v : c.from.v;
        EXPECT_EQ("", canvas.differences(
                          [&](int x, int y)
                          {
                              const bool onSegment = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                              const bool isEnd = x == c.to.h && y == c.to.v;
                              return onSegment && !isEnd ? kPen : kBackground;
                          }));
    }
}

// The outline is expected to span the rectangle with its right and bottom included, x 5 to 25 and
// y 4 to 20. The fill starts at 6 and 5 and still reaches 25 and 20. The point (15, 12) lies in
// the middle of both.
TEST(DrawingPixels, EllipseFillStartsOnePixelFurtherInAndEndsAtTheOutlinesCorner)
{
    const GuiRect r(5, 4, 25, 20);
    Canvas outline(32, 32, kBackground);
    outline.ctx().setFrameColor(kPen);
    outline.ctx().drawEllipse(r);
    const GuiRect drawn = outline.extentOfNot(kBackground);
    EXPECT_EQ(r.left, drawn.left);
    EXPECT_EQ(r.top, drawn.top);
    EXPECT_EQ(r.right, drawn.right);
    EXPECT_EQ(r.bottom, drawn.bottom);
    // An outline: the centre stays clear.
    EXPECT_EQ(kBackground, outline.at(15, 12));

    Canvas filled(32, 32, kBackground);
    filled.ctx().setFillColor(kBrush);
    filled.ctx().fillEllipse(r);
    const GuiRect painted = filled.extentOfNot(kBackground);
    EXPECT_EQ(r.left + 1, painted.left);
    EXPECT_EQ(r.top + 1, painted.top);
    EXPECT_EQ(r.right, painted.right);
    EXPECT_EQ(r.bottom, painted.bottom);
    EXPECT_EQ(kBrush, filled.at(15, 12));
    // The corners of the box lie outside the ellipse.
    EXPECT_EQ(kBackground, filled.at(r.left + 1, r.top + 1));
    EXPECT_EQ(kBackground, filled.at(r.right, r.bottom));
}

// A quarter from the right end of the horizontal axis counter-clockwise to the top of
// the vertical one: the arc and the pie stay in the upper right quadrant.
TEST(DrawingPixels, QuarterArcAndPieStayInTheirQuadrant)
{
    // The box runs from 4 to 28, so the centre is (16, 16) and the arc runs from (28, 16) to (16,
    // 4).
    const GuiRect r(4, 4, 28, 28);
    const GuiPoint centre(16, 16);
    const GuiPoint start(r.right, centre.v);
    const GuiPoint end(centre.h, r.top);
    for (int isPie = 0; isPie < 2; ++isPie)
    {
        SCOPED_TRACE(isPie ? "pie" : "arc");
        Canvas canvas(32, 32, kBackground);
        canvas.ctx().setFrameColor(kPen);
        canvas.ctx().setFillColor(kBrush);
        if (isPie)
        {
            canvas.ctx().fillArc(r, start, end);
        }
        else
        {
            canvas.ctx().drawArc(r, start, end);
        }
        const GuiRect painted = canvas.extentOfNot(kBackground);
        // An empty canvas gives an extent whose left lies past its right; stopping here keeps the
        // later checks from reading meaning into it.
        ASSERT_LE(painted.left, painted.right) << "nothing drawn";
        // One pixel of slack is allowed past the centre lines, for the straight sides of the pie
        // and the ends of the arc.
        EXPECT_GE(painted.left, centre.h - 1);
        EXPECT_LE(painted.bottom, centre.v + 1);
        // The pie's box is one pixel smaller on every side, and a pen-less wedge may lose
        // one more on its right and bottom edges.
        EXPECT_GE(painted.right, r.right - (isPie ? 2 : 0));
        EXPECT_LE(painted.right, r.right);
        EXPECT_LE(painted.top, r.top + 1);
        // (21, 11) lies inside the upper-right quarter: the pie fills it and the bare arc leaves
        // it. (11, 21), in the lower-left quarter, stays background either way.
        const GuiColor inside = canvas.at(centre.h + 5, centre.v - 5);
        EXPECT_EQ(isPie ? kBrush : kBackground, inside);
        EXPECT_EQ(kBackground, canvas.at(centre.h - 5, centre.v + 5));
    }
}

// For the square on x 2 to 12 and y 3 to 13, the fill is expected on x 2 to 11 and y 3 to 12.
// Unlike fillRect, the left and top edges are kept and only the right and bottom ones are dropped.
TEST(DrawingPixels, PolygonFillsItsInteriorOnly)
{
    Canvas canvas(32, 32, kBackground);
    canvas.ctx().setFrameColor(kPen);
    canvas.ctx().setFillColor(kBrush);
    const GuiPoint square[] = {{2, 3}, {12, 3}, {12, 13}, {2, 13}};
    canvas.ctx().fillPolygon(square, 4);
    const GuiRect painted = canvas.extentOfNot(kBackground);
    EXPECT_EQ(2, painted.left);
    EXPECT_EQ(3, painted.top);
    EXPECT_EQ(11, painted.right);
    EXPECT_EQ(12, painted.bottom);
    EXPECT_EQ(kBrush, canvas.at(7, 8));

    // The hypotenuse from (16, 30) to (30, 16) is the line x + y = 46. (27, 27) sums to 54 and
    // lies inside; (19, 19) sums to 38 and lies outside.
    const GuiPoint triangle[] = {{16, 30}, {30, 30}, {30, 16}};
    canvas.ctx().fillPolygon(triangle, 3);
    EXPECT_EQ(kBrush, canvas.at(27, 27));
    EXPECT_EQ(kBackground, canvas.at(19, 19));
    // The pen plays no part.
    EXPECT_EQ("", canvas.differences(
                      [&](int x, int y)
                      {
                          // Any pixel not in the brush colour is expected to be background, so a
                          // single pen-coloured pixel anywhere fails the check.
                          const GuiColor c = canvas.at(x, y);
                          return c == kBrush ? kBrush : kBackground;
                      }));
}

// Forty points, ten to a side at steps of 3, trace the square with corners at 5 and 35. Its
// expected extent of 5 to 34 follows the same right-and-bottom rule as the four-point square.
TEST(DrawingPixels, PolygonWithMoreThanThirtyPointsIsDrawnToo)
{
    Canvas canvas(40, 40, kBackground);
    canvas.ctx().setFillColor(kBrush);
    GuiPoint points[40];
    for (int i = 0; i < 10; ++i)
    {
        points[i] = GuiPoint(5 + 3 * i, 5);
        points[10 + i] = GuiPoint(35, 5 + 3 * i);
        points[20 + i] = GuiPoint(35 - 3 * i, 35);
        points[30 + i] = GuiPoint(5, 35 - 3 * i);
    }
    canvas.ctx().fillPolygon(points, 40);
    const GuiRect painted = canvas.extentOfNot(kBackground);
    EXPECT_EQ(5, painted.left);
    EXPECT_EQ(34, painted.right);
    EXPECT_EQ(5, painted.top);
    EXPECT_EQ(34, painted.bottom);
}

// The seed (5, 5) lies inside the outline, whose closed edges keep the fill from leaking out. Only
// connected background pixels take the brush, so (7, 7) keeps its own colour.
TEST(DrawingPixels, FloodFillPaintsTheConnectedAreaOfOneColour)
{
    Canvas canvas(20, 20, kBackground);
    const GuiRect box(3, 3, 12, 12);
    canvas.ctx().setFrameColor(kPen);
    canvas.ctx().drawRect(box);
    // A pixel of another colour inside the box is not part of the area.
    const GuiColor island(9, 9, 9);
    canvas.ctx().drawPoint(GuiPoint(7, 7), island);
    canvas.ctx().setFillColor(kBrush);
    canvas.ctx().floodFill(GuiPoint(5, 5));
    EXPECT_EQ("", canvas.differences(
                      [&](int x, int y)
                      {
                          if (onClosedOutline(x, y, box))
                          {
                              return kPen;
                          }
                          if (x == 7 && y == 7)
                          {
                              return island;
                          }
                          return x > box.left && x < box.right && y > box.top && y < box.bottom ? kBrush
                                                                                                : kBackground;
                      }));
}

// Every pixel starts with its own colour, red x × 10 and green y × 10 (at most 230, within a
// byte), so a missed or doubled pixel shows. Xor with the same pen is its own inverse. The first
// check ensures the first pass changed something, so an xor that does nothing cannot pass.
TEST(DrawingPixels, XorLinesDrawnTwiceRestoreThePicture)
{
    Canvas canvas(24, 24, kBackground);
    for (int y = 0; y < 24; ++y)
    {
        for (int x = 0; x < 24; ++x)
        {
            canvas.ctx().drawPoint(GuiPoint(x, y), GuiColor(static_cast<std::uint8_t>(x * 10),
                                                            static_cast<std::uint8_t>(y * 10), 99));
        }
    }
    auto picture = [](int x, int y)
    { return GuiColor(static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 10), 99); };
    canvas.ctx().setFrameColor(GuiColor(0x5A, 0xA5, 0x3C));
    canvas.ctx().setDrawMode(kModeXor);
    const GuiPoint zigzag[] = {{1, 1}, {20, 7}, {3, 15}, {22, 22}, {1, 22}};
    canvas.ctx().polyLine(zigzag, 5);
    canvas.ctx().moveTo(GuiPoint(0, 12));
    canvas.ctx().lineTo(GuiPoint(23, 11));
    EXPECT_NE("", canvas.differences(picture)) << "the first pass changed nothing";
    canvas.ctx().polyLine(zigzag, 5);
    canvas.ctx().moveTo(GuiPoint(0, 12));
    canvas.ctx().lineTo(GuiPoint(23, 11));
    EXPECT_EQ("", canvas.differences(picture));
}

// Each way of a transparent copy: a prebuilt mask, or else the way the process-wide
// entries say, which the fixture puts back afterwards.
struct TransparencyWay
{
    // When true, a mask is built from an offscreen view of the bitmap before the transfer way is
    // chosen.
    bool isPrebuiltMask;
    TransferWay transfer;
};

class TransparentDrawing : public ::testing::TestWithParam<TransparencyWay>
{
    SavedDrawingEntries saved;
};

TEST_P(TransparentDrawing, OnlyTheExactKeyColourStaysTransparent)
{
    SCOPED_TRACE(GetParam().isPrebuiltMask ? "prebuilt mask" : labelOf(GetParam().transfer));
    const GuiColor destination(20, 160, 40);
    Canvas canvas(16, 10, destination);
    GuiBitmap* bitmap = new GuiBitmap(kKeyBitmapId);
    ASSERT_TRUE(bitmap->isLoaded());
    if (GetParam().isPrebuiltMask)
    {
        // Built with the writing flag false, the context leaves the bitmap unchanged, as the
        // offscreen copy test below shows; the mask is taken from it at (0, 0).
        OffscreenContext shown(&canvas.ctx(), bitmap, false);
        bitmap->buildMask(&shown, GuiPoint(0, 0));
    }
    // The bitmap is released before skipping, so a skipped case does not keep it.
    if (!useTransferWay(GetParam().transfer))
    {
        bitmap->release();
        GTEST_SKIP() << "the system offers no transparent transfer";
    }
    // The bitmap's second row onwards, three rows of it, at (3, 4).
    bitmap->drawTransparent(&canvas.ctx(), GuiRect(3, 4, 11, 7), GuiPoint(0, 1));
    EXPECT_EQ("", canvas.differences(
                      [&](int x, int y)
                      {
                          // Outside the destination (3, 4, 11, 7) the canvas must keep its colour.
                          // Inside, columns go in pairs: x 3 and 4 are pair 0 and must show the
                          // destination; x 5 and 6 are pair 1 and must show keyColumn(1); and so
                          // on up to pair 3 at x 9 and 10.
                          if (x < 3 || x >= 11 || y < 4 || y >= 7)
                          {
                              return destination;
                          }
                          const int pair = (x - 3) / 2;
                          return pair == 0 ? destination : keyColumn(pair);
                      }));
    bitmap->release();
}

// The prebuilt mask is paired only with building the mask on the fly; the other three ways run
// without one.
INSTANTIATE_TEST_SUITE_P(AllWays, TransparentDrawing,
                         ::testing::Values(TransparencyWay{true, TransferWay::MaskOnTheFly},
                                           TransparencyWay{false, TransferWay::SystemTransfer},
                                           TransparencyWay{false, TransferWay::MaskOnTheFly},
                                           TransparencyWay{false, TransferWay::AfterTheLastFrameClosed}));

// Takes the system transfer away for its own drawing; the saved entries come back when the
// test ends, even after a failed assertion.
class TransparentColour : public ::testing::Test
{
    SavedDrawingEntries saved;
};

// With keyColumn(2) as the transparent colour, x 4 and 5 (pair 2) must show the destination. Pair
// 0, transparent in the test above, must now be drawn as keyColumn(0).
TEST_F(TransparentColour, CanBeChanged)
{
    const GuiColor destination(20, 160, 40);
    Canvas canvas(8, 4, destination);
    GuiBitmap* bitmap = new GuiBitmap(kKeyBitmapId);
    bitmap->setTransparentColor(keyColumn(2));
    // Cleared after setTransparentColor and before drawing, so the system transfer entry cannot be
    // used; the fixture's saved entries bring it back.
    gTransparentBlt = nullptr;
    bitmap->drawTransparent(&canvas.ctx(), GuiRect(0, 0, 8, 4), GuiPoint(0, 0));
    EXPECT_EQ("",
              canvas.differences([&](int x, int) { return x / 2 == 2 ? destination : keyColumn(x / 2); }));
    bitmap->release();
}

// Each channel is expected within 1 of (s × alpha + d × (255 − alpha)) / 255. With alpha 128, a
// source red of 200 over a destination red of 0 gives about 100.4. Alpha 0 keeps the destination
// and 255 gives the source.
TEST(DrawingPixels, AlphaBlendMixesWithConstantOpacity)
{
    const GuiColor destination(0, 0, 200);
    // The optional entries are loaded first, and the test is skipped when that leaves no blend
    // entry.
    loadOptionalDrawingEntries();
    if (gAlphaBlend == nullptr)
    {
        GTEST_SKIP() << "the system offers no blending";
    }
    for (int alpha : {0, 64, 128, 255})
    {
        SCOPED_TRACE(alpha);
        Canvas canvas(12, 12, destination);
        GuiBitmap* bitmap = new GuiBitmap(kPatternBitmapId);
        bitmap->drawAlphaBlend(&canvas.ctx(), GuiRect(1, 1, 11, 11), GuiPoint(5, 20), alpha);
        for (int y = 1; y < 11; ++y)
        {
            for (int x = 1; x < 11; ++x)
            {
                // Canvas (x, y) reads the pattern from the source offset (5, 20): canvas (1, 1)
                // takes pattern (5, 20).
                const GuiColor s = patternPixel(x - 1 + 5, y - 1 + 20);
                const GuiColor got = canvas.at(x, y);
                auto mixed = [&](int sc, int dc) { return (sc * alpha + dc * (255 - alpha)) / 255.0; };
                EXPECT_NEAR(got.red, mixed(s.red, destination.red), 1.0);
                EXPECT_NEAR(got.green, mixed(s.green, destination.green), 1.0);
                EXPECT_NEAR(got.blue, mixed(s.blue, destination.blue), 1.0);
            }
        }
        // Both corners lie outside the destination (1, 1, 11, 11) and must be untouched.
        EXPECT_EQ(destination, canvas.at(0, 0));
        EXPECT_EQ(destination, canvas.at(11, 11));
        bitmap->release();
    }
}

// The 30 × 30 destination at (10, 10) takes pattern rows from 30 onward. Canvas (x, y) shows
// pattern (x − 10, y − 10 + 30), so canvas (10, 10) is pattern (0, 30).
TEST(DrawingPixels, DrawCopiesTheBlockAtTheSourceOffset)
{
    const GuiColor destination(1, 2, 3);
    Canvas canvas(50, 50, destination);
    GuiBitmap* bitmap = new GuiBitmap(kPatternBitmapId);
    bitmap->draw(&canvas.ctx(), GuiRect(10, 10, 40, 40), GuiPoint(0, 30));
    EXPECT_EQ("", canvas.differences(
                      [&](int x, int y)
                      {
                          if (x < 10 || x >= 40 || y < 10 || y >= 40)
                          {
                              return destination;
                          }
                          return patternPixel(x - 10, y - 10 + 30);
                      }));
    bitmap->release();
}

// The high bits 0x30000 must be ignored, so the 30 × 60 pattern bitmap loads. Drawn from offset
// (7, 9), canvas (2, 3) shows pattern (9, 12).
TEST(DrawingPixels, ResourceNumberUsesOnlyItsLow16Bits)
{
    const GuiColor destination(1, 2, 3);
    GuiBitmap* bitmap = new GuiBitmap(0x30000 | kPatternBitmapId);
    ASSERT_TRUE(bitmap->isLoaded());
    EXPECT_EQ(30, bitmap->getWidth());
    EXPECT_EQ(60, bitmap->getHeight());
    Canvas canvas(4, 4, destination);
    bitmap->draw(&canvas.ctx(), GuiRect(0, 0, 4, 4), GuiPoint(7, 9));
    EXPECT_EQ(patternPixel(9, 12), canvas.at(2, 3));
    bitmap->release();
}

// An id with no resource gives a bitmap that is not loaded and sized 0 × 0. The optional entries
// are loaded first, so drawTransparent and drawAlphaBlend run with whatever entries the system
// provides. All three draw calls must leave every pixel as it was.
TEST(DrawingPixels, MissingResourceLeavesAnEmptyBitmapThatDrawsNothing)
{
    const GuiColor destination(1, 2, 3);
    GuiBitmap* bitmap = new GuiBitmap(4321);
    EXPECT_FALSE(bitmap->isLoaded());
    EXPECT_EQ(0, bitmap->getWidth());
    EXPECT_EQ(0, bitmap->getHeight());
    Canvas canvas(6, 6, destination);
    loadOptionalDrawingEntries();
    bitmap->draw(&canvas.ctx(), GuiRect(0, 0, 6, 6), GuiPoint(0, 0));
    bitmap->drawTransparent(&canvas.ctx(), GuiRect(0, 0, 6, 6), GuiPoint(0, 0));
    bitmap->drawAlphaBlend(&canvas.ctx(), GuiRect(0, 0, 6, 6), GuiPoint(0, 0), 128);
    EXPECT_EQ("", canvas.differences([&](int, int) { return destination; }));
    bitmap->release();
}

// A fresh canvas must hold its fill colour at every one of its 30 × 150 pixels, checked for black,
// white and a colour between.
TEST(DrawingPixels, FreshOffscreenContextIsEntirelyItsColour)
{
    for (const GuiColor& colour : {kColorBlack, GuiColor(10, 200, 30), kColorWhite})
    {
        SCOPED_TRACE(Canvas::describe(colour));
        Canvas canvas(30, 150, colour);
        EXPECT_EQ("", canvas.differences([&](int, int) { return colour; }));
    }
}

// With the writing flag false, the context holds a copy: its size and pixels match the 30 × 60
// pattern. A red point drawn on it is absent when the bitmap itself is drawn afterwards.
TEST(DrawingPixels, OffscreenCopyOfABitmapHoldsItsPicture)
{
    Canvas canvas(4, 4, kBackground);
    GuiBitmap* bitmap = new GuiBitmap(kPatternBitmapId);
    OffscreenContext copy(&canvas.ctx(), bitmap, false);
    EXPECT_EQ(30, copy.getWidth());
    EXPECT_EQ(60, copy.getHeight());
    for (const GuiPoint& p : {GuiPoint(0, 0), GuiPoint(29, 59), GuiPoint(13, 41)})
    {
        EXPECT_EQ(patternPixel(p.h, p.v), copy.getPoint(p));
    }
    // Drawing on the copy leaves the shared bitmap alone.
    copy.drawPoint(GuiPoint(0, 0), kColorRed);
    bitmap->draw(&canvas.ctx(), GuiRect(0, 0, 1, 1), GuiPoint(0, 0));
    EXPECT_EQ(patternPixel(0, 0), canvas.at(0, 0));
    bitmap->release();
}

// With the writing flag true, the point lands in the bitmap. The context is destroyed before the
// bitmap is drawn from offset (2, 4). Canvas (1, 1) then shows bitmap pixel (3, 5), the red one,
// while canvas (0, 0) still shows pattern (2, 4).
TEST(DrawingPixels, OffscreenDrawingIntoABitmapChangesTheSharedBitmap)
{
    Canvas canvas(4, 4, kBackground);
    GuiBitmap* bitmap = new GuiBitmap(kPatternBitmapId);
    {
        OffscreenContext into(&canvas.ctx(), bitmap, true);
        into.drawPoint(GuiPoint(3, 5), kColorRed);
    }
    bitmap->draw(&canvas.ctx(), GuiRect(0, 0, 2, 2), GuiPoint(2, 4));
    EXPECT_EQ(patternPixel(2, 4), canvas.at(0, 0));
    EXPECT_EQ(kColorRed, canvas.at(1, 1));
    bitmap->release();
}

// In both calls the rectangle lies on the other surface and the point on the calling one. copyTo
// puts source (0, 0) onward into the window's (20, 10, 28, 25). copyFrom takes window (22, 13, 26,
// 16) to (1, 2), so back (1, 2) shows window (22, 13), which holds pattern (2, 3).
TEST(DrawingPixels, CopyToAndCopyFromMoveBlocksBetweenSurfaces)
{
    const GuiColor destination(5, 6, 7);
    Canvas source(12, 20, kBackground);
    for (int y = 0; y < 20; ++y)
    {
        for (int x = 0; x < 12; ++x)
        {
            source.ctx().drawPoint(GuiPoint(x, y), patternPixel(x, y));
        }
    }
    Canvas window(40, 40, destination);
    // The top-left 8 × 15 pixels land at (20, 10).
    source.ctx().copyTo(&window.ctx(), GuiRect(20, 10, 28, 25), GuiPoint(0, 0));
    EXPECT_EQ("", window.differences(
                      [&](int x, int y) {
                          return x >= 20 && x < 28 && y >= 10 && y < 25 ? patternPixel(x - 20, y - 10)
                                                                        : destination;
                      }));

    Canvas back(10, 10, destination);
    back.ctx().copyFrom(&window.ctx(), GuiRect(22, 13, 26, 16), GuiPoint(1, 2));
    EXPECT_EQ("", back.differences(
                      [&](int x, int y) {
                          return x >= 1 && x < 5 && y >= 2 && y < 5 ? patternPixel(x - 1 + 2, y - 2 + 3)
                                                                    : destination;
                      }));
}

// A block moved within one surface onto a place that overlaps it arrives whole, as if it
// had been read out before any of it was written, in whichever direction it moves.
TEST(DrawingPixels, CopyWithinOneSurfaceOntoAnOverlappingPlaceMovesTheWholeBlock)
{
    struct Shift
    {
        const char* label;
        std::int32_t dx;
        std::int32_t dy;
    };
    const Shift shifts[] = {{"right", 3, 0},      {"left", -3, 0},      {"down", 0, 4},
                            {"up", 0, -4},        {"down right", 2, 5}, {"up left", -5, -2},
                            {"down left", -1, 1}, {"up right", 4, -1}};
    const GuiRect block(8, 8, 20, 22); // 12 x 14 pixels from (8, 8)
    for (const Shift& shift : shifts)
    {
        SCOPED_TRACE(shift.label);
        Canvas canvas(30, 30, kBackground);
        for (int y = 0; y < 30; ++y)
        {
            for (int x = 0; x < 30; ++x)
            {
                canvas.ctx().drawPoint(GuiPoint(x, y), patternPixel(x, y));
            }
        }
        // The rectangle is the source and the point is the destination's top-left, here both on
        // the same canvas.
        canvas.ctx().copyFrom(&canvas.ctx(), block, GuiPoint(block.left + shift.dx, block.top + shift.dy));
        EXPECT_EQ("", canvas.differences(
                          [&](int x, int y)
                          {
                              // A pixel is expected to be moved when stepping back by the shift
                              // lands inside the block. For right by 3, that is x 11 to 22 on rows
                              // 8 to 21. Every other pixel, including the uncovered part of the
                              // old block, keeps its pattern colour.
                              const int fromX = x - shift.dx;
                              const int fromY = y - shift.dy;
                              const bool isMoved = fromX >= block.left && fromX < block.right &&
                                                   fromY >= block.top && fromY < block.bottom;
                              return isMoved ? patternPixel(fromX, fromY) : patternPixel(x, y);
                          }));
    }
}

// The fourth byte, passed in as 44, must come back as 0, with the three colour bytes unchanged.
TEST(DrawingPixels, GetPointAnswersAColourWithAZeroFourthByte)
{
    Canvas canvas(4, 4, kBackground);
    canvas.ctx().drawPoint(GuiPoint(1, 2), GuiColor(11, 22, 33, 44));
    const GuiColor c = canvas.at(1, 2);
    EXPECT_EQ(11, c.red);
    EXPECT_EQ(22, c.green);
    EXPECT_EQ(33, c.blue);
    EXPECT_EQ(0, c.spare);
}

} // namespace
