#include "editor/GuiEditorBase.h"

#include "gui/GuiFrame.h"
#include "host/EffectBaseExt.h"
#include "platform/Input.h"
#include "platform/Window.h"

namespace
{

// The knob mode the host last chose, for every editor of the process; knob-type controls
// read it. Written and read on the user-interface thread.
VstInt32 gCurrentKnobMode = 0;

// The idle pump's rhythm: a full pass is due this long after the previous one, a call that
// comes no more than kPumpEarlyMs before that is let through, and an early call sleeps
// kPumpSleepMs first.
constexpr std::uint32_t kPumpPeriodMs = 100;
constexpr std::int32_t kPumpEarlyMs = 50;
constexpr std::uint32_t kPumpSleepMs = 4;

} // namespace

GuiEditorBase::GuiEditorBase(EffectBaseExt* owner)
    : EditorBase(owner)
    , lastIdleTicks(platform::currentInput().tickCountMs())
    , session(platform::currentWindowSystem().openEditorSession())
{
    owner->attachEditor(this);
}

GuiEditorBase::~GuiEditorBase() = default;

EffectBaseExt* GuiEditorBase::extendedEffect() const
{
    // The constructor only takes an extended effect.
    return static_cast<EffectBaseExt*>(effect);
}

VstInt32 GuiEditorBase::getRect(ERect** where)
{
    if (where != nullptr)
    {
        *where = &rect;
    }
    return 1;
}

VstInt32 GuiEditorBase::open(void* parentWindow)
{
    requestRefresh();
    return EditorBase::open(parentWindow);
}

void GuiEditorBase::idle()
{
    if (inIdlePump)
    {
        return;
    }
    EditorBase::idle();
    if (frame != nullptr)
    {
        // Systems without a callback thread deliver the window's events here; on Windows
        // this lets at most one paint of the thread through, as the host's own loop would.
        frame->dispatchPendingEvents();
        frame->idle();
    }
}

VstInt32 GuiEditorBase::editKeyDown(VstKeyCode& key)
{
    return frame != nullptr ? frame->onKeyDown(key) : -1;
}

VstInt32 GuiEditorBase::editKeyUp(VstKeyCode& key)
{
    return frame != nullptr ? frame->onKeyUp(key) : -1;
}

VstInt32 GuiEditorBase::setEditKnobMode(VstInt32 mode)
{
    gCurrentKnobMode = mode;
    return 1;
}

VstInt32 GuiEditorBase::getKnobMode()
{
    return gCurrentKnobMode;
}

bool GuiEditorBase::mouseWheel(float distance)
{
    return frame != nullptr && frame->onWheel(nullptr, GuiPoint(0, 0), distance);
}

void GuiEditorBase::parameterChanged(VstInt32, float)
{
    requestRefresh();
}

void GuiEditorBase::draw(ERect*)
{
    if (frame != nullptr)
    {
        frame->paintNow(nullptr);
    }
}

void GuiEditorBase::idlePump()
{
    std::uint32_t now = getTicks();
    // Differences instead of plain comparisons keep the rhythm across the clock's wrap.
    if (static_cast<std::int32_t>(lastIdleTicks - now) > 0)
    {
        platform::currentWindowSystem().sleepMs(kPumpSleepMs);
        now += kPumpSleepMs;
        if (static_cast<std::int32_t>(lastIdleTicks - now) > kPumpEarlyMs)
        {
            return;
        }
    }
    idle();
    lastIdleTicks = now + kPumpPeriodMs;
    inIdlePump = true;
    if (effect != nullptr)
    {
        effect->hostIdle();
    }
    inIdlePump = false;
}

void GuiEditorBase::beginEdit(std::int32_t tag)
{
    extendedEffect()->beginEdit(tag);
}

void GuiEditorBase::endEdit(std::int32_t tag)
{
    extendedEffect()->endEdit(tag);
}

std::uint32_t GuiEditorBase::getTicks()
{
    return platform::currentInput().tickCountMs();
}

bool GuiEditorBase::canHostResize()
{
    char request[] = "sizeWindow";
    return extendedEffect()->canHostDo(request);
}

bool GuiEditorBase::requestHostResize(std::int32_t width, std::int32_t height)
{
    return extendedEffect()->sizeWindow(width, height);
}
