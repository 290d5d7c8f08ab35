/*
 * Replays a script of timed input events against a private clock. Every query that polls first
 * advances the clock by pollCostMs and applies the events now due. doubleClickTimeMs,
 * messageTimeMs and areButtonsSwapped answer their set values without polling. Presses pile up as
 * a count that takeLeftButtonPress uses up one at a time.
 */
#include "platform/headless/ScriptedInput.h"

namespace platform
{

ScriptedInput::ScriptedInput(std::uint32_t startMs)
    : clockMs(startMs)
    , messageMs(startMs)
{
}

void ScriptedInput::setKeyDown(InputKey key, bool isDown)
{
    keys[static_cast<int>(key)] = isDown;
}

void ScriptedInput::setCursor(std::int32_t x, std::int32_t y)
{
    cursorX = x;
    cursorY = y;
}

void ScriptedInput::keyAt(std::uint32_t timeMs, InputKey key, bool isDown)
{
    events.push_back({timeMs, EventKind::Key, key, isDown, 0, 0});
}

void ScriptedInput::cursorAt(std::uint32_t timeMs, std::int32_t x, std::int32_t y)
{
    events.push_back({timeMs, EventKind::Cursor, InputKey::LeftButton, false, x, y});
}

void ScriptedInput::pressAt(std::uint32_t timeMs)
{
    events.push_back({timeMs, EventKind::Press, InputKey::LeftButton, true, 0, 0});
}

void ScriptedInput::apply(const Event& event)
{
    switch (event.kind)
    {
    case EventKind::Key:
        setKeyDown(event.key, event.isDown);
        break;
    case EventKind::Cursor:
        setCursor(event.x, event.y);
        break;
    case EventKind::Press:
        ++pendingPresses;
        break;
    }
}

void ScriptedInput::poll()
{
    ++polls;
    clockMs += pollCostMs;
    // Events due at the same time apply in the order they were scripted; the others close up
    // in place, keeping theirs. Nothing is allocated, so a poll inside a measured drag costs
    // the drag nothing.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        // The difference is taken as signed so the clock can wrap. With the clock at 0xFFFFFFFF,
        // an event at 2 gives 3 and waits; an event at the clock's own time gives 0 and applies.
        if (static_cast<std::int32_t>(events[i].timeMs - clockMs) <= 0)
        {
            apply(events[i]);
        }
        else
        {
            // kept never passes i, so this copy only moves later entries forward.
            events[kept++] = events[i];
        }
    }
    events.resize(kept);
}

bool ScriptedInput::isKeyDown(InputKey key)
{
    poll();
    return keys[static_cast<int>(key)];
}

void ScriptedInput::getCursorPosition(std::int32_t& x, std::int32_t& y)
{
    poll();
    x = cursorX;
    y = cursorY;
}

std::uint32_t ScriptedInput::tickCountMs()
{
    poll();
    return clockMs;
}

std::uint32_t ScriptedInput::doubleClickTimeMs()
{
    return doubleClickMs;
}

std::uint32_t ScriptedInput::messageTimeMs()
{
    return messageMs;
}

bool ScriptedInput::takeLeftButtonPress()
{
    poll();
    // Two presses due together give true on two successive calls.
    if (pendingPresses == 0)
    {
        return false;
    }
    --pendingPresses;
    return true;
}

bool ScriptedInput::areButtonsSwapped()
{
    return buttonsSwapped;
}

} // namespace platform
