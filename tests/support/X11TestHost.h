#pragma once

#include "platform/Window.h"

#include <chrono>
// Before Xlib, whose macros (None, Bool, Status) would break the test framework's headers in
// every file that includes this one.
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

// What the X11 tests need of a host: its connection to the server and its top-level windows,
// in which the code under test makes its own.

// Waits out a reset of the server left by an earlier program, for up to two seconds.
inline Display* openDisplay()
{
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        if (Display* display = XOpenDisplay(nullptr))
        {
            return display;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

// A host's top-level window, on the host's own connection.
struct HostWindow
{
    HostWindow(Display* newDisplay, int x, int y, int width, int height)
        : display(newDisplay)
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, BlackPixel(display, 0),
                                     WhitePixel(display, 0));
        XMapWindow(display, window);
        XSync(display, False);
    }
    ~HostWindow() { destroy(); }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    void destroy()
    {
        if (window != 0)
        {
            XDestroyWindow(display, window);
            XSync(display, False);
            window = 0;
        }
    }
    std::vector<Window> children() const
    {
        Window root = 0;
        Window parent = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> found;
        if (XQueryTree(display, window, &root, &parent, &list, &count) != 0 && list != nullptr)
        {
            found.assign(list, list + count);
            XFree(list);
        }
        return found;
    }
    platform::SystemWindow id() const { return {static_cast<std::uintptr_t>(window)}; }

    Display* display;
    Window window = 0;
};
