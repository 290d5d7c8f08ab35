#pragma once

#include "editor/CrusherEditor.h"
#include "gui/GuiFrame.h"
#include "host/EffectBaseExt.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/support/TestHost.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

// Scripted input whose clock can also be held still and set by the test, for the idle
// pump's timing.
class SteppedInput : public platform::ScriptedInput
{
public:
    std::uint32_t tickCountMs() override { return isClockManual ? manualMs : ScriptedInput::tickCountMs(); }

    bool isClockManual = false;
    std::uint32_t manualMs = 5000;
};

// An instance made through the plug-in's entry with a recording host, on a headless window
// system and scripted input, so that its editor opens in a window that exists in memory
// and takes presses and drags from a script.
class EditorRig : public ::testing::Test
{
protected:
    static constexpr std::uintptr_t kHostWindow = 0x5150;

    void SetUp() override;
    void TearDown() override;

    CrusherEditor* editorOf(const PluginInstance& of) const;
    // effEditOpen with the host's window, then the first paint, as a window system asks for
    // it; the host's requests so far are forgotten.
    void openEditor();
    void setParameter(VstInt32 index, float value);
    float getParameter(VstInt32 index);
    // A left-button press at (x, y) held while the pointer moves down or up the column to
    // each of pathY in turn (one point every 20 ms), then released: for controls that track
    // the mouse until the button goes up.
    void drag(std::int32_t x, std::int32_t y, const std::vector<std::int32_t>& pathY);
    // A press whose button is up again as soon as the window has handed it on: for controls
    // that do not track the mouse, and for places no control takes.
    void click(std::int32_t x, std::int32_t y);
    // The host's requests of these kinds, in order.
    std::vector<HostRequest> editRequests() const;

    TestHost host;
    platform::HeadlessWindowSystem windows;
    SteppedInput input;
    std::unique_ptr<PluginInstance> instance;
    CrusherEditor* editor = nullptr;
    platform::HeadlessWindow* window = nullptr;
};

// The host's begin, automate and end requests, in order.
std::vector<HostRequest> editRequestsOf(const TestHost& host);

// Checks that the host heard one whole drag of the pre-quantize slider to the bottom of its
// travel: begin, automations of that parameter ending at 0, end; and that the effect holds 0.
void expectDragToTheBottom(const TestHost& host, const PluginInstance& instance);

using Settings = std::vector<std::pair<VstInt32, float>>;
// The pixels (0xRRGGBB) a real window shows, by window coordinates.
using ShownPixel = std::function<std::uint32_t(std::int32_t x, std::int32_t y)>;

// Draws the editor with these settings in a window in memory and compares it with what a
// real window shows, in every control's area; reports the first few differences and answers
// how many pixels differ.
int differencesInControlAreas(const Settings& settings, const ShownPixel& shown);
