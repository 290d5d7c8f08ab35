// The frame inside a real X11 window: a test host makes a top-level window on its own
// connection, as a Linux host does, and opens frames in it; the user's pointer and buttons
// come from the XTest extension. Needs an X server (scripts/with-xvfb starts a private one).
#include "gui/DrawContext.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/x11/X11WindowSystem.h"
#include "tests/support/FrameRig.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/TestBitmaps.h"
#include "tests/support/X11TestHost.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{

using Clock = std::chrono::steady_clock;

// A view that paints a little of everything the surface does (fills, outlines, a dotted
// line, an ellipse, text) in its own colours, and writes down paints, presses and wheel
// turns with the mouse buttons it saw.
class PaintedView : public GuiView
{
public:
    PaintedView(const GuiRect& r, const GuiColor& newFill)
        : GuiView(r)
        , fill(newFill)
    {
    }

    void draw(DrawContext* context) override
    {
        ++draws;
        GuiRect r;
        getBounds(r);
        context->setFillColor(fill);
        context->fillRect(r);
        context->setFrameColor(GuiColor(255, 255, 255));
        context->drawRect(r);
        context->setFrameColor(GuiColor(20, 200, 40));
        context->setLineStyle(kLineDotted);
        context->moveTo(GuiPoint(r.left + 2, r.bottom - 3));
        context->lineTo(GuiPoint(r.right - 3, r.top + 2));
        context->setLineStyle(kLineSolid);
        context->setFillColor(GuiColor(250, 220, 0));
        context->fillEllipse(GuiRect(r.left + 6, r.top + 6, r.left + 30, r.top + 24));
        context->setFontColor(GuiColor(0, 0, 90));
        context->drawString("Grind", GuiRect(r.left, r.bottom - 24, r.right, r.bottom - 4));
        GuiView::draw(context);
    }
    void drawArea(DrawContext* context, const GuiRect& area) override
    {
        areas.push_back(area);
        draw(context);
    }
    void onMouseDown(DrawContext* context, GuiPoint& where) override
    {
        presses.push_back({where.h, where.v, context->getMouseButtons()});
        if (onPress)
        {
            onPress(context);
        }
    }
    bool onWheel(DrawContext* context, const GuiPoint&, float distance) override
    {
        wheel.push_back(context != nullptr ? distance : 0.0f);
        return true;
    }
    void setFill(const GuiColor& newFill)
    {
        fill = newFill;
        setNeedsRedraw(true);
    }

    struct Press
    {
        std::int32_t x;
        std::int32_t y;
        MouseButtons buttons;
    };
    std::vector<GuiRect> areas;
    std::vector<Press> presses;
    std::vector<float> wheel;
    std::function<void(DrawContext*)> onPress;
    int draws = 0;

private:
    GuiColor fill;
};

// A frame as an editor makes it: the host's idle call and the idle pump of a tracking loop
// both let the window's events through and redraw what needs it.
struct OpenFrame
{
    OpenFrame(const HostWindow& host, std::int32_t width, std::int32_t height)
    {
        owner.onIdlePump = [this] { idle(); };
        frame = new GuiFrame(GuiRect(0, 0, width, height), host.id(), &owner);
    }
    ~OpenFrame() { close(); }
    void close()
    {
        if (frame != nullptr)
        {
            frame->release();
            frame = nullptr;
        }
    }
    void idle()
    {
        frame->dispatchPendingEvents();
        frame->idle();
    }
    PaintedView* add(const GuiRect& r, const GuiColor& fill)
    {
        auto* view = new PaintedView(r, fill);
        frame->addView(view);
        return view;
    }
    // A view over the whole frame, once it has been painted; null when no paint came.
    PaintedView* showFilled(const GuiColor& fill)
    {
        GuiRect r;
        PaintedView* view = add(frame->getBounds(r), fill);
        return idleUntil([view] { return view->draws > 0; }) ? view : nullptr;
    }
    platform::x11::WindowFacts facts()
    {
        platform::x11::WindowFacts found{};
        if (frame->getNativeWindow() != nullptr)
        {
            platform::x11::describeWindow(*frame->getNativeWindow(), found);
        }
        return found;
    }
    // Host idle calls until the condition holds; false after five seconds.
    bool idleUntil(const std::function<bool()>& condition)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline)
        {
            idle();
            if (condition())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    RecordingOwner owner;
    GuiFrame* frame = nullptr;
};

// The user at the pointer, on a connection of its own.
struct User
{
    explicit User(Display* newDisplay)
        : display(newDisplay)
    {
    }
    void moveTo(int screenX, int screenY)
    {
        XTestFakeMotionEvent(display, 0, screenX, screenY, CurrentTime);
        XSync(display, False);
    }
    void button(unsigned number, bool isDown)
    {
        XTestFakeButtonEvent(display, number, isDown ? True : False, CurrentTime);
        XSync(display, False);
    }
    Display* display;
};

std::string text(const GuiRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string text(const GuiPoint& p)
{
    return std::to_string(p.h) + "," + std::to_string(p.v);
}

// Colour of a server pixel of the default visual, in the ColorRef layout.
std::uint32_t toColorRef(XImage* image, int x, int y)
{
    const unsigned long pixel = XGetPixel(image, x, y);
    const auto channel = [pixel](unsigned long mask)
    {
        unsigned shift = 0;
        while (((mask >> shift) & 1) == 0)
        {
            ++shift;
        }
        return static_cast<std::uint32_t>((pixel & mask) >> shift);
    };
    return channel(image->red_mask) | channel(image->green_mask) << 8 | channel(image->blue_mask) << 16;
}

class X11Frame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, std::getenv("DISPLAY"))
            << "These tests need an X server and DISPLAY is unset: run them under scripts/with-xvfb.";
        // A server resets when its last client leaves and turns connections away meanwhile:
        // one connection held for the whole program keeps it from resetting between tests.
        static Display* const keeper = openDisplay();
        display = openDisplay();
        ASSERT_TRUE(keeper != nullptr && display != nullptr)
            << "No X server answers at DISPLAY=" << std::getenv("DISPLAY");
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor))
            << "The X server does not offer the XTest extension";
    }
    void TearDown() override
    {
        if (display != nullptr)
        {
            XCloseDisplay(display);
        }
    }

    // Screen position of a frame's window.
    void originOf(OpenFrame& open, int& x, int& y)
    {
        Window child = 0;
        XTranslateCoordinates(display, static_cast<Window>(open.facts().windowId), DefaultRootWindow(display),
                              0, 0, &x, &y, &child);
    }
    // What the server shows of a frame's window, in the ColorRef layout, row by row.
    std::vector<std::uint32_t> screenshot(OpenFrame& open, int width, int height)
    {
        std::vector<std::uint32_t> pixels;
        XImage* image =
            XGetImage(display, static_cast<Window>(open.facts().windowId), 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
        {
            return pixels;
        }
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                pixels.push_back(toColorRef(image, x, y));
            }
        }
        XDestroyImage(image);
        return pixels;
    }
    // Lets the server deliver what the host's requests caused to the frame's connection.
    void settle()
    {
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    Display* display = nullptr;
};

TEST_F(X11Frame, ExposeDrawsTheDamagedRectangleWithWhatArrivedTogetherMerged)
{
    HostWindow host(display, 40, 40, 300, 200);
    OpenFrame open(host, 200, 150);
    PaintedView* view = open.add(GuiRect(0, 0, 200, 150), GuiColor(10, 20, 30));
    ASSERT_TRUE(open.idleUntil([&] { return !view->areas.empty(); }));
    EXPECT_EQ(text(GuiRect(0, 0, 200, 150)), text(view->areas.front()));

    struct Case
    {
        const char* label;
        std::vector<GuiRect> cleared;
        GuiRect painted;
    };
    const Case cases[] = {
        {"one area", {GuiRect(10, 20, 40, 60)}, GuiRect(10, 20, 40, 60)},
        {"two areas at once", {GuiRect(10, 20, 40, 60), GuiRect(60, 70, 65, 75)}, GuiRect(10, 20, 65, 75)},
        {"reaching past the window", {GuiRect(190, 140, 260, 190)}, GuiRect(190, 140, 200, 150)},
    };
    const auto child = static_cast<Window>(open.facts().windowId);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        view->areas.clear();
        for (const GuiRect& r : c.cleared)
        {
            XClearArea(display, child, r.left, r.top, static_cast<unsigned>(r.width()),
                       static_cast<unsigned>(r.height()), True);
        }
        settle();
        open.idle();
        ASSERT_EQ(1u, view->areas.size());
        EXPECT_EQ(text(c.painted), text(view->areas.front()));
    }
}

TEST_F(X11Frame, PressReachesTheViewUnderItAtWindowCoordinatesWithItsButton)
{
    HostWindow host(display, 100, 80, 300, 200);
    OpenFrame open(host, 200, 150);
    PaintedView* left = open.add(GuiRect(0, 0, 100, 150), GuiColor(200, 0, 0));
    PaintedView* right = open.add(GuiRect(100, 0, 200, 150), GuiColor(0, 0, 200));
    ASSERT_TRUE(open.idleUntil([&] { return right->draws > 0; }));
    int x = 0;
    int y = 0;
    originOf(open, x, y);
    User user(display);

    struct Case
    {
        unsigned button;
        MouseButtons seen;
    };
    for (const Case c : {Case{1, kMouseLeft}, Case{2, kMouseMiddle}, Case{3, kMouseRight}})
    {
        SCOPED_TRACE("button " + std::to_string(c.button));
        right->presses.clear();
        user.moveTo(x + 130, y + 40);
        user.button(c.button, true);
        const bool isTaken = open.idleUntil([&] { return !right->presses.empty(); });
        user.button(c.button, false);
        ASSERT_TRUE(isTaken);
        EXPECT_EQ(130, right->presses[0].x);
        EXPECT_EQ(40, right->presses[0].y);
        EXPECT_EQ(c.seen, right->presses[0].buttons & (kMouseLeft | kMouseMiddle | kMouseRight));
    }
    EXPECT_TRUE(left->presses.empty());

    // The wheel goes to the view under the pointer: button 4 away from the user, 5 towards.
    user.moveTo(x + 20, y + 20);
    user.button(4, true);
    user.button(4, false);
    user.button(5, true);
    user.button(5, false);
    ASSERT_TRUE(open.idleUntil([&] { return left->wheel.size() == 2; }));
    EXPECT_EQ((std::vector<float>{1.0f, -1.0f}), left->wheel);
    EXPECT_TRUE(right->wheel.empty());
}

TEST_F(X11Frame, TrackingLoopSeesThePointerAndTheButtonWhileTheHostsThreadIsHeld)
{
    HostWindow host(display, 100, 80, 300, 200);
    OpenFrame open(host, 200, 150);
    PaintedView* view = open.showFilled(GuiColor(0, 90, 0));
    ASSERT_NE(nullptr, view);
    int x = 0;
    int y = 0;
    originOf(open, x, y);
    const auto child = static_cast<Window>(open.facts().windowId);

    std::atomic<bool> isTracking{false};
    std::vector<GuiPoint> seen;
    bool isReleased = false;
    std::size_t paintsWhileHeld = 0;
    std::size_t pressesWhileHeld = 0;
    view->onPress = [&](DrawContext* context)
    {
        const std::size_t paintsBefore = view->areas.size();
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline)
        {
            if ((context->getMouseButtons() & kMouseLeft) == 0)
            {
                isReleased = true;
                break;
            }
            GuiPoint p;
            context->getMouseLocation(p);
            if (seen.empty() || text(seen.back()) != text(p))
            {
                seen.push_back(p);
            }
            // The hand moves once the loop has seen where the press was.
            isTracking = true;
            open.frame->runIdleTasks();
        }
        paintsWhileHeld = view->areas.size() - paintsBefore;
        pressesWhileHeld = view->presses.size();
    };

    // The user's hand, on a thread and a connection of its own.
    std::thread hand(
        [&, x, y, child]
        {
            Display* own = XOpenDisplay(nullptr);
            User user(own);
            while (!isTracking)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            for (int step = 1; step <= 3; ++step)
            {
                user.moveTo(x + 50 + 20 * step, y + 30 + 10 * step);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            XClearArea(own, child, 5, 5, 10, 10, True);
            user.button(3, true);
            user.button(3, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            user.button(1, false);
            XCloseDisplay(own);
        });
    User user(display);
    user.moveTo(x + 50, y + 30);
    user.button(1, true);
    const bool isPressed = open.idleUntil([&] { return !view->presses.empty(); });
    if (!isPressed)
    {
        isTracking = true; // lets the hand finish
    }
    hand.join();
    ASSERT_TRUE(isPressed);
    EXPECT_TRUE(isReleased);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ("50,30", text(seen.front()));
    EXPECT_EQ("110,60", text(seen.back()));
    EXPECT_GE(seen.size(), 2u);
    // The paint got through while the button was held; the right-button press waited for the
    // end of the left one.
    EXPECT_EQ(1u, paintsWhileHeld);
    EXPECT_EQ(1u, pressesWhileHeld);
    EXPECT_TRUE(open.idleUntil([&] { return view->presses.size() == 2; }));
}

// A press that waits for a second one takes it from the window's queue while the host's
// thread is held: the second press makes a double click and never arrives on its own.
TEST_F(X11Frame, DoubleClickTakesTheSecondPressFromTheQueue)
{
    struct Case
    {
        const char* label;
        bool isClickedTwice;
    };
    for (const Case c : {Case{"two clicks", true}, Case{"one click", false}})
    {
        SCOPED_TRACE(c.label);
        HostWindow host(display, 100, 80, 300, 200);
        OpenFrame open(host, 200, 150);
        PaintedView* view = open.showFilled(GuiColor(40, 40, 40));
        ASSERT_NE(nullptr, view);
        int x = 0;
        int y = 0;
        originOf(open, x, y);

        std::atomic<bool> isWaiting{false};
        std::vector<bool> answers;
        view->onPress = [&](DrawContext* context)
        {
            isWaiting = true;
            answers.push_back(context->waitDoubleClick());
        };
        std::thread hand(
            [&]
            {
                Display* own = XOpenDisplay(nullptr);
                User user(own);
                while (!isWaiting)
                {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                user.button(1, false);
                if (c.isClickedTwice)
                {
                    user.button(1, true);
                    user.button(1, false);
                }
                XCloseDisplay(own);
            });
        User user(display);
        user.moveTo(x + 60, y + 60);
        user.button(1, true);
        const bool isPressed = open.idleUntil([&] { return !view->presses.empty(); });
        isWaiting = true; // lets the hand finish when the press never came
        hand.join();
        ASSERT_TRUE(isPressed);
        // Whatever else is queued is handed out now.
        for (int i = 0; i < 10; ++i)
        {
            open.idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(std::vector<bool>{c.isClickedTwice}, answers);
        EXPECT_EQ(1u, view->presses.size());
    }
}

// One frame drawn in a real window and in a headless one: the pixels on screen are the
// software surface's, after the first paint and after an idle redraw, with and without
// shared memory.
class X11Screenshot : public X11Frame, public ::testing::WithParamInterface<bool>
{
};

TEST_P(X11Screenshot, EqualsTheHeadlessPixelsOfTheSameFrame)
{
    const bool isSharedMemoryAllowed = GetParam();
    constexpr int kWidth = 160;
    constexpr int kHeight = 120;
    const auto build = [](GuiFrame* frame, std::vector<PaintedView*>& views)
    {
        auto* background = new GuiBitmap(kPatternBitmapId);
        frame->setBackground(background);
        background->release();
        views.push_back(new PaintedView(GuiRect(40, 10, 120, 70), GuiColor(90, 30, 160)));
        views.push_back(new PaintedView(GuiRect(70, 50, 150, 110), GuiColor(0, 140, 140)));
        for (PaintedView* view : views)
        {
            frame->addView(view);
        }
    };

    platform::HeadlessWindowSystem headless;
    platform::setWindowSystem(&headless);
    RecordingOwner headlessOwner;
    GuiFrame* reference =
        new GuiFrame(GuiRect(0, 0, kWidth, kHeight), platform::SystemWindow{1}, &headlessOwner);
    platform::HeadlessWindow* referenceWindow = headless.newestWindow();
    std::vector<PaintedView*> referenceViews;
    build(reference, referenceViews);
    referenceWindow->paint({0, 0, kWidth, kHeight});

    platform::x11::X11WindowSystem windows(isSharedMemoryAllowed);
    platform::setWindowSystem(&windows);
    HostWindow host(display, 30, 30, 200, 160);
    OpenFrame open(host, kWidth, kHeight);
    platform::setWindowSystem(nullptr);
    std::vector<PaintedView*> views;
    build(open.frame, views);
    ASSERT_TRUE(open.idleUntil([&] { return views[1]->draws > 0; }));
    if (isSharedMemoryAllowed)
    {
        EXPECT_TRUE(open.facts().usesSharedMemory) << "the server offers shared memory, but it was not used";
    }
    else
    {
        EXPECT_FALSE(open.facts().usesSharedMemory);
    }

    const auto expectSame = [&](const char* label)
    {
        SCOPED_TRACE(label);
        const std::vector<std::uint32_t> shown = screenshot(open, kWidth, kHeight);
        ASSERT_EQ(static_cast<std::size_t>(kWidth * kHeight), shown.size());
        int differences = 0;
        for (int y = 0; y < kHeight; ++y)
        {
            for (int x = 0; x < kWidth; ++x)
            {
                const std::uint32_t expected = referenceWindow->pixel(x, y);
                if (shown[static_cast<std::size_t>(y * kWidth + x)] != expected && ++differences <= 5)
                {
                    ADD_FAILURE() << "pixel " << x << "," << y << ": screen " << std::hex
                                  << shown[static_cast<std::size_t>(y * kWidth + x)] << ", raster "
                                  << expected;
                }
            }
        }
        EXPECT_EQ(0, differences);
    };
    expectSame("first paint");

    // An idle redraw puts what it drew on screen.
    views[0]->setFill(GuiColor(250, 120, 0));
    referenceViews[0]->setFill(GuiColor(250, 120, 0));
    reference->idle();
    open.idle();
    expectSame("idle redraw");

    reference->release();
}

INSTANTIATE_TEST_SUITE_P(SharedMemory, X11Screenshot, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "WithSharedMemory" : "ThroughTheConnection"; });

TEST_F(X11Frame, OpenCloseCyclesLeaveNoWindowDescriptorOrMemoryBehind)
{
    HostWindow host(display, 30, 30, 200, 160);
    const auto cycle = [&]
    {
        OpenFrame open(host, 150, 100);
        return open.showFilled(GuiColor(1, 2, 3)) != nullptr;
    };
    // Warm-up: what the libraries set up once per process (font caches, Xlib's tables).
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(cycle());
    }
    const int fdsBefore = countOpenFds();
    const long residentBefore = residentBytes();
    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(cycle()) << "cycle " << i;
    }
    EXPECT_TRUE(host.children().empty());
    EXPECT_EQ(fdsBefore, countOpenFds());
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed blocks back on purpose, so resident memory grows
    // with every allocation there; its leak checker covers what this check stands for.
    (void)residentBefore;
#else
    EXPECT_LT(residentBytes() - residentBefore, 1024 * 1024);
#endif
}

TEST_F(X11Frame, TwoFramesInTwoHostWindowsDrawAndTakeTheirOwnPresses)
{
    HostWindow firstHost(display, 20, 20, 220, 170);
    HostWindow secondHost(display, 400, 300, 220, 170);
    OpenFrame first(firstHost, 200, 150);
    OpenFrame second(secondHost, 200, 150);
    PaintedView* firstView = first.showFilled(GuiColor(255, 0, 0));
    PaintedView* secondView = second.showFilled(GuiColor(0, 0, 255));
    ASSERT_TRUE(firstView != nullptr && secondView != nullptr);
    EXPECT_EQ(0x0000FFu, screenshot(first, 200, 150)[75 * 200 + 100]);
    EXPECT_EQ(0xFF0000u, screenshot(second, 200, 150)[75 * 200 + 100]);

    User user(display);
    int x = 0;
    int y = 0;
    originOf(second, x, y);
    user.moveTo(x + 15, y + 25);
    user.button(1, true);
    user.button(1, false);
    originOf(first, x, y);
    user.moveTo(x + 35, y + 45);
    user.button(1, true);
    user.button(1, false);
    ASSERT_TRUE(first.idleUntil([&] { return !firstView->presses.empty(); }));
    ASSERT_TRUE(second.idleUntil([&] { return !secondView->presses.empty(); }));
    ASSERT_EQ(1u, firstView->presses.size());
    ASSERT_EQ(1u, secondView->presses.size());
    EXPECT_EQ(35, firstView->presses[0].x);
    EXPECT_EQ(45, firstView->presses[0].y);
    EXPECT_EQ(15, secondView->presses[0].x);
    EXPECT_EQ(25, secondView->presses[0].y);
}

TEST_F(X11Frame, HostDestroyingItsWindowFirstStopsTheFrameWithoutHarm)
{
    struct Case
    {
        const char* label;
        bool isIdleBeforeClose;
    };
    for (const Case c : {Case{"idle calls before the close", true}, Case{"closed at once", false}})
    {
        SCOPED_TRACE(c.label);
        HostWindow host(display, 30, 30, 200, 160);
        HostWindow bystanderHost(display, 300, 30, 200, 160);
        OpenFrame open(host, 150, 100);
        OpenFrame bystander(bystanderHost, 150, 100);
        PaintedView* view = open.showFilled(GuiColor(9, 9, 9));
        PaintedView* other = bystander.showFilled(GuiColor(7, 7, 7));
        ASSERT_TRUE(view != nullptr && other != nullptr);

        host.destroy();
        // Drawn before the frame has heard of it: the server refuses, quietly.
        view->setNeedsRedraw(true);
        open.frame->idle();
        open.frame->paintNow(nullptr);
        if (c.isIdleBeforeClose)
        {
            ASSERT_TRUE(open.idleUntil([&] { return !open.frame->isOpen(); }));
            EXPECT_TRUE(open.frame->getParentWindow().isNone());
            const int drawsBefore = view->draws;
            view->setNeedsRedraw(true);
            open.idle();
            open.frame->paintNow(nullptr);
            EXPECT_EQ(drawsBefore, view->draws);
        }
        open.close();

        // The other instance's editor carries on.
        other->setFill(GuiColor(0, 250, 0));
        bystander.idle();
        EXPECT_EQ(0x00FA00u, screenshot(bystander, 150, 100)[50 * 150 + 75]);
    }
}

int gHostErrors = 0;
int countHostError(Display*, XErrorEvent*)
{
    ++gHostErrors;
    return 0;
}

// An error of the host's own reaches its handler; the frame's, drawing into a window the host
// has destroyed, does not.
void expectOnlyTheHostsErrorCounted(HostWindow& host, OpenFrame& open)
{
    gHostErrors = 0;
    XMapWindow(host.display, 0x7FFFFFF); // no such window
    XSync(host.display, False);
    EXPECT_EQ(1, gHostErrors);
    host.destroy();
    open.frame->paintNow(nullptr);
    open.idle();
    EXPECT_EQ(1, gHostErrors);
}

TEST_F(X11Frame, ErrorsOnTheHostsOwnConnectionStillReachTheHostsHandler)
{
    const XErrorHandler before = XSetErrorHandler(countHostError);
    {
        HostWindow host(display, 30, 30, 200, 160);
        OpenFrame open(host, 150, 100);
        PaintedView* view = open.showFilled(GuiColor(9, 9, 9));
        ASSERT_NE(nullptr, view);

        expectOnlyTheHostsErrorCounted(host, open);
    }
    // With the last frame closed the host's handler is the one installed again.
    EXPECT_EQ(countHostError, XSetErrorHandler(before));
}

XErrorHandler gHandlerBelowHost = nullptr;
int countAndPassOn(Display* display, XErrorEvent* error)
{
    ++gHostErrors;
    return gHandlerBelowHost != nullptr ? gHandlerBelowHost(display, error) : 0;
}

// A host that installs its handler while an editor is open, passing errors on to the one it
// found (ours), and keeps it: the next editor's handler goes over the host's, and an error
// of the host's goes round once, not for ever.
TEST_F(X11Frame, AHostHandlerInstalledOverOursStillGetsEachOfItsErrorsOnce)
{
    HostWindow host(display, 30, 30, 200, 160);
    {
        OpenFrame first(host, 150, 100);
        gHandlerBelowHost = XSetErrorHandler(countAndPassOn);
    }
    {
        OpenFrame second(host, 150, 100);
        PaintedView* view = second.showFilled(GuiColor(9, 9, 9));
        ASSERT_NE(nullptr, view);
        expectOnlyTheHostsErrorCounted(host, second);
    }
    XSetErrorHandler(nullptr); // Xlib's own, as before the test
    gHandlerBelowHost = nullptr;
}

TEST_F(X11Frame, AParentThatIsNoWindowGivesAFrameWithoutAWindow)
{
    const int fdsBefore = countOpenFds();
    RecordingOwner owner;
    GuiFrame* frame = new GuiFrame(GuiRect(0, 0, 100, 100), platform::SystemWindow{0x7FFFFFF}, &owner);
    EXPECT_EQ(nullptr, frame->getNativeWindow());
    frame->paintNow(nullptr);
    frame->release();
    EXPECT_EQ(fdsBefore, countOpenFds());
}

TEST_F(X11Frame, ABrokenConnectionEndsTheFrameNotTheProcess)
{
    HostWindow host(display, 30, 30, 200, 160);
    OpenFrame open(host, 150, 100);
    PaintedView* view = open.showFilled(GuiColor(9, 9, 9));
    ASSERT_NE(nullptr, view);

    shutdown(open.facts().connectionFd, SHUT_RDWR);
    ASSERT_TRUE(open.idleUntil([&] { return !open.frame->isOpen(); }));
    view->setNeedsRedraw(true);
    const int drawsBefore = view->draws;
    open.idle();
    EXPECT_EQ(drawsBefore, view->draws);
    open.close();

    // New editors open as before.
    OpenFrame next(host, 150, 100);
    EXPECT_NE(nullptr, next.showFilled(GuiColor(9, 9, 9)));
}

TEST_F(X11Frame, EditorsRunOnThreadsOtherThanTheOneThatMadeThem)
{
    HostWindow host(display, 30, 30, 200, 160);
    auto open = std::make_unique<OpenFrame>(host, 150, 100);
    PaintedView* view = open->add(GuiRect(0, 0, 150, 100), GuiColor(9, 9, 9));
    bool isPainted = false;
    std::thread([&] { isPainted = open->idleUntil([&] { return view->draws > 0; }); }).join();
    EXPECT_TRUE(isPainted);

    // Two user-interface threads, each opening and closing editors of its own at once.
    std::atomic<int> failures{0};
    // Both host windows are made here, on the host's connection, before the threads start:
    // the threads touch only their own editors.
    HostWindow firstHost(display, 10, 400, 200, 160);
    HostWindow secondHost(display, 300, 400, 200, 160);
    const auto editorsIn = [&](HostWindow& h)
    {
        for (int i = 0; i < 20; ++i)
        {
            OpenFrame frame(h, 150, 100);
            if (frame.showFilled(GuiColor(1, 1, 1)) == nullptr)
            {
                ++failures;
            }
        }
    };
    std::thread first(editorsIn, std::ref(firstHost));
    std::thread second(editorsIn, std::ref(secondHost));
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load());
    std::thread([&] { open.reset(); }).join();
    EXPECT_TRUE(host.children().empty());
}

} // namespace
