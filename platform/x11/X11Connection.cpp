#include "platform/x11/X11Connection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <vector>

#include <X11/keysym.h>

// A broken connection: Xlib calls the process's I/O error handler and, when that returns,
// ends the process, unless the connection has an exit handler of its own that returns
// (XSetIOErrorExitHandler, libX11 1.7 and later). With one, the connection is marked broken
// and every later call on it returns at once, so the editor can go dark and be closed
// normally. The function is looked up at run time: the plug-in must still load where the
// host's libX11 is older. There a broken connection still ends the process; leaving Xlib by
// longjmp from the handler is not a way out, as it abandons Xlib's buffers and locks in an
// unknown state.
namespace platform::x11
{

namespace
{

// What the process-wide error handlers know about our connections. Fixed and lock-free, so
// that a handler, which runs inside an Xlib call on any thread, needs no lock to read it.
struct Slot
{
    std::atomic<Display*> display{nullptr};
    std::atomic<int> errors{0};
    std::atomic<bool> isLost{false};
};
constexpr int kSlotCount = 64;
Slot gSlots[kSlotCount];

// Guards opening and closing, the handler installation and gOpenConnections; owned by this
// file.
std::mutex gRegistryMutex;
int gOpenCount = 0;
std::vector<std::weak_ptr<X11Connection>> gOpenConnections; // in opening order
// The handlers that were installed before ours; ours pass on what is not about our
// connections. Read by the handlers without the lock.
std::atomic<XErrorHandler> gPreviousErrorHandler{nullptr};
std::atomic<XIOErrorHandler> gPreviousIoErrorHandler{nullptr};
bool gAreHandlersInstalled = false;
// Set while a handler passes an error on: when the handler it passes to passes it back to
// ours (someone installed theirs over ours, and ours over theirs again later), the cycle
// ends there instead of going round for ever.
thread_local bool gIsPassingOn = false;

thread_local std::weak_ptr<X11Connection> gPressConnection;

Slot* findSlot(Display* display)
{
    for (Slot& slot : gSlots)
    {
        if (slot.display.load() == display)
        {
            return &slot;
        }
    }
    return nullptr;
}

template <typename Handler, typename... Args>
int passOn(Handler previous, Args... args)
{
    if (previous == nullptr || gIsPassingOn)
    {
        return 0;
    }
    gIsPassingOn = true;
    const int result = previous(args...);
    gIsPassingOn = false;
    return result;
}

int onProtocolError(Display* display, XErrorEvent* error)
{
    if (Slot* slot = findSlot(display))
    {
        slot->errors.fetch_add(1);
        return 0;
    }
    return passOn(gPreviousErrorHandler.load(), display, error);
}

int onConnectionError(Display* display)
{
    if (Slot* slot = findSlot(display))
    {
        slot->isLost.store(true);
        return 0;
    }
    return passOn(gPreviousIoErrorHandler.load(), display);
}

// Called by Xlib after onConnectionError for one of our connections; returning lets the
// process live on.
void keepRunning(Display* display, void*)
{
    if (Slot* slot = findSlot(display))
    {
        slot->isLost.store(true);
    }
}

using SetExitHandlerFn = void (*)(Display*, void (*)(Display*, void*), void*);

SetExitHandlerFn findSetExitHandler()
{
    // The libX11 this library was linked with is loaded already; RTLD_DEFAULT would miss it
    // when the host loaded the plug-in with RTLD_LOCAL.
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr)
    {
        return nullptr;
    }
    auto* found = reinterpret_cast<SetExitHandlerFn>(dlsym(library, "XSetIOErrorExitHandler"));
    dlclose(library);
    return found;
}

void installHandlers()
{
    if (gAreHandlersInstalled)
    {
        return;
    }
    const XErrorHandler current = XSetErrorHandler(onProtocolError);
    if (current != onProtocolError)
    {
        gPreviousErrorHandler.store(current);
    }
    const XIOErrorHandler currentIo = XSetIOErrorHandler(onConnectionError);
    if (currentIo != onConnectionError)
    {
        gPreviousIoErrorHandler.store(currentIo);
    }
    gAreHandlersInstalled = true;
}

// Puts the earlier handlers back where ours are still the ones installed. Where someone
// installed theirs over ours, theirs stay, and may go on passing errors to ours.
void removeHandlers()
{
    const XErrorHandler current = XSetErrorHandler(gPreviousErrorHandler.load());
    if (current != onProtocolError)
    {
        XSetErrorHandler(current);
    }
    const XIOErrorHandler currentIo = XSetIOErrorHandler(gPreviousIoErrorHandler.load());
    if (currentIo != onConnectionError)
    {
        XSetIOErrorHandler(currentIo);
    }
    gAreHandlersInstalled = false;
}

unsigned findAltMask(Display* display)
{
    const KeyCode altLeft = XKeysymToKeycode(display, XK_Alt_L);
    const KeyCode altRight = XKeysymToKeycode(display, XK_Alt_R);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = Mod1Mask;
    if (map != nullptr)
    {
        for (int modifier = 0; modifier < 8; ++modifier)
        {
            for (int k = 0; k < map->max_keypermod; ++k)
            {
                const KeyCode code = map->modifiermap[modifier * map->max_keypermod + k];
                if (code != 0 && (code == altLeft || code == altRight))
                {
                    mask = 1u << modifier;
                }
            }
        }
        XFreeModifiermap(map);
    }
    return mask;
}

} // namespace

std::shared_ptr<X11Connection> X11Connection::open()
{
    std::lock_guard<std::mutex> registry(gRegistryMutex);
    installHandlers();
    Display* display = XOpenDisplay(nullptr);
    int free = 0;
    while (display != nullptr && free < kSlotCount && gSlots[free].display.load() != nullptr)
    {
        ++free;
    }
    if (display == nullptr || free == kSlotCount)
    {
        if (display != nullptr)
        {
            XCloseDisplay(display);
        }
        if (gOpenCount == 0)
        {
            removeHandlers();
        }
        return nullptr;
    }
    gSlots[free].errors.store(0);
    gSlots[free].isLost.store(false);
    gSlots[free].display.store(display);
    static const SetExitHandlerFn setExitHandler = findSetExitHandler();
    if (setExitHandler != nullptr)
    {
        setExitHandler(display, keepRunning, nullptr);
    }
    ++gOpenCount;
    std::shared_ptr<X11Connection> connection(new X11Connection(display, free));
    gOpenConnections.push_back(connection);
    return connection;
}

X11Connection::X11Connection(Display* newDisplay, int newSlot)
    : xDisplay(newDisplay)
    , slot(newSlot)
    , rootWindow(DefaultRootWindow(newDisplay))
    , altModifierMask(findAltMask(newDisplay))
{
}

X11Connection::~X11Connection()
{
    std::lock_guard<std::mutex> registry(gRegistryMutex);
    // Still in the table while it closes: errors that the close flushes out are ours.
    XCloseDisplay(xDisplay);
    gSlots[slot].display.store(nullptr);
    if (--gOpenCount == 0)
    {
        removeHandlers();
    }
    gOpenConnections.erase(std::remove_if(gOpenConnections.begin(), gOpenConnections.end(),
                                          [](const std::weak_ptr<X11Connection>& c) { return c.expired(); }),
                           gOpenConnections.end());
}

bool X11Connection::isLost() const
{
    return gSlots[slot].isLost.load();
}

int X11Connection::errorCount() const
{
    return gSlots[slot].errors.load();
}

std::shared_ptr<X11Connection> X11Connection::forInput()
{
    if (std::shared_ptr<X11Connection> pressed = gPressConnection.lock())
    {
        return pressed;
    }
    std::lock_guard<std::mutex> registry(gRegistryMutex);
    for (auto it = gOpenConnections.rbegin(); it != gOpenConnections.rend(); ++it)
    {
        if (std::shared_ptr<X11Connection> connection = it->lock())
        {
            return connection;
        }
    }
    return nullptr;
}

X11Connection::PressScope::PressScope(const std::shared_ptr<X11Connection>& connection)
    : previous(gPressConnection)
{
    gPressConnection = connection;
}

X11Connection::PressScope::~PressScope()
{
    gPressConnection = previous;
}

std::uint32_t tickCountMs()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

} // namespace platform::x11
