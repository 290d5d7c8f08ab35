/*
 * Win32Input keeps no state: each method reads the system at the moment it is called, and
 * systemInput hands out one shared instance, built on first use.
 */
#include "platform/Input.h"

#include <windows.h>

// The live input state of Windows: asynchronous key state, cursor position, the tick
// count and the thread's message queue.
namespace platform
{

namespace
{

class Win32Input : public Input
{
public:
    // Mouse buttons are read by their physical position, so callers check areButtonsSwapped to
    // learn which one is primary.
    bool isKeyDown(InputKey key) override
    {
        // Any key value outside the listed cases reads the left button.
        int virtualKey = VK_LBUTTON;
        switch (key)
        {
        case InputKey::LeftButton:
            virtualKey = VK_LBUTTON;
            break;
        case InputKey::MiddleButton:
            virtualKey = VK_MBUTTON;
            break;
        case InputKey::RightButton:
            virtualKey = VK_RBUTTON;
            break;
        case InputKey::Shift:
            virtualKey = VK_SHIFT;
            break;
        case InputKey::Control:
            virtualKey = VK_CONTROL;
            break;
        case InputKey::Alt:
            virtualKey = VK_MENU;
            break;
        }
        // The most significant bit says the key is down now.
        return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
    }
    void getCursorPosition(std::int32_t& x, std::int32_t& y) override
    {
        POINT p{};
        GetCursorPos(&p);
        x = p.x;
        y = p.y;
    }
    // The count wraps after about 49.7 days, but unsigned differences stay correct across the
    // wrap: 5 - 4294967291 is 10.
    std::uint32_t tickCountMs() override { return GetTickCount(); }
    std::uint32_t doubleClickTimeMs() override { return GetDoubleClickTime(); }
    // The time of the last message the thread took from its queue, on the same clock as
    // tickCountMs; the signed value is reinterpreted as unsigned.
    std::uint32_t messageTimeMs() override { return static_cast<std::uint32_t>(GetMessageTime()); }
    bool takeLeftButtonPress() override
    {
        MSG message;
        // Removes one pending left press for any of the thread's windows and returns true when
        // there was one.
        return PeekMessageA(&message, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE | PM_NOYIELD) != 0;
    }
    bool areButtonsSwapped() override { return GetSystemMetrics(SM_SWAPBUTTON) != 0; }
};

} // namespace

Input& systemInput()
{
    static Win32Input input;
    return input;
}

} // namespace platform
