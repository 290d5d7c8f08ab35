#include "platform/Window.h"
#include "platform/win32/DropTarget.h"
#include "platform/win32/GdiSurface.h"
#include "platform/win32/Win32EditField.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ole2.h>

#include <windows.h>

// The editor's child window on Windows: a window class of its own whose procedure turns
// paint requests and button presses into calls on the window's listener, plus the thread's
// OLE initialisation and the optional drawing library that every frame holds for its life.
namespace platform
{

namespace
{

// The frames' window class, shared by every editor window of the process: registered by
// the first window and unregistered when the last one goes. Only the user-interface
// thread touches them.
char gWindowClassName[16] = "";
int gWindowClassUsers = 0;

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Counts a use of the class; true when this use registered it.
bool useWindowClass()
{
    if (++gWindowClassUsers != 1)
    {
        return false;
    }
    // "Plugin" and the module's instance handle as eight lower-case hex digits.
    std::snprintf(gWindowClassName, sizeof gWindowClassName, "Plugin%08x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(thisModule())));
    WNDCLASSA windowClass{};
    // No CS_DBLCLKS: a second press is a press, and the controls time double clicks.
    windowClass.style = CS_GLOBALCLASS;
    windowClass.lpfnWndProc = frameWindowProc;
    windowClass.hInstance = thisModule();
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    windowClass.lpszClassName = gWindowClassName;
    RegisterClassA(&windowClass);
    return true;
}

void stopUsingWindowClass()
{
    if (--gWindowClassUsers == 0)
    {
        UnregisterClassA(gWindowClassName, thisModule());
    }
}

// The system cursors of the shapes after Saved, in the order of CursorShape.
LPCSTR systemCursor(CursorShape shape)
{
    static const LPCSTR cursors[] = {
        reinterpret_cast<LPCSTR>(IDC_WAIT),     reinterpret_cast<LPCSTR>(IDC_SIZEWE),
        reinterpret_cast<LPCSTR>(IDC_SIZENS),   reinterpret_cast<LPCSTR>(IDC_SIZEALL),
        reinterpret_cast<LPCSTR>(IDC_SIZENESW), reinterpret_cast<LPCSTR>(IDC_SIZENWSE),
    };
    return cursors[static_cast<int>(shape) - static_cast<int>(CursorShape::Wait)];
}

std::int32_t widthOf(const RECT& r)
{
    return r.right - r.left;
}

std::int32_t heightOf(const RECT& r)
{
    return r.bottom - r.top;
}

class Win32Window : public NativeWindow
{
public:
    Win32Window(HWND parent, std::int32_t width, std::int32_t height, WindowListener& newListener)
        : listener(newListener)
        , isFirst(useWindowClass())
    {
        window = CreateWindowExA(0, gWindowClassName, "Window", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                 parent, nullptr, thisModule(), nullptr);
        if (window != nullptr)
        {
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        }
    }

    ~Win32Window() override
    {
        if (window != nullptr)
        {
            revokeDropTarget();
            // Cleared first, so that the messages sent while the window is destroyed find
            // nobody to call.
            SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            DestroyWindow(window);
        }
        if (editBrush != nullptr)
        {
            DeleteObject(editBrush);
        }
        stopUsingWindowClass();
    }

    bool exists() const { return window != nullptr; }

    LRESULT handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message)
        {
        case WM_DESTROY:
            // OLE holds the drop target through the window: given back while the handle
            // still names it, or the target would never be released.
            revokeDropTarget();
            // The system destroys the window (its parent went first): the handle is not
            // used again, so a later destruction cannot reach a window that reuses it.
            window = nullptr;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            listener.windowDestroyed();
            break;
        case WM_PAINT:
        {
            RECT update{};
            if (!GetUpdateRect(hwnd, &update, FALSE))
            {
                break; // nothing damaged: default processing validates the window
            }
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(hwnd, &paint);
            if (Surface* surface = createDcSurface(dc))
            {
                listener.windowPaint(*surface, {paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right,
                                                paint.rcPaint.bottom});
                deleteDcSurface(surface);
            }
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_CTLCOLOREDIT:
        {
            EditColors colors{};
            if (!listener.windowEditColors(colors))
            {
                break;
            }
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, colors.text);
            SetBkColor(dc, colors.background);
            HBRUSH brush = CreateSolidBrush(colors.background);
            if (editBrush != nullptr)
            {
                DeleteObject(editBrush);
            }
            editBrush = brush;
            return reinterpret_cast<LRESULT>(brush);
        }
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        {
            const PressButton button = message == WM_LBUTTONDOWN   ? PressButton::Left
                                       : message == WM_MBUTTONDOWN ? PressButton::Middle
                                                                   : PressButton::Right;
            // Both halves of the position are taken as unsigned.
            const auto x = static_cast<std::int32_t>(LOWORD(lParam));
            const auto y = static_cast<std::int32_t>(HIWORD(lParam));
            HDC dc = GetDC(hwnd);
            if (Surface* surface = createDcSurface(dc))
            {
                listener.windowPress(*surface, button, x, y);
                deleteDcSurface(surface);
            }
            ReleaseDC(hwnd, dc);
            return 0;
        }
        default:
            break;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    Surface* acquireSurface() override
    {
        if (window == nullptr)
        {
            return nullptr;
        }
        HDC dc = GetDC(window);
        if (dc == nullptr)
        {
            return nullptr;
        }
        Surface* surface = createDcSurface(dc);
        if (surface == nullptr)
        {
            ReleaseDC(window, dc);
        }
        return surface;
    }

    void releaseSurface(Surface* surface) override
    {
        if (surface == nullptr)
        {
            return;
        }
        HDC dc = deviceContextOf(*surface);
        deleteDcSurface(surface);
        ReleaseDC(window, dc);
    }

    void getScreenOrigin(std::int32_t& x, std::int32_t& y) override
    {
        RECT r{};
        if (window == nullptr || !GetWindowRect(window, &r))
        {
            r.left = 0;
            r.top = 0;
        }
        x = r.left;
        y = r.top;
    }

    void setCursorShape(CursorShape shape) override
    {
        if (!hasSavedCursor)
        {
            savedCursor = GetCursor();
            hasSavedCursor = true;
        }
        if (shape == CursorShape::Saved)
        {
            SetCursor(savedCursor);
        }
        else
        {
            SetCursor(LoadCursorA(nullptr, systemCursor(shape)));
        }
    }

    // OLE takes the target's first reference when it registers it and gives it back, which
    // deletes it, when the registration is revoked. Our own reference around the call
    // deletes a target that the system refused.
    bool setDropEnabled(bool isEnabled) override
    {
        if (window == nullptr)
        {
            return false;
        }
        if (!isEnabled)
        {
            revokeDropTarget();
        }
        else if (!isDropRegistered)
        {
            auto* target = new win32::DropTarget(&listener);
            target->AddRef();
            isDropRegistered = RegisterDragDrop(window, target) == S_OK;
            target->Release();
        }
        return true;
    }

    // Lets one paint message of the thread through, so that a window keeps painting while
    // a control holds the thread in its tracking loop.
    void dispatchPendingEvents() override
    {
        MSG message;
        if (PeekMessageA(&message, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        {
            DispatchMessageA(&message);
        }
    }

    SystemWindow findOuterWindow() override
    {
        RECT own{};
        if (window == nullptr || !GetWindowRect(window, &own))
        {
            return {};
        }
        HWND current = window;
        while (current != nullptr)
        {
            if ((GetWindowLongA(current, GWL_STYLE) & WS_CAPTION) != 0)
            {
                return SystemWindow::fromPointer(current);
            }
            HWND parent = GetParent(current);
            if (parent == nullptr)
            {
                return SystemWindow::fromPointer(current);
            }
            RECT outer{};
            GetWindowRect(parent, &outer);
            if (std::abs(widthOf(outer) - widthOf(own)) > 60 ||
                std::abs(heightOf(outer) - heightOf(own)) > 60)
            {
                return SystemWindow::fromPointer(current);
            }
            current = parent;
        }
        return {};
    }

    bool getOuterWindowPosition(std::int32_t& x, std::int32_t& y) override
    {
        HWND outer = static_cast<HWND>(findOuterWindow().toPointer());
        RECT r{};
        if (outer == nullptr || !GetWindowRect(outer, &r))
        {
            return false;
        }
        POINT corner{r.left, r.top};
        MapWindowPoints(nullptr, GetParent(outer), &corner, 1);
        x = corner.x;
        y = corner.y;
        return true;
    }

    bool getParentRect(WindowRect& rect) override
    {
        HWND parent = window != nullptr ? GetParent(window) : nullptr;
        RECT r{};
        if (parent == nullptr || !GetWindowRect(parent, &r))
        {
            return false;
        }
        HWND grandparent = GetParent(GetParent(parent));
        POINT corner{r.left, r.top};
        MapWindowPoints(nullptr, grandparent, &corner, 1);
        rect = {corner.x, corner.y, corner.x + widthOf(r), corner.y + heightOf(r)};
        return true;
    }

    void setSize(std::int32_t width, std::int32_t height) override
    {
        if (window != nullptr)
        {
            SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE);
        }
    }

    // Grows each window of the chain by what its parent had around it, up to an MDI client
    // area or a parent that is much larger than its child.
    void setSizeWithAncestors(std::int32_t width, std::int32_t height) override
    {
        const int limit = 2 * GetSystemMetrics(SM_CYDLGFRAME);
        HWND current = window;
        std::int32_t dx = 0;
        std::int32_t dy = 0;
        while (limit != 0)
        {
            if (current == nullptr)
            {
                return;
            }
            HWND parent = GetParent(current);
            char className[1024] = "";
            if (parent == nullptr || (GetClassNameA(parent, className, sizeof className) > 0 &&
                                      std::strcmp(className, "MDIClient") == 0))
            {
                break;
            }
            RECT own{};
            RECT outer{};
            GetWindowRect(current, &own);
            GetWindowRect(parent, &outer);
            SetWindowPos(current, nullptr, 0, 0, width + dx, height + dy, SWP_NOMOVE);
            dx = widthOf(outer) - widthOf(own);
            dy = heightOf(outer) - heightOf(own);
            if (dx > 80 || dy > 80)
            {
                return;
            }
            current = parent;
            if (dx == limit)
            {
                break;
            }
        }
        if (current != nullptr)
        {
            SetWindowPos(current, nullptr, 0, 0, width + dx, height + dy, SWP_NOMOVE);
        }
    }

    bool wasFirstWindow() const override { return isFirst; }

    void revokeDropTarget()
    {
        if (isDropRegistered)
        {
            RevokeDragDrop(window);
            isDropRegistered = false;
        }
    }

    std::unique_ptr<EditField> createEditField(const EditFieldSetup& setup,
                                               EditFieldListener& listener) override
    {
        return window != nullptr ? win32::createEditField(window, setup, listener) : nullptr;
    }

private:
    HWND window = nullptr;
    WindowListener& listener;
    bool isFirst;
    bool hasSavedCursor = false;
    bool isDropRegistered = false;
    HCURSOR savedCursor = nullptr;
    // The brush the text-entry field paints its background with; replaced on each request.
    HBRUSH editBrush = nullptr;
};

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* owner = reinterpret_cast<Win32Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (owner == nullptr)
    {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return owner->handle(window, message, wParam, lParam);
}

// One OLE initialisation of the calling thread, given back when the object goes: but only
// when it was taken, and only on the thread that took it. A thread that the host put in the
// multithreaded apartment refuses it, and a host often makes an instance on one of its threads
// and ends it on another; uninitialising in either case would undo one of the host's own
// initialisations of that thread, and with it the host's drag and drop and clipboard. An
// initialisation left on another thread ends with that thread.
class OleHold
{
public:
    OleHold()
        : thread(GetCurrentThreadId())
        , isHeld(SUCCEEDED(OleInitialize(nullptr)))
    {
    }
    ~OleHold()
    {
        if (isHeld && GetCurrentThreadId() == thread)
        {
            OleUninitialize();
        }
    }
    OleHold(const OleHold&) = delete;
    OleHold& operator=(const OleHold&) = delete;

private:
    DWORD thread;
    bool isHeld;
};

// Every frame, window or not, initialises OLE on its thread (drops need it) and loads the
// optional drawing library for itself; the library stays loaded while any frame holds it.
class Win32FrameSession : public FrameSession
{
public:
    Win32FrameSession()
    {
        drawingLibrary = LoadLibraryA("msimg32.dll");
        blits = optionalBlitsFrom(drawingLibrary);
        ++gOpenSessions;
    }
    ~Win32FrameSession() override
    {
        // With the last frame the library may go: drawing after that must not call into it.
        if (--gOpenSessions == 0)
        {
            optionalBlitsFrom(nullptr);
        }
        if (drawingLibrary != nullptr)
        {
            FreeLibrary(drawingLibrary);
        }
    }
    OptionalBlits optionalBlits() override { return blits; }

private:
    static int gOpenSessions;
    OleHold ole;
    HMODULE drawingLibrary = nullptr;
    OptionalBlits blits{};
};

int Win32FrameSession::gOpenSessions = 0;

// An editor initialises OLE on its thread for its whole life, independently of its frames.
class Win32EditorSession : public EditorSession
{
private:
    OleHold ole;
};

class Win32WindowSystem : public WindowSystem
{
public:
    std::unique_ptr<NativeWindow> createWindow(SystemWindow parent, std::int32_t width, std::int32_t height,
                                               WindowListener& listener) override
    {
        if (parent.isNone())
        {
            return nullptr;
        }
        auto window =
            std::make_unique<Win32Window>(static_cast<HWND>(parent.toPointer()), width, height, listener);
        if (!window->exists())
        {
            return nullptr;
        }
        return window;
    }
    std::unique_ptr<FrameSession> openFrameSession() override
    {
        return std::make_unique<Win32FrameSession>();
    }
    std::unique_ptr<EditorSession> openEditorSession() override
    {
        return std::make_unique<Win32EditorSession>();
    }
    void sleepMs(std::uint32_t durationMs) override { Sleep(durationMs); }
};

} // namespace

WindowSystem& systemWindowSystem()
{
    static Win32WindowSystem system;
    return system;
}

} // namespace platform
