/*
 * Test doubles for a frame: RecordingOwner stands in for the frame's owner, and LoggingView and
 * DropRecordingView stand in for its child views. Each turns the calls it receives into strings or
 * counters that a test compares afterwards. Each answers with values the test sets in its public
 * fields beforehand. Several LoggingViews can share one log, which then shows the order in which
 * the frame reached them.
 */
#pragma once

#include "gui/FrameOwner.h"
#include "gui/GuiFrame.h"
#include "gui/GuiView.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// An owner that writes down what its frame asked of it.
class RecordingOwner : public FrameOwner
{
public:
    void idlePump() override
    {
        // The count goes up before the hook runs, so a hook that reads idlePumps sees the current
        // call included.
        ++idlePumps;
        if (onIdlePump)
        {
            onIdlePump();
        }
    }
    void beginEdit(std::int32_t tag) override { calls.push_back("begin " + std::to_string(tag)); }
    void endEdit(std::int32_t tag) override { calls.push_back("end " + std::to_string(tag)); }
    std::uint32_t getTicks() override { return ticks; }
    bool canHostResize() override { return isResizeOffered; }
    bool requestHostResize(std::int32_t width, std::int32_t height) override
    {
        calls.push_back("host resize " + std::to_string(width) + "x" + std::to_string(height));
        // The request is logged, for example as "host resize 300x200", whether or not it is
        // granted.
        return isResizeGranted;
    }

    std::vector<std::string> calls;
    std::function<void()> onIdlePump;
    int idlePumps = 0;
    std::uint32_t ticks = 4242;
    bool isResizeOffered = false;
    bool isResizeGranted = false;
};

// A view that writes "<name> <event>" into a shared log for everything the frame asks of it,
// and answers keys, drops and wheel turns as it was told.
class LoggingView : public GuiView
{
public:
    LoggingView(const char* newName, const GuiRect& r, std::vector<std::string>& newLog)
        : GuiView(r)
        , name(newName)
        , log(newLog)
    {
    }
    // The log is held by reference and the destructor still writes to it, so the vector must
    // outlive every view that logs into it.
    ~LoggingView() override { note("deleted"); }

    void draw(DrawContext* context) override
    {
        note("draw");
        GuiView::draw(context);
    }
    void onMouseDown(DrawContext* context, GuiPoint& where) override
    {
        // A press at 3,4 on a view named knob with no drawing context logs "knob down 3,4 without
        // context".
        note("down " + std::to_string(where.h) + "," + std::to_string(where.v) +
             (context != nullptr ? "" : " without context"));
        if (onPress)
        {
            onPress();
        }
    }
    std::int32_t onKeyDown(VstKeyCode&) override
    {
        note("key");
        // Both key handlers return keyAnswer, which is -1 unless the test changes it.
        return keyAnswer;
    }
    std::int32_t onKeyUp(VstKeyCode&) override
    {
        note("key up");
        return keyAnswer;
    }
    bool onDrop(void**, std::int32_t, std::int32_t kind, GuiPoint& where) override
    {
        note("drop " + std::to_string(kind) + " at " + std::to_string(where.h) + "," +
             std::to_string(where.v));
        return takesDrop;
    }
    bool onWheel(DrawContext* context, const GuiPoint& where, float) override
    {
        note("wheel at " + std::to_string(where.h) + "," + std::to_string(where.v) +
             (context != nullptr ? "" : " without context"));
        return true;
    }
    void loseFocus(DrawContext*) override { note("loses focus"); }
    bool attached(GuiView*) override
    {
        note("attached");
        return true;
    }
    bool detached(GuiView*) override
    {
        note("detached");
        return true;
    }

    std::int32_t keyAnswer = -1;
    bool takesDrop = false;
    std::function<void()> onPress;

private:
    void note(const std::string& event) { log.push_back(name + " " + event); }

    std::string name;
    std::vector<std::string>& log;
};

// Covers its bounds, takes every drop and keeps copies of what it carried: the text (read no
// further than the count, the size of its block) or the paths.
class DropRecordingView : public GuiView
{
public:
    explicit DropRecordingView(const GuiRect& r)
        : GuiView(r)
    {
    }
    bool onDrop(void** items, std::int32_t count, std::int32_t kind, GuiPoint&) override
    {
        ++drops;
        lastKind = kind;
        lastCount = count;
        // Only the last drop's items are kept, while drops counts every drop.
        strings.clear();
        if (kind == static_cast<std::int32_t>(platform::DropKind::Text))
        {
            const auto* text = static_cast<const char*>(items[0]);
            // A text drop carries one block of count bytes, and the copy stops at the first NUL
            // inside it. An 8-byte block holding "hi" and then NULs gives "hi"; a block with no
            // NUL gives all 8 bytes.
            strings.emplace_back(text, std::find(text, text + count, '\0'));
        }
        else
        {
            for (std::int32_t i = 0; i < count; ++i)
            {
                // Any other kind is read as count separate NUL-terminated strings.
                strings.emplace_back(static_cast<const char*>(items[i]));
            }
        }
        return isTaking;
    }

    bool isTaking = true;
    int drops = 0;
    std::int32_t lastKind = -1;
    std::int32_t lastCount = -1;
    std::vector<std::string> strings;
};
