#include "editor/CrusherEditor.h"

#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"
#include "gui/controls/StepSwitch.h"
#include "gui/controls/TextEditDisplay.h"
#include "gui/controls/ToggleButton.h"
#include "gui/controls/VerticalSlider.h"
#include "host/EffectBaseExt.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <new>

EditorBase* createEditor(EffectBase* effect)
{
    // The editor works the effect's host services (automation, edit brackets), which only an
    // extended effect has; any other effect gets no editor.
    auto* extended = dynamic_cast<EffectBaseExt*>(effect);
    if (extended == nullptr)
    {
        return nullptr;
    }
    return new (std::nothrow) CrusherEditor(extended);
}

const GuiColor CrusherEditor::readoutTextColor(51, 51, 51);
const GuiColor CrusherEditor::readoutBackColor(204, 204, 204);
const GuiColor CrusherEditor::readoutFrameColor(238, 238, 238);

namespace
{

enum BitmapId : std::int32_t
{
    kBackgroundBitmap = 201,
    kLongTrackBitmap = 202,
    kShortTrackBitmap = 203,
    kHandleBitmap = 204,
    // 205 holds the button's two images in the other order; the editor has no use for it.
    kButtonBitmap = 206,
    kFilterSwitchBitmap = 207
};

// Every slider's handle travels from this top edge down; its readout sits under the track.
constexpr std::int32_t kSliderTop = 90;
constexpr std::int32_t kSliderLeft = 45;
// Sliders stand this far apart beyond the width of a track.
constexpr std::int32_t kSliderGap = 15;
constexpr std::int32_t kButtonRowTop = 220;
constexpr std::int32_t kFilterPositions = 4;
constexpr std::int32_t kReadoutTag = 1;

// One readout for every slider, in the order they are created.
constexpr VstInt32 kReadoutOrder[] = {kInputGain,  kPreQuantization, kCutoff,
                                      kResonance,  kDistortion,      kCrackThreshold,
                                      kNoiseLevel, kQuantization,    kOutputGain};

bool hasSlider(VstInt32 index)
{
    return (index >= kInputGain && index <= kQuantization) || index == kOutputGain;
}

GuiRect moved(GuiRect r, std::int32_t dx, std::int32_t dy)
{
    r.offset(dx, dy);
    return r;
}

// Formats into the readout's 16 bytes; whatever does not fit is cut. The attribute lets the
// compiler check every call's format against its arguments.
__attribute__((format(printf, 2, 3))) void formatBounded(char (&text)[16], const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
}

// "off" at exactly 0, otherwise the level in whole decibels, right-aligned in four places.
void formatLevel(char (&text)[16], float p)
{
    if (p == 0.0f)
    {
        formatBounded(text, "off");
        return;
    }
    const auto db = static_cast<float>(20.0 * std::log10(static_cast<double>(p)));
    formatBounded(text, "%4.0f dB", static_cast<double>(db));
}

// "off" at exactly 1, otherwise the number of quantiser steps. The steps are truncated in
// double precision and printed without a conversion to int, which a stored value far outside
// 0..1 would overflow; adding 0 turns a negative zero into "0".
void formatSteps(char (&text)[16], float p, float steps)
{
    if (p == 1.0f)
    {
        formatBounded(text, "off");
        return;
    }
    formatBounded(text, "Q: %.0f", std::trunc(static_cast<double>(p) * static_cast<double>(steps)) + 0.0);
}

// The readout text of parameter `index` from the effect's current values; empty for a
// parameter without a readout.
void formatReadout(EffectBase& effect, VstInt32 index, char (&text)[16])
{
    text[0] = '\0';
    const float p = effect.getParameter(index);
    switch (index)
    {
    case kInputGain:
    case kCrackThreshold:
    case kNoiseLevel:
    case kOutputGain:
        formatLevel(text, p);
        break;
    case kPreQuantization:
        formatSteps(text, p, effect.getParameter(kPreQuantSteps));
        break;
    case kQuantization:
        formatSteps(text, p, effect.getParameter(kQuantSteps));
        break;
    case kCutoff:
    case kResonance:
        formatBounded(text, "%1.1f", static_cast<double>(p));
        break;
    case kDistortion:
        if (p == 0.0f)
        {
            formatBounded(text, "off");
        }
        else
        {
            formatBounded(text, "x %1.1f",
                          static_cast<double>(p) *
                              static_cast<double>(effect.getParameter(kDistortionRange)));
        }
        break;
    default:
        break;
    }
}

} // namespace

CrusherEditor::CrusherEditor(EffectBaseExt* owner)
    : GuiEditorBase(owner)
{
    backgroundBitmap = new (std::nothrow) GuiBitmap(kBackgroundBitmap);
    if (backgroundBitmap != nullptr)
    {
        rect.top = 0;
        rect.left = 0;
        rect.bottom = static_cast<std::int16_t>(backgroundBitmap->getHeight());
        rect.right = static_cast<std::int16_t>(backgroundBitmap->getWidth());
    }
}

CrusherEditor::~CrusherEditor()
{
    // A host may end the instance with the editor still open; the frame and its window must
    // not outlive the editor that owns them.
    close();
    if (backgroundBitmap != nullptr)
    {
        backgroundBitmap->release();
        backgroundBitmap = nullptr;
    }
}

VstInt32 CrusherEditor::open(void* parentWindow)
{
    if (isOpen() || frame != nullptr)
    {
        close();
    }
    GuiEditorBase::open(parentWindow);
    // Open before the controls read the effect's values: a change made meanwhile on another
    // thread is marked, and the first idle call shows it.
    userInterfaceThread.store(std::this_thread::get_id());
    changedElsewhere.store(0);
    editorOpen.store(true, std::memory_order_release);

    GuiBitmap* longTrack = new (std::nothrow) GuiBitmap(kLongTrackBitmap);
    GuiBitmap* shortTrack = new (std::nothrow) GuiBitmap(kShortTrackBitmap);
    GuiBitmap* handle = new (std::nothrow) GuiBitmap(kHandleBitmap);
    auto widthOf = [](GuiBitmap* b) { return b != nullptr ? b->getWidth() : 0; };
    auto heightOf = [](GuiBitmap* b) { return b != nullptr ? b->getHeight() : 0; };

    frame = new (std::nothrow) GuiFrame(GuiRect(0, 0, widthOf(backgroundBitmap), heightOf(backgroundBitmap)),
                                        platform::SystemWindow::fromPointer(parentWindow), this);
    if (frame != nullptr)
    {
        frame->setBackground(backgroundBitmap);
    }

    const std::int32_t longWidth = widthOf(longTrack);
    const std::int32_t shortWidth = widthOf(shortTrack);
    // The handle's top edge at value 0: the track's bottom less the handle, one pixel up.
    const std::int32_t longEnd = kSliderTop - 1 - heightOf(handle) + heightOf(longTrack);
    const std::int32_t shortEnd = kSliderTop - 1 - heightOf(handle) + heightOf(shortTrack);
    const GuiPoint trackOffset(0, 0);
    const GuiPoint handleOffset(1, 0);
    const std::int32_t column = longWidth + kSliderGap;

    // The frame takes over the creator's reference; a control it cannot hold goes at once.
    auto add = [this](GuiControl* control) -> bool
    {
        if (control == nullptr)
        {
            return false;
        }
        if (frame == nullptr || !frame->addView(control))
        {
            control->release();
            return false;
        }
        return true;
    };

    GuiBitmap* button = new (std::nothrow) GuiBitmap(kButtonBitmap);
    const GuiRect buttonRect(kSliderLeft, 0, kSliderLeft + widthOf(button), heightOf(button) / 2);
    auto makeButton = [&](VstInt32 tag, const GuiRect& r) -> ToggleButton*
    {
        auto* made = new (std::nothrow) ToggleButton(r, this, tag, button);
        if (made == nullptr)
        {
            return nullptr;
        }
        made->setValue(effect->getParameter(tag));
        return add(made) ? made : nullptr;
    };
    preInversionButton = makeButton(kPreInversion, moved(buttonRect, 0, kButtonRowTop));
    postInversionButton = makeButton(kPostInversion, moved(buttonRect, 8 * longWidth + 120, kButtonRowTop));

    GuiBitmap* filterSwitch = new (std::nothrow) GuiBitmap(kFilterSwitchBitmap);
    const std::int32_t imageHeight = heightOf(filterSwitch) / kFilterPositions;
    filterTypeSwitch = new (std::nothrow) StepSwitch(
        moved(GuiRect(0, 0, widthOf(filterSwitch), imageHeight), 3 * column, kButtonRowTop), this,
        kFilterType, kFilterPositions, imageHeight, kFilterPositions, filterSwitch, GuiPoint(0, 0));
    if (filterTypeSwitch != nullptr)
    {
        filterTypeSwitch->setValue(effect->getParameter(kFilterType));
        if (!add(filterTypeSwitch))
        {
            filterTypeSwitch = nullptr;
        }
    }

    const GuiRect shortRect(kSliderLeft, kSliderTop, kSliderLeft + shortWidth,
                            kSliderTop + heightOf(shortTrack));
    const GuiRect longRect(kSliderLeft, kSliderTop, kSliderLeft + longWidth,
                           kSliderTop + heightOf(longTrack));
    auto makeSlider = [&](VstInt32 tag, const GuiRect& r, bool isLong)
    {
        auto* made = new (std::nothrow)
            VerticalSlider(r, this, tag, kSliderTop, isLong ? longEnd : shortEnd, handle,
                           isLong ? longTrack : shortTrack, trackOffset, kSliderMinAtBottom);
        if (made == nullptr)
        {
            return;
        }
        made->setHandleOffset(handleOffset);
        made->setValue(effect->getParameter(tag));
        sliders[tag] = add(made) ? made : nullptr;
    };
    makeSlider(kInputGain, shortRect, false);
    makeSlider(kPreQuantization, moved(longRect, column, 0), true);
    makeSlider(kCutoff, moved(shortRect, 2 * shortWidth + 30, 0), false);
    makeSlider(kResonance, moved(shortRect, 3 * shortWidth + 45, 0), false);
    makeSlider(kDistortion, moved(longRect, 4 * longWidth + 60, 0), true);
    makeSlider(kCrackThreshold, moved(longRect, 5 * longWidth + 75, 0), true);
    makeSlider(kNoiseLevel, moved(longRect, 6 * longWidth + 90, 0), true);
    makeSlider(kQuantization, moved(longRect, 7 * longWidth + 105, 0), true);
    makeSlider(kOutputGain, moved(shortRect, 8 * longWidth + 120, 0), false);

    // Readouts: 37 × 15 under their sliders, three pixels further left, below the short
    // tracks at 169 and below the long ones at 245.
    const GuiRect underShort(42, 169, 79, 184);
    const GuiRect underLong(42, 245, 79, 260);
    for (std::size_t i = 0; i < sizeof kReadoutOrder / sizeof kReadoutOrder[0]; ++i)
    {
        const VstInt32 tag = kReadoutOrder[i];
        const bool isLong = tag != kInputGain && tag != kCutoff && tag != kResonance && tag != kOutputGain;
        const std::int32_t slot = tag == kOutputGain ? 8 : tag;
        auto* made =
            new (std::nothrow) TextEditDisplay(moved(isLong ? underLong : underShort, slot * column, 0),
                                               nullptr, kReadoutTag, nullptr, nullptr, 0);
        if (made == nullptr)
        {
            continue;
        }
        made->setFont(kFontSmall);
        made->setFontColor(readoutTextColor);
        made->setBackColor(readoutBackColor);
        made->setFrameColor(readoutFrameColor);
        made->setMouseEnabled(false);
        readouts[tag] = made;
        updateReadout(tag);
        if (!add(made))
        {
            readouts[tag] = nullptr;
        }
    }

    // The controls hold their own references now.
    for (GuiBitmap* loaded : {longTrack, shortTrack, handle, button, filterSwitch})
    {
        if (loaded != nullptr)
        {
            loaded->release();
        }
    }
    return 1;
}

void CrusherEditor::close()
{
    editorOpen.store(false, std::memory_order_release);
    for (VstInt32 i = 0; i < kNumWritableParams; ++i)
    {
        sliders[i] = nullptr;
        readouts[i] = nullptr;
    }
    preInversionButton = nullptr;
    postInversionButton = nullptr;
    filterTypeSwitch = nullptr;
    if (frame != nullptr)
    {
        GuiFrame* closing = frame;
        frame = nullptr;
        closing->release();
    }
}

VerticalSlider* CrusherEditor::sliderFor(VstInt32 index) const
{
    return isOpen() && index >= 0 && index < kNumWritableParams ? sliders[index] : nullptr;
}

TextEditDisplay* CrusherEditor::readoutFor(VstInt32 index) const
{
    return isOpen() && index >= 0 && index < kNumWritableParams ? readouts[index] : nullptr;
}

void CrusherEditor::updateReadout(VstInt32 index)
{
    if (readouts[index] == nullptr)
    {
        return;
    }
    char text[16];
    formatReadout(*effect, index, text);
    readouts[index]->setText(text);
}

void CrusherEditor::showParameter(VstInt32 index)
{
    // Values are read back from the effect: it may have stored something else than what was
    // asked (a cutoff is never below 0.001).
    if (sliders[index] != nullptr)
    {
        sliders[index]->setValue(effect->getParameter(index));
    }
    updateReadout(index);
}

void CrusherEditor::parameterChanged(VstInt32 index, float)
{
    if (!isOpen())
    {
        return;
    }
    // The buttons and the switch keep their values until the editor opens again.
    if (hasSlider(index))
    {
        if (std::this_thread::get_id() == userInterfaceThread.load())
        {
            showParameter(index);
        }
        else
        {
            changedElsewhere.fetch_or(std::uint32_t{1} << index);
        }
    }
    requestRefresh();
}

void CrusherEditor::idle()
{
    // A host calling in again from inside the idle pump gets its immediate return.
    if (!inIdlePump && isOpen())
    {
        userInterfaceThread.store(std::this_thread::get_id());
        std::uint32_t changed = changedElsewhere.exchange(0);
        for (VstInt32 index = 0; changed != 0; ++index, changed >>= 1)
        {
            if ((changed & 1u) != 0)
            {
                showParameter(index);
            }
        }
    }
    GuiEditorBase::idle();
}

void CrusherEditor::valueChanged(DrawContext* context, GuiControl* control)
{
    const std::int32_t tag = control->getTag();
    if (tag < 0 || tag >= kNumWritableParams)
    {
        return;
    }
    effect->automateParameter(tag, control->getValue());
    if (context != nullptr)
    {
        control->redrawIfNeeded(context);
    }
}
