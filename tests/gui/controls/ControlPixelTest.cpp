// What the controls draw, read back from a headless window: on the software surface
// natively and on GDI in the Windows builds, from this one source.
#include "gui/KeyCode.h"
#include "gui/controls/StepSwitch.h"
#include "gui/controls/TextEditDisplay.h"
#include "gui/controls/ToggleButton.h"
#include "gui/controls/ValueDisplay.h"
#include "gui/controls/VerticalSlider.h"
#include "tests/gui/controls/ControlRig.h"

#include <limits>
#include <string>
#include <vector>

namespace
{

const GuiColor kHandle(200, 30, 40);
const GuiColor kFont(250, 250, 10);
const GuiColor kBack(10, 60, 200);
const GuiColor kFrame(240, 120, 0);
const GuiColor kShadow(0, 200, 90);

GuiColor trackPixel(int x, int y)
{
    return GuiColor(static_cast<std::uint8_t>(3 * x), static_cast<std::uint8_t>(2 * y), 100);
}

class ControlPixels : public ControlRig
{
protected:
    // Redraws one control now, on the window.
    void show(GuiControl* control)
    {
        control->setNeedsRedraw(true);
        frame->idle();
    }
    // Empty when every pixel of r (half-open) matches expected(x, y); else the first few
    // differences.
    template <typename Expected>
    std::string differences(const GuiRect& r, Expected&& expected)
    {
        std::string text;
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
        {
            for (int x = r.left; x < r.right; ++x)
            {
                const GuiColor got = pixel(x, y);
                const GuiColor want = expected(x, y);
                if (got != want && ++count <= 6)
                {
                    text += "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + describe(got) +
                            " want " + describe(want) + "\n";
                }
            }
        }
        return count > 6 ? text + std::to_string(count) + " pixels differ\n" : text;
    }
    static std::string describe(const GuiColor& c)
    {
        return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
    }
    // Pixels of r that are exactly `color`, as "x,y x,y ...", row by row.
    std::string pixelsOf(const GuiRect& r, const GuiColor& color)
    {
        std::string found;
        for (int y = r.top; y < r.bottom; ++y)
        {
            for (int x = r.left; x < r.right; ++x)
            {
                if (pixel(x, y) == color)
                {
                    found += std::to_string(x) + "," + std::to_string(y) + " ";
                }
            }
        }
        return found;
    }
};

TEST_F(ControlPixels, SliderComposesTrackAndKeyedHandleAtTheValue)
{
    // Track drawn from (5, 7) of its bitmap; the handle's corner pixels are the key colour.
    GuiBitmap* track = paintedBitmap(40, 90, trackPixel);
    GuiBitmap* handle = paintedBitmap(
        30, 12,
        [](int x, int y) { return (x == 0 || x == 29) && (y == 0 || y == 11) ? kColorKey : kHandle; });
    const GuiRect bounds(20, 90, 52, 163);
    auto* slider = add(
        new VerticalSlider(bounds, &listener, 1, 90, 151, handle, track, GuiPoint(5, 7), kSliderMinAtBottom));
    slider->setHandleOffset(GuiPoint(1, 0));
    handle->release();
    track->release();

    struct Case
    {
        float value;
        std::int32_t handleTop; // in the frame
        std::int32_t handleBottom;
    };
    // 0.5: 61 × 0.5 = 30.5 truncates to 30. 1.5 would put the top at -30: raised to the limit.
    const Case cases[] = {{0.5f, 120, 132}, {0.0f, 151, 163}, {1.0f, 90, 102}, {1.5f, 90, 102}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        slider->setValue(c.value);
        show(slider);
        EXPECT_EQ("", differences(bounds,
                                  [&](int x, int y)
                                  {
                                      const bool inHandle =
                                          x >= 21 && x < 51 && y >= c.handleTop && y < c.handleBottom;
                                      const bool isCorner = (x == 21 || x == 50) &&
                                                            (y == c.handleTop || y == c.handleBottom - 1);
                                      return inHandle && !isCorner ? kHandle
                                                                   : trackPixel(x - 20 + 5, y - 90 + 7);
                                  }));
    }
}

TEST_F(ControlPixels, ToggleShowsTheUpperImageForZeroAndTheLowerOtherwise)
{
    const GuiColor upper(220, 20, 20);
    const GuiColor lower(20, 220, 20);
    GuiBitmap* images = paintedBitmap(30, 30, [&](int, int y) { return y < 15 ? upper : lower; });
    auto* button = add(new ToggleButton(GuiRect(40, 50, 70, 65), &listener, 8, images));
    images->release();
    const std::pair<float, GuiColor> cases[] = {{0.0f, upper}, {1.0f, lower}, {0.5f, lower}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        button->setValue(c.first);
        show(button);
        EXPECT_EQ("", differences(GuiRect(40, 50, 70, 65), [&](int, int) { return c.second; }));
    }
}

TEST_F(ControlPixels, SwitchShowsTheImageOfTheRoundedPosition)
{
    const GuiColor images[4] = {GuiColor(250, 0, 0), GuiColor(0, 250, 0), GuiColor(0, 0, 250),
                                GuiColor(250, 250, 0)};
    GuiBitmap* strip = paintedBitmap(80, 120, [&](int, int y) { return images[y / 30]; });
    auto* control =
        add(new StepSwitch(GuiRect(60, 40, 140, 70), &listener, 11, 4, 30, 4, strip, GuiPoint(0, 0)));
    strip->release();
    // Shown: trunc(3 × value + 0.5); source y 30 for 1/3, 60 for 0.5 (1.5 + 0.5 = 2).
    const std::pair<float, int> cases[] = {{0.0f, 0}, {1.0f / 3, 1}, {0.5f, 2}, {0.49f, 1}, {1.0f, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        control->setValue(c.first);
        show(control);
        EXPECT_EQ("", differences(GuiRect(60, 40, 140, 70), [&](int, int) { return images[c.second]; }));
    }
}

TEST_F(ControlPixels, ValuesFarOutsideTheRangeDrawLikeValuesJustOutsideIt)
{
    // A host may store any float in a parameter, and the editor shows it as it is.
    GuiBitmap* strip = paintedBitmap(80, 120, trackPixel);
    GuiBitmap* track = paintedBitmap(40, 90, trackPixel);
    GuiBitmap* handle = paintedBitmap(30, 12, [](int, int) { return kHandle; });
    auto* stepSwitch =
        add(new StepSwitch(GuiRect(60, 40, 140, 70), &listener, 11, 4, 30, 4, strip, GuiPoint(0, 0)));
    auto* slider = add(new VerticalSlider(GuiRect(20, 90, 52, 163), &listener, 1, 90, 151, handle, track,
                                          GuiPoint(5, 7), kSliderMinAtBottom));
    strip->release();
    track->release();
    handle->release();

    // The control's pixels with the value drawn over the picture of 1/3, so that a place
    // outside the strip, which draws nothing, leaves the same picture each time.
    const auto drawnOverAThird = [&](GuiControl* control, float value)
    {
        control->setValue(1.0f / 3);
        show(control);
        control->setValue(value);
        show(control);
        GuiRect r;
        control->getBounds(r);
        std::vector<GuiColor> drawn;
        for (int y = r.top; y < r.bottom; ++y)
        {
            for (int x = r.left; x < r.right; ++x)
            {
                drawn.push_back(pixel(x, y));
            }
        }
        return drawn;
    };

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        GuiControl* control;
        float far;
        float near;
    };
    // NaN takes the place of 0 in the product: the switch's first image, and the slider's
    // handle at the top, where 1 puts it.
    const Case cases[] = {{stepSwitch, inf, 5.0f},   {stepSwitch, -inf, -5.0f},
                          {stepSwitch, 1e30f, 5.0f}, {stepSwitch, -std::numeric_limits<float>::max(), -5.0f},
                          {stepSwitch, nan, -0.1f},  {slider, inf, 1.5f},
                          {slider, -1e30f, -0.5f},   {slider, nan, 1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.far) + " like " + std::to_string(c.near));
        const std::vector<GuiColor> near = drawnOverAThird(c.control, c.near);
        drawnOverAThird(c.control, c.far);
        GuiRect r;
        c.control->getBounds(r);
        EXPECT_EQ("", differences(r, [&](int x, int y)
                                  { return near[(y - r.top) * (r.right - r.left) + (x - r.left)]; }));
    }
}

class DisplayPixels : public ControlPixels
{
protected:
    ValueDisplay* makeDisplay(std::int32_t style)
    {
        auto* display = add(new ValueDisplay(kBounds, nullptr, style));
        display->setFontColor(kFont);
        display->setBackColor(kBack);
        display->setFrameColor(kFrame);
        display->setShadowColor(kShadow);
        display->setFont(kFontSmall);
        return display;
    }

    const GuiRect kBounds = GuiRect(20, 30, 57, 45);
    // The bounds with the closed outline's right column and bottom row.
    const GuiRect kCovered = GuiRect(20, 30, 58, 46);
};

TEST_F(DisplayPixels, FrameAndBevelsAroundTheFill)
{
    struct Case
    {
        const char* label;
        std::int32_t style;
        GuiColor topLeft; // left column and top row
        GuiColor bottomRight;
    };
    const Case cases[] = {
        {"plain outline", kDisplayNoText, kFrame, kFrame},
        {"bevel in", kDisplayNoText | kDisplayBevelIn, kBack, kFrame},
        {"bevel out", kDisplayNoText | kDisplayBevelOut, kFrame, kBack},
        {"bevel in wins over out", kDisplayNoText | kDisplayBevelIn | kDisplayBevelOut, kBack, kFrame},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        ValueDisplay* display = makeDisplay(c.style);
        show(display);
        EXPECT_EQ("", differences(kCovered,
                                  [&](int x, int y)
                                  {
                                      // The second bevel line starts below the top-right corner and
                                      // ends at the bottom-left one, which the first line drew.
                                      if (x == 20 || y == 30)
                                      {
                                          return y == 45 && x == 20 && c.style & kDisplayBevelIn ? c.topLeft
                                                                                                 : c.topLeft;
                                      }
                                      if (x == 57 || y == 45)
                                      {
                                          return c.bottomRight;
                                      }
                                      return kBack;
                                  }));
        frame->removeView(display);
    }
}

TEST_F(DisplayPixels, NoDrawingLeavesTheWindowAndStartsWithoutARedraw)
{
    ValueDisplay* display = makeDisplay(kDisplayNoDrawing);
    auto* fresh = new ValueDisplay(kBounds, nullptr, kDisplayNoDrawing);
    EXPECT_FALSE(fresh->needsRedraw());
    fresh->release();
    show(display);
    EXPECT_FALSE(display->needsRedraw());
    EXPECT_EQ("", differences(kCovered, [](int, int) { return kColorBlack; }));
}

TEST_F(DisplayPixels, BackgroundBitmapIsDrawnFromTheOffsetInsteadOfTheFill)
{
    GuiBitmap* picture = paintedBitmap(100, 100, trackPixel);
    ValueDisplay* display = makeDisplay(kDisplayNoText);
    display->setBackground(picture);
    picture->release();
    display->alignBackgroundOffset();
    show(display);
    EXPECT_EQ("", differences(kBounds, [](int x, int y) { return trackPixel(x, y); }));
}

// Texts drawn by a display, for comparing two displays' pictures.
void writeHalf(float, char* text)
{
    std::snprintf(text, kDisplayTextSize, "%s", "0.50");
}

void writeWithData(float value, char* text, void* data)
{
    ++*static_cast<int*>(data);
    std::snprintf(text, kDisplayTextSize, "%s", value > 0.7f ? "1.00" : "0.5");
}

int gPlainCalls = 0; // reset by the test that counts

void writeCounted(float, char* text)
{
    ++gPlainCalls;
    text[0] = '\0';
}

TEST_F(DisplayPixels, ValueIsShownWithTwoDecimalsOrThroughTheRoutineWithData)
{
    ValueDisplay* display = makeDisplay(0);
    display->setValue(0.5f);
    show(display);
    const std::string defaultText = pixelsOf(kBounds, kFont);
    ASSERT_FALSE(defaultText.empty());

    display->setValueToText(writeHalf);
    show(display);
    EXPECT_EQ(defaultText, pixelsOf(kBounds, kFont)) << "0.5 shows as 0.50";

    // With both routines, only the one with data is called.
    int dataCalls = 0;
    gPlainCalls = 0;
    display->setValueToText(writeCounted);
    display->setValueToTextWithData(writeWithData, &dataCalls);
    show(display);
    EXPECT_EQ(1, dataCalls);
    EXPECT_EQ(0, gPlainCalls);
    EXPECT_NE(defaultText, pixelsOf(kBounds, kFont)) << "0.5 differs from 0.50";

    display->setValueToTextWithData(nullptr, nullptr);
    display->setValueToText(nullptr);
    display->setValue(1.0f);
    show(display);
    const std::string one = pixelsOf(kBounds, kFont);
    display->setValueToTextWithData(writeWithData, &dataCalls);
    show(display);
    EXPECT_EQ(one, pixelsOf(kBounds, kFont)) << "1 shows as 1.00";
}

TEST_F(DisplayPixels, ShadowGoesUnderTheTextOnePixelRightAndDown)
{
    ValueDisplay* display = makeDisplay(0);
    display->setValue(0.25f);
    show(display);
    const std::string plain = pixelsOf(kCovered, kFont);
    EXPECT_EQ("", pixelsOf(kCovered, kShadow));

    // The text alone in the shadow's colour, moved by (1, 1): what the shadow would be if the
    // text did not cover part of it.
    GuiRect moved = kBounds;
    moved.offset(1, 1);
    display->setBounds(moved);
    display->setFontColor(kShadow);
    frame->paintNow(nullptr);
    show(display);
    const std::string whole = pixelsOf(kCovered, kShadow);

    display->setBounds(kBounds);
    display->setFontColor(kFont);
    display->setStyle(kDisplayShadowText);
    frame->paintNow(nullptr);
    show(display);
    // The text is drawn last, so it is exactly the plain text; the shadow is what it leaves of
    // the moved copy.
    EXPECT_EQ(plain, pixelsOf(kCovered, kFont));
    const std::string shadow = pixelsOf(kCovered, kShadow);
    ASSERT_NE("", shadow);
    std::string uncovered;
    std::size_t from = 0;
    while (from < whole.size())
    {
        const std::size_t space = whole.find(' ', from);
        const std::string point = whole.substr(from, space - from + 1);
        if ((" " + plain).find(" " + point) == std::string::npos)
        {
            uncovered += point;
        }
        from = space + 1;
    }
    EXPECT_EQ(uncovered, shadow);
}

TEST_F(DisplayPixels, ColourSettersIgnoreTheFourthByteForRedrawsButKeepIt)
{
    ValueDisplay* display = makeDisplay(0);
    show(display);
    display->setFontColor(GuiColor(kFont.red, kFont.green, kFont.blue, 77));
    EXPECT_FALSE(display->needsRedraw());
    EXPECT_EQ(77, display->getFontColor().spare);
    display->setBackColor(GuiColor(kBack.red, kBack.green, 1));
    EXPECT_TRUE(display->needsRedraw());
    show(display);
    display->setFont(kFontSmall);
    display->setAlignment(kAlignCenter);
    display->setStyle(0);
    display->setFontStyle(0);
    EXPECT_FALSE(display->needsRedraw());
    display->setAlignment(kAlignLeft);
    EXPECT_TRUE(display->needsRedraw());
}

TEST_F(DisplayPixels, TextEntryShowsItsTextLikeTheValueDisplay)
{
    ValueDisplay* display = makeDisplay(0);
    display->setValue(0.5f);
    show(display);
    const std::string shown = pixelsOf(kCovered, kFont);
    frame->removeView(display);

    auto* entry = add(new TextEditDisplay(kBounds, &listener, 1, "0.50", nullptr, 0));
    entry->setFontColor(kFont);
    entry->setBackColor(kBack);
    entry->setFont(kFontSmall);
    show(entry);
    ASSERT_NE("", shown);
    EXPECT_EQ(shown, pixelsOf(kCovered, kFont));
}

} // namespace

namespace
{

TEST_F(DisplayPixels, OwnEntryFieldShowsTheSelectionAndThenACaret)
{
    auto* entry = add(new TextEditDisplay(kBounds, &listener, 1, "0.50", nullptr, 0));
    entry->setFontColor(kFont);
    entry->setBackColor(kBack);
    show(entry);
    drag(entry, kBounds.left + 3, kBounds.top + 3, kMouseLeft, {});
    ASSERT_TRUE(entry->isEditingInOwnField());
    frame->idle();
    // Selected: the text's box in the font colour with the text in the back colour inside it.
    const std::string highlight = pixelsOf(kCovered, kFont);
    EXPECT_GT(highlight.size(), 40u);
    EXPECT_NE("", pixelsOf(GuiRect(kBounds.left + 8, kBounds.top + 2, kBounds.right - 8, kBounds.bottom - 2),
                           kBack));

    VstKeyCode back{0, kVirtualKeyBack, 0};
    frame->onKeyDown(back);
    frame->idle();
    // Empty and unselected: the caret is the only thing in the font colour, one column.
    const std::string caret = pixelsOf(kCovered, kFont);
    ASSERT_NE("", caret);
    const std::string column = caret.substr(0, caret.find(','));
    std::size_t from = 0;
    while (from < caret.size())
    {
        EXPECT_EQ(column, caret.substr(from, caret.find(',', from) - from));
        from = caret.find(' ', from) + 1;
    }
    EXPECT_NE(highlight, caret);
}

} // namespace
