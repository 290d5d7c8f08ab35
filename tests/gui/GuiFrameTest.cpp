// The frame's rules, driven through a headless window: paints, presses and drops arrive as a
// window system would deliver them, and the pixels are read back from the window.
#include "gui/GuiFrame.h"

#include "gui/GuiBitmap.h"
#include "host/VstAbi.h"
#include "tests/support/FrameRig.h"
#include "tests/support/TestBitmaps.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

using platform::PressButton;
using Log = std::vector<std::string>;

// Parent handle for every frame that makeFrame builds unless a test passes another; the first test
// checks that the new window's parent id matches it.
const platform::SystemWindow kHostWindow{0x1234};

// Installs the headless window system and scripted input before each test, so every platform call
// the frame makes lands in these members. TearDown releases the frame before uninstalling them,
// because releasing a frame destroys its window and ends its session through the window system.
class Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::setWindowSystem(&windows);
        platform::setInput(&input);
    }
    void TearDown() override
    {
        // Tests that release their own frames set this to null so that it is not released twice.
        if (frame != nullptr)
        {
            frame->release();
        }
        platform::setInput(nullptr);
        platform::setWindowSystem(nullptr);
    }

    void makeFrame(std::int32_t width = 100, std::int32_t height = 100,
                   platform::SystemWindow parent = kHostWindow)
    {
        // The frame creates its window during construction, so newestWindow right after is this
        // frame's window, or null when no window was made; the log is cleared so tests see only
        // what follows.
        frame = new GuiFrame(GuiRect(0, 0, width, height), parent, &owner);
        window = windows.newestWindow();
        windows.log.clear();
    }
    // The frame takes over the view's only reference:
    // AddingAttachesAndRemovingDetachesThenReleases shows that adding leaves the count unchanged
    // and removing releases one. The returned pointer is therefore valid only while the view is
    // still in the frame.
    LoggingView* addView(const char* name, const GuiRect& r)
    {
        // Setting up is left out of the log.
        auto* view = new LoggingView(name, r, windows.log);
        frame->addView(view);
        windows.log.clear();
        return view;
    }
    // What the views and the window were asked since the last call.
    Log takeLog()
    {
        // Swapping empties the shared log in one step, so the next call returns only what was
        // logged after this one.
        Log taken;
        taken.swap(windows.log);
        return taken;
    }

    // Its log is shared by the window and every LoggingView, so entries from different views and
    // from the window form one ordered sequence.
    platform::HeadlessWindowSystem windows;
    platform::ScriptedInput input;
    RecordingOwner owner;
    GuiFrame* frame = nullptr;
    platform::HeadlessWindow* window = nullptr;
};

TEST_F(Frame, MakesAVisibleChildOfItsSizeInTheParentAndTakesDrops)
{
    makeFrame(120, 80);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(window, frame->getNativeWindow());
    EXPECT_EQ(kHostWindow.id, window->getParent().id);
    EXPECT_EQ(120, window->getWidth());
    EXPECT_EQ(80, window->getHeight());
    EXPECT_TRUE(window->isDropEnabled());
    EXPECT_TRUE(frame->isOpen());
}

TEST_F(Frame, WithoutAParentHasNoWindowAndDrawsNothing)
{
    // An empty SystemWindow gives no parent, so no window is opened and every call below has
    // nothing to act on.
    makeFrame(100, 100, platform::SystemWindow{});
    EXPECT_EQ(nullptr, frame->getNativeWindow());
    EXPECT_EQ(0, windows.openWindows());
    addView("A", GuiRect(0, 0, 10, 10));
    takeLog();
    frame->paintNow(nullptr);
    EXPECT_TRUE(takeLog().empty());
    // With no window, turning drops on fails while turning them off still answers true.
    EXPECT_FALSE(frame->setDropEnabled(true));
    EXPECT_TRUE(frame->setDropEnabled(false));
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_FALSE(frame->getWindowPosition(x, y));
}

// A is below B where they overlap (30..50); edges count as inside.
struct PressCase
{
    const char* label;
    GuiPoint where;
    bool isTopDisabled;
    Log expected;
};

// Joins the fixture's setup with the parameter list of PressCase.
class FramePress : public Frame, public ::testing::WithParamInterface<PressCase>
{
};

// B is added after A, so it lies on top in the 30..50 overlap. Edges count as inside, so B's
// corner 70,70 is hit and 71,70 is not. At 60,60 only B holds the point, because A ends at 50, so
// a disabled B leaves no view to take the press.
TEST_P(FramePress, GoesToTheTopMostEnabledViewWhoseClosedBoundsHoldThePoint)
{
    const PressCase& c = GetParam();
    makeFrame();
    addView("A", GuiRect(10, 10, 50, 50));
    LoggingView* b = addView("B", GuiRect(30, 30, 70, 70));
    b->setMouseEnabled(!c.isTopDisabled);
    takeLog();
    window->press(PressButton::Left, c.where.h, c.where.v);
    EXPECT_EQ(c.expected, takeLog());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FramePress,
    ::testing::Values(PressCase{"overlap goes to the later view", {40, 40}, false, {"B down 40,40"}},
                      PressCase{"disabled top view passes it below", {40, 40}, true, {"A down 40,40"}},
                      PressCase{"top-left corner is inside", {10, 10}, false, {"A down 10,10"}},
                      PressCase{"bottom-right corner is inside", {70, 70}, false, {"B down 70,70"}},
                      PressCase{"right edge of the lower view", {50, 20}, false, {"A down 50,20"}},
                      PressCase{"one past the right edge", {71, 70}, false, {}},
                      PressCase{"outside every view", {5, 5}, false, {}},
                      PressCase{"disabled view alone takes nothing", {60, 60}, true, {}}),
    [](const ::testing::TestParamInfo<PressCase>& info)
    {
        // Test names may contain only letters, digits and underscores, so each other character of
        // the label becomes '_'. The cast to unsigned char keeps isalnum defined for negative char
        // values.
        std::string name = info.param.label;
        for (char& ch : name)
        {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// The focus view is told it loses focus before the press is delivered, even when the press lands
// on that same view, and no view has focus afterwards.
TEST_F(Frame, PressEndsTheTextEditBeforeItIsDispatchedEvenOnTheEditingView)
{
    makeFrame();
    LoggingView* a = addView("A", GuiRect(10, 10, 50, 50));
    frame->setFocusView(a);
    window->press(PressButton::Left, 20, 20);
    EXPECT_EQ((Log{"A loses focus", "A down 20,20"}), takeLog());
    EXPECT_EQ(nullptr, frame->getFocusView());
}

// The modal view is never added to the frame's list. Setting it attaches it and clearing it
// detaches it, so the test clears it and then releases both views itself. While one modal is set,
// setting another fails until null clears the first.
TEST_F(Frame, ModalViewAloneTakesPressesAndOnlyOneCanBeSet)
{
    makeFrame();
    addView("A", GuiRect(0, 0, 100, 100));
    auto* modal = new LoggingView("M", GuiRect(20, 20, 40, 40), windows.log);
    auto* other = new LoggingView("N", GuiRect(0, 0, 10, 10), windows.log);
    EXPECT_TRUE(frame->setModalView(modal));
    EXPECT_FALSE(frame->setModalView(other));
    EXPECT_EQ(modal, frame->getModalView());
    window->press(PressButton::Left, 30, 30);
    // 60,60 lies outside M (20..40) but inside A; with a modal view set A still gets nothing,
    // which is why the log holds only M's press.
    window->press(PressButton::Right, 60, 60);
    EXPECT_EQ((Log{"M attached", "M down 30,30"}), takeLog());
    EXPECT_TRUE(frame->setModalView(nullptr));
    EXPECT_TRUE(frame->setModalView(other));
    EXPECT_EQ((Log{"M detached", "N attached"}), takeLog());
    EXPECT_TRUE(frame->setModalView(nullptr));
    modal->release();
    other->release();
}

// Views in the frame: F (focus), M (modal), then A and B in that order, B with the mouse off.
struct KeyCase
{
    // View names are compared with answering; the empty string matches none, so every view answers
    // -1.
    const char* label;
    const char* answering;
    std::int32_t expected;
    Log asked;
};

// Keys go first to the focus view, then to the modal view, then to the listed views from the last
// added (B) to the first (X). Unlike presses, B is asked even with its mouse off. Asking stops at
// the first answer other than -1, and that answer is returned. Each case builds a fresh frame,
// because focus and modal state would carry over. Before release, focus and modal are cleared, and
// F and M are released by the test, since they are not in the frame's list.
TEST_F(Frame, KeysGoToFocusThenModalThenEveryViewFromTheTopAndMinusOneWhenUnused)
{
    const KeyCase cases[] = {
        {"nobody uses it", "", -1, {"F key", "M key", "B key", "A key", "X key"}},
        {"the focus view uses it", "F", 5, {"F key"}},
        {"the modal view uses it", "M", 5, {"F key", "M key"}},
        {"a view with the mouse off uses it", "B", 5, {"F key", "M key", "B key"}},
        {"the first view uses it", "X", 5, {"F key", "M key", "B key", "A key", "X key"}},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        makeFrame();
        LoggingView* x = addView("X", GuiRect(0, 0, 10, 10));
        LoggingView* a = addView("A", GuiRect(0, 0, 10, 10));
        LoggingView* b = addView("B", GuiRect(0, 0, 10, 10));
        b->setMouseEnabled(false);
        auto* f = new LoggingView("F", GuiRect(0, 0, 10, 10), windows.log);
        auto* m = new LoggingView("M", GuiRect(0, 0, 10, 10), windows.log);
        frame->setFocusView(f);
        frame->setModalView(m);
        const std::pair<std::string, LoggingView*> named[] = {
            {"X", x}, {"A", a}, {"B", b}, {"F", f}, {"M", m}};
        for (const auto& [name, view] : named)
        {
            // Only the view named in the case answers 5; all the others decline with -1.
            view->keyAnswer = name == c.answering ? 5 : -1;
        }
        takeLog();
        VstKeyCode key{};
        EXPECT_EQ(c.expected, frame->onKeyDown(key));
        EXPECT_EQ(c.asked, takeLog());
        frame->setModalView(nullptr);
        frame->setFocusView(nullptr);
        m->release();
        f->release();
        frame->release();
        // Nulled so that TearDown does not release this frame again.
        frame = nullptr;
    }
}

// B was added last and is asked first; its answer of 1 ends the search, so A is never asked.
TEST_F(Frame, KeyUpFollowsTheSameOrder)
{
    makeFrame();
    addView("A", GuiRect(0, 0, 10, 10));
    LoggingView* b = addView("B", GuiRect(0, 0, 10, 10));
    b->keyAnswer = 1;
    takeLog();
    VstKeyCode key{};
    EXPECT_EQ(1, frame->onKeyUp(key));
    EXPECT_EQ((Log{"B key up"}), takeLog());
}

// The point passed to onWheel is ignored. The frame takes the cursor's screen position and
// subtracts the window's screen origin: 220,125 minus 200,100 gives 20,25. B gets the wheel with
// its mouse off, as the top view at 45,45. Each delivered wheel takes the window's surface once.
TEST_F(Frame, WheelGoesToTheViewUnderTheMouseAtItsCurrentLocation)
{
    makeFrame();
    window->setScreenOrigin(200, 100);
    addView("A", GuiRect(10, 10, 50, 50));
    LoggingView* b = addView("B", GuiRect(40, 40, 90, 90));
    b->setMouseEnabled(false);
    takeLog();

    input.setCursor(220, 125); // (20, 25) in the window: only A
    EXPECT_TRUE(frame->onWheel(nullptr, GuiPoint(0, 0), 1.0f));
    input.setCursor(245, 145); // (45, 45): both; B is on top, mouse or not
    EXPECT_TRUE(frame->onWheel(nullptr, GuiPoint(0, 0), -1.0f));
    EXPECT_EQ((Log{"A wheel at 20,25", "B wheel at 45,45"}), takeLog());
    EXPECT_EQ(2, window->surfaceAcquisitions());

    // 300,300 becomes 100,200 in the window, which is inside no view. The call answers false, even
    // though the point passed in (20,20) lies in A, and the surface is not taken.
    input.setCursor(300, 300);
    EXPECT_FALSE(frame->onWheel(nullptr, GuiPoint(20, 20), 1.0f));
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(2, window->surfaceAcquisitions());
}

struct DropCase
{
    const char* label;
    // When set, B holds focus, which counts as a text edit in progress.
    bool isEditing;
    bool isTopTaking;
    bool isTopMouseEnabled;
    bool expected;
    Log asked;
};

// The drop lands at the cursor, 45,45, where A (10..50) and B (40..90) overlap. B is asked first,
// and A only if B declines. A view with its mouse off is skipped, unlike for keys and the wheel.
// While a text is being edited the drop is refused before any view is asked. The logged "1" is the
// single item passed.
TEST_F(Frame, DropsGoFromTheTopViewDownAndAreRefusedWhileATextIsEdited)
{
    const DropCase cases[] = {
        {"top view takes it", false, true, true, true, {"B drop 1 at 45,45"}},
        {"top view declines, the one below is asked",
         false,
         false,
         true,
         false,
         {"B drop 1 at 45,45", "A drop 1 at 45,45"}},
        {"a view with the mouse off is skipped", false, true, false, false, {"A drop 1 at 45,45"}},
        {"refused while editing", true, true, true, false, {}},
    };
    for (const DropCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        makeFrame();
        addView("A", GuiRect(10, 10, 50, 50));
        LoggingView* b = addView("B", GuiRect(40, 40, 90, 90));
        b->takesDrop = c.isTopTaking;
        b->setMouseEnabled(c.isTopMouseEnabled);
        if (c.isEditing)
        {
            frame->setFocusView(b);
        }
        input.setCursor(45, 45);
        takeLog();
        char text[] = "hello";
        void* items[] = {text};
        // The size 6 covers the five letters of "hello" and its terminating zero.
        EXPECT_EQ(c.expected, window->drop(platform::DropKind::Text, items, 6));
        EXPECT_EQ(c.asked, takeLog());
        frame->setFocusView(nullptr);
        frame->release();
        frame = nullptr;
    }
}

// A covers the point and takes drops, so the false answer comes from the modal view being set
// alone.
TEST_F(Frame, ModalViewRefusesDrops)
{
    makeFrame();
    addView("A", GuiRect(0, 0, 100, 100))->takesDrop = true;
    auto* modal = new LoggingView("M", GuiRect(0, 0, 10, 10), windows.log);
    frame->setModalView(modal);
    GuiPoint where(5, 5);
    EXPECT_FALSE(frame->onDrop(nullptr, 0, 0, where));
    frame->setModalView(nullptr);
    modal->release();
}

// Until the window has delivered its first paint, idle draws nothing, even a marked view, and does
// not take the surface. Damage 45..100 overlaps only B, since A ends at 40. After that paint, idle
// draws the marked A and clears its mark. The surface count of 1 shows that the paint the window
// delivered did not go through that acquisition.
TEST_F(Frame, IdleDrawsNothingBeforeTheFirstPaintAndAfterItOnlyWhatNeedsRedrawing)
{
    makeFrame();
    LoggingView* a = addView("A", GuiRect(0, 0, 40, 40));
    addView("B", GuiRect(50, 50, 90, 90));
    a->setNeedsRedraw(true);
    takeLog();

    frame->idle();
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(0, window->surfaceAcquisitions());

    window->paint({45, 45, 100, 100}); // touches B alone
    EXPECT_EQ((Log{"B draw"}), takeLog());

    frame->idle();
    EXPECT_EQ((Log{"A draw"}), takeLog());
    EXPECT_EQ(1, window->surfaceAcquisitions());
    EXPECT_FALSE(a->needsRedraw());

    // Nothing to redraw: the window's surface is not even taken.
    frame->idle();
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(1, window->surfaceAcquisitions());
}

TEST_F(Frame, EmptyDamageDrawsNothingAndFrameRedrawFlagRedrawsEverything)
{
    makeFrame();
    addView("A", GuiRect(0, 0, 40, 40));
    addView("B", GuiRect(50, 50, 90, 90));
    takeLog();
    // The damage is zero wide, so nothing is drawn even though its edge x = 10 lies inside A.
    window->paint({10, 10, 10, 30});
    EXPECT_TRUE(takeLog().empty());
    // Gives the frame its first paint; without it the idle below would draw nothing.
    window->paint({0, 0, 100, 100});
    takeLog();
    // With the frame itself marked, idle draws every view in list order and then clears the
    // frame's mark.
    frame->setNeedsRedraw(true);
    frame->idle();
    EXPECT_EQ((Log{"A draw", "B draw"}), takeLog());
    EXPECT_FALSE(frame->needsRedraw());
}

// The frame keeps its own reference to the background, so the test's reference is released right
// after setting it. Only the damaged part is copied: left and top are inside and right and bottom
// are outside. isInside counts all edges, so x < right and y < bottom exclude the far edges; for
// example, 20,15 must stay 0. Only the first five mismatches are reported, to keep the output
// short.
TEST_F(Frame, PaintCopiesOnlyTheDamagedPartOfTheBackground)
{
    makeFrame(40, 70);
    GuiBitmap* background = new GuiBitmap(kPatternBitmapId);
    ASSERT_TRUE(background->isLoaded());
    frame->setBackground(background);
    background->release();
    const GuiRect damaged(5, 10, 20, 30);
    window->paint({damaged.left, damaged.top, damaged.right, damaged.bottom});
    int differences = 0;
    for (int y = 0; y < 70; ++y)
    {
        for (int x = 0; x < 40; ++x)
        {
            const bool isDamaged =
                GuiPoint(x, y).isInside(damaged) && x < damaged.right && y < damaged.bottom;
            const platform::ColorRef want = isDamaged ? patternPixel(x, y).toColorRef() : 0;
            if (window->pixel(x, y) != want && ++differences <= 5)
            {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << window->pixel(x, y)
                              << " not " << want;
            }
        }
    }
    EXPECT_EQ(0, differences);
}

// After the system destroys the window, the frame is closed and forgets its parent. Idle, position
// and resize then all have nothing to act on.
TEST_F(Frame, DestroyedWindowStopsTheDrawing)
{
    makeFrame();
    LoggingView* a = addView("A", GuiRect(0, 0, 40, 40));
    window->paint({0, 0, 100, 100});
    window->destroyBySystem();
    EXPECT_FALSE(frame->isOpen());
    EXPECT_TRUE(frame->getParentWindow().isNone());
    a->setNeedsRedraw(true);
    takeLog();
    frame->idle();
    EXPECT_TRUE(takeLog().empty());
    std::int32_t x = 0;
    std::int32_t y = 0;
    EXPECT_FALSE(frame->getWindowPosition(x, y));
    EXPECT_FALSE(frame->resize(200, 200));
}

// A view not in the frame makes paintNow draw the whole frame. That drawing counts as the first
// paint, so idle redraws work afterwards. The test releases the stranger because the frame never
// took it.
TEST_F(Frame, PaintNowDrawsOneOwnViewOrElseTheWholeFrame)
{
    makeFrame();
    LoggingView* a = addView("A", GuiRect(0, 0, 40, 40));
    addView("B", GuiRect(50, 50, 90, 90));
    auto* stranger = new LoggingView("S", GuiRect(0, 0, 5, 5), windows.log);
    takeLog();
    frame->paintNow(a);
    EXPECT_EQ((Log{"A draw"}), takeLog());
    frame->paintNow(stranger);
    EXPECT_EQ((Log{"A draw", "B draw"}), takeLog());
    // The whole-frame drawing counts as the first paint: idle redraws work from now on.
    a->setNeedsRedraw(true);
    frame->idle();
    EXPECT_EQ((Log{"A draw"}), takeLog());
    stranger->release();
}

// Capacity starts at 0 and grows 20 slots at a time: 20 views fill it, and the 21st raises it to
// 40. viewAt answers null outside 0..count-1. Removal shifts the later views down in order, so
// added[2] moves from index 1... from index 2 to index 1.
TEST_F(Frame, ViewListGrowsByTwentySlotsAndRemovesInOrder)
{
    makeFrame();
    EXPECT_EQ(0, frame->viewCapacity());
    std::vector<LoggingView*> added;
    for (int i = 0; i < 20; ++i)
    {
        added.push_back(addView("V", GuiRect(0, 0, 1, 1)));
    }
    EXPECT_EQ(20, frame->viewCapacity());
    added.push_back(addView("V", GuiRect(0, 0, 1, 1)));
    EXPECT_EQ(40, frame->viewCapacity());
    EXPECT_EQ(21, frame->viewCount());
    EXPECT_EQ(nullptr, frame->viewAt(-1));
    EXPECT_EQ(nullptr, frame->viewAt(21));
    EXPECT_EQ(added[20], frame->viewAt(20));

    EXPECT_TRUE(frame->removeView(added[1], true));
    EXPECT_EQ(20, frame->viewCount());
    EXPECT_EQ(added[0], frame->viewAt(0));
    EXPECT_EQ(added[2], frame->viewAt(1));
    EXPECT_FALSE(frame->containsView(added[1]));
    EXPECT_TRUE(frame->containsView(added[2]));
}

// A view that is not in the frame is not detached or released, as its reference count of 1 shows,
// yet removeView still answers true.
TEST_F(Frame, RemovingAStrangerAnswersTrueAndChangesNothing)
{
    makeFrame();
    LoggingView* a = addView("A", GuiRect(0, 0, 10, 10));
    auto* stranger = new LoggingView("S", GuiRect(0, 0, 5, 5), windows.log);
    takeLog();
    EXPECT_TRUE(frame->removeView(stranger, true));
    EXPECT_TRUE(takeLog().empty());
    EXPECT_EQ(1, stranger->referenceCount());
    EXPECT_EQ(1, frame->viewCount());
    EXPECT_EQ(a, frame->viewAt(0));
    stranger->release();
}

TEST_F(Frame, AddingAttachesAndRemovingDetachesThenReleases)
{
    makeFrame();
    auto* view = new LoggingView("A", GuiRect(0, 0, 10, 10), windows.log);
    // The extra reference keeps the view alive after removal, so its count can be checked. Adding
    // leaves the count at 2, and removal detaches it and drops the count to 1.
    view->retain();
    frame->addView(view);
    EXPECT_EQ(&owner, view->getEditor());
    EXPECT_EQ(2, view->referenceCount());
    frame->removeView(view, true);
    EXPECT_EQ((Log{"A attached", "A detached"}), takeLog());
    EXPECT_EQ(1, view->referenceCount());
    view->release();
}

TEST_F(Frame, DestructionTakesItsStepsInOrder)
{
    makeFrame();
    GuiBitmap* background = new GuiBitmap(10, 10);
    frame->setBackground(background);
    EXPECT_EQ(2, background->referenceCount());
    LoggingView* a = addView("A", GuiRect(0, 0, 10, 10));
    addView("B", GuiRect(0, 0, 10, 10));
    frame->setFocusView(a);
    takeLog();
    // Release order: the cursor shape goes back to 0 and drops are turned off. Then the focus view
    // loses focus, and each view in list order is detached and deleted. Finally the session is
    // closed and the window destroyed. The background drops from 2 to 1, so the frame released its
    // own reference.
    frame->release();
    frame = nullptr;
    EXPECT_EQ((Log{"cursor 0", "drops off", "A loses focus", "A detached", "A deleted", "B detached",
                   "B deleted", "session closed", "window destroyed"}),
              takeLog());
    EXPECT_EQ(1, background->referenceCount());
    EXPECT_EQ(0, windows.openWindows());
    EXPECT_EQ(0, windows.openSessions());
    background->release();
}

TEST_F(Frame, OwnerServicesPassThroughAndAFrameWithoutOwnerHasNoClock)
{
    makeFrame();
    // Edit calls pass their index to the owner, and runIdleTasks pumps the owner's idle once. The
    // tick count comes from the owner.
    frame->beginEdit(3);
    frame->endEdit(3);
    frame->runIdleTasks();
    EXPECT_EQ((std::vector<std::string>{"begin 3", "end 3"}), owner.calls);
    EXPECT_EQ(1, owner.idlePumps);
    EXPECT_EQ(4242u, frame->getTicks());

    // With no owner, the frame reports 0 ticks and a null editor, and these calls run with nothing
    // to pass to.
    GuiFrame* orphan = new GuiFrame(GuiRect(0, 0, 10, 10), kHostWindow, nullptr);
    EXPECT_EQ(0u, orphan->getTicks());
    orphan->beginEdit(1);
    orphan->runIdleTasks();
    EXPECT_EQ(nullptr, orphan->getEditor());
    orphan->release();
}

// A's press handler marks B, queues a paint of 0,0..10,10 and runs idle tasks. The owner's pump
// then runs idle, which draws B, and dispatches pending events. The queued paint overlaps only A,
// so A is drawn last, all inside the press. The full paint first is needed so that idle draws at
// all.
TEST_F(Frame, TrackingPressLetsIdleRedrawsAndQueuedEventsRunInsideIt)
{
    makeFrame();
    LoggingView* a = addView("A", GuiRect(0, 0, 40, 40));
    LoggingView* b = addView("B", GuiRect(50, 50, 90, 90));
    window->paint({0, 0, 100, 100});
    owner.onIdlePump = [this]
    {
        frame->idle();
        frame->dispatchPendingEvents();
    };
    a->onPress = [this, b]
    {
        b->setNeedsRedraw(true);
        window->queuePaint({0, 0, 10, 10});
        frame->runIdleTasks();
    };
    takeLog();
    window->press(PressButton::Left, 5, 5);
    EXPECT_EQ((Log{"A down 5,5", "B draw", "A draw"}), takeLog());
    EXPECT_EQ(1, window->dispatchCalls());
}

// The location is the cursor minus the window's screen origin: 310-300 = 10 and 190-200 = -10. A
// point above the window keeps its negative value and still answers true.
TEST_F(Frame, MouseLocationIsTakenFromTheWindowsCorner)
{
    makeFrame();
    window->setScreenOrigin(300, 200);
    input.setCursor(310, 190);
    GuiPoint p;
    EXPECT_TRUE(frame->getMouseLocation(p));
    EXPECT_EQ(10, p.h);
    EXPECT_EQ(-10, p.v);
}

TEST_F(Frame, CursorShapesOutsideTheTableDoNothing)
{
    makeFrame();
    // Shape 2 maps to SizeWestEast and is logged. Shapes 7 and -1 leave the window's shape
    // unchanged and log nothing.
    frame->setCursorShape(2);
    EXPECT_EQ(platform::CursorShape::SizeWestEast, window->getCursorShape());
    frame->setCursorShape(7);
    frame->setCursorShape(-1);
    EXPECT_EQ(platform::CursorShape::SizeWestEast, window->getCursorShape());
    EXPECT_EQ((Log{"cursor 2"}), takeLog());
}

TEST_F(Frame, ResizeAsksTheHostFirstAndOtherwiseResizesItself)
{
    makeFrame(100, 80);
    // Resizing to the current size answers false, and the host is not asked, as owner.calls shows
    // below.
    EXPECT_FALSE(frame->resize(100, 80));

    owner.isResizeOffered = true;
    owner.isResizeGranted = true;
    // When the host grants the size, the window is resized but the frame's own bounds stay 100
    // wide.
    EXPECT_TRUE(frame->resize(120, 90));
    GuiRect r;
    EXPECT_EQ(100, frame->getBounds(r).right);
    EXPECT_EQ((Log{"size 120x90"}), takeLog());

    owner.isResizeGranted = false;
    // When the host declines, the frame sets its own bounds and resizes the window together with
    // its ancestors; the host was asked both times.
    EXPECT_TRUE(frame->resize(130, 95));
    EXPECT_EQ(130, frame->getBounds(r).right);
    EXPECT_EQ(95, frame->getBounds(r).bottom);
    EXPECT_EQ((Log{"size with ancestors 130x95"}), takeLog());
    EXPECT_EQ((std::vector<std::string>{"host resize 120x90", "host resize 130x95"}), owner.calls);
}

} // namespace
