#include "platform/Input.h"
#include "platform/x11/X11Connection.h"

// The live input state on X11, asked of the server at the moment of the call. Tracking
// loops poll this while the host's thread is held inside a press, so nothing here waits for
// events to be dispatched: XQueryPointer answers from the server's own state.
//
// The queries go over the connection of the window whose press the calling thread is
// handling, else over the newest editor window's connection; with no editor window open,
// nothing is down and the pointer rests at (0, 0).
namespace platform
{

namespace
{

struct PointerState
{
    bool isKnown = false;
    int rootX = 0;
    int rootY = 0;
    unsigned mask = 0;
    unsigned altMask = 0;
};

PointerState queryPointer()
{
    PointerState state;
    const std::shared_ptr<x11::X11Connection> connection = x11::X11Connection::forInput();
    if (connection == nullptr)
    {
        return state;
    }
    std::lock_guard<std::mutex> lock(connection->lock());
    if (connection->isLost())
    {
        return state;
    }
    Window root = 0;
    Window child = 0;
    int windowX = 0;
    int windowY = 0;
    state.isKnown = XQueryPointer(connection->display(), connection->root(), &root, &child, &state.rootX,
                                  &state.rootY, &windowX, &windowY, &state.mask) != 0;
    state.altMask = connection->altMask();
    return state;
}

// X11 has no standard setting for it; this is what desktops commonly use.
constexpr std::uint32_t kDoubleClickTimeMs = 400;

class X11Input : public Input
{
public:
    bool isKeyDown(InputKey key) override
    {
        const PointerState state = queryPointer();
        unsigned bit = 0;
        switch (key)
        {
        case InputKey::LeftButton:
            bit = Button1Mask;
            break;
        case InputKey::MiddleButton:
            bit = Button2Mask;
            break;
        case InputKey::RightButton:
            bit = Button3Mask;
            break;
        case InputKey::Shift:
            bit = ShiftMask;
            break;
        case InputKey::Control:
            bit = ControlMask;
            break;
        case InputKey::Alt:
            bit = state.altMask;
            break;
        }
        return state.isKnown && (state.mask & bit) != 0;
    }
    void getCursorPosition(std::int32_t& x, std::int32_t& y) override
    {
        const PointerState state = queryPointer();
        x = state.rootX;
        y = state.rootY;
    }
    std::uint32_t tickCountMs() override { return x11::tickCountMs(); }
    std::uint32_t doubleClickTimeMs() override { return kDoubleClickTimeMs; }
    std::uint32_t messageTimeMs() override
    {
        const std::shared_ptr<x11::X11Connection> connection = x11::X11Connection::forInput();
        return connection != nullptr ? connection->lastPressMs.load() : tickCountMs();
    }
    // Takes a left-button press that waits in the queue of the window being pressed.
    bool takeLeftButtonPress() override
    {
        const std::shared_ptr<x11::X11Connection> connection = x11::X11Connection::forInput();
        if (connection == nullptr)
        {
            return false;
        }
        std::lock_guard<std::mutex> lock(connection->lock());
        if (connection->isLost())
        {
            return false;
        }
        XEvent event;
        const auto isLeftPress = [](Display*, XEvent* e, XPointer) -> Bool
        { return e->type == ButtonPress && e->xbutton.button == Button1 ? True : False; };
        return XCheckIfEvent(connection->display(), &event, isLeftPress, nullptr) != 0;
    }
    // The server applies the user's button mapping before anything reaches a client:
    // button 1 is already the primary button.
    bool areButtonsSwapped() override { return false; }
};

} // namespace

Input& systemInput()
{
    static X11Input input;
    return input;
}

} // namespace platform
