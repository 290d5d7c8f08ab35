#pragma once

// A frame in a headless window with scripted input, an owner that passes the start and end
// of gestures to the test host as the editor does, and a listener that reports each change
// to the host as automation, for driving controls through whole gestures.
#include "gui/FrameOwner.h"
#include "gui/GuiBitmap.h"
#include "gui/GuiFrame.h"
#include "gui/OffscreenContext.h"
#include "gui/controls/ControlListener.h"
#include "gui/controls/GuiControl.h"
#include "platform/EditField.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/TestHost.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// The editor's side of the frame, reduced to what a control reaches: gestures go to the host
// as audioMasterBeginEdit / audioMasterEndEdit, and the idle processing redraws what changed.
class HostOwner : public FrameOwner
{
public:
    void idlePump() override
    {
        ++idlePumps;
        if (onIdlePump)
        {
            onIdlePump();
        }
        if (isRedrawingOnIdle && frame != nullptr)
        {
            frame->idle();
        }
    }
    void beginEdit(std::int32_t tag) override
    {
        TestHost::callback(nullptr, audioMasterBeginEdit, tag, 0, nullptr, 0.0f);
    }
    void endEdit(std::int32_t tag) override
    {
        TestHost::callback(nullptr, audioMasterEndEdit, tag, 0, nullptr, 0.0f);
    }
    std::uint32_t getTicks() override { return ticks; }
    bool canHostResize() override { return false; }
    bool requestHostResize(std::int32_t, std::int32_t) override { return false; }

    GuiFrame* frame = nullptr;
    std::function<void()> onIdlePump;
    int idlePumps = 0;
    std::uint32_t ticks = 5000;
    bool isRedrawingOnIdle = true;
};

// Reports every change to the host as automation of the control's tag, and, like the editor,
// redraws the control at once when it has a context.
class AutomatingListener : public ControlListener
{
public:
    struct Call
    {
        std::int32_t tag;
        float value;
        bool hasContext;
    };

    AutomatingListener() { calls.reserve(1024); }

    void valueChanged(DrawContext* context, GuiControl* control) override
    {
        calls.push_back({control->getTag(), control->getValue(), context != nullptr});
        TestHost::callback(nullptr, audioMasterAutomate, control->getTag(), 0, nullptr, control->getValue());
        if (isRedrawingAtOnce && context != nullptr)
        {
            control->draw(context);
        }
    }

    std::vector<Call> calls;
    bool isRedrawingAtOnce = true;
};

// A stand-in for a system's native entry field: it keeps what it was opened with, lets the
// test play the user (text typed, Enter), and counts the fields alive.
class FakeEditField : public platform::EditField
{
public:
    FakeEditField(const platform::EditFieldSetup& newSetup, platform::EditFieldListener& newListener,
                  int& newLive)
        : setup(newSetup)
        , typed(newSetup.text)
        , listener(newListener)
        , live(newLive)
    {
        setup.text = nullptr; // the control's buffer; only the copy above is kept
        ++live;
    }
    ~FakeEditField() override { --live; }
    void getText(char* buffer, std::int32_t size) override
    {
        const std::string cut = typed.substr(0, static_cast<std::size_t>(size - 1));
        std::copy(cut.begin(), cut.end(), buffer);
        buffer[cut.size()] = '\0';
    }
    void finish() { listener.editFieldFinished(); }

    platform::EditFieldSetup setup;
    std::string typed;

private:
    platform::EditFieldListener& listener;
    int& live;
};

// Headless windows that, when asked, offer native entry fields.
class FieldWindow : public platform::HeadlessWindow
{
public:
    using HeadlessWindow::HeadlessWindow;
    std::unique_ptr<platform::EditField> createEditField(const platform::EditFieldSetup& setup,
                                                         platform::EditFieldListener& fieldListener) override
    {
        if (!isOfferingFields)
        {
            return nullptr;
        }
        auto field = std::make_unique<FakeEditField>(setup, fieldListener, liveFields);
        lastField = field.get();
        return field;
    }

    bool isOfferingFields = false;
    int liveFields = 0;
    FakeEditField* lastField = nullptr;
};

class FieldWindowSystem : public platform::HeadlessWindowSystem
{
public:
    std::unique_ptr<platform::NativeWindow> createWindow(platform::SystemWindow parent, std::int32_t width,
                                                         std::int32_t height,
                                                         platform::WindowListener& windowListener) override
    {
        return std::make_unique<FieldWindow>(*this, parent, width, height, windowListener,
                                             openWindows() == 0);
    }
};

// One step of a drag after the press: the buttons and modifiers down, and where the pointer is.
struct DragStep
{
    std::int32_t x;
    std::int32_t y;
    MouseButtons keys; // kMouseLeft, kModShift, kModControl
};

class ControlRig : public ::testing::Test
{
protected:
    static constexpr std::int32_t kFrameWidth = 200;
    static constexpr std::int32_t kFrameHeight = 250;

    void SetUp() override
    {
        platform::setWindowSystem(&windows);
        platform::setInput(&input);
        frame =
            new GuiFrame(GuiRect(0, 0, kFrameWidth, kFrameHeight), platform::SystemWindow{0x4321}, &owner);
        owner.frame = frame;
        window = static_cast<FieldWindow*>(windows.newestWindow());
        // The frame redraws on idle only after the system's first paint.
        window->paint({0, 0, kFrameWidth, kFrameHeight});
    }
    void TearDown() override
    {
        frame->release();
        platform::setInput(nullptr);
        platform::setWindowSystem(nullptr);
    }

    template <typename Control>
    Control* add(Control* control)
    {
        frame->addView(control);
        return control;
    }

    void setKeys(MouseButtons keys)
    {
        input.setKeyDown(platform::InputKey::LeftButton, (keys & kMouseLeft) != 0);
        input.setKeyDown(platform::InputKey::Shift, (keys & kModShift) != 0);
        input.setKeyDown(platform::InputKey::Control, (keys & kModControl) != 0);
    }

    // Presses at (x, y) with pressKeys down and plays the steps, one per pass of a tracking
    // loop. A loop reads the buttons at the start of a pass and the pointer at its end, so each
    // step's keys and pointer are set up to be seen together by the pass after the press's
    // own: idle pump j (the end of pass j + 1) sets the keys of step j and the pointer of step
    // j + 1. Answers the control's value at the end of every pass. Put the left button up in
    // the last step to end a slider's drag.
    std::vector<float> drag(GuiControl* control, std::int32_t x, std::int32_t y, MouseButtons pressKeys,
                            const std::vector<DragStep>& steps)
    {
        std::vector<float> values;
        values.reserve(steps.size() + 4);
        std::size_t pump = 0;
        allocationMarks.clear();
        allocationMarks.reserve(steps.size() + 4);
        owner.onIdlePump = [&]()
        {
            allocationMarks.push_back(AllocationProbe::allocationCount());
            values.push_back(control->getValue());
            if (pump < steps.size())
            {
                setKeys(steps[pump].keys);
            }
            if (pump + 1 < steps.size())
            {
                input.setCursor(steps[pump + 1].x, steps[pump + 1].y);
            }
            ++pump;
        };
        setKeys(pressKeys);
        if (steps.empty())
        {
            input.setCursor(x, y);
        }
        else
        {
            input.setCursor(steps[0].x, steps[0].y);
        }
        window->press(platform::PressButton::Left, x, y);
        owner.onIdlePump = nullptr;
        setKeys(0);
        return values;
    }

    // Opcodes of the host requests so far, in order, as text.
    std::vector<std::string> hostLog() const
    {
        std::vector<std::string> log;
        for (const HostRequest& r : host.requests())
        {
            switch (r.opcode)
            {
            case audioMasterBeginEdit:
                log.push_back("begin " + std::to_string(r.index));
                break;
            case audioMasterEndEdit:
                log.push_back("end " + std::to_string(r.index));
                break;
            case audioMasterAutomate:
                log.push_back("automate " + std::to_string(r.index));
                break;
            default:
                log.push_back("opcode " + std::to_string(r.opcode));
            }
        }
        return log;
    }

    // A bitmap of the screen's format painted pixel by pixel; the caller releases it.
    static GuiBitmap* paintedBitmap(std::int32_t width, std::int32_t height,
                                    const std::function<GuiColor(int, int)>& colorAt)
    {
        auto* bitmap = new GuiBitmap(width, height);
        OffscreenContext like(nullptr, 1, 1, kColorBlack);
        OffscreenContext painter(&like, bitmap, true);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                painter.drawPoint(GuiPoint(x, y), colorAt(x, y));
            }
        }
        return bitmap;
    }

    GuiColor pixel(std::int32_t x, std::int32_t y)
    {
        const platform::ColorRef c = window->pixel(x, y);
        return GuiColor(static_cast<std::uint8_t>(c & 0xff), static_cast<std::uint8_t>((c >> 8) & 0xff),
                        static_cast<std::uint8_t>((c >> 16) & 0xff));
    }

    TestHost host;
    // Allocations counted so far at each idle pump of the last drag.
    std::vector<long> allocationMarks;
    FieldWindowSystem windows;
    platform::ScriptedInput input;
    HostOwner owner;
    AutomatingListener listener;
    GuiFrame* frame = nullptr;
    FieldWindow* window = nullptr;
};
