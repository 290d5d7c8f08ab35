// Cost of the controls as the editor uses them, on a headless window of the editor's size
// drawn with the build's own surface: one pass of a slider drag (value, listener redrawing
// the slider at once, mouse read, idle pump) and one redraw of the whole set of controls.
#include "gui/FrameOwner.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"
#include "gui/controls/ControlListener.h"
#include "gui/controls/StepSwitch.h"
#include "gui/controls/TextEditDisplay.h"
#include "gui/controls/ToggleButton.h"
#include "gui/controls/VerticalSlider.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"

#include <benchmark/benchmark.h>

namespace
{

// Each timed drag ends once the owner's idle pump has run this many times, so one iteration costs
// this many passes.
constexpr int kPassesPerDrag = 1000;

// Moves the pointer on every idle pump and lets go of the button after kPassesPerDrag
// passes.
class BenchOwner : public FrameOwner
{
public:
    // Keeps a reference, so the input must outlive the owner; EditorWindow declares its input
    // before its owner for this reason.
    explicit BenchOwner(platform::ScriptedInput& newInput)
        : input(newInput)
    {
    }
    void idlePump() override
    {
        ++passes;
        // The pointer cycles through y 95 to 155: pass 1 gives 96, pass 60 gives 155, pass 61
        // wraps back to 95. That keeps it within the first slider's rectangle, which runs from 90
        // to 163.
        input.setCursor(30, 95 + passes % 61);
        // Letting go of the button here is what ends the drag. sliderDragPass resets passes before
        // every press, so each iteration gets the full count.
        if (passes == kPassesPerDrag)
        {
            input.setKeyDown(platform::InputKey::LeftButton, false);
        }
    }
    void beginEdit(std::int32_t) override {}
    void endEdit(std::int32_t) override {}
    // The ticks stay at 0, so nothing in the pass depends on elapsed time.
    std::uint32_t getTicks() override { return 0; }
    bool canHostResize() override { return false; }
    bool requestHostResize(std::int32_t, std::int32_t) override { return false; }

    platform::ScriptedInput& input;
    int passes = 0;
};

// Redraws the control at once, as the editor does.
class RedrawingListener : public ControlListener
{
public:
    void valueChanged(DrawContext* context, GuiControl* control) override
    {
        // A null context draws nothing, so only a change made with a context to draw on costs a
        // redraw.
        if (context != nullptr)
        {
            control->draw(context);
        }
    }
};

// The editor's window: nine sliders with their readouts, two toggles and the switch.
struct EditorWindow
{
    // Members are built in declaration order, and owner binds to input. Destruction runs in
    // reverse, so the window system and input outlive the owner.
    platform::HeadlessWindowSystem windows;
    platform::ScriptedInput input;
    BenchOwner owner{input};
    RedrawingListener listener;
    GuiFrame* frame = nullptr;
    platform::HeadlessWindow* window = nullptr;
    VerticalSlider* firstSlider = nullptr;

    EditorWindow()
    {
        // Both hooks are set before the frame is built, so its window is created on the headless
        // system and newestWindow returns it.
        platform::setWindowSystem(&windows);
        platform::setInput(&input);
        frame = new GuiFrame(GuiRect(0, 0, 500, 350), platform::SystemWindow{1}, &owner);
        window = windows.newestWindow();
        GuiBitmap* handle = new GuiBitmap(30, 12);
        GuiBitmap* track = new GuiBitmap(32, 73);
        GuiBitmap* toggleImages = new GuiBitmap(30, 30);
        GuiBitmap* strip = new GuiBitmap(80, 120);
        for (int i = 0; i < 9; ++i)
        {
            // Columns start 50 pixels apart; the ninth slider, at i = 8, spans x 410 to 442 inside
            // the 500-wide frame.
            const std::int32_t left = 10 + 50 * i;
            auto* slider = new VerticalSlider(GuiRect(left, 90, left + 32, 163), &listener, i, 90, 151,
                                              handle, track, GuiPoint(0, 0), kSliderMinAtBottom);
            slider->setHandleOffset(GuiPoint(1, 0));
            slider->setValue(0.1f * i);
            frame->addView(slider);
            // Only the slider at i = 0 is kept, spanning x 10 to 42; the drag presses at x 30,
            // inside it.
            firstSlider = firstSlider != nullptr ? firstSlider : slider;
            auto* readout =
                new TextEditDisplay(GuiRect(left, 170, left + 37, 185), nullptr, 1, "-12 dB", nullptr, 0);
            readout->setFont(kFontSmall);
            readout->setMouseEnabled(false);
            frame->addView(readout);
        }
        frame->addView(new ToggleButton(GuiRect(10, 250, 40, 265), &listener, 8, toggleImages));
        frame->addView(new ToggleButton(GuiRect(60, 250, 90, 265), &listener, 9, toggleImages));
        frame->addView(
            new StepSwitch(GuiRect(120, 250, 200, 280), &listener, 11, 4, 30, 4, strip, GuiPoint(0, 0)));
        // The bitmaps are released only after every control using them has been made.
        handle->release();
        track->release();
        toggleImages->release();
        strip->release();
        // The window is painted once here, so neither benchmark times its first paint.
        window->paint({0, 0, 500, 350});
    }
    ~EditorWindow()
    {
        // The frame is released while the window system and input it was built on are still
        // installed.
        frame->release();
        platform::setInput(nullptr);
        platform::setWindowSystem(nullptr);
    }
};

void sliderDragPass(benchmark::State& state)
{
    EditorWindow editor;
    for (auto _ : state)
    {
        editor.owner.passes = 0;
        // The cursor and button are set before the press, so its first reads see the button held
        // at the press point.
        editor.input.setCursor(30, 100);
        editor.input.setKeyDown(platform::InputKey::LeftButton, true);
        editor.window->press(platform::PressButton::Left, 30, 100);
    }
    // Each iteration counts as kPassesPerDrag passes, so the rate is passes per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kPassesPerDrag);
    state.counters["passesPerSecond"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kPassesPerDrag, benchmark::Counter::kIsRate);
}
BENCHMARK(sliderDragPass)->Unit(benchmark::kMillisecond);

void fullControlRedraw(benchmark::State& state)
{
    EditorWindow editor;
    for (auto _ : state)
    {
        editor.frame->paintNow(nullptr);
    }
    state.counters["redrawsPerSecond"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(fullControlRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
