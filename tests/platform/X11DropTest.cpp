// Drops onto a frame's X11 window from a test drag source that speaks the X drag-and-drop
// protocol on a connection of its own, as another program would: well-formed drops reach
// the view with the same arguments as on Windows, and broken or hostile ones are refused
// without reaching it. Needs an X server.
#include "gui/GuiFrame.h"
#include "platform/x11/X11WindowSystem.h"
#include "tests/support/FrameRig.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace
{

using Clock = std::chrono::steady_clock;

// How the test source answers the request for its data.
struct Reply
{
    // How answer() reacts to the target's SelectionRequest for the drag data.
    enum class Mode
    {
        Data,    // the bytes below, of the given type and format
        Decline, // the conversion fails (no property)
        Vanish,  // the source's window goes away instead of answering
    };
    Mode mode = Mode::Data;
    std::string bytes;
    // Otherwise the named atom is used as the property type, so a case can claim a type such as
    // INCR or ATOM that was never asked for.
    const char* type = nullptr; // null: the type asked for
    // Bits per unit of the written property; answer() divides the byte count by format / 8, so 8
    // bytes at format 32 are written as 2 units.
    int format = 8;
    // Otherwise the notice names this atom as the property instead of the one the requestor chose,
    // while the bytes still go to the requested property.
    const char* property = nullptr; // null: the property asked for
};

// One XdndStatus as the source saw it: bit 0 of l[1] is the accept flag and l[4] the action the
// target offers.
struct StatusSeen
{
    bool isAccepted;
    Atom action;
};

// A drag source on its own connection: announces types, moves over the target, drops, and
// answers the data request as told.
class DragSource
{
public:
    // The 1 by 1 window is never mapped; owning XdndSelection makes the target's conversion
    // requests arrive here as SelectionRequest events. XSync puts the ownership in place before
    // any drag message is sent.
    explicit DragSource(Display* newDisplay)
        : display(newDisplay)
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(display, atom("XdndSelection"), window, CurrentTime);
        XSync(display, False);
    }
    // Destroying the source also destroys its window, so each case's source is gone before the
    // next one starts.
    ~DragSource() { vanish(); }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // Up to three types travel inside XdndEnter itself; with more, all of them go to the
    // XdndTypeList property and bit 0 of l[1] is set, as the four types of the text test require.
    // Version 5 goes in the top byte of l[1].
    void enter(Window target, const std::vector<const char*>& types)
    {
        long more = 0;
        // Unused slots stay 0, which is None in the message.
        long inMessage[3] = {0, 0, 0};
        if (types.size() > 3)
        {
            std::vector<Atom> list;
            for (const char* type : types)
            {
                list.push_back(atom(type));
            }
            XChangeProperty(display, window, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()),
                            static_cast<int>(list.size()));
            more = 1;
        }
        else
        {
            for (std::size_t i = 0; i < types.size(); ++i)
            {
                inMessage[i] = static_cast<long>(atom(types[i]));
            }
        }
        send(target, "XdndEnter",
             {static_cast<long>(window), (5L << 24) | more, inMessage[0], inMessage[1], inMessage[2]});
    }
    void position(Window target, const char* action)
    {
        // The root position in l[2] is packed as x << 16 | y and fixed at 10,10; the pointer
        // itself is placed by dragAndDrop. l[4] carries the requested action.
        send(target, "XdndPosition",
             {static_cast<long>(window), 0, (10L << 16) | 10, CurrentTime, static_cast<long>(atom(action))});
    }
    void drop(Window target) { send(target, "XdndDrop", {static_cast<long>(window), 0, CurrentTime, 0, 0}); }
    void leave(Window target) { send(target, "XdndLeave", {static_cast<long>(window), 0, 0, 0, 0}); }

    // Handles what arrived for the source.
    void pump()
    {
        // Once the window has vanished nothing more is read, so later messages stay queued.
        while (window != 0 && XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus"))
            {
                // Every status is kept; the tests look at the last one.
                statuses.push_back(
                    {(event.xclient.data.l[1] & 1) != 0, static_cast<Atom>(event.xclient.data.l[4])});
            }
            else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished"))
            {
                isFinished = true;
                // XdndFinished carries the accept flag in bit 0 of l[1] and the action performed
                // in l[2]; the tests expect None there when the drop was not taken.
                isTaken = (event.xclient.data.l[1] & 1) != 0;
                finishedAction = static_cast<Atom>(event.xclient.data.l[2]);
            }
            else if (event.type == SelectionRequest)
            {
                answer(event.xselectionrequest);
            }
        }
    }

    // Repeated calls do nothing, because window is set to 0 after the first.
    void vanish()
    {
        if (window != 0)
        {
            XDestroyWindow(display, window);
            XSync(display, False);
            window = 0;
        }
    }

    // Set by a test before the drag; read by answer().
    Reply reply;
    std::vector<StatusSeen> statuses;
    // Target names in the order requested; an empty list shows the target never asked for the
    // data.
    std::vector<std::string> requestedTypes;
    bool isFinished = false;
    bool isTaken = false;
    Atom finishedAction = None;

private:
    // words must hold at least five entries, one per data slot of the 32-bit client message. XSync
    // flushes each message so it reaches the server before the test's next step.
    void send(Window target, const char* type, std::vector<long> words)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        for (std::size_t i = 0; i < 5; ++i)
        {
            event.xclient.data.l[i] = words[i];
        }
        XSendEvent(display, target, False, NoEventMask, &event);
        XSync(display, False);
    }
    void answer(const XSelectionRequestEvent& request)
    {
        // The request is recorded before the mode is looked at, so even the Vanish case shows that
        // the data was asked for.
        char* name = XGetAtomName(display, request.target);
        requestedTypes.push_back(name != nullptr ? name : "");
        XFree(name);
        if (reply.mode == Reply::Mode::Vanish)
        {
            // No SelectionNotify goes out at all; the target must give up on its own time-out.
            vanish();
            return;
        }
        XEvent notice{};
        notice.xselection.type = SelectionNotify;
        notice.xselection.requestor = request.requestor;
        notice.xselection.selection = request.selection;
        notice.xselection.target = request.target;
        notice.xselection.time = request.time;
        // None in the notice means the conversion failed; Decline sends it unchanged.
        notice.xselection.property = None;
        if (reply.mode == Reply::Mode::Data)
        {
            const Atom type = reply.type != nullptr ? atom(reply.type) : request.target;
            const int unit = reply.format / 8;
            // The data is written to the requestor's window, under the property it named.
            XChangeProperty(display, request.requestor, request.property, type, reply.format, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(reply.bytes.data()),
                            static_cast<int>(reply.bytes.size() / unit));
            notice.xselection.property = reply.property != nullptr ? atom(reply.property) : request.property;
        }
        XSendEvent(display, request.requestor, False, NoEventMask, &notice);
        XSync(display, False);
    }

    Display* display;
    Window window = 0;
};

class X11Drop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "These tests need an X server and DISPLAY is unset.";
        // One connection held for the whole program keeps the server from resetting between
        // tests, when its last client leaves.
        static Display* const keeper = XOpenDisplay(nullptr);
        // A second connection of the test's own, used for the host window, the drag sources and
        // reading XdndAware.
        display = XOpenDisplay(nullptr);
        ASSERT_TRUE(keeper != nullptr && display != nullptr);
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 300, 200, 0, 0, 0);
        XMapWindow(display, host);
        XSync(display, False);
        // The frame is made inside the host's window like an editor opened by a host.
        frame = new GuiFrame(GuiRect(0, 0, 300, 200), platform::SystemWindow{host}, &owner);
        platform::x11::WindowFacts facts{};
        ASSERT_NE(nullptr, frame->getNativeWindow());
        ASSERT_TRUE(platform::x11::describeWindow(*frame->getNativeWindow(), facts));
        // The drag messages go to the frame's own X window, found through describeWindow, not to
        // the host's window.
        target = static_cast<Window>(facts.windowId);
        view = new DropRecordingView(GuiRect(0, 0, 300, 200));
        frame->addView(view);
    }
    // The frame is released before the host window under it is destroyed.
    void TearDown() override
    {
        if (frame != nullptr)
        {
            frame->release();
        }
        if (display != nullptr)
        {
            XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    // The host's idle calls and the source's event handling, until the condition holds or
    // the time is up.
    bool runUntil(DragSource& source, const std::function<bool()>& condition, int limitMs = 3000)
    {
        // Everything runs on this one thread: each round lets the frame handle its queue, then the
        // source answer what arrived, then checks the condition. False only once the deadline
        // passes.
        const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
        while (Clock::now() < deadline)
        {
            frame->dispatchPendingEvents();
            source.pump();
            if (condition())
            {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // A whole drag with the pointer over the window, where the frame looks for the view
    // to offer the drop to: enter with the types, one move asking for the action, the drop.
    void dragAndDrop(DragSource& source, const std::vector<const char*>& types,
                     const char* action = "XdndActionCopy")
    {
        // 150,100 is the middle of the 300 by 200 window, over the recording view.
        XWarpPointer(display, None, target, 0, 0, 0, 0, 150, 100);
        XSync(display, False);
        source.enter(target, types);
        source.position(target, action);
        // The drop is sent only after the target has answered the position with a status.
        ASSERT_TRUE(runUntil(source, [&] { return !source.statuses.empty(); })) << "no status came";
        source.drop(target);
    }

    // The protocol version the window announces; -1 when it announces none.
    long awareVersion()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long version = -1;
        // One 32-bit item of type ATOM is read; Xlib hands 32-bit property data back as longs,
        // hence the cast below.
        if (XGetWindowProperty(display, target, XInternAtom(display, "XdndAware", False), 0, 1, False,
                               XA_ATOM, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && count == 1)
        {
            version = *reinterpret_cast<long*>(data);
        }
        XFree(data);
        return version;
    }

    Display* display = nullptr;
    Window host = 0;
    Window target = 0;
    RecordingOwner owner;
    GuiFrame* frame = nullptr;
    DropRecordingView* view = nullptr;
};

TEST_F(X11Drop, WindowAnnouncesTheProtocolWhileDropsAreOn)
{
    EXPECT_EQ(5, awareVersion());
    // Turning drops off removes the XdndAware property.
    frame->setDropEnabled(false);
    EXPECT_EQ(-1, awareVersion());

    DragSource source(display);
    source.reply.bytes = "refused";
    dragAndDrop(source, {"text/plain"});
    // Even with drops off the drag is finished, refused, and the data is never requested.
    ASSERT_TRUE(runUntil(source, [&] { return source.isFinished; }));
    EXPECT_FALSE(source.statuses.back().isAccepted);
    EXPECT_FALSE(source.isTaken);
    EXPECT_TRUE(source.requestedTypes.empty());
    EXPECT_EQ(0, view->drops);

    frame->setDropEnabled(true);
    EXPECT_EQ(5, awareVersion());
}

TEST_F(X11Drop, TextIsPreferredOverFilesAndCountsItsTerminator)
{
    DragSource source(display);
    source.reply.bytes = "hello, drums \xE2\x99\xAA";
    // Four types go through XdndTypeList; text/plain is chosen over the URI list that comes first.
    dragAndDrop(source, {"text/uri-list", "image/png", "text/plain", "STRING"}, "XdndActionMove");
    ASSERT_TRUE(runUntil(source, [&] { return source.isFinished; }));
    EXPECT_TRUE(source.statuses.back().isAccepted);
    EXPECT_EQ(source.atom("XdndActionMove"), source.statuses.back().action);
    EXPECT_EQ((std::vector<std::string>{"text/plain"}), source.requestedTypes);
    ASSERT_EQ(1, view->drops);
    EXPECT_EQ(static_cast<std::int32_t>(platform::DropKind::Text), view->lastKind);
    EXPECT_EQ((std::vector<std::string>{source.reply.bytes}), view->strings);
    // The count includes a terminating byte: 16 bytes of text give 17.
    EXPECT_EQ(static_cast<std::int32_t>(source.reply.bytes.size() + 1), view->lastCount);
    EXPECT_TRUE(source.isTaken);
    EXPECT_EQ(source.atom("XdndActionMove"), source.finishedAction);
}

// A folder of its own with a file, a link to it and a dangling link.
class TempFolder
{
public:
    // mkdtemp replaces the X characters of the pattern with a new, unique directory name.
    TempFolder()
    {
        char pattern[] = "/tmp/thrummel-drop-XXXXXX";
        path = mkdtemp(pattern);
    }
    // rmdir only removes an empty folder, so every entry must have been made through file() or
    // link() to be listed here.
    ~TempFolder()
    {
        for (const std::string& made : files)
        {
            unlink(made.c_str());
        }
        rmdir(path.c_str());
    }
    std::string file(const std::string& name)
    {
        const std::string full = path + "/" + name;
        if (FILE* f = std::fopen(full.c_str(), "w"))
        {
            std::fclose(f);
        }
        files.push_back(full);
        return full;
    }
    std::string link(const std::string& name, const std::string& to)
    {
        const std::string full = path + "/" + name;
        EXPECT_EQ(0, symlink(to.c_str(), full.c_str()));
        files.push_back(full);
        return full;
    }
    std::string path;

private:
    std::vector<std::string> files;
};

// The expected paths: the file with its %20 decoded, the link replaced by the realpath of the
// file, and the dangling link kept as written; the http line is skipped, and the count is the
// number of paths, 3.
TEST_F(X11Drop, FileListArrivesAsLocalPathsWithLinksResolved)
{
    TempFolder folder;
    const std::string wav = folder.file("kick drum.wav");
    const std::string link = folder.link("latest", wav);
    const std::string dangling = folder.link("gone", folder.path + "/nothing");
    DragSource source(display);
    source.reply.bytes = "file://" + folder.path + "/kick%20drum.wav\r\n" + "http://example.com/a.wav\r\n" +
                         "file://" + link + "\r\n" + "file://localhost" + dangling + "\r\n";
    dragAndDrop(source, {"text/uri-list"}, "XdndActionCopy");
    ASSERT_TRUE(runUntil(source, [&] { return source.isFinished; }));
    ASSERT_EQ(1, view->drops);
    EXPECT_EQ(static_cast<std::int32_t>(platform::DropKind::Files), view->lastKind);
    char* realWav = realpath(wav.c_str(), nullptr);
    ASSERT_NE(nullptr, realWav);
    EXPECT_EQ((std::vector<std::string>{wav, realWav, dangling}), view->strings);
    std::free(realWav);
    EXPECT_EQ(3, view->lastCount);
    EXPECT_TRUE(source.isTaken);
    EXPECT_EQ(source.atom("XdndActionCopy"), source.finishedAction);
}

TEST_F(X11Drop, DropNobodyTakesTellsTheSourceToKeepItsData)
{
    // The view still gets the drop, but says it did not take it.
    view->isTaking = false;
    DragSource source(display);
    source.reply.bytes = "kept";
    dragAndDrop(source, {"text/plain"}, "XdndActionMove");
    ASSERT_TRUE(runUntil(source, [&] { return source.isFinished; }));
    EXPECT_EQ(1, view->drops);
    EXPECT_FALSE(source.isTaken);
    // When not taken, XdndFinished reports no action.
    EXPECT_EQ(static_cast<Atom>(None), source.finishedAction);
}

struct BrokenCase
{
    const char* label;
    std::vector<const char*> types;
    Reply reply;
};

TEST_F(X11Drop, BrokenOrHostileDropsAreRefusedAndTheNextOneWorks)
{
    // 2u << 20 is 2 MiB of text.
    const std::string huge(2u << 20, 'x');
    // In order: no offered type is accepted; the conversion fails; empty data; too much data; data
    // claiming to come in INCR increments, one 32-bit unit; text in 32-bit units; bytes that are
    // not valid UTF-8; a notice pointing at the frame's own XdndAware property; a URI list with no
    // local file.
    const BrokenCase cases[] = {
        {"no type of ours", {"image/png"}, {Reply::Mode::Data, "png", nullptr, 8}},
        {"conversion declined", {"text/plain"}, {Reply::Mode::Decline, "", nullptr, 8}},
        {"no bytes", {"text/plain"}, {Reply::Mode::Data, "", nullptr, 8}},
        {"more than a drop may carry", {"text/plain"}, {Reply::Mode::Data, huge, nullptr, 8}},
        {"sent in increments", {"text/plain"}, {Reply::Mode::Data, std::string(4, '\0'), "INCR", 32}},
        {"32-bit units", {"text/plain"}, {Reply::Mode::Data, std::string(8, 'a'), nullptr, 32}},
        {"text that is not UTF-8", {"text/plain"}, {Reply::Mode::Data, "caf\xE9", nullptr, 8}},
        {"answer names the window's own property",
         {"text/plain"},
         {Reply::Mode::Data, "x", "ATOM", 8, "XdndAware"}},
        {"list without a usable file URI",
         {"text/uri-list"},
         {Reply::Mode::Data, "http://example.com/a\r\nfile:///a%zz\r\nfile://elsewhere/b\r\n", nullptr, 8}},
    };
    // Each case uses a fresh source, and the view's drop count must stay at 0 across all of them.
    for (const BrokenCase& c : cases)
    {
        SCOPED_TRACE(c.label);
        DragSource source(display);
        source.reply = c.reply;
        dragAndDrop(source, c.types);
        ASSERT_TRUE(runUntil(source, [&] { return source.isFinished; }));
        EXPECT_FALSE(source.isTaken);
        EXPECT_EQ(0, view->drops);
    }
    // XdndAware still holds 5 after the case whose answer named it.
    EXPECT_EQ(5, awareVersion());
    DragSource source(display);
    source.reply.bytes = "after all that";
    dragAndDrop(source, {"text/plain"});
    ASSERT_TRUE(runUntil(source, [&] { return source.isFinished; }));
    EXPECT_TRUE(source.isTaken);
    EXPECT_EQ((std::vector<std::string>{"after all that"}), view->strings);
}

// The source's window goes away once it has been asked for the data: nobody answers, the
// window gives the drop up after its time-out, and takes the next drag.
TEST_F(X11Drop, SourceVanishingMidDropIsGivenUp)
{
    {
        // The inner block destroys this source before the next one is made.
        DragSource source(display);
        source.reply.mode = Reply::Mode::Vanish;
        dragAndDrop(source, {"text/plain"});
        // The source vanishes inside its answer to this request.
        ASSERT_TRUE(runUntil(source, [&] { return !source.requestedTypes.empty(); }));
        // Past the window's time-out for the data.
        runUntil(
            source, [] { return false; }, 2300);
        EXPECT_EQ(0, view->drops);
        // The frame stays open after the lost drop.
        EXPECT_TRUE(frame->isOpen());
    }
    DragSource next(display);
    next.reply.bytes = "next";
    dragAndDrop(next, {"text/plain"});
    ASSERT_TRUE(runUntil(next, [&] { return next.isFinished; }));
    EXPECT_TRUE(next.isTaken);
    EXPECT_EQ(1, view->drops);
}

TEST_F(X11Drop, FrameRefusesADropWhileATextEntryEdits)
{
    // A plain view given the focus is enough for the frame to refuse the drop.
    auto* editing = new GuiView(GuiRect(0, 0, 10, 10));
    frame->addView(editing);
    frame->setFocusView(editing);
    DragSource source(display);
    source.reply.bytes = "typed";
    dragAndDrop(source, {"text/plain"});
    ASSERT_TRUE(runUntil(source, [&] { return source.isFinished; }));
    EXPECT_FALSE(source.isTaken);
    EXPECT_EQ(0, view->drops);
    // The focus is cleared before TearDown releases the frame.
    frame->setFocusView(nullptr);
}

} // namespace
