// The editor's costs on the user-interface thread, in a window in memory drawn on the
// software surface: opening it, an idle call with nothing to redraw, a full repaint of the
// 500 x 350 window, and one pass of a slider's drag (value, host automation, the slider's
// redraw, the idle pump).
#include "editor/CrusherEditor.h"
#include "effect/CrusherParam.h"
#include "gui/GuiFrame.h"
#include "gui/controls/VerticalSlider.h"
#include "host/EffectBaseExt.h"
#include "host/PluginModule.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"

#include <benchmark/benchmark.h>

// Heap allocations of the whole program so far (AllocationCounter.cpp).
long allocationCount();

namespace
{

// Passes of a drag that moved the value, as the host hears them.
long gAutomations = 0;

VstIntPtr benchHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    if (opcode == audioMasterAutomate)
    {
        ++gAutomations;
    }
    return opcode == audioMasterVersion ? 2400 : 0;
}

int gHostWindow; // any non-null handle stands for the host's window

// An instance on the in-memory window system and scripted input.
class EditorInstance
{
public:
    EditorInstance()
    {
        platform::setWindowSystem(&windows);
        platform::setInput(&input);
        effect = pluginMain(benchHost);
    }
    ~EditorInstance()
    {
        dispatch(effClose);
        platform::setInput(nullptr);
        platform::setWindowSystem(nullptr);
    }
    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }
    // Opens the editor and lets the window system's first paint happen.
    platform::HeadlessWindow* open()
    {
        dispatch(effEditOpen, &gHostWindow);
        platform::HeadlessWindow* window = windows.newestWindow();
        window->paint({0, 0, window->getWidth(), window->getHeight()});
        return window;
    }
    CrusherEditor* editor() const
    {
        auto* object = static_cast<EffectBaseExt*>(static_cast<EffectBase*>(effect->object));
        return static_cast<CrusherEditor*>(object->getEditor());
    }

    platform::HeadlessWindowSystem windows;
    platform::ScriptedInput input;
    AEffect* effect = nullptr;
};

void BM_OpenEditor(benchmark::State& state)
{
    EditorInstance instance;
    for (auto _ : state)
    {
        instance.dispatch(effEditOpen, &gHostWindow);
        state.PauseTiming();
        instance.dispatch(effEditClose);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

// "surfaces" counts the drawing surfaces taken per call: it must stay 0.
void BM_IdleWithNothingToRedraw(benchmark::State& state)
{
    EditorInstance instance;
    platform::HeadlessWindow* window = instance.open();
    instance.dispatch(effEditIdle);
    const int before = window->surfaceAcquisitions();
    for (auto _ : state)
    {
        instance.dispatch(effEditIdle);
    }
    state.counters["surfaces"] =
        benchmark::Counter(window->surfaceAcquisitions() - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleWithNothingToRedraw)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state)
{
    EditorInstance instance;
    platform::HeadlessWindow* window = instance.open();
    for (auto _ : state)
    {
        window->paint({0, 0, 500, 350});
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// Presses that drag the long pre-quantize slider over its whole travel and back; the rate
// is of passes that moved the value (each one automation request to the host), and
// "allocations" counts the heap allocations per such pass (the press's own context and the
// script included). The pump's 4 ms sleep does not count: the in-memory window system only
// adds it up.
void BM_SliderDragPass(benchmark::State& state)
{
    constexpr int kPasses = 274; // 137 pixels down, 137 up
    EditorInstance instance;
    platform::HeadlessWindow* window = instance.open();
    GuiRect bounds;
    instance.editor()->sliderFor(kPreQuantization)->getBounds(bounds);
    const std::int32_t x = bounds.left + 16;
    // A pass reads the buttons (six polls) and the pointer (one) from the script, at least.
    constexpr std::uint32_t kPollsPerPass = 7;
    const long automationsBefore = gAutomations;
    long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::uint32_t at = instance.input.now();
        instance.input.setCursor(x, 95);
        instance.input.setKeyDown(platform::InputKey::LeftButton, true);
        for (int pass = 1; pass <= kPasses; ++pass)
        {
            const int along = pass <= kPasses / 2 ? pass : kPasses - pass;
            instance.input.cursorAt(at + pass * kPollsPerPass, x, 95 + along);
        }
        instance.input.keyAt(at + (kPasses + 1) * kPollsPerPass, platform::InputKey::LeftButton, false);
        state.ResumeTiming();
        const long allocationsBefore = allocationCount();
        window->press(platform::PressButton::Left, x, 95);
        allocations += allocationCount() - allocationsBefore;
    }
    const long passes = gAutomations - automationsBefore;
    state.SetItemsProcessed(passes);
    state.counters["allocations"] = passes > 0 ? static_cast<double>(allocations) / passes : 0.0;
}
BENCHMARK(BM_SliderDragPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
