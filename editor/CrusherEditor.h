#pragma once

#include "editor/GuiEditorBase.h"
#include "effect/CrusherParam.h"
#include "gui/GuiTypes.h"
#include "gui/controls/ControlListener.h"

#include <atomic>
#include <cstdint>
#include <thread>

class GuiBitmap;
class StepSwitch;
class TextEditDisplay;
class ToggleButton;
class VerticalSlider;

// The plug-in's own window: a 500 × 350 panel drawn from bitmap 201 with nine vertical
// sliders, their nine readouts, two inversion buttons and the four-position filter switch.
// Every control's tag is the index of its parameter.
//
// Values travel both ways: a gesture reaches valueChanged, which has the effect store the
// value and tell the host; every stored value comes back through parameterChanged, which
// moves the slider and rewrites the readout (the frame draws them at its next idle pass).
// The buttons and the switch take a host's change only when the editor next opens.
//
// Threads: the controls belong to the user-interface thread (the one that opens and idles
// the editor), which draws them and deletes them on close. A change made on any other
// thread, the host's automation on the audio thread for one, only marks its parameter;
// the next idle call shows it. So a readout's text is never rewritten while it is drawn,
// and a late change cannot reach controls that close has deleted.
//
// Ownership: the background bitmap lives as long as the editor; the frame, and with it the
// controls, only while the editor is open. The control pointers are valid only then.
class CrusherEditor : public GuiEditorBase, public ControlListener
{
public:
    explicit CrusherEditor(EffectBaseExt* owner);
    ~CrusherEditor() override;

    // Builds the frame and its 21 controls inside parentWindow (none: a frame that draws
    // nothing); an editor that is open is closed first. Answers 1.
    VstInt32 open(void* parentWindow) override;
    void close() override;
    // Shows the changes made on other threads since the last call, then idles the frame.
    void idle() override;
    // From whichever thread set the parameter; does nothing at all while closed.
    void parameterChanged(VstInt32 index, float value) override;
    void valueChanged(DrawContext* context, GuiControl* control) override;

    bool isOpen() const { return editorOpen.load(std::memory_order_acquire); }
    // The slider or readout of a parameter (0 to 7 and 10), null for the others and while
    // closed.
    VerticalSlider* sliderFor(VstInt32 index) const;
    TextEditDisplay* readoutFor(VstInt32 index) const;

    static const GuiColor readoutTextColor;
    static const GuiColor readoutBackColor;
    static const GuiColor readoutFrameColor;

private:
    void updateReadout(VstInt32 index);
    // Moves the slider and rewrites the readout of `index` to the effect's stored value.
    void showParameter(VstInt32 index);

    VerticalSlider* sliders[kNumWritableParams] = {};
    TextEditDisplay* readouts[kNumWritableParams] = {};
    ToggleButton* preInversionButton = nullptr;
    ToggleButton* postInversionButton = nullptr;
    StepSwitch* filterTypeSwitch = nullptr;
    GuiBitmap* backgroundBitmap = nullptr;
    // Read by parameterChanged on any thread; the fields below likewise.
    std::atomic<bool> editorOpen{false};
    // The thread that last opened or idled the editor.
    std::atomic<std::thread::id> userInterfaceThread{};
    // Bit i: parameter i changed on another thread and is not shown yet.
    std::atomic<std::uint32_t> changedElsewhere{0};
};
