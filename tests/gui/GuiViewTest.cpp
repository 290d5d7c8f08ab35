/*
 * Tests GuiView by itself. Covered here: hit testing with closed bounds, the redraw mark that
 * setBounds sets and redrawIfNeeded clears, and reference counting in which the last release
 * deletes. ProbeView counts its draws and reports its destruction through a counter the test owns,
 * so deletion can be seen after the object is gone. One test attaches a view to a frame with no
 * window to show that getEditor reaches the frame's editor, and the last shows the base handlers
 * declining.
 */
#include "gui/GuiView.h"

#include "gui/GuiFrame.h"
#include "tests/support/FrameRig.h"

#include <gtest/gtest.h>

namespace
{

// Counts its draws and its destruction.
class ProbeView : public GuiView
{
public:
    // The counter belongs to the caller and must outlive the view, because the destructor writes
    // to it.
    ProbeView(const GuiRect& r, int* destroyed)
        : GuiView(r)
        , destroyedCount(destroyed)
    {
    }
    ~ProbeView() override { ++*destroyedCount; }
    void draw(DrawContext* context) override
    {
        ++draws;
        // The base draw still runs, so counting does not change what is drawn.
        GuiView::draw(context);
    }
    int draws = 0;

private:
    int* destroyedCount;
};

TEST(GuiView, ContainsCountsAllFourEdgesAndOverlapsCountsTouchingAreas)
{
    GuiView* view = new GuiView(GuiRect(10, 10, 40, 40));
    struct Hit
    {
        GuiPoint p;
        bool isHit;
    };
    // Bounds 10..40 include both edges, so 40,40 and 10,10 hit, while 41, 9 or 41 on either axis
    // miss.
    for (const Hit& h : {Hit{{40, 40}, true}, Hit{{10, 10}, true}, Hit{{41, 40}, false}, Hit{{9, 20}, false},
                         Hit{{20, 41}, false}})
    {
        EXPECT_EQ(h.isHit, view->contains(h.p, kMouseLeft)) << h.p.h << "," << h.p.v;
    }
    // Rectangles that only touch count as overlapping: 40..60 shares the corner 40,40, and 0..10
    // meets the view at 10,10.
    EXPECT_TRUE(view->overlaps(GuiRect(40, 40, 60, 60)));
    EXPECT_FALSE(view->overlaps(GuiRect(41, 10, 60, 60)));
    EXPECT_TRUE(view->overlaps(GuiRect(0, 0, 10, 10)));
    view->release();
}

TEST(GuiView, NewViewIsCleanMouseEnabledOpaqueAndHasBoundsAsMouseArea)
{
    GuiView* view = new GuiView(GuiRect(1, 2, 3, 4));
    EXPECT_FALSE(view->needsRedraw());
    EXPECT_TRUE(view->isMouseEnabled());
    EXPECT_FALSE(view->isTransparent());
    EXPECT_EQ(1, view->referenceCount());
    GuiRect area;
    view->getMouseArea(area);
    EXPECT_EQ(1, area.left);
    EXPECT_EQ(4, area.bottom);
    EXPECT_EQ(nullptr, view->getEditor());
    view->release();
}

TEST(GuiView, SetBoundsMarksRedrawEvenWhenUnchangedAndKeepsTheMouseArea)
{
    GuiView* view = new GuiView(GuiRect(0, 0, 10, 10));
    view->setMouseArea(GuiRect(2, 2, 5, 5));
    EXPECT_FALSE(view->needsRedraw());
    // Setting the same bounds still marks the view. A new rectangle does not move the mouse area,
    // which keeps its left at 2.
    view->setBounds(GuiRect(0, 0, 10, 10));
    EXPECT_TRUE(view->needsRedraw());
    view->setNeedsRedraw(false);
    view->setBounds(GuiRect(5, 6, 7, 8));
    EXPECT_TRUE(view->needsRedraw());
    GuiRect r;
    EXPECT_EQ(6, view->getBounds(r).top);
    EXPECT_EQ(2, view->getMouseArea(r).left);
    view->release();
}

TEST(GuiView, RedrawIfNeededDrawsOnlyAMarkedViewAndClearsTheMark)
{
    int destroyed = 0;
    ProbeView* view = new ProbeView(GuiRect(0, 0, 5, 5), &destroyed);
    view->redrawIfNeeded(nullptr);
    EXPECT_EQ(0, view->draws);
    view->setNeedsRedraw(true);
    view->redrawIfNeeded(nullptr);
    EXPECT_EQ(1, view->draws);
    EXPECT_FALSE(view->needsRedraw());
    view->redrawIfNeeded(nullptr);
    EXPECT_EQ(1, view->draws);
    // A repaint draws the whole view whatever the area.
    view->drawArea(nullptr, GuiRect(100, 100, 101, 101));
    EXPECT_EQ(2, view->draws);
    view->release();
}

TEST(GuiView, LastReleaseDeletesAndSurplusReleasesDoNothing)
{
    int destroyed = 0;
    ProbeView* view = new ProbeView(GuiRect(0, 0, 5, 5), &destroyed);
    view->retain();
    EXPECT_EQ(2, view->referenceCount());
    view->release();
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1, view->referenceCount());
    // The count falls from 1 to 0 and the view is deleted, so it is not touched afterwards.
    view->release();
    EXPECT_EQ(1, destroyed);
}

TEST(GuiView, ViewInAFrameReachesTheFramesEditor)
{
    RecordingOwner editor;
    // The frame has no parent window, so it opens none, and only its editor matters here.
    GuiFrame* frame = new GuiFrame(GuiRect(0, 0, 100, 100), platform::SystemWindow{}, &editor);
    GuiView* view = new GuiView(GuiRect(1, 1, 2, 2));
    view->setFrame(frame);
    EXPECT_EQ(&editor, view->getEditor());
    view->release();
    frame->release();
}

TEST(GuiView, DefaultHandlersDeclineEverything)
{
    GuiView* view = new GuiView(GuiRect(0, 0, 5, 5));
    GuiPoint where(1, 1);
    EXPECT_EQ(0, view->notify(view, "LooseFocus"));
    EXPECT_FALSE(view->onDrop(nullptr, 0, 0, where));
    EXPECT_FALSE(view->onWheel(nullptr, where, 1.0f));
    // The default attach and detach handlers answer true, unlike the input handlers above.
    EXPECT_TRUE(view->attached(nullptr));
    EXPECT_TRUE(view->detached(nullptr));
    view->release();
}

} // namespace
