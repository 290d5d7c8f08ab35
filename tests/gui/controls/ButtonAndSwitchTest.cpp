// The toggle button and the step switch under presses and drags from a headless frame.
#include "gui/controls/StepSwitch.h"
#include "gui/controls/ToggleButton.h"
#include "tests/gui/controls/ControlRig.h"

#include <limits>

namespace
{

using Log = std::vector<std::string>;

// The editor's filter-type switch: 80 × 30, four positions over an 80-pixel-wide strip.
constexpr std::int32_t kSwitchLeft = 60;
// The switch's corner in the frame. The drag positions below are given relative to it.
constexpr std::int32_t kSwitchTop = 40;
// The tag appears in the host log as "begin 11", "automate 11" and "end 11".
constexpr std::int32_t kSwitchTag = 11;

class Switch : public ControlRig
{
protected:
    void SetUp() override
    {
        ControlRig::SetUp();
        // 120 rows are four 30-row images, one for each of the four positions.
        strip = new GuiBitmap(80, 120);
        control = add(new StepSwitch(GuiRect(kSwitchLeft, kSwitchTop, kSwitchLeft + 80, kSwitchTop + 30),
                                     &listener, kSwitchTag, 4, 30, 4, strip, GuiPoint(0, 0)));
        // The test drops its own reference once the switch has the strip.
        strip->release();
        frame->idle();
        // The first draw has happened in idle, so the host log starts empty.
        host.clearRequests();
    }

    GuiBitmap* strip = nullptr;
    StepSwitch* control = nullptr;
};

TEST_F(Switch, DefaultIsZero)
{
    EXPECT_FLOAT_EQ(0.0f, control->getDefaultValue());
}

// A position is trunc(dx / 20) clamped to 0..3, then divided by 3. For example, dx 39 gives 1.95,
// truncated to 1, so 1/3. dx 85 gives 4.25, truncated to 4, clamped to 3, so 1. dx -25 gives
// -1.25, truncated to -1, clamped to 0.
TEST_F(Switch, PositionsAreSlicesOfTheBitmapWidthFromTheLeftEdge)
{
    struct Case
    {
        std::int32_t dx; // from the control's left edge
        float value;
    };
    const Case cases[] = {{0, 0.0f},      {19, 0.0f},     {20, 1.0f / 3}, {39, 1.0f / 3},
                          {40, 2.0f / 3}, {59, 2.0f / 3}, {60, 1.0f},     {79, 1.0f},
                          {85, 1.0f},     {-10, 0.0f}, // -0.5 truncates to 0
                          {-25, 0.0f}};                // -1 is clamped
    const std::int32_t y = kSwitchTop + 10;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dx);
        // Pressed in the middle, then dragged to the place.
        const std::vector<float> values =
            drag(control, kSwitchLeft + 45, y, kMouseLeft,
                 {{kSwitchLeft + c.dx, y, kMouseLeft}, {kSwitchLeft + c.dx, y, 0}});
        // The press at dx 45 gives 2 and so 2/3. The move gives the second value, and the release
        // adds none.
        ASSERT_EQ(2u, values.size());
        EXPECT_FLOAT_EQ(2.0f / 3, values[0]);
        EXPECT_FLOAT_EQ(c.value, values[1]);
    }
}

// The press at dx 5 gives 0, the value the switch already has, and the move to dx 25 gives 1/3.
// That is one automate between begin and end.
TEST_F(Switch, DragIsBracketedAndEndsOnAnyChangeOfTheButtons)
{
    const std::int32_t y = kSwitchTop + 10;
    const std::vector<float> values = drag(control, kSwitchLeft + 5, y, kMouseLeft,
                                           {{kSwitchLeft + 25, y, kMouseLeft},
                                            {kSwitchLeft + 45, y, kMouseLeft | kModShift},
                                            {kSwitchLeft + 65, y, kMouseLeft}});
    // Shift going down ends the drag: the third place is never reached.
    ASSERT_EQ(2u, values.size());
    EXPECT_FLOAT_EQ(1.0f / 3, control->getValue());
    EXPECT_EQ((Log{"begin 11", "automate 11", "end 11"}), hostLog());
    // Ending the drag also gives up the focus.
    EXPECT_EQ(nullptr, frame->getFocusView());
}

// A control-click sets the value to 0 and sends automate, with no begin or end around it.
TEST_F(Switch, ControlClickResetsToZeroWithoutBeginEdit)
{
    control->setValue(1.0f);
    frame->idle();
    drag(control, kSwitchLeft + 70, kSwitchTop + 5, kMouseLeft | kModControl, {});
    EXPECT_FLOAT_EQ(0.0f, control->getValue());
    EXPECT_EQ(Log{"automate 11"}, hostLog());

    // Already at 0 and drawn so: nobody is told.
    frame->idle();
    // idle draws the 0 first, so the second click changes nothing and sends nothing.
    host.clearRequests();
    drag(control, kSwitchLeft + 70, kSwitchTop + 5, kMouseLeft | kModControl, {});
    EXPECT_TRUE(hostLog().empty());
}

TEST_F(Switch, FewerThanTwoPositionsActAsTwoAndNoBitmapTakesNoPress)
{
    // Asked for one position with no bitmap.
    auto* single =
        add(new StepSwitch(GuiRect(0, 100, 40, 120), &listener, 12, 1, 20, 1, nullptr, GuiPoint(0, 0)));
    // A count below two is raised to two.
    EXPECT_EQ(2, single->getPositions());
    drag(single, 30, 110, kMouseLeft, {{30, 110, 0}});
    EXPECT_TRUE(hostLog().empty());
    EXPECT_FLOAT_EQ(0.0f, single->getValue());
}

// Unlike the switch, the toggle takes presses with a null bitmap.
class Toggle : public ControlRig
{
protected:
    void SetUp() override
    {
        ControlRig::SetUp();
        button = add(new ToggleButton(GuiRect(20, 20, 50, 35), &listener, 8, nullptr));
        frame->idle();
        host.clearRequests();
    }
    ToggleButton* button = nullptr;
};

// A press sets 1 if trunc(value) is 0, otherwise 0. For example, 0.5 truncates to 0 and becomes 1,
// while 1.5 truncates to 1 and becomes 0. Every press sends exactly one automate.
TEST_F(Toggle, EachPressFlipsByTheIntegerPartAndTellsTheListener)
{
    struct Case
    {
        float before;
        MouseButtons keys;
        float after;
    };
    const Case cases[] = {{0.0f, kMouseLeft, 1.0f},
                          {1.0f, kMouseLeft, 0.0f},
                          {0.5f, kMouseLeft, 1.0f}, // 0.5 truncates to 0
                          {1.5f, kMouseLeft, 0.0f},
                          {0.0f, kMouseLeft | kModControl, 1.0f}, // no reset gesture here
                          // Whatever a host stored: beyond the integers counts as on, NaN as off.
                          {std::numeric_limits<float>::infinity(), kMouseLeft, 0.0f},
                          {-std::numeric_limits<float>::infinity(), kMouseLeft, 0.0f},
                          {1e30f, kMouseLeft, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), kMouseLeft, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        button->setValue(c.before);
        host.clearRequests();
        drag(button, 30, 25, c.keys, {});
        EXPECT_FLOAT_EQ(c.after, button->getValue());
        EXPECT_EQ(Log{"automate 8"}, hostLog());
    }
}

TEST_F(Toggle, ListenerHearsEveryPressRedrawnOrNot)
{
    // No redraw is made on the press or in idle, so the test checks that the listener is called
    // regardless.
    listener.isRedrawingAtOnce = false;
    owner.isRedrawingOnIdle = false;
    button->setValue(0.0f);
    button->draw(nullptr);
    for (int press = 0; press < 3; ++press)
    {
        drag(button, 30, 25, kMouseLeft, {});
    }
    ASSERT_EQ(3u, listener.calls.size());
    EXPECT_FLOAT_EQ(1.0f, listener.calls[0].value);
    EXPECT_FLOAT_EQ(0.0f, listener.calls[1].value);
    EXPECT_FLOAT_EQ(1.0f, listener.calls[2].value);
    // The owner's idle pump runs once for each press.
    EXPECT_EQ(3, owner.idlePumps);
}

} // namespace
