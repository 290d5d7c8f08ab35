// Real Win32 windows of a host for the editor of the built library to open in, under Wine
// with an X display (scripts/with-xvfb starts a private one).
#include "tests/reliability/EditorParents.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/TestHost.h"
#include "tests/support/Win32TestHost.h"

#include <cstdio>

#include <windows.h>

namespace
{

BOOL CALLBACK countWindow(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

class Win32Parents : public ParentKind
{
public:
    std::string problem() const override
    {
        return hasDisplay() ? ""
                            : "The Win32 cases make real windows and need an X display under Wine: run them "
                              "with DISPLAY set (scripts/with-xvfb starts a virtual one).";
    }
    // Made and destroyed on the calling thread, which owns it and must pump its messages.
    // Hosts put the editor in a child window of their own frame window more often than in a
    // top-level window: one frame serves every case run on the thread that made it, and
    // keeps Wine's slow mapping and unmapping of top-level windows (about a second each) to
    // once for the whole program. Another thread gets a top-level window of its own: the
    // frame's thread waits for it, and would not answer what a child's creation asks of its
    // parent.
    void* makeParent() override
    {
        HWND made = nullptr;
        if (frame == nullptr)
        {
            frame = createTestHostWindow(WS_OVERLAPPEDWINDOW, 20, 20, 700, 500);
            frameThread = GetCurrentThreadId();
        }
        if (GetCurrentThreadId() == frameThread)
        {
            made = CreateWindowExA(WS_EX_NOPARENTNOTIFY, testHostClass(), "", WS_CHILD | WS_VISIBLE, 10, 10,
                                   600, 420, frame, nullptr, GetModuleHandleA(nullptr), nullptr);
        }
        else
        {
            made = createTestHostWindow(WS_OVERLAPPEDWINDOW, 40, 40, 640, 480);
        }
        pumpThreadMessages();
        return made;
    }
    void destroyParent(void* parent) override
    {
        DestroyWindow(static_cast<HWND>(parent));
        pumpThreadMessages();
    }
    std::optional<int> childrenOf(void* parent) override
    {
        int count = 0;
        if (IsWindow(static_cast<HWND>(parent)))
        {
            EnumChildWindows(static_cast<HWND>(parent), countWindow, reinterpret_cast<LPARAM>(&count));
        }
        return count;
    }
    void pump() override { pumpThreadMessages(); }
    void addFigures(Figures& figures) override
    {
        const auto library = static_cast<HMODULE>(builtLibrary().nativeHandle());
        figures.add("window class registered", isFrameClassRegistered(library) ? 1 : 0);
        // Wine answers 0 for both; Windows counts for real.
        const long gdi = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
        const long user = static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
        if (gdi == 0 && user == 0)
        {
            if (!hasSaidNoCounts)
            {
                std::printf(
                    "The system reports no GDI or USER object counts (0 and 0): shown, not compared\n");
                hasSaidNoCounts = true;
            }
            figures.add("GDI objects", gdi, -1);
            figures.add("USER objects", user, -1);
            return;
        }
        figures.add("GDI objects", gdi);
        figures.add("USER objects", user);
    }

private:
    // The host's frame window, made by the first case and kept until the program ends.
    static HWND frame;
    static DWORD frameThread;
    // The note that the counts are missing is printed once for the program.
    static bool hasSaidNoCounts;
};

HWND Win32Parents::frame = nullptr;
DWORD Win32Parents::frameThread = 0;
bool Win32Parents::hasSaidNoCounts = false;

} // namespace

const char* const kNativeParentsName = "Win32";

std::unique_ptr<ParentKind> makeNativeParents()
{
    return std::make_unique<Win32Parents>();
}
