// The editor's bitmaps as the toolkit loads them, from the committed files: each decodes
// to the size the editor's layout arithmetic needs, and only the slider handle holds the
// transparent key colour, just outside its rounded corners. The transparency is checked
// each way a transparent copy can be made, the 8-bit palette of the files included.
#include "gui/GuiBitmap.h"
#include "tests/support/Canvas.h"
#include "tests/support/SavedDrawingEntries.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

struct ArtworkCase
{
    int id;
    int width;
    int height;
};

const ArtworkCase kArtwork[] = {
    {201, 500, 350}, {202, 32, 150}, {203, 32, 74},  {204, 30, 12},
    {205, 30, 30},   {206, 30, 30},  {207, 80, 120},
};

constexpr int kHandleId = 204;

// A colour the artwork does not use: where it survives a transparent copy, the bitmap let
// the destination show through.
const GuiColor kMarker(3, 250, 7);

TEST(Artwork, EveryBitmapLoadsAtItsLayoutSize)
{
    for (const ArtworkCase& c : kArtwork)
    {
        SCOPED_TRACE(c.id);
        GuiBitmap* bitmap = new GuiBitmap(c.id);
        EXPECT_TRUE(bitmap->isLoaded());
        EXPECT_EQ(c.width, bitmap->getWidth());
        EXPECT_EQ(c.height, bitmap->getHeight());
        bitmap->release();
    }
}

// The pixels of a bitmap that a transparent copy leaves showing the destination.
std::vector<GuiPoint> seeThroughPixels(const ArtworkCase& c)
{
    Canvas canvas(c.width, c.height, kMarker);
    GuiBitmap* bitmap = new GuiBitmap(c.id);
    bitmap->drawTransparent(&canvas.ctx(), GuiRect(0, 0, c.width, c.height), GuiPoint(0, 0));
    bitmap->release();
    std::vector<GuiPoint> points;
    for (int y = 0; y < c.height; ++y)
    {
        for (int x = 0; x < c.width; ++x)
        {
            if (canvas.at(x, y) == kMarker)
            {
                points.emplace_back(x, y);
            }
        }
    }
    return points;
}

bool contains(const std::vector<GuiPoint>& points, int x, int y)
{
    for (const GuiPoint& p : points)
    {
        if (p.h == x && p.v == y)
        {
            return true;
        }
    }
    return false;
}

// The process-wide drawing entries are set for each way and put back afterwards.
class ArtworkTransparency : public ::testing::TestWithParam<TransferWay>
{
    SavedDrawingEntries saved;
};

TEST_P(ArtworkTransparency, OnlyTheHandleCornersAreTransparent)
{
    SCOPED_TRACE(labelOf(GetParam()));
    if (!useTransferWay(GetParam()))
    {
        GTEST_SKIP() << "the system offers no transparent transfer";
    }
    for (const ArtworkCase& c : kArtwork)
    {
        SCOPED_TRACE(c.id);
        const std::vector<GuiPoint> seeThrough = seeThroughPixels(c);
        if (c.id != kHandleId)
        {
            EXPECT_TRUE(seeThrough.empty()) << seeThrough.size() << " pixels, the first at "
                                            << seeThrough.front().h << "," << seeThrough.front().v;
            continue;
        }
        EXPECT_TRUE(contains(seeThrough, 0, 0));
        EXPECT_TRUE(contains(seeThrough, c.width - 1, 0));
        EXPECT_TRUE(contains(seeThrough, 0, c.height - 1));
        EXPECT_TRUE(contains(seeThrough, c.width - 1, c.height - 1));
        // The grip is opaque edge to edge along its middle row and down its middle column.
        for (const GuiPoint& p : seeThrough)
        {
            EXPECT_TRUE(p.v != c.height / 2 && p.h != c.width / 2) << p.h << "," << p.v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, ArtworkTransparency,
                         ::testing::Values(TransferWay::SystemTransfer, TransferWay::MaskOnTheFly,
                                           TransferWay::AfterTheLastFrameClosed));

} // namespace
