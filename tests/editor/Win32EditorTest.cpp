// The editor in a real Windows child window, inside a top-level window as a host makes one:
// the window system's own paint and button messages reach the controls, a drag tells the
// host begin, the values and end, and the window shows, in every control's area, the same
// pixels as the editor drawn in memory with the same settings. The pointer and buttons come
// from a script. Needs an X display under Wine (the test script starts a virtual one).
#include "gui/controls/VerticalSlider.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/editor/EditorRig.h"
#include "tests/support/Win32TestHost.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include <windows.h>

namespace
{

const char kHostClass[] = "ThrummelEditorTestHost";

class Win32Editor : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSA hostClass{};
        hostClass.lpfnWndProc = DefWindowProcA;
        hostClass.hInstance = GetModuleHandleA(nullptr);
        hostClass.lpszClassName = kHostClass;
        RegisterClassA(&hostClass);
    }
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display != nullptr && *display != '\0') << "These tests make real windows: set DISPLAY.";
        platform::setInput(&input);
        host = CreateWindowExA(0, kHostClass, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 640, 480,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(host, nullptr);
        instance = std::make_unique<PluginInstance>(entryFor(EntrySource::InProcess));
        ASSERT_TRUE(*instance);
    }
    void TearDown() override
    {
        instance.reset();
        if (host != nullptr)
        {
            DestroyWindow(host);
        }
        pumpThreadMessages();
        platform::setInput(nullptr);
    }

    HWND openEditor()
    {
        EXPECT_EQ(instance->dispatch(effEditOpen, 0, 0, host), 1);
        HWND child = GetWindow(host, GW_CHILD);
        UpdateWindow(child);
        pumpThreadMessages();
        return child;
    }

    TestHost testHost;
    platform::ScriptedInput input;
    HWND host = nullptr;
    std::unique_ptr<PluginInstance> instance;
};

TEST_F(Win32Editor, DragOnARealWindowTellsTheHostBeginValuesAndEnd)
{
    HWND child = openEditor();
    ASSERT_NE(child, nullptr);
    testHost.clearRequests();
    // The pre-quantize slider's handle, dragged to the bottom of its travel. The pointer is
    // scripted in screen coordinates; the press message carries window coordinates.
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    input.setCursor(origin.x + 108, origin.y + 95);
    input.setKeyDown(platform::InputKey::LeftButton, true);
    const std::uint32_t start = input.now();
    for (std::uint32_t step = 1; step <= 20; ++step)
    {
        input.cursorAt(start + 20 * step, origin.x + 108,
                       origin.y + static_cast<std::int32_t>(95 + 8 * step));
    }
    input.keyAt(start + 20 * 21, platform::InputKey::LeftButton, false);
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(108, 95));

    expectDragToTheBottom(testHost, *instance);
}

// What the window shows, read back through a 32-bit bitmap: 0x00RRGGBB per pixel.
std::vector<std::uint32_t> capture(HWND window, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC windowDc = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDc);
    HBITMAP section = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    std::vector<std::uint32_t> pixels(static_cast<const std::uint32_t*>(bits),
                                      static_cast<const std::uint32_t*>(bits) + width * height);
    SelectObject(memory, previous);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    for (std::uint32_t& p : pixels)
    {
        p &= 0xFFFFFF;
    }
    return pixels;
}

TEST_F(Win32Editor, WindowShowsWhatTheEditorDrawsInMemory)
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
    HWND child = openEditor();
    ASSERT_NE(child, nullptr);
    const std::vector<std::uint32_t> shown = capture(child, 500, 350);
    EXPECT_EQ(differencesInControlAreas(settings, [&shown](std::int32_t x, std::int32_t y)
                                        { return shown[static_cast<std::size_t>(y) * 500 + x]; }),
              0);
}

} // namespace
