// The editor's child window on Windows, in a real top-level window as a host makes one:
// real paint and button messages, the window class and its life. Needs an X display under
// Wine (the test script starts a virtual one).
#include "gui/DrawContext.h"
#include "gui/GuiFrame.h"
#include "gui/TextEditColors.h"
#include "tests/support/FrameRig.h"
#include "tests/support/Win32TestHost.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include <windows.h>

namespace
{

using Log = std::vector<std::string>;

// Fills its bounds with one colour, so that the test can see where it drew.
class ColourView : public LoggingView
{
public:
    // The colour is kept for every draw, so each view paints the same colour every time it is
    // drawn.
    ColourView(const char* name, const GuiRect& r, Log& log, const GuiColor& newColour)
        : LoggingView(name, r, log)
        , colour(newColour)
    {
    }
    // Fill and outline use the same colour, so nothing but that colour lands inside the bounds
    // that pixel() reads back. The base draw runs last, and the tests compare its "<name> draw"
    // log entries.
    void draw(DrawContext* context) override
    {
        context->setFillColor(colour);
        context->setFrameColor(colour);
        context->fillRect(bounds);
        context->drawRect(bounds);
        LoggingView::draw(context);
    }

private:
    GuiColor colour;
};

// A focus view that also answers TextEditColors. Its two fixed colours are what WM_CTLCOLOREDIT is
// expected to put on the device context and in the brush.
class EditingView : public GuiView, public TextEditColors
{
public:
    EditingView()
        : GuiView(GuiRect(0, 0, 10, 10))
    {
    }
    GuiColor getFontColor() override { return GuiColor(10, 20, 30); }
    GuiColor getBackColor() override { return GuiColor(200, 210, 220); }
};

// The class name the frame uses for this module's instance handle. makeFrame searches for the
// child window under this name.
std::string expectedClassName()
{
    return frameClassName(GetModuleHandleA(nullptr));
}

// Asks about the same module handle as expectedClassName, so it checks the class the frames
// register.
bool isClassRegistered()
{
    return isFrameClassRegistered(GetModuleHandleA(nullptr));
}

class Win32Window : public ::testing::Test
{
protected:
    // An ASSERT failure here stops the test before its body runs. The 640 × 480 host is larger
    // than the 500 × 350 frame, so the whole child fits in its client area.
    void SetUp() override
    {
        ASSERT_TRUE(hasDisplay()) << "These tests make real windows and need an X display: run them with "
                                     "DISPLAY set (scripts/with-xvfb starts a virtual one).";
        host = createTestHostWindow(WS_OVERLAPPEDWINDOW, 20, 20, 640, 480);
        ASSERT_NE(nullptr, host);
    }
    // The frame is released before its host is destroyed. Tests that release the frame or destroy
    // the host themselves set the pointer to null, so nothing is freed twice.
    void TearDown() override
    {
        if (frame != nullptr)
        {
            frame->release();
        }
        if (host != nullptr)
        {
            DestroyWindow(host);
        }
    }

    // The frame sits at the host's client origin. child is the first window of the frame class
    // under host, or null if the frame made none.
    void makeFrame()
    {
        frame = new GuiFrame(GuiRect(0, 0, 500, 350), platform::SystemWindow::fromPointer(host), &owner);
        child = FindWindowExA(host, nullptr, expectedClassName().c_str(), nullptr);
    }
    // The log is cleared after addView, so only events that come later are recorded.
    ColourView* addView(const char* name, const GuiRect& r, const GuiColor& colour)
    {
        auto* view = new ColourView(name, r, log, colour);
        frame->addView(view);
        log.clear();
        return view;
    }
    // x and y are in the child's client coordinates, not the host's.
    COLORREF pixel(int x, int y)
    {
        HDC dc = GetDC(child);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(child, dc);
        return c;
    }
    // Swapping leaves the fixture's log empty for the next step.
    Log takeLog()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }
    // Lets the system deliver what is pending (the first paint, for one).
    void pumpMessages()
    {
        // Every message already queued on this thread is dispatched, so the child's first paint
        // has happened before the test goes on.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        {
            DispatchMessageA(&message);
        }
    }

    HWND host = nullptr;
    HWND child = nullptr;
    RecordingOwner owner;
    GuiFrame* frame = nullptr;
    Log log;
};

// The class name must be "Plugin" followed by eight lowercase hex digits. For example, 6 + 8 = 14
// characters.
TEST_F(Win32Window, ChildWindowHasItsClassTitleStylesAndSize)
{
    makeFrame();
    ASSERT_NE(nullptr, child);
    char className[64] = "";
    GetClassNameA(child, className, sizeof className);
    const std::string name = className;
    EXPECT_EQ(expectedClassName(), name);
    ASSERT_EQ(14u, name.size());
    EXPECT_EQ(0u, name.find("Plugin"));
    for (char digit : name.substr(6))
    {
        EXPECT_TRUE((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f')) << name;
    }
    // The class style must be exactly CS_GLOBALCLASS, with no other bit set.
    EXPECT_EQ(static_cast<DWORD>(CS_GLOBALCLASS), GetClassLongA(child, GCL_STYLE));

    char title[32] = "";
    GetWindowTextA(child, title, sizeof title);
    EXPECT_STREQ("Window", title);
    // Only these four bits are compared, so any other style bit may be set or not.
    const LONG style = GetWindowLongA(child, GWL_STYLE);
    EXPECT_EQ(static_cast<LONG>(WS_CHILD | WS_VISIBLE),
              style & (WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_POPUP));
    EXPECT_EQ(host, GetParent(child));

    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(500, r.right - r.left);
    EXPECT_EQ(350, r.bottom - r.top);
    // With a null source, MapWindowPoints turns screen coordinates into host client coordinates,
    // so (0, 0) means the child starts at the host's client origin.
    POINT corner{r.left, r.top};
    MapWindowPoints(nullptr, host, &corner, 1);
    EXPECT_EQ(0, corner.x);
    EXPECT_EQ(0, corner.y);
    // The child carries a non-zero value in its user data.
    EXPECT_NE(0, GetWindowLongPtrA(child, GWLP_USERDATA));
}

TEST_F(Win32Window, PaintDrawsWhatTheDamageTouchesAndButtonPressesReachTheTopView)
{
    makeFrame();
    addView("A", GuiRect(10, 10, 100, 100), GuiColor(255, 0, 0));
    addView("B", GuiRect(200, 10, 300, 100), GuiColor(0, 0, 255));
    // Delivers the first paint, and the log it leaves is thrown away.
    pumpMessages();
    takeLog();

    // The damaged area 0..150 covers A (10..100) but not B (200..300), so only A may draw. FALSE
    // asks for no background erase, and UpdateWindow paints at once.
    RECT damaged{0, 0, 150, 150};
    InvalidateRect(child, &damaged, FALSE);
    UpdateWindow(child);
    EXPECT_EQ((Log{"A draw"}), takeLog());
    EXPECT_EQ(RGB(255, 0, 0), pixel(50, 50));

    // (250, 40) lies inside B. (100, 100) is A's right-bottom corner, and A still takes the press
    // there. Each handler returns 0.
    EXPECT_EQ(0, SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(250, 40)));
    EXPECT_EQ(0, SendMessageA(child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 100)));
    EXPECT_EQ((Log{"B down 250,40", "A down 100,100"}), takeLog());
}

// Until a paint has drawn, idle draws nothing; a paint message with nothing damaged does
// not count as one, because it makes no context and draws nothing.
TEST_F(Win32Window, EmptyUpdateRegionMakesNoContextAndIdleWaitsForARealPaint)
{
    makeFrame();
    ColourView* a = addView("A", GuiRect(0, 0, 100, 100), GuiColor(0, 255, 0));
    // Empties the update region, so the WM_PAINT sent next has nothing damaged.
    ValidateRect(child, nullptr);
    SendMessageA(child, WM_PAINT, 0, 0);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(child, &update, FALSE));
    // A view that wants a redraw is still not drawn by idle, because no real paint has happened
    // yet.
    a->setNeedsRedraw(true);
    frame->idle();
    EXPECT_TRUE(takeLog().empty());

    // A full invalidation followed by a paint counts as the first real paint. After it, idle
    // redraws A.
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(child);
    EXPECT_EQ((Log{"A draw"}), takeLog());
    a->setNeedsRedraw(true);
    frame->idle();
    EXPECT_EQ((Log{"A draw"}), takeLog());
    EXPECT_EQ(RGB(0, 255, 0), pixel(20, 20));
}

TEST_F(Win32Window, EditFieldGetsTheFocusViewsColoursAndAFreshBrush)
{
    makeFrame();
    // The focus view's colours are the ones used for the edit field.
    auto* editing = new EditingView;
    frame->addView(editing);
    frame->setFocusView(editing);
    HDC dc = GetDC(child);
    const auto first =
        reinterpret_cast<HBRUSH>(SendMessageA(child, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_EQ(RGB(10, 20, 30), GetTextColor(dc));
    EXPECT_EQ(RGB(200, 210, 220), GetBkColor(dc));
    LOGBRUSH brush{};
    ASSERT_NE(0, GetObjectA(first, sizeof brush, &brush));
    EXPECT_EQ(RGB(200, 210, 220), brush.lbColor);
    // A second answer gives a new brush. GetObjectA returning 0 for the first brush shows that it
    // was deleted.
    const auto second =
        reinterpret_cast<HBRUSH>(SendMessageA(child, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_NE(nullptr, second);
    EXPECT_EQ(0, GetObjectA(first, sizeof brush, &brush)) << "the previous brush is deleted";
    ReleaseDC(child, dc);
    frame->setFocusView(nullptr);
}

// The host is destroyed before the frame is released. The frame must notice this, close, and drop
// its parent.
TEST_F(Win32Window, HostDestroyingItsWindowFirstClosesTheFrame)
{
    makeFrame();
    DestroyWindow(host);
    // Cleared so that TearDown does not destroy the host a second time.
    host = nullptr;
    EXPECT_FALSE(frame->isOpen());
    EXPECT_TRUE(frame->getParentWindow().isNone());
    frame->release();
    frame = nullptr;
    // Releasing the closed frame still unregisters the class, because it was the last frame.
    EXPECT_FALSE(isClassRegistered());
}

// The class is shared by every frame. It is registered from the first frame on and unregistered
// only when the last one is released.
TEST_F(Win32Window, ClassLivesFromTheFirstFrameToTheLast)
{
    EXPECT_FALSE(isClassRegistered());
    makeFrame();
    // Released by the test itself, because TearDown only knows frame.
    GuiFrame* second = new GuiFrame(GuiRect(0, 0, 50, 50), platform::SystemWindow::fromPointer(host), &owner);
    EXPECT_TRUE(isClassRegistered());
    frame->release();
    frame = nullptr;
    EXPECT_TRUE(isClassRegistered());
    second->release();
    EXPECT_FALSE(isClassRegistered());
}

TEST_F(Win32Window, TwoHundredFramesLeaveNoWindowClassOrObjectBehind)
{
    const HANDLE process = GetCurrentProcess();
    // A first cycle, so that what the system sets up once per process is counted before.
    makeFrame();
    frame->release();
    frame = nullptr;
    // Counted after the warm-up cycle, so one-time setup is already included.
    const DWORD gdiBefore = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD userBefore = GetGuiResources(process, GR_USEROBJECTS);
    for (int i = 0; i < 200; ++i)
    {
        makeFrame();
        ASSERT_NE(nullptr, child) << "cycle " << i;
        addView("A", GuiRect(0, 0, 10, 10), GuiColor(1, 2, 3));
        InvalidateRect(child, nullptr, FALSE);
        UpdateWindow(child);
        frame->release();
        frame = nullptr;
    }
    // No child window survives the 200 cycles.
    EXPECT_EQ(nullptr, GetWindow(host, GW_CHILD));
    EXPECT_FALSE(isClassRegistered());
    const DWORD gdiAfter = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD userAfter = GetGuiResources(process, GR_USEROBJECTS);
    // Wine answers 0 for both counts; Windows counts for real.
    if (gdiBefore == 0 && gdiAfter == 0 && userBefore == 0 && userAfter == 0)
    {
        std::printf("The system reports no GDI or USER object counts: not compared\n");
        return;
    }
    // Equal counts mean each cycle freed every GDI and USER object it created.
    EXPECT_EQ(gdiBefore, gdiAfter);
    EXPECT_EQ(userBefore, userAfter);
}

} // namespace
