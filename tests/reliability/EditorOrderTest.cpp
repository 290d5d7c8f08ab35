// What hosts do to a plug-in's editor, beyond open, idle, close: they ask for the rectangle
// first, open and close it constantly, open it twice, close what they never opened, idle a
// closed editor, destroy their own window before closing the editor, end the instance with
// the editor open, keep several editors open at once and call the editor from a thread other
// than the one that made the instance. Every order runs against each kind of parent window
// the build offers (none, the headless window, the system's real windows), must leave the
// editor working, and must give back every window, connection, descriptor, window class,
// bitmap and heap block it took.
#include "tests/reliability/EditorParents.h"
#include "tests/reliability/Rig.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/TestHost.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

class EditorOrder : public ::testing::TestWithParam<ParentKindId>
{
public:
    static void SetUpTestSuite() { AllocationProbe::watch(builtLibrary().nativeHandle()); }

protected:
    void SetUp() override
    {
        ASSERT_NE(entryFor(EntrySource::Library), nullptr) << PluginLibrary::builtPath();
        kind = makeParentKind(GetParam());
        ASSERT_NE(kind, nullptr);
        ASSERT_EQ(kind->problem(), "");
        // One editor through its whole life first, so that what the libraries set up once per
        // process (font caches, the connection's tables) is behind the figures a case takes.
        auto instance = newInstance();
        sessionInNewWindow(*instance);
    }
    void TearDown() override { kind.reset(); }

    std::unique_ptr<PluginInstance> newInstance()
    {
        auto instance = std::make_unique<PluginInstance>(kind->entry());
        EXPECT_TRUE(*instance);
        return instance;
    }
    void open(PluginInstance& instance, void* parent)
    {
        EXPECT_EQ(instance.dispatch(effEditOpen, 0, 0, parent), 1);
    }
    // The host's message loop, then its idle call.
    void idle(PluginInstance& instance)
    {
        kind->pump();
        instance.dispatch(effEditIdle);
    }
    void close(PluginInstance& instance)
    {
        instance.dispatch(effEditClose);
        kind->pump();
    }
    // The editor's windows inside a parent while it was open, and after it was closed.
    struct Session
    {
        int whileOpen;
        int afterClose;
    };
    // A whole editor session in a new host window of the calling thread.
    Session sessionInNewWindow(PluginInstance& instance)
    {
        void* parent = kind->makeParent();
        open(instance, parent);
        for (int i = 0; i < 3; ++i)
        {
            idle(instance);
        }
        Session session{childrenOf(parent), 0};
        close(instance);
        session.afterClose = childrenOf(parent);
        kind->destroyParent(parent);
        return session;
    }
    void expectWholeSession(const Session& session)
    {
        EXPECT_EQ(session.whileOpen, windows(1));
        EXPECT_EQ(session.afterClose, windows(0));
    }
    // The editor's windows inside parent, or -1 where the kind has no windows to count.
    int childrenOf(void* parent)
    {
        const std::optional<int> count = kind->childrenOf(parent);
        return count ? *count : -1;
    }
    // The count a kind with windows must show; the null kind shows -1 whatever happens.
    int windows(int count) const { return GetParam() == ParentKindId::Null ? -1 : count; }
    void runSeveralEditors(int count);
    Figures figures(bool isResidentCompared = false)
    {
        Figures taken = processFigures(isResidentCompared);
        kind->addFigures(taken);
        return taken;
    }

    TestHost host;
    std::unique_ptr<ParentKind> kind;
};

// Hosts size the window they give the editor before they open it.
TEST_P(EditorOrder, RectangleIsReadyBeforeTheEditorOpens)
{
    auto instance = newInstance();
    ERect* before = nullptr;
    EXPECT_EQ(instance->dispatch(effEditGetRect, 0, 0, &before), 1);
    ASSERT_NE(before, nullptr);
    const ERect want{0, 0, 350, 500};
    EXPECT_EQ(before->top, want.top);
    EXPECT_EQ(before->left, want.left);
    EXPECT_EQ(before->bottom, want.bottom);
    EXPECT_EQ(before->right, want.right);

    void* parent = kind->makeParent();
    open(*instance, parent);
    idle(*instance);
    EXPECT_EQ(childrenOf(parent), windows(1));
    ERect* whileOpen = nullptr;
    EXPECT_EQ(instance->dispatch(effEditGetRect, 0, 0, &whileOpen), 1);
    ASSERT_NE(whileOpen, nullptr);
    EXPECT_EQ(whileOpen->bottom - whileOpen->top, want.bottom);
    EXPECT_EQ(whileOpen->right - whileOpen->left, want.right);
    close(*instance);
    kind->destroyParent(parent);
}

// The sanitizers make every cycle many times slower. The counts are exact, so a leak of one
// block, descriptor or window per cycle shows after a few cycles as it does after a thousand;
// resident memory, the one figure that needs the long run, is not compared under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kCycles = 100;
#else
constexpr int kCycles = 1000;
#endif

TEST_P(EditorOrder, OpenIdleCloseAThousandTimesLeavesNothingBehind)
{
    auto instance = newInstance();
    void* parent = kind->makeParent();
    const auto cycle = [&]
    {
        open(*instance, parent);
        idle(*instance);
        const int whileOpen = childrenOf(parent);
        close(*instance);
        const int afterClose = childrenOf(parent);
        EXPECT_EQ(whileOpen, windows(1));
        EXPECT_EQ(afterClose, windows(0));
        return !HasFailure();
    };
    // Warm-up: what the first cycles of an instance set up for good.
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(cycle()) << "warm-up cycle " << i;
    }
    const Figures before = figures(true);
    for (int i = 0; i < kCycles; ++i)
    {
        ASSERT_TRUE(cycle()) << "cycle " << i;
    }
    const Figures after = figures(true);
    const std::string report = describeFigures(before, after);
    std::printf("Resources over %d cycles, %s: %s\n", kCycles, parentKindName(GetParam()).c_str(),
                report.c_str());
    RecordProperty("resources", report);
    expectFlat(before, after);
    kind->destroyParent(parent);
}

// A host that reopens the editor without closing it, in the same window or in another one:
// the editor moves, and only one window of it exists at any time.
TEST_P(EditorOrder, OpenedTwiceWithoutClose)
{
    auto instance = newInstance();
    void* first = kind->makeParent();
    void* second = kind->makeParent();
    const Figures before = figures();
    open(*instance, first);
    idle(*instance);
    open(*instance, first);
    idle(*instance);
    EXPECT_EQ(childrenOf(first), windows(1)) << "opened twice in one window";
    open(*instance, second);
    idle(*instance);
    EXPECT_EQ(childrenOf(first), windows(0)) << "reopened in another window";
    EXPECT_EQ(childrenOf(second), windows(1));
    close(*instance);
    EXPECT_EQ(childrenOf(second), windows(0));
    expectFlat(before, figures());
    kind->destroyParent(first);
    kind->destroyParent(second);
}

// Closing a closed editor and idling it ask nothing of the host and leave it ready to open.
TEST_P(EditorOrder, ClosedAndIdledWhileNotOpen)
{
    auto instance = newInstance();
    void* parent = kind->makeParent();
    const Figures before = figures();
    host.clearRequests();
    instance->dispatch(effEditClose);
    instance->dispatch(effEditIdle);
    instance->dispatch(effEditClose);
    instance->dispatch(effEditIdle);
    EXPECT_TRUE(host.requests().empty()) << "never opened";
    EXPECT_EQ(childrenOf(parent), windows(0));

    open(*instance, parent);
    idle(*instance);
    EXPECT_EQ(childrenOf(parent), windows(1));
    close(*instance);
    host.clearRequests();
    for (int i = 0; i < 3; ++i)
    {
        instance->dispatch(effEditIdle);
        instance->dispatch(effEditClose);
    }
    EXPECT_TRUE(host.requests().empty()) << "closed";
    EXPECT_EQ(childrenOf(parent), windows(0));
    expectFlat(before, figures());

    open(*instance, parent);
    idle(*instance);
    EXPECT_EQ(childrenOf(parent), windows(1)) << "opened again";
    close(*instance);
    kind->destroyParent(parent);
}

// Hosts close their window in every order: the editor's window goes with its parent, the
// editor idles and closes without touching it again, and opens normally in a new window. A
// host that reopens the editor in the window it destroyed gets an editor that shows nothing,
// and the failure stays the plug-in's own: nothing reaches the host's error handling.
TEST_P(EditorOrder, HostDestroysItsWindowBeforeClosingTheEditor)
{
    for (const bool idlesBetween : {true, false})
    {
        SCOPED_TRACE(idlesBetween ? "idled between" : "closed at once");
        auto instance = newInstance();
        const Figures before = figures();
        void* parent = kind->makeParent();
        open(*instance, parent);
        idle(*instance);
        EXPECT_EQ(childrenOf(parent), windows(1));
        kind->destroyParent(parent);
        if (idlesBetween)
        {
            idle(*instance);
            idle(*instance);
        }
        close(*instance);
        open(*instance, parent);
        idle(*instance);
        close(*instance);
        {
            SCOPED_TRACE("opened in a new window");
            expectWholeSession(sessionInNewWindow(*instance));
        }
        expectFlat(before, figures());
    }
}

// Hosts that tear down in a hurry end the instance with its editor open.
TEST_P(EditorOrder, InstanceClosedWithTheEditorOpen)
{
    const Figures before = figures();
    {
        auto instance = newInstance();
        void* parent = kind->makeParent();
        open(*instance, parent);
        idle(*instance);
        EXPECT_EQ(childrenOf(parent), windows(1));
        EXPECT_EQ(instance->close(), 1);
        kind->pump();
        EXPECT_EQ(childrenOf(parent), windows(0));
        kind->destroyParent(parent);
    }
    expectFlat(before, figures());
}

// Several instances with their editors open at once, each in a host window of its own,
// closed in an order of their own: each editor keeps its window until it is closed itself.
void EditorOrder::runSeveralEditors(int count)
{
    std::vector<std::unique_ptr<PluginInstance>> instances;
    std::vector<void*> parents;
    for (int i = 0; i < count; ++i)
    {
        instances.push_back(newInstance());
        parents.push_back(kind->makeParent());
        open(*instances[i], parents[i]);
    }
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < count; ++i)
        {
            instances[i]->get()->setParameter(instances[i]->get(), kCutoff, 0.1f * static_cast<float>(i));
            idle(*instances[i]);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ(childrenOf(parents[i]), windows(1)) << "editor " << i;
    }
    // The odd ones first, then the even ones, the others idling in between.
    std::vector<bool> isOpen(count, true);
    for (const int first : {1, 0})
    {
        for (int i = first; i < count; i += 2)
        {
            close(*instances[i]);
            isOpen[i] = false;
            for (int other = 0; other < count; ++other)
            {
                if (isOpen[other])
                {
                    idle(*instances[other]);
                }
                EXPECT_EQ(childrenOf(parents[other]), windows(isOpen[other] ? 1 : 0))
                    << "editor " << other << " after closing " << i;
            }
        }
    }
    for (void* parent : parents)
    {
        kind->destroyParent(parent);
    }
}

TEST_P(EditorOrder, SeveralEditorsOpenAtOnce)
{
    for (const int count : {2, 8})
    {
        SCOPED_TRACE(std::to_string(count) + " editors");
        // The drawing code keeps a bounded store of freed blocks for the next objects of their
        // kind: a first round fills it as far as this many editors need, and a second round
        // must then leave everything as it found it.
        runSeveralEditors(count);
        const Figures before = figures();
        runSeveralEditors(count);
        expectFlat(before, figures());
    }
}

// The host's user-interface thread is often not the thread that called the library's main:
// the editor opens, idles and closes there, in host windows of that thread, and afterwards
// on the creating thread again. (A single-threaded program runs every part on its one
// thread.)
TEST_P(EditorOrder, EditorOpenedOnAnotherThreadThanTheInstance)
{
    auto instance = newInstance();
    const auto sessionsOnBothThreads = [&]
    {
        Session elsewhere{-2, -2};
        onFreshThread([&] { elsewhere = sessionInNewWindow(*instance); });
        expectWholeSession(elsewhere);
        SCOPED_TRACE("on the creating thread");
        expectWholeSession(sessionInNewWindow(*instance));
    };
    // What the runtime or the library makes once per process, for its first thread other
    // than the main one or a first use, stays for good (under Wine, a run of this case alone
    // showed nine blocks more, and one after the other cases): a first round pays for that,
    // and a second round must leave everything as it found it.
    sessionsOnBothThreads();
    const Figures before = figures();
    sessionsOnBothThreads();
    expectFlat(before, figures());
}

std::vector<ParentKindId> kindsOfThisBuild()
{
#if defined(THR_NATIVE_PARENTS)
    return {ParentKindId::Null, ParentKindId::Headless, ParentKindId::Native};
#else
    return {ParentKindId::Null, ParentKindId::Headless};
#endif
}

INSTANTIATE_TEST_SUITE_P(Parents, EditorOrder, ::testing::ValuesIn(kindsOfThisBuild()),
                         [](const ::testing::TestParamInfo<ParentKindId>& info)
                         { return parentKindName(info.param); });

} // namespace
