// Hosts initialise COM on their own threads, in the mode they need, and spread an instance's
// life over those threads: made on a loading thread, its editor opened and the instance ended
// on the user-interface thread. The editor initialises OLE for its drops; whatever the order,
// every host thread's own initialisation must be left as the host made it. Needs an X display
// under Wine (scripts/with-xvfb starts a virtual one).
#include "tests/reliability/Rig.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/TestHost.h"
#include "tests/support/Win32TestHost.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <ole2.h>

#include <windows.h>

namespace
{

class EditorOle : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(entryFor(EntrySource::Library), nullptr) << PluginLibrary::builtPath();
        ASSERT_TRUE(hasDisplay()) << "These cases make real windows: run them with DISPLAY set.";
    }

    TestHost host;
};

// The host initialised OLE on its user-interface thread once; the instance was made on a
// loading thread. Opening, closing and ending it on the user-interface thread must leave that
// thread initialised once: a second initialisation there answers S_FALSE (already done).
TEST_F(EditorOle, InstanceMadeOnAnotherThreadLeavesTheHostsInitialisation)
{
    HRESULT again = E_FAIL;
    onFreshThread(
        [&]
        {
            const HRESULT own = OleInitialize(nullptr);
            AEffect* record = nullptr;
            onFreshThread([&] { record = entryFor(EntrySource::Library)(TestHost::callback); });
            if (record != nullptr)
            {
                PluginInstance instance(record);
                HWND window = createTestHostWindow(WS_OVERLAPPEDWINDOW, 30, 30, 640, 480);
                instance.dispatch(effEditOpen, 0, 0, window);
                pumpThreadMessages();
                instance.dispatch(effEditIdle);
                instance.dispatch(effEditClose);
                instance.close();
                DestroyWindow(window);
                pumpThreadMessages();
            }
            again = OleInitialize(nullptr);
            if (SUCCEEDED(again))
            {
                OleUninitialize();
            }
            if (SUCCEEDED(own))
            {
                OleUninitialize();
            }
        });
    EXPECT_EQ(again, S_FALSE) << "the host's own initialisation was undone";
}

// The host put its thread in the multithreaded apartment, where OLE cannot be initialised:
// the plug-in's attempts fail, and it must not then undo the host's own initialisation.
TEST_F(EditorOle, MultithreadedHostThreadKeepsItsApartment)
{
    HRESULT again = E_FAIL;
    onFreshThread(
        [&]
        {
            const HRESULT own = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            {
                PluginInstance instance(entryFor(EntrySource::Library));
                instance.dispatch(effEditOpen);
                instance.dispatch(effEditIdle);
                instance.dispatch(effEditClose);
            }
            again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            if (SUCCEEDED(again))
            {
                CoUninitialize();
            }
            if (SUCCEEDED(own))
            {
                CoUninitialize();
            }
        });
    EXPECT_EQ(again, S_FALSE) << "the host's own initialisation was undone";
}

} // namespace
