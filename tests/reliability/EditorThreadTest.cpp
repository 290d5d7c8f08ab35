// The editor open and drawing while the host automates it from the audio thread: the
// user-interface thread idles the editor about 60 times a second, the audio thread sets all
// twelve writable parameters before every block it processes. The readouts must only ever
// show texts the editor makes for a stored value (a text rewritten while it is drawn or read
// comes out torn), and show the final values once the automation stops; the linux-tsan
// preset shows that no access races.
//
// The window is the headless one, which draws into memory with the build's own surface.
// The built library makes only its system's windows (an X11 child window on Linux), so the
// instance comes from pluginMain, the entry the library exports as main, linked into this
// program, where the headless window system can be installed.
#include "editor/CrusherEditor.h"
#include "gui/GuiFrame.h"
#include "gui/controls/TextEditDisplay.h"
#include "gui/controls/ValueDisplay.h"
#include "gui/controls/VerticalSlider.h"
#include "host/EffectBaseExt.h"
#include "host/PluginModule.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/headless/ScriptedInput.h"
#include "tests/reliability/Rig.h"
#include "tests/reliability/Together.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace
{
constexpr int kBlock = 64;
// The audio thread processes at least this many blocks, and goes on until the user-interface
// thread has idled the editor kIdleCalls times, so that their work overlaps on any machine.
constexpr int kBlocks = 400;
constexpr int kIdleCalls = 90;
constexpr auto kIdlePeriod = std::chrono::milliseconds(16);
constexpr int kIdlesPerFullPaint = 10;

// The values the automation chooses from. The cutoff leaves out 0, which the effect stores
// as its floor and the classic ladder may raise further from the audio thread.
const float kAutomatedValues[] = {0.0f, 0.125f, 0.25f, 0.5f, 0.75f, 1.0f};
constexpr int kValueCount = sizeof kAutomatedValues / sizeof kAutomatedValues[0];

float automatedValue(int index, TestRandom& random)
{
    return index == kCutoff ? kAutomatedValues[1 + random.below(kValueCount - 1)]
                            : kAutomatedValues[random.below(kValueCount)];
}

class EditorThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::setWindowSystem(&windows);
        platform::setInput(&input);
        instance = std::make_unique<LibraryInstance>(pluginMain(TestHost::callback));
        ASSERT_TRUE(*instance);
        auto* object = static_cast<EffectBaseExt*>(static_cast<EffectBase*>(instance->get()->object));
        editor = static_cast<CrusherEditor*>(object->getEditor());
        ASSERT_NE(editor, nullptr);
    }

    void TearDown() override
    {
        instance.reset();
        platform::setInput(nullptr);
        platform::setWindowSystem(nullptr);
    }

    void openEditor()
    {
        static int hostWindow;
        ASSERT_EQ(instance->dispatch(effEditOpen, 0, 0, &hostWindow), 1);
        window = windows.newestWindow();
        ASSERT_NE(window, nullptr);
        window->paint({0, 0, window->getWidth(), window->getHeight()});
    }

    std::string readoutText(VstInt32 index) const
    {
        char text[kDisplayTextSize] = {};
        editor->readoutFor(index)->getText(text);
        return text;
    }

    // The readout text for each stored value the automation can leave, by parameter, made
    // on this thread alone.
    std::map<VstInt32, std::map<float, std::string>> readoutTable()
    {
        std::map<VstInt32, std::map<float, std::string>> table;
        for (VstInt32 index = 0; index < kNumWritableParams; ++index)
        {
            if (editor->readoutFor(index) == nullptr)
            {
                continue;
            }
            for (float value : kAutomatedValues)
            {
                instance->set(index, value);
                table[index][instance->get(index)] = readoutText(index);
            }
        }
        return table;
    }

    TestHost host;
    platform::HeadlessWindowSystem windows;
    platform::ScriptedInput input;
    std::unique_ptr<LibraryInstance> instance;
    CrusherEditor* editor = nullptr;
    platform::HeadlessWindow* window = nullptr;
};

TEST_F(EditorThreads, AutomationOfEveryParameterFromTheAudioThreadWhileTheEditorDraws)
{
    instance->start(44100.0f, kBlock);
    openEditor();
    const auto table = readoutTable();
    ASSERT_EQ(table.size(), 9u);
    std::map<VstInt32, std::set<std::string>> possible;
    for (const auto& [index, texts] : table)
    {
        for (const auto& [value, text] : texts)
        {
            possible[index].insert(text);
        }
    }

    StartLine startLine(2);
    std::atomic<int> idleCalls{0};
    std::atomic<bool> isAudioDone{false};
    std::string nonFinite;
    auto audio = [&]
    {
        TestRandom random(0xED17u);
        const Stereo noise = whiteNoise(kBlock, 0xA11u);
        startLine.arriveAndWait();
        for (int block = 0; block < kBlocks || (!isSingleThreaded() && idleCalls.load() < kIdleCalls);
             ++block)
        {
            for (int index = 0; index < kNumWritableParams; ++index)
            {
                instance->set(index, automatedValue(index, random));
            }
            const Stereo output = instance->render(noise, kBlock);
            if (nonFinite.empty())
            {
                nonFinite = firstNonFinite(output);
            }
        }
        isAudioDone = true;
    };

    int tornTexts = 0;
    std::string firstTorn;
    auto userInterface = [&]
    {
        startLine.arriveAndWait();
        for (int calls = 0; calls < kIdleCalls || !isAudioDone.load(); ++calls)
        {
            if (calls % kIdlesPerFullPaint == 0)
            {
                window->queuePaint({0, 0, window->getWidth(), window->getHeight()});
            }
            instance->dispatch(effEditIdle);
            idleCalls.fetch_add(1);
            for (const auto& [index, texts] : possible)
            {
                const std::string text = readoutText(index);
                if (texts.count(text) == 0 && tornTexts++ == 0)
                {
                    firstTorn = "parameter " + std::to_string(index) + ": \"" + text + "\"";
                }
            }
            std::this_thread::sleep_for(kIdlePeriod);
        }
    };
    runTogether({audio, userInterface});

    EXPECT_EQ(nonFinite, "");
    EXPECT_EQ(tornTexts, 0) << "first: " << firstTorn;
    EXPECT_GE(idleCalls.load(), kIdleCalls);
    // Once the automation stops, the next idle call shows every stored value.
    instance->dispatch(effEditIdle);
    EXPECT_FALSE(editor->isUpdatePending());
    for (const auto& [index, texts] : table)
    {
        SCOPED_TRACE("parameter " + std::to_string(index));
        const float stored = instance->get(index);
        ASSERT_EQ(texts.count(stored), 1u) << stored;
        EXPECT_EQ(readoutText(index), texts.at(stored));
        EXPECT_FLOAT_EQ(editor->sliderFor(index)->getValue(), stored);
        EXPECT_FALSE(editor->readoutFor(index)->needsRedraw());
    }
    instance->dispatch(effEditClose);
}
} // namespace
