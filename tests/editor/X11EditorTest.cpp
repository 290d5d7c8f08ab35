// The built plug-in library in a real X server, as a Linux host runs it: the editor opens as
// a child of the host's X11 window, a drag made with the XTest extension on a connection of
// its own tells the host begin, the values and end, and the window shows, in every
// control's area, the same pixels as the editor drawn in memory with the same settings.
// Needs an X display (the test script starts a virtual one).
#include "platform/headless/HeadlessWindow.h"
#include "tests/editor/EditorRig.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{

using Clock = std::chrono::steady_clock;

class X11Editor : public ::testing::Test
{
protected:
    // A server started for the tests alone resets when its last client goes; one connection
    // held for the whole suite keeps it up between the cases.
    static void SetUpTestSuite() { keepAlive = XOpenDisplay(nullptr); }
    static void TearDownTestSuite()
    {
        if (keepAlive != nullptr)
        {
            XCloseDisplay(keepAlive);
            keepAlive = nullptr;
        }
    }

    void SetUp() override
    {
        const char* name = std::getenv("DISPLAY");
        ASSERT_TRUE(name != nullptr && *name != '\0') << "These tests need an X display: set DISPLAY.";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
        hostWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 30, 600, 420, 0,
                                         BlackPixel(display, 0), WhitePixel(display, 0));
        XMapWindow(display, hostWindow);
        XSync(display, False);
        instance = std::make_unique<PluginInstance>(entryFor(EntrySource::Library));
        ASSERT_TRUE(*instance);
    }
    void TearDown() override
    {
        instance.reset();
        if (display != nullptr)
        {
            XDestroyWindow(display, hostWindow);
            XCloseDisplay(display);
        }
    }

    // Opens the editor in the host's window and idles it until it has drawn.
    Window openEditor()
    {
        EXPECT_EQ(instance->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(hostWindow)), 1);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window child = 0;
        if (XQueryTree(display, hostWindow, &root, &parent, &children, &count) != 0 && count > 0)
        {
            child = children[0];
        }
        if (children != nullptr)
        {
            XFree(children);
        }
        idleFor(std::chrono::milliseconds(300));
        return child;
    }
    void idleFor(std::chrono::milliseconds span)
    {
        const auto end = Clock::now() + span;
        while (Clock::now() < end)
        {
            instance->dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    static Display* keepAlive;
    TestHost host;
    Display* display = nullptr;
    Window hostWindow = 0;
    std::unique_ptr<PluginInstance> instance;
};

Display* X11Editor::keepAlive = nullptr;

TEST_F(X11Editor, DragWithTheRealPointerTellsTheHostBeginValuesAndEnd)
{
    const Window child = openEditor();
    ASSERT_NE(child, 0u);
    int originX = 0;
    int originY = 0;
    Window ignored = 0;
    XTranslateCoordinates(display, child, DefaultRootWindow(display), 0, 0, &originX, &originY, &ignored);

    std::atomic<bool> isTracking{false};
    host.answer = [&](const HostRequest& request) -> VstIntPtr
    {
        if (request.opcode == audioMasterBeginEdit)
        {
            isTracking = true;
        }
        return 0;
    };
    host.clearRequests();
    // The user's hand, on a thread and a connection of its own, while the host's thread is
    // held in the slider's tracking loop.
    std::thread hand(
        [originX, originY, &isTracking]
        {
            Display* own = XOpenDisplay(nullptr);
            const auto deadline = Clock::now() + std::chrono::seconds(5);
            while (!isTracking && Clock::now() < deadline)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            for (int step = 1; step <= 10; ++step)
            {
                XTestFakeMotionEvent(own, 0, originX + 108, originY + 95 + 16 * step, CurrentTime);
                XSync(own, False);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            // The loop sees the pointer only between its passes: the hand rests at the end
            // before letting go, as a user's does, so that the last place is seen even by a
            // loop that a busy machine slows down.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            XTestFakeButtonEvent(own, 1, False, CurrentTime);
            XSync(own, False);
            XCloseDisplay(own);
        });
    // The press on the pre-quantize slider's handle; the editor hears it at its next idle.
    XTestFakeMotionEvent(display, 0, originX + 108, originY + 95, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!isTracking && Clock::now() < deadline)
    {
        instance->dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    isTracking = true; // lets the hand finish even when the press never arrived
    hand.join();
    host.answer = nullptr;

    expectDragToTheBottom(host, *instance);
}

TEST_F(X11Editor, WindowShowsWhatTheEditorDrawsInMemory)
{
    const Settings settings = {{kCutoff, 0.3f},
                               {kFilterType, 1.0f},
                               {kPreInversion, 1.0f},
                               {kNoiseLevel, 0.25f},
                               {kDistortion, 0.7f}};
    for (const auto& [index, value] : settings)
    {
        instance->get()->setParameter(instance->get(), index, value);
    }
    const Window child = openEditor();
    ASSERT_NE(child, 0u);
    XImage* shown = XGetImage(display, child, 0, 0, 500, 350, AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(
        differencesInControlAreas(settings, [shown](std::int32_t x, std::int32_t y)
                                  { return static_cast<std::uint32_t>(XGetPixel(shown, x, y) & 0xFFFFFF); }),
        0);
    XDestroyImage(shown);
}

} // namespace
