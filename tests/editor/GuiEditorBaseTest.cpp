// The editor base through an instance of the plug-in: the idle pump's rhythm on a clock the
// test holds, the guard against a host that idles the editor from its own idle call, the knob
// mode shared by all editors, and what the base hands to its frame.
#include "gui/GuiBitmap.h"
#include "gui/KeyCode.h"
#include "gui/controls/VerticalSlider.h"
#include "tests/editor/EditorRig.h"

namespace
{

class EditorBase : public EditorRig
{
protected:
    int hostIdles() const { return static_cast<int>(host.requestsWith(audioMasterIdle).size()); }
    void pump() { editor->getFrame()->runIdleTasks(); }
};

TEST_F(EditorBase, IdlePumpHoldsBackUntilWithin50MsOfThe100MsDeadline)
{
    openEditor();
    input.isClockManual = true;
    input.manualMs = 20000;

    pump(); // a full pass: idle, pending events, the host's idle call
    EXPECT_EQ(hostIdles(), 1);
    EXPECT_EQ(windows.sleptMs, 0u);
    const int dispatches = window->dispatchCalls();

    struct Step
    {
        std::uint32_t afterMs;
        bool isFullPass;
    };
    // Each early call sleeps 4 ms first; a call 46 ms after a full pass is 50 ms short of
    // the deadline once it has slept, and goes through.
    const Step steps[] = {{10, false}, {45, false}, {46, true}, {46 + 4 + 100, true}, {46 + 4 + 200, true}};
    std::uint32_t lastPassMs = 20000;
    int expectedIdles = 1;
    std::uint32_t expectedSleep = 0;
    int expectedDispatches = dispatches;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.afterMs);
        input.manualMs = 20000 + step.afterMs;
        const bool isEarly = input.manualMs < lastPassMs + 100;
        pump();
        expectedSleep += isEarly ? 4 : 0;
        if (step.isFullPass)
        {
            ++expectedIdles;
            ++expectedDispatches;
            lastPassMs = input.manualMs + (isEarly ? 4 : 0);
        }
        EXPECT_EQ(windows.sleptMs, expectedSleep);
        EXPECT_EQ(hostIdles(), expectedIdles);
        EXPECT_EQ(window->dispatchCalls(), expectedDispatches);
    }
}

// Before the window system's first paint the window is still black; the pump lets the
// queued paint through and the panel appears.
TEST_F(EditorBase, IdlePumpLetsAQueuedPaintThrough)
{
    ASSERT_EQ(instance->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kHostWindow)), 1);
    window = windows.newestWindow();
    ASSERT_NE(window, nullptr);
    window->queuePaint({0, 0, 20, 20});
    EXPECT_EQ(window->pixel(5, 5), 0u);
    pump();
    EXPECT_EQ(window->dispatchCalls(), 1);
    EXPECT_NE(window->pixel(5, 5), 0u);
}

// A host whose audioMasterIdle handler calls effEditIdle must get an immediate return: the
// nested call neither clears the pending refresh nor draws nor calls the host again.
TEST_F(EditorBase, HostIdlingTheEditorFromItsIdleCallGetsAnImmediateReturn)
{
    openEditor();
    input.isClockManual = true;
    input.manualMs += 1000;
    bool wasPendingAfterNestedIdle = false;
    int nestedAcquisitions = -1;
    host.answer = [&](const HostRequest& request) -> VstIntPtr
    {
        if (request.opcode == audioMasterIdle)
        {
            setParameter(kInputGain, 0.25f); // a slider to redraw and a refresh to run
            const int before = window->surfaceAcquisitions();
            instance->dispatch(effEditIdle);
            wasPendingAfterNestedIdle = editor->isUpdatePending();
            nestedAcquisitions = window->surfaceAcquisitions() - before;
        }
        return 0;
    };
    pump();
    host.answer = nullptr;
    EXPECT_EQ(host.requestsWith(audioMasterIdle).size(), 1u);
    EXPECT_TRUE(wasPendingAfterNestedIdle);
    EXPECT_EQ(nestedAcquisitions, 0);
    // Outside the pump the same request does its work.
    instance->dispatch(effEditIdle);
    EXPECT_FALSE(editor->isUpdatePending());
    EXPECT_FALSE(editor->sliderFor(kInputGain)->needsRedraw());
}

TEST_F(EditorBase, KnobModeIsSharedByEveryEditorOfTheProcess)
{
    PluginInstance other(entryFor(EntrySource::InProcess));
    ASSERT_TRUE(other);
    EXPECT_EQ(instance->dispatch(effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(GuiEditorBase::getKnobMode(), 2);
    EXPECT_EQ(other.dispatch(effSetEditKnobMode, 0, 1), 1);
    EXPECT_EQ(GuiEditorBase::getKnobMode(), 1);
}

// Keys go to the frame while open: with no slider dragged yet, the output-gain slider, the
// last one added that uses arrows, takes them and reports the change.
TEST_F(EditorBase, KeysReachTheFrameOnlyWhileOpen)
{
    EXPECT_EQ(instance->dispatch(effEditKeyDown, 0, kVirtualKeyDown), -1);
    EXPECT_EQ(instance->dispatch(effEditKeyUp, 0, kVirtualKeyDown), -1);
    openEditor();
    EXPECT_EQ(instance->dispatch(effEditKeyDown, 0, kVirtualKeyDown), 1);
    const auto automated = host.requestsWith(audioMasterAutomate);
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_EQ(automated[0].index, kOutputGain);
    EXPECT_FLOAT_EQ(automated[0].opt, 0.9f);
    EXPECT_FLOAT_EQ(getParameter(kOutputGain), 0.9f);
    EXPECT_EQ(instance->dispatch(effEditKeyDown, 'a', 0), -1);
    instance->dispatch(effEditClose);
    EXPECT_EQ(instance->dispatch(effEditKeyDown, 0, kVirtualKeyDown), -1);
}

TEST_F(EditorBase, WheelAndDrawGoToTheFrameWhileOpen)
{
    EXPECT_FALSE(editor->mouseWheel(1.0f));
    editor->draw(nullptr); // closed: nothing to draw on, nothing happens
    openEditor();
    input.setCursor(60, 120); // over the input-gain slider
    EXPECT_TRUE(editor->mouseWheel(-1.0f));
    EXPECT_FLOAT_EQ(getParameter(kInputGain), 0.9f);
    const int acquisitions = window->surfaceAcquisitions();
    editor->draw(nullptr);
    EXPECT_EQ(window->surfaceAcquisitions(), acquisitions + 1);
}

// The editor keeps the window system's per-editor hold (OLE on Windows) from construction
// to destruction, open or closed; and an instance closed with its editor open takes the
// frame, its window and every bitmap with it.
TEST_F(EditorBase, InstanceClosedWithTheEditorOpenLeavesNothingBehind)
{
    EXPECT_EQ(windows.openEditorSessions(), 1);
    openEditor();
    EXPECT_EQ(windows.openWindows(), 1);
    instance->close();
    EXPECT_EQ(windows.openWindows(), 0);
    EXPECT_EQ(windows.openSessions(), 0);
    EXPECT_EQ(windows.openEditorSessions(), 0);
    for (std::int32_t id = 201; id <= 207; ++id)
    {
        EXPECT_EQ(GuiBitmap::countAlive(id), 0) << id;
    }
}

} // namespace
