// What every control shares: redraw detection through the value last drawn, clamping, double
// clicks on the owner's clock, the shared background bitmap and the idle pump.
#include "tests/gui/controls/ControlRig.h"

namespace
{

// The smallest concrete control: drawing only catches the value up.
class PlainControl : public GuiControl
{
public:
    // Bounds (10, 20)–(40, 35) and tag 7. The background offset test reads these values back.
    PlainControl(ControlListener* newListener, GuiBitmap* newBackground)
        : GuiControl(GuiRect(10, 20, 40, 35), newListener, 7, newBackground)
    {
    }
    // Clearing the flag records the current value as the value last drawn.
    void draw(DrawContext*) override { setNeedsRedraw(false); }
};

using ControlBase = ControlRig;

// needsRedraw compares the value with the value last drawn. Setting 0 again after drawing 0 needs
// nothing, while 0.25 does.
TEST_F(ControlBase, NeedsRedrawUntilDrawnAndAgainAfterAChangedValue)
{
    PlainControl control(nullptr, nullptr);
    EXPECT_TRUE(control.needsRedraw());
    control.draw(nullptr);
    EXPECT_FALSE(control.needsRedraw());
    control.setValue(0.0f);
    EXPECT_FALSE(control.needsRedraw());
    control.setValue(0.25f);
    EXPECT_TRUE(control.needsRedraw());
    control.draw(nullptr);
    EXPECT_FLOAT_EQ(0.25f, control.getPreviousValue());

    // A forced redraw moves the value last drawn away from the value, even from -1.
    for (float value : {0.25f, -1.0f, 0.0f})
    {
        SCOPED_TRACE(value);
        control.setValue(value);
        control.draw(nullptr);
        control.setNeedsRedraw(true);
        EXPECT_TRUE(control.needsRedraw());
        // A forced redraw stores -1 as the value last drawn, or 0 when the value is itself -1, so
        // the two always differ.
        EXPECT_FLOAT_EQ(value == -1.0f ? 0.0f : -1.0f, control.getPreviousValue());
    }
}

// Above the maximum gives the maximum. Otherwise, below the minimum gives the minimum. For
// example, with min 0.8 and max 0.2, 0.5 > 0.2 gives 0.2, and 0.1 is not above 0.2 but is below
// 0.8, so it gives 0.8.
TEST_F(ControlBase, ClampTestsTheMaximumFirst)
{
    struct Case
    {
        float minimum;
        float maximum;
        float value;
        float clamped;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 1.5f, 1.0f},
        {0.0f, 1.0f, -0.5f, 0.0f},
        {0.0f, 1.0f, 0.3f, 0.3f},
        // Minimum above maximum: above the maximum gives the maximum, the rest below the
        // minimum gives the minimum.
        {0.8f, 0.2f, 0.9f, 0.2f},
        {0.8f, 0.2f, 0.1f, 0.8f},
        {0.8f, 0.2f, 0.5f, 0.2f},
    };
    PlainControl control(nullptr, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        control.setMinimum(c.minimum);
        control.setMaximum(c.maximum);
        control.setValue(c.value);
        control.clampValue();
        EXPECT_FLOAT_EQ(c.clamped, control.getValue());
    }
}

// The delay is the system double-click time, raised to 250 if it is lower.
TEST_F(ControlBase, DoubleClickTimeHasAFloorOf250Ms)
{
    const std::pair<std::uint32_t, std::int32_t> cases[] = {{200, 250}, {250, 250}, {400, 400}};
    for (const auto& c : cases)
    {
        input.setDoubleClickTimeMs(c.first);
        PlainControl control(nullptr, nullptr);
        EXPECT_EQ(c.second, control.getDoubleClickDelay());
    }
}

// Two presses pair only when the gap is under the delay. A gap of 299 pairs and a gap of 300 does
// not. After a pair, the next press starts over.
TEST_F(ControlBase, DoubleClickNeedsASecondPressWithinTheDelay)
{
    input.setDoubleClickTimeMs(300);
    struct Case
    {
        const char* label;
        std::vector<std::uint32_t> pressTimes;
        std::vector<bool> answers;
    };
    const Case cases[] = {
        {"pair within the delay, then a third press", {1000, 1299, 1400}, {false, true, false}},
        {"too slow", {1000, 1300}, {false, false}},
        {"third press starts a new pair", {1000, 1100, 1200, 1300}, {false, true, false, true}},
        {"a clock at 0 never pairs", {0, 0, 0}, {false, false, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto* control = add(new PlainControl(nullptr, nullptr));
        for (std::size_t i = 0; i < c.pressTimes.size(); ++i)
        {
            // owner.ticks is the clock the control reads for each press.
            owner.ticks = c.pressTimes[i];
            EXPECT_EQ(c.answers[i], control->checkDoubleClick()) << "press " << i;
        }
        // Each case gets a fresh control with no earlier press remembered.
        frame->removeView(control);
    }
}

// The test holds one reference to each bitmap. The control adds one while a bitmap is its
// background, and setting the same bitmap again adds nothing.
TEST_F(ControlBase, BackgroundIsRetainedAndReleasedAndKeptWhenSetAgain)
{
    auto* first = new GuiBitmap(4, 4);
    auto* second = new GuiBitmap(4, 4);
    {
        PlainControl control(nullptr, first);
        EXPECT_EQ(2, first->referenceCount());
        control.setBackground(first);
        EXPECT_EQ(2, first->referenceCount());
        control.setBackground(second);
        EXPECT_EQ(1, first->referenceCount());
        EXPECT_EQ(2, second->referenceCount());
        control.setBackground(nullptr);
        EXPECT_EQ(1, second->referenceCount());
        control.setBackground(second);
    }
    // Destroying the control gave back its reference to the second bitmap.
    EXPECT_EQ(1, second->referenceCount());
    first->release();
    second->release();
}

TEST_F(ControlBase, AlignedBackgroundOffsetIsTheTopLeftCorner)
{
    PlainControl control(nullptr, nullptr);
    // The offset becomes the control's top-left corner, (10, 20).
    control.alignBackgroundOffset();
    EXPECT_EQ(10, control.getBackgroundOffset().h);
    EXPECT_EQ(20, control.getBackgroundOffset().v);
}

// A control outside a frame has no owner to reach, so runIdle does nothing.
TEST_F(ControlBase, RunIdleReachesTheOwnerOnlyInsideAFrame)
{
    PlainControl loose(nullptr, nullptr);
    loose.runIdle();
    EXPECT_EQ(0, owner.idlePumps);
    auto* held = add(new PlainControl(nullptr, nullptr));
    held->runIdle();
    EXPECT_EQ(1, owner.idlePumps);
}

} // namespace
