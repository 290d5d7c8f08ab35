#pragma once

#include <cstdlib>

#include <windows.h>

// A host's top-level window for the tests that put frames in real windows under Wine. Those
// need an X display: hasDisplay says whether one is set.
inline bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// A visible top-level window of a plain class that the first call registers.
inline HWND createTestHostWindow(DWORD style, int x, int y, int width, int height)
{
    static const char* const className = []
    {
        WNDCLASSA hostClass{};
        hostClass.lpfnWndProc = DefWindowProcA;
        hostClass.hInstance = GetModuleHandleA(nullptr);
        hostClass.lpszClassName = "ThrummelTestHost";
        RegisterClassA(&hostClass);
        return hostClass.lpszClassName;
    }();
    return CreateWindowExA(0, className, "Host", style | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}
