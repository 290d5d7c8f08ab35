// The plug-in's window through an instance and a recording host: what opening builds, what a
// press or drag on each control tells the host, how host changes reach the controls, what the
// readouts say, and which bitmaps live when.
#include "gui/GuiBitmap.h"
#include "gui/controls/StepSwitch.h"
#include "gui/controls/TextEditDisplay.h"
#include "gui/controls/ToggleButton.h"
#include "gui/controls/VerticalSlider.h"
#include "tests/editor/EditorRig.h"
#include "tests/support/AllocationProbe.h"

#include <cstring>
#include <string>

namespace
{

using CrusherEditorTest = EditorRig;

enum class Kind
{
    Button,
    Switch,
    Slider,
    Readout
};

struct ViewCase
{
    Kind kind;
    std::int32_t tag;
    GuiRect bounds;
};

// Creation order, which is also the drawing order.
const ViewCase kViews[] = {
    {Kind::Button, kPreInversion, GuiRect(45, 220, 75, 235)},
    {Kind::Button, kPostInversion, GuiRect(421, 220, 451, 235)},
    {Kind::Switch, kFilterType, GuiRect(141, 220, 221, 250)},
    {Kind::Slider, kInputGain, GuiRect(45, 90, 77, 164)},
    {Kind::Slider, kPreQuantization, GuiRect(92, 90, 124, 240)},
    {Kind::Slider, kCutoff, GuiRect(139, 90, 171, 164)},
    {Kind::Slider, kResonance, GuiRect(186, 90, 218, 164)},
    {Kind::Slider, kDistortion, GuiRect(233, 90, 265, 240)},
    {Kind::Slider, kCrackThreshold, GuiRect(280, 90, 312, 240)},
    {Kind::Slider, kNoiseLevel, GuiRect(327, 90, 359, 240)},
    {Kind::Slider, kQuantization, GuiRect(374, 90, 406, 240)},
    {Kind::Slider, kOutputGain, GuiRect(421, 90, 453, 164)},
    {Kind::Readout, kInputGain, GuiRect(42, 169, 79, 184)},
    {Kind::Readout, kPreQuantization, GuiRect(89, 245, 126, 260)},
    {Kind::Readout, kCutoff, GuiRect(136, 169, 173, 184)},
    {Kind::Readout, kResonance, GuiRect(183, 169, 220, 184)},
    {Kind::Readout, kDistortion, GuiRect(230, 245, 267, 260)},
    {Kind::Readout, kCrackThreshold, GuiRect(277, 245, 314, 260)},
    {Kind::Readout, kNoiseLevel, GuiRect(324, 245, 361, 260)},
    {Kind::Readout, kQuantization, GuiRect(371, 245, 408, 260)},
    {Kind::Readout, kOutputGain, GuiRect(418, 169, 455, 184)},
};

const VstInt32 kSliderTags[] = {kInputGain,      kPreQuantization, kCutoff,       kResonance, kDistortion,
                                kCrackThreshold, kNoiseLevel,      kQuantization, kOutputGain};

std::string describe(const GuiRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string readoutText(CrusherEditor* editor, VstInt32 index)
{
    char text[kDisplayTextSize] = {};
    editor->readoutFor(index)->getText(text);
    return text;
}

TEST_F(CrusherEditorTest, OpeningBuildsTheTwentyOneControlsInOrder)
{
    openEditor();
    GuiFrame* frame = editor->getFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->viewCount(), 21);
    for (std::int32_t i = 0; i < 21; ++i)
    {
        SCOPED_TRACE(i + 1);
        const ViewCase& expected = kViews[i];
        GuiView* view = frame->viewAt(i);
        GuiRect bounds;
        view->getBounds(bounds);
        EXPECT_EQ(describe(bounds), describe(expected.bounds));
        auto* control = dynamic_cast<GuiControl*>(view);
        ASSERT_NE(control, nullptr);
        switch (expected.kind)
        {
        case Kind::Button:
            EXPECT_NE(dynamic_cast<ToggleButton*>(view), nullptr);
            EXPECT_EQ(control->getTag(), expected.tag);
            break;
        case Kind::Switch:
            EXPECT_NE(dynamic_cast<StepSwitch*>(view), nullptr);
            EXPECT_EQ(control->getTag(), expected.tag);
            break;
        case Kind::Slider:
            EXPECT_EQ(view, editor->sliderFor(expected.tag));
            EXPECT_EQ(control->getTag(), expected.tag);
            EXPECT_FLOAT_EQ(control->getValue(), getParameter(expected.tag));
            break;
        case Kind::Readout:
        {
            auto* readout = dynamic_cast<TextEditDisplay*>(view);
            ASSERT_NE(readout, nullptr);
            EXPECT_EQ(readout, editor->readoutFor(expected.tag));
            EXPECT_EQ(control->getTag(), 1);
            EXPECT_FALSE(readout->isMouseEnabled());
            EXPECT_EQ(readout->getFont(), kFontSmall);
            EXPECT_EQ(readout->getFontColor(), GuiColor(51, 51, 51));
            EXPECT_EQ(readout->getBackColor(), GuiColor(204, 204, 204));
            EXPECT_EQ(readout->getFrameColor(), GuiColor(238, 238, 238));
            break;
        }
        }
    }
    // Value 1 puts the handle at the top of the travel, one pixel in from the track's edge;
    // value 0 at the bottom of the track.
    VerticalSlider* longSlider = editor->sliderFor(kPreQuantization);
    EXPECT_EQ(describe(longSlider->handleRect()), "1,0,31,12");
    EXPECT_EQ(longSlider->getTravel(), 137);
    EXPECT_EQ(editor->sliderFor(kInputGain)->getTravel(), 61);
}

TEST_F(CrusherEditorTest, PressOnASliderMovesItAndAPressOnAReadoutChangesNothing)
{
    openEditor();
    click(60, 175); // on the input-gain readout, which takes no mouse input
    EXPECT_TRUE(host.requests().empty());
    EXPECT_FLOAT_EQ(getParameter(kInputGain), 1.0f);

    drag(60, 100, {});
    const auto edits = editRequests();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits[1].opcode, audioMasterAutomate);
    EXPECT_EQ(edits[2].opcode, audioMasterEndEdit);
    for (const HostRequest& edit : edits)
    {
        EXPECT_EQ(edit.index, kInputGain);
    }
    // A free click centres the handle on the pointer: 5 pixels below the top of the travel.
    EXPECT_FLOAT_EQ(edits[1].opt, 1.0f - 5.0f / 61.0f);
    EXPECT_FLOAT_EQ(getParameter(kInputGain), edits[1].opt);
}

// Every slider dragged from above its travel to below it: the host hears the begin, then
// every value the effect stored, in falling order, then the end; the slider shows what the
// effect stored, which for the cutoff is its floor of 0.001.
TEST_F(CrusherEditorTest, FullDragOnEverySliderReportsEveryStoredValue)
{
    openEditor();
    std::vector<float> storedAtAutomate;
    host.answer = [&](const HostRequest& request) -> VstIntPtr
    {
        if (request.opcode == audioMasterAutomate)
        {
            storedAtAutomate.push_back(getParameter(request.index));
        }
        return 0;
    };
    std::vector<std::int32_t> path;
    for (std::int32_t y = 80; y <= 260; y += 9)
    {
        path.push_back(y);
    }
    for (VstInt32 tag : kSliderTags)
    {
        SCOPED_TRACE(tag);
        setParameter(tag, 0.5f);
        host.clearRequests();
        storedAtAutomate.clear();
        GuiRect bounds;
        editor->sliderFor(tag)->getBounds(bounds);
        drag(bounds.left + 16, bounds.top + 40, path);

        const auto edits = editRequests();
        ASSERT_GE(edits.size(), 8u);
        EXPECT_EQ(edits.front().opcode, audioMasterBeginEdit);
        EXPECT_EQ(edits.back().opcode, audioMasterEndEdit);
        ASSERT_EQ(storedAtAutomate.size(), edits.size() - 2);
        float previous = 2.0f;
        for (std::size_t i = 1; i + 1 < edits.size(); ++i)
        {
            EXPECT_EQ(edits[i].opcode, audioMasterAutomate);
            EXPECT_EQ(edits[i].index, tag);
            const float stored = storedAtAutomate[i - 1];
            EXPECT_FLOAT_EQ(stored, tag == kCutoff && edits[i].opt < 0.001f ? 0.001f : edits[i].opt);
            if (i > 2) // the first value is the free click's jump, then the drag from the top
            {
                EXPECT_LE(edits[i].opt, previous);
            }
            previous = edits[i].opt;
        }
        EXPECT_FLOAT_EQ(edits[edits.size() - 2].opt, 0.0f);
        const float floor = tag == kCutoff ? 0.001f : 0.0f;
        EXPECT_FLOAT_EQ(getParameter(tag), floor);
        EXPECT_FLOAT_EQ(editor->sliderFor(tag)->getValue(), floor);
    }
    host.answer = nullptr;
}

// Each pass of a drag reads the mouse, moves the slider, tells the effect and the host,
// redraws the slider and its readout on the window's surface and runs the idle pump: none
// of it may reach the heap, from the press to the release.
TEST_F(CrusherEditorTest, ADragOnASliderAllocatesNothing)
{
    openEditor();
    GuiRect bounds;
    editor->sliderFor(kPreQuantization)->getBounds(bounds);
    const std::int32_t x = bounds.left + 16;
    const std::int32_t top = bounds.top + 5; // the handle's centre at value 1
    // A short drag first, long enough for the idle pump to redraw: the surface keeps the
    // memory of the pens, brushes and surfaces a drawing deletes for the next, and fills
    // that store on its first drawings.
    drag(x, top, {top + 10, top + 20, top + 30, top + 20, top + 10, top, top, top, top, top});
    // Down the whole travel a pixel at a time and back up, so that the readout shows many
    // values; scripted before the press, since the script itself allocates.
    input.setCursor(x, top);
    input.setKeyDown(platform::InputKey::LeftButton, true);
    std::uint32_t at = input.now();
    const std::int32_t travel = editor->sliderFor(kPreQuantization)->getTravel();
    for (std::int32_t step = 1; step <= 2 * travel; ++step)
    {
        at += 20;
        input.cursorAt(at, x, top + (step <= travel ? step : 2 * travel - step));
    }
    input.keyAt(at + 20, platform::InputKey::LeftButton, false);
    host.clearRequests();

    const long before = AllocationProbe::allocationCount();
    window->press(platform::PressButton::Left, x, top);
    const long allocations = AllocationProbe::allocationCount() - before;
    input.setKeyDown(platform::InputKey::LeftButton, false);

    EXPECT_EQ(allocations, 0);
    const auto edits = editRequests();
    ASSERT_GT(edits.size(), static_cast<std::size_t>(travel)) << "the drag moved the slider on most passes";
    EXPECT_EQ(edits.back().opcode, audioMasterEndEdit);
    EXPECT_FLOAT_EQ(getParameter(kPreQuantization), 1.0f);
}

TEST_F(CrusherEditorTest, SwitchAndButtonsTellTheHost)
{
    openEditor();
    // The switch's four positions are 20-pixel slices of its 80-pixel image.
    drag(141 + 3 * 20 + 5, 235, {});
    auto edits = editRequests();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits[1].opcode, audioMasterAutomate);
    EXPECT_FLOAT_EQ(edits[1].opt, 1.0f);
    EXPECT_EQ(edits[2].opcode, audioMasterEndEdit);
    for (const HostRequest& edit : edits)
    {
        EXPECT_EQ(edit.index, kFilterType);
    }
    EXPECT_FLOAT_EQ(getParameter(kFilterType), 1.0f);

    // A button changes its parameter once per press, without begin and end.
    struct ButtonCase
    {
        std::int32_t x;
        VstInt32 tag;
    };
    for (const ButtonCase& button : {ButtonCase{60, kPreInversion}, ButtonCase{436, kPostInversion}})
    {
        SCOPED_TRACE(button.tag);
        for (float expected : {1.0f, 0.0f})
        {
            host.clearRequests();
            click(button.x, 227);
            edits = editRequests();
            ASSERT_EQ(edits.size(), 1u);
            EXPECT_EQ(edits[0].opcode, audioMasterAutomate);
            EXPECT_EQ(edits[0].index, button.tag);
            EXPECT_FLOAT_EQ(edits[0].opt, expected);
            EXPECT_FLOAT_EQ(getParameter(button.tag), expected);
        }
    }
}

// The host's automation moves sliders and readouts, drawn at the next idle call; buttons and
// the switch keep what they showed until the editor opens again.
TEST_F(CrusherEditorTest, HostChangesReachSlidersAtOnceAndButtonsAtTheNextOpen)
{
    openEditor();
    instance->dispatch(effEditIdle);
    const int acquisitions = window->surfaceAcquisitions();
    setParameter(kDistortion, 0.4f);
    setParameter(kPreInversion, 1.0f);
    setParameter(kFilterType, 1.0f);
    VerticalSlider* slider = editor->sliderFor(kDistortion);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.4f);
    EXPECT_EQ(readoutText(editor, kDistortion), "x 2.0");
    EXPECT_TRUE(slider->needsRedraw());
    EXPECT_EQ(window->surfaceAcquisitions(), acquisitions); // nothing drawn yet
    auto* button = dynamic_cast<ToggleButton*>(editor->getFrame()->viewAt(0));
    auto* filterSwitch = dynamic_cast<StepSwitch*>(editor->getFrame()->viewAt(2));
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(filterSwitch->getValue(), 0.0f);

    instance->dispatch(effEditIdle);
    EXPECT_EQ(window->surfaceAcquisitions(), acquisitions + 1);
    EXPECT_FALSE(slider->needsRedraw());
    EXPECT_FALSE(editor->readoutFor(kDistortion)->needsRedraw());

    instance->dispatch(effEditClose);
    openEditor();
    button = dynamic_cast<ToggleButton*>(editor->getFrame()->viewAt(0));
    filterSwitch = dynamic_cast<StepSwitch*>(editor->getFrame()->viewAt(2));
    EXPECT_FLOAT_EQ(button->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(filterSwitch->getValue(), 1.0f);
}

TEST_F(CrusherEditorTest, WhileClosedParameterChangesDoNotEvenAskForARefresh)
{
    openEditor();
    instance->dispatch(effEditClose);
    instance->dispatch(effEditIdle);
    ASSERT_FALSE(editor->isUpdatePending());
    setParameter(kCutoff, 0.3f);
    EXPECT_FALSE(editor->isUpdatePending());
}

struct ReadoutCase
{
    VstInt32 index;
    float value;
    const char* text;
};

// Large stored values (a host may send anything) are cut to the readout's 15 characters.
const ReadoutCase kReadouts[] = {
    {kInputGain, 1.0f, "   0 dB"},
    {kInputGain, 0.5f, "  -6 dB"},
    {kInputGain, 0.0f, "off"},
    {kOutputGain, 0.5f, "  -6 dB"},
    {kCrackThreshold, 0.0f, "off"},
    {kCrackThreshold, 0.1f, " -20 dB"},
    {kNoiseLevel, 0.0f, "off"},
    {kPreQuantization, 0.5f, "Q: 64"},
    {kPreQuantization, 1.0f, "off"},
    {kPreQuantization, 0.0f, "Q: 0"},
    {kPreQuantization, -0.001f, "Q: 0"},
    {kPreQuantization, 1.0e30f, "Q: 128000001926"},
    {kQuantization, 0.5f, "Q: 16"},
    {kCutoff, 0.5f, "0.5"},
    {kCutoff, 0.0f, "0.0"},
    {kCutoff, 1.0e14f, "100000000376832"},
    {kResonance, 1.0f, "1.0"},
    {kDistortion, 0.2f, "x 1.0"},
    {kDistortion, 0.0f, "off"},
    {kDistortion, 2.0e10f, "x 100000000000."},
};

TEST_F(CrusherEditorTest, ReadoutTexts)
{
    openEditor();
    for (const ReadoutCase& c : kReadouts)
    {
        SCOPED_TRACE(std::string(c.text) + " for parameter " + std::to_string(c.index));
        setParameter(c.index, c.value);
        EXPECT_EQ(readoutText(editor, c.index), c.text);
        // The same rule writes the text when the editor opens.
        instance->dispatch(effEditClose);
        openEditor();
        EXPECT_EQ(readoutText(editor, c.index), c.text);
    }
}

// Opening again while open replaces the frame; every close gives back every bitmap the
// controls held, and only the background stays. Bitmap 205 is never loaded.
TEST_F(CrusherEditorTest, OpenAndCloseGiveBackEveryBitmapButTheBackground)
{
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        openEditor();
        openEditor();
        EXPECT_EQ(windows.openWindows(), 1);
        EXPECT_EQ(GuiBitmap::countAlive(205), 0);
        for (std::int32_t id : {202, 203, 204, 206, 207})
        {
            EXPECT_EQ(GuiBitmap::countAlive(id), 1) << id;
        }
        instance->dispatch(effEditClose);
        EXPECT_EQ(windows.openWindows(), 0);
        EXPECT_EQ(GuiBitmap::countAlive(201), 1);
        for (std::int32_t id : {202, 203, 204, 205, 206, 207})
        {
            EXPECT_EQ(GuiBitmap::countAlive(id), 0) << id;
        }
    }
}

} // namespace
