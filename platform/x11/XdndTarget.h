#pragma once

#include "platform/Window.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <X11/Xlib.h>

// The editor window's side of the X drag-and-drop protocol (XDND, version 5). Internal to
// platform/x11; the window owns one and feeds it the events of its connection.
//
// A drag source finds the window by its XdndAware property and talks to it with client
// messages: Enter (the offered types), Position (answered with Status: taken or not, and
// the action), Leave, and Drop, after which the data is asked for through the XdndSelection
// selection and the source is told with Finished whether it was taken. Text (text/plain,
// UTF-8 or unmarked) is preferred over file lists (text/uri-list), as on Windows. File URIs
// become local paths with symbolic links resolved to their targets, like shortcuts there.
//
// Hostile or broken sources are refused, never trusted: data that is missing, larger than
// kMaxDropBytes, sent in increments, text that is not UTF-8, lists without a usable file
// URI. A source that vanishes mid-drop is given up after kDataTimeoutMs. A refused drop
// reaches no listener; the source hears Finished without success, so it keeps its data.
//
// Threads: every call is made with the connection's lock held, on the window's thread.
namespace platform::x11
{

// A drop whose data has arrived, ready for the listener.
struct XdndDrop
{
    DropKind kind;
    // Text: its bytes and a terminator. Files: one path per entry.
    std::string text;
    std::vector<std::string> paths;
    // Who to tell the outcome.
    Window source;
    Atom action;
};

class XdndTarget
{
public:
    static constexpr std::size_t kMaxDropBytes = 1u << 20;
    static constexpr std::uint32_t kDataTimeoutMs = 2000;
    // Dropped paths travel in buffers of this many bytes, terminator included.
    static constexpr std::size_t kPathBytes = 1024;

    XdndTarget(Display* newDisplay, Window newWindow);

    // Announces the window to drag sources (XdndAware) or withdraws it; a drop under way is
    // refused.
    void setEnabled(bool isEnabled);
    // True for the events that belong to the protocol (client messages and the selection's
    // answer); they are handled here.
    static bool isProtocolEvent(const XEvent& event);
    void handle(const XEvent& event, std::uint32_t nowMs);
    // Gives up a drop whose data has not come in time.
    void checkTimeout(std::uint32_t nowMs);
    // Drops whose data arrived, oldest first; each must be finished.
    std::size_t readyCount() const { return ready.size(); }
    bool takeReady(XdndDrop& drop);
    void finish(const XdndDrop& drop, bool isTaken);

private:
    enum class State
    {
        Idle,
        Offered,   // between Enter and Drop
        Receiving, // the data was asked for
    };

    void enter(const XClientMessageEvent& message);
    void position(const XClientMessageEvent& message);
    void drop(const XClientMessageEvent& message, std::uint32_t nowMs);
    void receive(const XSelectionEvent& notice);
    void sendStatus(Window to, bool isAccepted, Atom withAction);
    void sendFinished(Window to, bool isTaken, Atom withAction);
    // A client message from this window: flags in the second word, atoms in the third and fifth.
    void sendMessage(Window to, Atom type, long flags, Atom third, Atom fifth);
    // Refuses the drop under way and forgets the drag.
    void refuse();
    bool decode(const unsigned char* bytes, std::size_t size, XdndDrop& out) const;

    Display* display;
    Window window;
    bool isEnabled = false;
    State state = State::Idle;
    Window source = 0;
    Atom chosenType = None;
    Atom action = None;
    std::uint32_t deadlineMs = 0;
    std::deque<XdndDrop> ready;

    struct Atoms
    {
        Atom aware, enter, position, status, leave, drop, finished, selection, typeList, actionCopy,
            actionMove, textUtf8, textPlain, uriList, incr, property;
    } atoms;
};

} // namespace platform::x11
