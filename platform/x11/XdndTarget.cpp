#include "platform/x11/XdndTarget.h"

#include "platform/DropDecoding.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xatom.h>

namespace platform::x11
{

namespace
{

// The protocol version this window speaks, announced in XdndAware.
constexpr long kVersion = 5;

// Sources of version 1 and later put the version in the top byte of Enter's second word,
// and bit 0 says the type list is longer than the three in the message.
constexpr long kMoreTypesBit = 1;

// A link in a dropped list arrives as the file it points to, as a shortcut does on
// Windows; a link that leads nowhere arrives as itself.
std::string resolveLink(const std::string& path)
{
    struct stat status
    {
    };
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
    {
        return path;
    }
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr)
    {
        return path;
    }
    std::string target = resolved;
    std::free(resolved);
    return target.size() < XdndTarget::kPathBytes ? target : path;
}

std::string hostName()
{
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0)
    {
        return {};
    }
    return name;
}

} // namespace

XdndTarget::XdndTarget(Display* newDisplay, Window newWindow)
    : display(newDisplay)
    , window(newWindow)
{
    char* names[] = {
        const_cast<char*>("XdndAware"),      const_cast<char*>("XdndEnter"),
        const_cast<char*>("XdndPosition"),   const_cast<char*>("XdndStatus"),
        const_cast<char*>("XdndLeave"),      const_cast<char*>("XdndDrop"),
        const_cast<char*>("XdndFinished"),   const_cast<char*>("XdndSelection"),
        const_cast<char*>("XdndTypeList"),   const_cast<char*>("XdndActionCopy"),
        const_cast<char*>("XdndActionMove"), const_cast<char*>("text/plain;charset=utf-8"),
        const_cast<char*>("text/plain"),     const_cast<char*>("text/uri-list"),
        const_cast<char*>("INCR"),           const_cast<char*>("THRUMMEL_DROPPED_DATA"),
    };
    static_assert(sizeof names / sizeof names[0] == sizeof(Atoms) / sizeof(Atom), "one name per atom");
    Atom found[sizeof names / sizeof names[0]] = {};
    XInternAtoms(display, names, static_cast<int>(sizeof names / sizeof names[0]), False, found);
    Atom* fields[] = {&atoms.aware,     &atoms.enter,      &atoms.position,   &atoms.status,
                      &atoms.leave,     &atoms.drop,       &atoms.finished,   &atoms.selection,
                      &atoms.typeList,  &atoms.actionCopy, &atoms.actionMove, &atoms.textUtf8,
                      &atoms.textPlain, &atoms.uriList,    &atoms.incr,       &atoms.property};
    for (std::size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i)
    {
        *fields[i] = found[i];
    }
}

void XdndTarget::setEnabled(bool newIsEnabled)
{
    if (!newIsEnabled && state != State::Idle)
    {
        refuse();
    }
    isEnabled = newIsEnabled;
    if (isEnabled)
    {
        const long version = kVersion;
        XChangeProperty(display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    }
    else
    {
        XDeleteProperty(display, window, atoms.aware);
    }
    // A round trip rather than a flush: a drag source reads the announcement through a
    // connection of its own, and the server may serve that one first while ours still waits
    // in its socket. Once this returns, every other client sees the change.
    XSync(display, False);
}

bool XdndTarget::isProtocolEvent(const XEvent& event)
{
    return event.type == ClientMessage || event.type == SelectionNotify;
}

void XdndTarget::handle(const XEvent& event, std::uint32_t nowMs)
{
    if (event.type == SelectionNotify)
    {
        receive(event.xselection);
        return;
    }
    const XClientMessageEvent& message = event.xclient;
    if (message.format != 32)
    {
        return;
    }
    if (message.message_type == atoms.enter)
    {
        enter(message);
    }
    else if (message.message_type == atoms.position)
    {
        position(message);
    }
    else if (message.message_type == atoms.leave)
    {
        if (state == State::Offered && static_cast<Window>(message.data.l[0]) == source)
        {
            state = State::Idle;
        }
    }
    else if (message.message_type == atoms.drop)
    {
        drop(message, nowMs);
    }
}

// A new drag replaces one that never ended (a source that died without Leave), but not a
// drop whose data is on its way.
void XdndTarget::enter(const XClientMessageEvent& message)
{
    if (state == State::Receiving)
    {
        return;
    }
    state = State::Offered;
    source = static_cast<Window>(message.data.l[0]);
    chosenType = None;
    action = None;
    std::vector<Atom> offered;
    if ((message.data.l[1] & kMoreTypesBit) != 0)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* list = nullptr;
        // A source that has gone makes this fail: no types, nothing accepted.
        if (XGetWindowProperty(display, source, atoms.typeList, 0, 64, False, XA_ATOM, &type, &format, &count,
                               &after, &list) == Success &&
            list != nullptr && type == XA_ATOM && format == 32)
        {
            const auto* atomsOffered = reinterpret_cast<const unsigned long*>(list);
            offered.assign(atomsOffered, atomsOffered + count);
        }
        if (list != nullptr)
        {
            XFree(list);
        }
    }
    else
    {
        for (int i = 2; i < 5; ++i)
        {
            offered.push_back(static_cast<Atom>(message.data.l[i]));
        }
    }
    for (Atom wanted : {atoms.textUtf8, atoms.textPlain, atoms.uriList})
    {
        for (Atom type : offered)
        {
            if (type == wanted && chosenType == None)
            {
                chosenType = wanted;
            }
        }
    }
}

// Taken or not, the answer covers the whole window: the pointer's position plays no part.
// The action is the one the source asks for (its keyboard decides: Control for a copy)
// when it is a copy or a move, and a copy otherwise.
void XdndTarget::position(const XClientMessageEvent& message)
{
    const auto from = static_cast<Window>(message.data.l[0]);
    const bool isOurs = state == State::Offered && from == source;
    const bool isAccepted = isOurs && isEnabled && chosenType != None;
    if (isOurs)
    {
        const auto asked = static_cast<Atom>(message.data.l[4]);
        action = asked == atoms.actionMove ? atoms.actionMove : atoms.actionCopy;
    }
    sendStatus(from, isAccepted, isAccepted ? action : None);
}

void XdndTarget::drop(const XClientMessageEvent& message, std::uint32_t nowMs)
{
    const auto from = static_cast<Window>(message.data.l[0]);
    if (state != State::Offered || from != source || !isEnabled || chosenType == None)
    {
        sendFinished(from, false, None);
        if (from == source && state == State::Offered)
        {
            state = State::Idle;
        }
        return;
    }
    // Anything left from an earlier drop would be mistaken for this one's data.
    XDeleteProperty(display, window, atoms.property);
    XConvertSelection(display, atoms.selection, chosenType, atoms.property, window,
                      static_cast<Time>(message.data.l[2]));
    XFlush(display);
    state = State::Receiving;
    deadlineMs = nowMs + kDataTimeoutMs;
}

void XdndTarget::receive(const XSelectionEvent& notice)
{
    if (state != State::Receiving || notice.selection != atoms.selection)
    {
        return;
    }
    // No property: the source could not or would not convert. Another property than the one
    // asked for is not read (nor deleted): it may be one of the window's own.
    if (notice.property != atoms.property)
    {
        refuse();
        return;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* bytes = nullptr;
    const bool isRead =
        XGetWindowProperty(display, window, notice.property, 0, kMaxDropBytes / 4, True, AnyPropertyType,
                           &type, &format, &count, &after, &bytes) == Success;
    XdndDrop dropped{DropKind::Text, {}, {}, source, action};
    // An incremental transfer is how sources send what does not fit one request: more than
    // this window takes. What stays on the property is deleted with it.
    const bool isWhole = isRead && bytes != nullptr && type != atoms.incr && format == 8 && after == 0;
    const bool isDecoded = isWhole && decode(bytes, count, dropped);
    if (bytes != nullptr)
    {
        XFree(bytes);
    }
    if (!isWhole)
    {
        XDeleteProperty(display, window, notice.property);
    }
    if (!isDecoded)
    {
        refuse();
        return;
    }
    ready.push_back(std::move(dropped));
    state = State::Idle;
}

bool XdndTarget::decode(const unsigned char* bytes, std::size_t size, XdndDrop& out) const
{
    const auto* data = reinterpret_cast<const char*>(bytes);
    if (size == 0)
    {
        return false;
    }
    if (chosenType == atoms.uriList)
    {
        out.kind = DropKind::Files;
        for (const std::string& path : decodeFileUriList(data, size, hostName(), kPathBytes))
        {
            out.paths.push_back(resolveLink(path));
        }
        return !out.paths.empty();
    }
    if (!isWellFormedUtf8(data, size))
    {
        return false;
    }
    out.kind = DropKind::Text;
    out.text.assign(data, size);
    out.text.push_back('\0');
    return true;
}

void XdndTarget::checkTimeout(std::uint32_t nowMs)
{
    if (state == State::Receiving && static_cast<std::int32_t>(nowMs - deadlineMs) >= 0)
    {
        refuse();
    }
}

bool XdndTarget::takeReady(XdndDrop& drop)
{
    if (ready.empty())
    {
        return false;
    }
    drop = std::move(ready.front());
    ready.pop_front();
    return true;
}

void XdndTarget::finish(const XdndDrop& drop, bool isTaken)
{
    sendFinished(drop.source, isTaken, isTaken ? drop.action : None);
}

void XdndTarget::refuse()
{
    if (state != State::Idle)
    {
        sendFinished(source, false, None);
    }
    state = State::Idle;
}

void XdndTarget::sendStatus(Window to, bool isAccepted, Atom withAction)
{
    // No rectangle to stay quiet in: the source sends every move.
    sendMessage(to, atoms.status, isAccepted ? 1 : 0, 0, withAction);
}

void XdndTarget::sendFinished(Window to, bool isTaken, Atom withAction)
{
    sendMessage(to, atoms.finished, isTaken ? 1 : 0, withAction, None);
}

// A source that has gone makes the request fail on the server; the connection counts the
// error and carries on.
void XdndTarget::sendMessage(Window to, Atom type, long flags, Atom third, Atom fifth)
{
    if (to == 0)
    {
        return;
    }
    XEvent event{};
    XClientMessageEvent& message = event.xclient;
    message.type = ClientMessage;
    message.display = display;
    message.window = to;
    message.message_type = type;
    message.format = 32;
    message.data.l[0] = static_cast<long>(window);
    message.data.l[1] = flags;
    message.data.l[2] = static_cast<long>(third);
    message.data.l[4] = static_cast<long>(fifth);
    XSendEvent(display, to, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace platform::x11
