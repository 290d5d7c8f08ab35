// The slider under whole gestures: presses, drags with and without Shift, the reset gesture,
// the wheel and the keys, as the frame delivers them from a headless window, with the host
// seeing the start and end of each gesture around the automation.
#include "gui/KeyCode.h"
#include "gui/controls/HorizontalSlider.h"
#include "gui/controls/VerticalSlider.h"
#include "tests/gui/controls/ControlRig.h"

#include <string>
#include <vector>

namespace
{

using Log = std::vector<std::string>;

// The editor's slider: bounds top 90 = startPosition, endPosition 151, a 30 × 12 handle,
// handle offset (1, 0). The handle's centre follows the mouse: value 1 at y = 95, 0 at 156.
constexpr std::int32_t kLeft = 20;
// The slider's startPosition equals its top, so handle positions inside the control and frame
// coordinates differ by 90 in y and by 20 in x.
constexpr std::int32_t kTop = 90;
constexpr std::int32_t kTag = 3;
// Frame y where a free click gives value 1, per the geometry above.
constexpr std::int32_t kTopOfTravel = kTop + 5;

// The value a free click at frame y must give: linear over the 61-pixel travel, so y = 130 (kTop +
// 40) gives 1 − 35/61 ≈ 0.426. It does not clamp, so it is only used for y inside 95..156.
float fractionAt(std::int32_t y)
{
    return 1.0f - static_cast<float>(y - kTopOfTravel) / 61.0f;
}

// Each test starts with one vertical slider in the editor's geometry at 0.5, already drawn, and
// with an empty host log, so a test sees only its own requests.
class SliderGesture : public ControlRig
{
protected:
    void SetUp() override
    {
        ControlRig::SetUp();
        handle = new GuiBitmap(30, 12);
        track = new GuiBitmap(32, 73);
        slider = add(new VerticalSlider(GuiRect(kLeft, kTop, kLeft + 32, kTop + 73), &listener, kTag, kTop,
                                        kTop + 61, handle, track, GuiPoint(0, 0), kSliderMinAtBottom));
        slider->setHandleOffset(GuiPoint(1, 0));
        handle->release();
        track->release();
        slider->setValue(0.5f);
        // The idle pass draws 0.5, so later changes are measured against it as the value drawn;
        // the clear below keeps this setup out of hostLog().
        frame->idle();
        host.clearRequests();
    }

    GuiBitmap* handle = nullptr;
    GuiBitmap* track = nullptr;
    VerticalSlider* slider = nullptr;
};

TEST_F(SliderGesture, EditorGeometryGivesTravelAndLimits)
{
    // Travel is endPosition − startPosition = 151 − 90 = 61, and the handle limits run from 0 to
    // the 73-pixel bounds height.
    EXPECT_EQ(61, slider->getTravel());
    EXPECT_EQ(0, slider->getHandleMin());
    EXPECT_EQ(73, slider->getHandleMax());

    struct Case
    {
        float value;
        std::int32_t top;
        std::int32_t bottom;
    };
    // 61 × 0.5 = 30.5 truncates to 30; a value beyond the range is held by the limits.
    const Case cases[] = {{1.0f, 0, 12}, {0.0f, 61, 73}, {0.5f, 30, 42}, {1.5f, 0, 12}, {-0.5f, 91, 73}};
    // handleRect is in the control's own coordinates, with top = 61 × (1 − value) truncated: 0.5
    // gives 30.5, so 30, and 1.5 lands on the same 0..12 as 1.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        const GuiRect r = slider->handleRect();
        EXPECT_EQ(c.top, r.top);
        EXPECT_EQ(c.bottom, r.bottom);
        // Left and right come from the handle offset x of 1 plus the 30-pixel handle width.
        EXPECT_EQ(1, r.left);
        EXPECT_EQ(31, r.right);
    }
}

TEST_F(SliderGesture, SecondFormTakesTheHandleOffTheTravel)
{
    GuiBitmap* knob = new GuiBitmap(10, 6);
    auto* across = add(new HorizontalSlider(GuiRect(0, 200, 100, 210), &listener, 9, GuiPoint(4, 2), 90, knob,
                                            nullptr, GuiPoint(0, 0), kSliderMinAtLeft));
    knob->release();
    // This constructor takes the handle origin (4, 2) and an end of 90: the travel is 90 − 10 (the
    // knob width) = 80, and the handle runs from 4 to 90 + 4 = 94.
    EXPECT_EQ(80, across->getTravel());
    EXPECT_EQ(4, across->getHandleMin());
    EXPECT_EQ(94, across->getHandleMax());
    // Value 0.25 puts the left edge at 4 + 0.25 × 80 = 24 and the right edge at 24 + 10; top and
    // bottom are 2 and 2 + 6, again in the control's coordinates.
    across->setValue(0.25f);
    const GuiRect r = across->handleRect();
    EXPECT_EQ(24, r.left);
    EXPECT_EQ(2, r.top);
    EXPECT_EQ(34, r.right);
    EXPECT_EQ(8, r.bottom);
}

// One free click: where it lands and the value it must give.
struct ClickCase
{
    const char* label;
    std::int32_t y;
    float value;
};

class SliderFreeClick : public SliderGesture, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(SliderFreeClick, JumpsTheHandleCentreToThePressAndBracketsTheChange)
{
    const ClickCase& c = GetParam();
    // There is a single step with all keys up, so the first idle pump records the value and
    // releases the button; the gesture is one pass and gives one value.
    const std::vector<float> values = drag(slider, kLeft + 10, c.y, kMouseLeft, {{kLeft + 10, c.y, 0}});
    ASSERT_EQ(1u, values.size());
    EXPECT_FLOAT_EQ(c.value, values[0]);
    // Even a one-pass click is bracketed by begin and end, and the press gives the slider the
    // focus.
    EXPECT_EQ((Log{"begin 3", "automate 3", "end 3"}), hostLog());
    EXPECT_EQ(slider, frame->getFocusView());
}

// The two clamped cases press 5 pixels above and 7 pixels below the ends of travel; "inside" at y
// 130 expects 1 − 35/61.
INSTANTIATE_TEST_SUITE_P(Cases, SliderFreeClick,
                         ::testing::Values(ClickCase{"top of travel", kTop + 5, 1.0f},
                                           ClickCase{"bottom of travel", kTop + 66, 0.0f},
                                           ClickCase{"top edge is clamped", kTop, 1.0f},
                                           ClickCase{"bottom edge is clamped", kTop + 73, 0.0f},
                                           ClickCase{"inside", kTop + 40, fractionAt(kTop + 40)}),
                         [](const ::testing::TestParamInfo<ClickCase>& info)
                         {
                             // gtest test names may hold only letters, digits and underscores, so
                             // the spaces in the labels become underscores.
                             std::string name = info.param.label;
                             for (char& ch : name)
                             {
                                 ch = ch == ' ' ? '_' : ch;
                             }
                             return name;
                         });

TEST_F(SliderGesture, ShiftHeldAtThePressMovesATenthFromTheOldValue)
{
    const std::int32_t x = kLeft + 10;
    // With Shift at the press, the value moves a tenth of the way toward where a free click would
    // put it: 0.5 + (1 − 0.5)/10 = 0.55. After that each pixel counts a tenth, so 61 pixels down
    // moves it by 0.1.
    const std::vector<float> values = drag(slider, x, kTopOfTravel, kMouseLeft | kModShift,
                                           {{x, kTopOfTravel + 61, kMouseLeft | kModShift},
                                            {x, kTopOfTravel, kMouseLeft | kModShift},
                                            {x, kTopOfTravel, 0}});
    ASSERT_EQ(3u, values.size());
    EXPECT_FLOAT_EQ(0.55f, values[0]); // a tenth of the way from 0.5 toward 1
    EXPECT_FLOAT_EQ(0.45f, values[1]); // the whole travel down moves it by 0.1
    EXPECT_FLOAT_EQ(0.55f, values[2]);
}

TEST_F(SliderGesture, ShiftDuringADragFreezesTheValueAndReleasingItJumpsBack)
{
    const std::int32_t x = kLeft + 10;
    const std::int32_t y = kTop + 20;
    const float atY = fractionAt(y);
    // The press at y 130 sets the first value. atY is fractionAt(110) = 1 − 15/61 ≈ 0.754, and the
    // Shift move to the top adds a tenth of 1 − 0.754.
    const std::vector<float> values = drag(slider, x, kTop + 40, kMouseLeft,
                                           {{x, y, kMouseLeft},
                                            {x, y, kMouseLeft | kModShift},
                                            {x, kTopOfTravel, kMouseLeft | kModShift},
                                            {x, kTopOfTravel, kMouseLeft},
                                            {x, kTopOfTravel, 0}});
    ASSERT_EQ(5u, values.size());
    EXPECT_FLOAT_EQ(fractionAt(kTop + 40), values[0]);
    EXPECT_FLOAT_EQ(atY, values[1]);
    EXPECT_FLOAT_EQ(atY, values[2]); // Shift went down: frozen where it was
    EXPECT_FLOAT_EQ(atY + (1.0f - atY) / 10.0f, values[3]);
    EXPECT_FLOAT_EQ(1.0f, values[4]); // Shift up: back under the mouse
}

TEST_F(SliderGesture, ShiftPressedAgainFreezesWhereTheValueIsThen)
{
    // Shift at the press, let go (the value jumps under the mouse), pressed again: the value
    // freezes where it was a pass before, not at the value of the press.
    const std::int32_t x = kLeft + 10;
    const std::int32_t y = kTop + 40;
    // Shift is let go while the pointer is at y 130, nothing changes for a pass, and then Shift is
    // pressed again before the button comes up.
    const std::vector<float> values =
        drag(slider, x, kTopOfTravel, kMouseLeft | kModShift,
             {{x, y, kMouseLeft}, {x, y, kMouseLeft}, {x, y, kMouseLeft | kModShift}, {x, y, 0}});
    ASSERT_EQ(4u, values.size());
    EXPECT_FLOAT_EQ(0.55f, values[0]);
    EXPECT_FLOAT_EQ(fractionAt(y), values[1]);
    EXPECT_FLOAT_EQ(fractionAt(y), values[2]);
    EXPECT_FLOAT_EQ(fractionAt(y), values[3]);
}

TEST_F(SliderGesture, ControlClickResetsWithoutADragAndControlShiftDragsFinely)
{
    struct Case
    {
        const char* label;
        MouseButtons keys;
        float start;
        Log hostLog;
        float value;
    };
    // Control alone resets to 0.5 without a gesture, so the host sees automation with no begin or
    // end, and sees nothing when 0.5 is already drawn. Adding Shift makes it an ordinary fine
    // press: 0.2 + 0.8/10 = 0.28.
    const Case cases[] = {
        {"control alone resets", kMouseLeft | kModControl, 0.2f, {"automate 3"}, 0.5f},
        {"reset at the default already drawn tells nobody", kMouseLeft | kModControl, 0.5f, {}, 0.5f},
        {"control with shift is a fine drag",
         kMouseLeft | kModControl | kModShift,
         0.2f,
         {"begin 3", "automate 3", "end 3"},
         0.2f + (1.0f - 0.2f) / 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        slider->setValue(c.start);
        // Draw the start value and drop the focus left by the previous case, so the focus check
        // below sees only what this press does.
        frame->idle();
        frame->setFocusView(nullptr);
        host.clearRequests();
        drag(slider, kLeft + 10, kTopOfTravel, c.keys, {{kLeft + 10, kTopOfTravel, 0}});
        EXPECT_EQ(c.hostLog, hostLog());
        EXPECT_FLOAT_EQ(c.value, slider->getValue());
        // Only the plain Control-click leaves the focus unset.
        EXPECT_EQ(c.keys == (kMouseLeft | kModControl) ? nullptr : slider, frame->getFocusView());
    }
}

TEST_F(SliderGesture, PressWithoutTheLeftButtonOrWithMouseOffDoesNothing)
{
    // Two presses that must leave no trace: one on a slider with the mouse turned off, and one
    // with the right button and no steps, where drag puts the pointer at the press point.
    slider->setMouseEnabled(false);
    drag(slider, kLeft + 10, kTopOfTravel, kMouseLeft, {{kLeft + 10, kTopOfTravel, 0}});
    slider->setMouseEnabled(true);
    drag(slider, kLeft + 10, kTopOfTravel, kMouseRight, {});
    EXPECT_TRUE(hostLog().empty());
    EXPECT_FLOAT_EQ(0.5f, slider->getValue());
}

TEST_F(SliderGesture, ListenerIsToldOnlyWhileTheValueDiffersFromTheOneDrawn)
{
    struct Case
    {
        const char* label;
        bool isListenerRedrawing;
        bool isIdleRedrawing;
        std::size_t calls; // over four passes at one place, then one at another
    };
    // While somebody redraws, the listener hears only the first change (0.5 to fractionAt(100) ≈
    // 0.918) and the move to y 120. With no redraw, the value keeps differing from the one drawn,
    // so every pass reports it.
    const Case cases[] = {
        {"the listener redraws", true, false, 2},
        {"the idle pass redraws", false, true, 2},
        {"nobody redraws: told on every pass", false, false, 5},
    };
    const std::int32_t x = kLeft + 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        slider->setValue(0.5f);
        frame->idle();
        listener.calls.clear();
        host.clearRequests();
        listener.isRedrawingAtOnce = c.isListenerRedrawing;
        owner.isRedrawingOnIdle = c.isIdleRedrawing;
        drag(slider, x, kTop + 10, kMouseLeft,
             {{x, kTop + 10, kMouseLeft},
              {x, kTop + 10, kMouseLeft},
              {x, kTop + 10, kMouseLeft},
              {x, kTop + 30, kMouseLeft},
              {x, kTop + 30, 0}});
        EXPECT_EQ(c.calls, listener.calls.size());
        const Log log = hostLog();
        // The host log holds each listener call as automation, plus one begin and one end.
        ASSERT_EQ(c.calls + 2, log.size());
        EXPECT_EQ("begin 3", log.front());
        EXPECT_EQ("end 3", log.back());
        for (const AutomatingListener::Call& call : listener.calls)
        {
            // During a drag the listener gets a context on every call, unlike the key presses
            // tested below.
            EXPECT_TRUE(call.hasContext);
        }
    }
}

TEST_F(SliderGesture, PressOffTheHandleIsIgnoredWithoutFreeClickAndTheGripIsKept)
{
    // Without free click, only a press on the handle starts a drag; y 119 is one pixel above the
    // handle's top edge at 120, so nothing reaches the host.
    slider->setFreeClick(false);
    const std::int32_t x = kLeft + 10;
    // Value 0.5: the handle spans y 120..132 in the frame, edges included.
    drag(slider, x, kTop + 29, kMouseLeft, {{x, kTop + 29, 0}});
    EXPECT_TRUE(hostLog().empty());

    // Gripped 4 pixels below its top edge, the handle follows the mouse without jumping.
    const std::vector<float> values =
        drag(slider, x, kTop + 34, kMouseLeft,
             {{x, kTop + 34, kMouseLeft}, {x, kTop + 14, kMouseLeft}, {x, kTop + 14, 0}});
    // The grip press reports 1 − 30/61 rather than 0.5, because the value is taken back from the
    // handle's truncated pixel position; that is a change, hence the first automate. Moving to y
    // 104 puts the top edge, 4 pixels above the grip, at 100, which gives 1 − 10/61.
    ASSERT_EQ(3u, values.size());
    EXPECT_FLOAT_EQ(1.0f - 30.0f / 61.0f, values[0]);
    EXPECT_FLOAT_EQ(1.0f - 10.0f / 61.0f, values[2]);
    EXPECT_EQ((Log{"begin 3", "automate 3", "automate 3", "end 3"}), hostLog());
}

TEST_F(SliderGesture, WheelStepsByWheelStepAndATenthOfItWithShift)
{
    struct Case
    {
        const char* label;
        float start;
        float distance;
        MouseButtons keys;
        float value;
    };
    // Each wheel unit steps 0.1, or 0.01 with Shift; 0.95 + 0.1 is clamped to 1.
    const Case cases[] = {
        {"one up", 0.5f, 1.0f, 0, 0.6f},
        {"one up with shift", 0.5f, 1.0f, kModShift, 0.51f},
        {"two down", 0.5f, -2.0f, 0, 0.3f},
        {"clamped at the maximum", 0.95f, 1.0f, 0, 1.0f},
    };
    // The wheel goes to the view under this pointer, not to the point handed to onWheel, which
    // lies outside the slider.
    input.setCursor(kLeft + 5, kTop + 5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        slider->setValue(c.start);
        frame->idle();
        listener.calls.clear();
        host.clearRequests();
        setKeys(c.keys);
        EXPECT_TRUE(frame->onWheel(nullptr, GuiPoint(0, 0), c.distance));
        setKeys(0);
        EXPECT_FLOAT_EQ(c.value, slider->getValue());
        EXPECT_EQ(Log{"automate 3"}, hostLog()); // no begin or end around a wheel turn
    }
    slider->setMouseEnabled(false);
    // With the mouse off, the slider refuses the wheel and the frame reports it as not handled.
    EXPECT_FALSE(frame->onWheel(nullptr, GuiPoint(0, 0), 1.0f));
}

TEST_F(SliderGesture, ArrowKeysStepTheValueAndOtherKeysAreNotUsed)
{
    struct Case
    {
        const char* label;
        VstKeyCode key;
        std::int32_t answer;
        float value;
    };
    // Up and right add 0.1 and down and left subtract it, with Shift making the step 0.01; other
    // keys answer −1 and change nothing.
    const Case cases[] = {
        {"up", {0, kVirtualKeyUp, 0}, 1, 0.6f},
        {"right", {0, kVirtualKeyRight, 0}, 1, 0.6f},
        {"down", {0, kVirtualKeyDown, 0}, 1, 0.4f},
        {"left with shift", {0, kVirtualKeyLeft, kKeyModifierShift}, 1, 0.49f},
        {"a letter", {'a', 0, 0}, -1, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        slider->setValue(0.5f);
        frame->idle();
        listener.calls.clear();
        VstKeyCode key = c.key;
        EXPECT_EQ(c.answer, slider->onKeyDown(key));
        EXPECT_FLOAT_EQ(c.value, slider->getValue());
        ASSERT_EQ(c.answer == 1 ? 1u : 0u, listener.calls.size());
        if (c.answer == 1)
        {
            // A change from a key reaches the listener with no context, so the listener cannot
            // redraw at once.
            EXPECT_FALSE(listener.calls[0].hasContext);
        }
    }
}

TEST_F(SliderGesture, KeysGoToTheSliderDraggedLast)
{
    GuiBitmap* knob = new GuiBitmap(30, 12);
    // A second slider, tag 4, that must stay at 0.5 while keys go to the focused one.
    auto* other = add(new VerticalSlider(GuiRect(100, kTop, 132, kTop + 73), &listener, 4, kTop, kTop + 61,
                                         knob, nullptr, GuiPoint(0, 0), kSliderMinAtBottom));
    knob->release();
    other->setValue(0.5f);
    drag(slider, kLeft + 10, kTop + 40, kMouseLeft, {{kLeft + 10, kTop + 40, 0}});
    const float dragged = slider->getValue();
    VstKeyCode up{0, kVirtualKeyUp, 0};
    // The drag left the first slider focused, so the frame passes the key to it: about 0.426 +
    // 0.1.
    EXPECT_EQ(1, frame->onKeyDown(up));
    EXPECT_FLOAT_EQ(dragged + 0.1f, slider->getValue());
    EXPECT_FLOAT_EQ(0.5f, other->getValue());
}

TEST_F(SliderGesture, NoControlAllocatesDuringADragPass)
{
    // The passes compute, clamp, tell the listener, report to the host, read the mouse and
    // run the idle pump. Drawing is left out, so that this counts the controls alone; the
    // editor's own drag test counts a drag with its drawing.
    listener.isRedrawingAtOnce = false;
    owner.isRedrawingOnIdle = false;
    const std::int32_t x = kLeft + 10;
    std::vector<DragStep> steps;
    // Steps go every 3 pixels from y 90 to 159, 24 in all, past both ends of travel, and Shift
    // toggles on every step as y/3 alternates parity; the last step releases the button.
    for (std::int32_t y = kTop; y < kTop + 70; y += 3)
    {
        steps.push_back({x, y, (y / 3) % 2 == 0 ? kMouseLeft : kMouseLeft | kModShift});
    }
    steps.push_back({x, kTop, 0});
    drag(slider, x, kTop, kMouseLeft, steps);
    // There is one mark per pass. The listener's calls were reserved in its constructor, and drag
    // reserves its marks and values, so equal first and last counts mean no allocation from the
    // first pump onward.
    ASSERT_EQ(steps.size(), allocationMarks.size());
    EXPECT_GT(listener.calls.size(), 20u);
    EXPECT_EQ(allocationMarks.front(), allocationMarks.back());
}

} // namespace
