#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

// A host's top-level window for the tests that put frames in real windows under Wine. Those
// need an X display: hasDisplay says whether one is set.
inline bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

// The plain class of the test hosts' windows, registered by the first call.
inline const char* testHostClass()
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
    return className;
}

// A visible top-level window of the test hosts' class.
inline HWND createTestHostWindow(DWORD style, int x, int y, int width, int height)
{
    return CreateWindowExA(0, testHostClass(), "Host", style | WS_VISIBLE, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

// Hands every message waiting for this thread to its window, as a host's message loop does.
inline void pumpThreadMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The name of the editor windows' class for the frames of a module: "Plugin" and the module
// handle as eight lower-case hexadecimal digits.
inline std::string frameClassName(HMODULE module)
{
    char name[32];
    std::snprintf(name, sizeof name, "Plugin%08x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(module)));
    return name;
}

inline bool isFrameClassRegistered(HMODULE module)
{
    WNDCLASSA info{};
    return GetClassInfoA(module, frameClassName(module).c_str(), &info) != 0;
}
