/*
 * Drives the plug-in's editor from tests. SetUp installs the headless window system and scripted
 * input before it creates the in-process instance, and TearDown takes them away only after the
 * instance is gone. openEditor opens the editor in a host window, paints it whole and clears the
 * host's record, so a test sees only the requests it causes. drag scripts the pointer path and the
 * release before calling press, which then plays the whole gesture. editRequestsOf keeps only the
 * edit traffic, and differencesInControlAreas compares each control's pixels with an expected
 * picture.
 */
#include "tests/editor/EditorRig.h"

void EditorRig::SetUp()
{
    platform::setWindowSystem(&windows);
    platform::setInput(&input);
    instance = std::make_unique<PluginInstance>(entryFor(EntrySource::InProcess));
    ASSERT_TRUE(*instance);
    editor = editorOf(*instance);
    ASSERT_NE(editor, nullptr);
}

void EditorRig::TearDown()
{
    // The instance goes first, while the window system and input it may still use on shutdown are
    // still installed.
    instance.reset();
    platform::setInput(nullptr);
    platform::setWindowSystem(nullptr);
}

CrusherEditor* EditorRig::editorOf(const PluginInstance& of) const
{
    auto* effect = static_cast<EffectBaseExt*>(static_cast<EffectBase*>(of->object));
    return static_cast<CrusherEditor*>(effect->getEditor());
}

void EditorRig::openEditor()
{
    // A result of 1 means the editor opened.
    ASSERT_EQ(instance->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kHostWindow)), 1);
    window = windows.newestWindow();
    ASSERT_NE(window, nullptr);
    window->paint({0, 0, window->getWidth(), window->getHeight()});
    // Requests sent while opening are dropped here, so they don't count against the test.
    host.clearRequests();
}

void EditorRig::setParameter(VstInt32 index, float value)
{
    instance->get()->setParameter(instance->get(), index, value);
}

float EditorRig::getParameter(VstInt32 index)
{
    return instance->get()->getParameter(instance->get(), index);
}

void EditorRig::drag(std::int32_t x, std::int32_t y, const std::vector<std::int32_t>& pathY)
{
    input.setCursor(x, y);
    input.setKeyDown(platform::InputKey::LeftButton, true);
    std::uint32_t at = input.now();
    for (std::int32_t next : pathY)
    {
        // Each position comes 20 ms after the last, and the release 20 ms after the final one. For
        // a path {100, 110}: 100 at now+20, 110 at now+40, release at now+60.
        at += 20;
        input.cursorAt(at, x, next);
    }
    input.keyAt(at + 20, platform::InputKey::LeftButton, false);
    window->press(platform::PressButton::Left, x, y);
    // The held state is cleared so that the next gesture starts with the button up.
    input.setKeyDown(platform::InputKey::LeftButton, false);
}

void EditorRig::click(std::int32_t x, std::int32_t y)
{
    input.setCursor(x, y);
    input.setKeyDown(platform::InputKey::LeftButton, true);
    window->press(platform::PressButton::Left, x, y);
    input.setKeyDown(platform::InputKey::LeftButton, false);
}

std::vector<HostRequest> EditorRig::editRequests() const
{
    return editRequestsOf(host);
}

std::vector<HostRequest> editRequestsOf(const TestHost& host)
{
    std::vector<HostRequest> edits;
    for (const HostRequest& request : host.requests())
    {
        // Order is kept, so a gesture reads as begin, then automates, then end.
        if (request.opcode == audioMasterBeginEdit || request.opcode == audioMasterEndEdit ||
            request.opcode == audioMasterAutomate)
        {
            edits.push_back(request);
        }
    }
    return edits;
}

void expectDragToTheBottom(const TestHost& host, const PluginInstance& instance)
{
    const std::vector<HostRequest> edits = editRequestsOf(host);
    ASSERT_GE(edits.size(), 5u);
    EXPECT_EQ(edits.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(edits.back().opcode, audioMasterEndEdit);
    for (std::size_t i = 1; i + 1 < edits.size(); ++i)
    {
        EXPECT_EQ(edits[i].opcode, audioMasterAutomate);
        EXPECT_EQ(edits[i].index, kPreQuantization);
    }
    EXPECT_FLOAT_EQ(edits[edits.size() - 2].opt, 0.0f);
    EXPECT_FLOAT_EQ(instance->getParameter(instance.get(), kPreQuantization), 0.0f);
}

int differencesInControlAreas(const Settings& settings, const ShownPixel& shown)
{
    platform::HeadlessWindowSystem windows;
    platform::setWindowSystem(&windows);
    int differences = 0;
    {
        PluginInstance inMemory(entryFor(EntrySource::InProcess));
        for (const auto& [index, value] : settings)
        {
            inMemory->setParameter(inMemory.get(), index, value);
        }
        // Only its address is used, as a non-null parent handle.
        static int fakeParent;
        inMemory.dispatch(effEditOpen, 0, 0, &fakeParent);
        platform::HeadlessWindow* window = windows.newestWindow();
        auto* object = static_cast<EffectBaseExt*>(static_cast<EffectBase*>(inMemory->object));
        GuiFrame* frame = static_cast<CrusherEditor*>(object->getEditor())->getFrame();
        if (window == nullptr || frame == nullptr)
        {
            ADD_FAILURE() << "the editor did not open in memory";
            // Removed before returning, since the local window system dies with this function.
            platform::setWindowSystem(nullptr);
            return -1;
        }
        window->paint({0, 0, window->getWidth(), window->getHeight()});
        for (std::int32_t v = 0; v < frame->viewCount(); ++v)
        {
            GuiRect r;
            frame->viewAt(v)->getBounds(r);
            for (std::int32_t y = r.top; y < r.bottom; ++y)
            {
                for (std::int32_t x = r.left; x < r.right; ++x)
                {
                    const platform::ColorRef c = window->pixel(x, y);
                    // Swaps the low and high colour bytes: 0x00332211 becomes 0x00112233.
                    const std::uint32_t expected = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
                    // Every difference is counted, but only the first five are reported.
                    if (shown(x, y) != expected && ++differences <= 5)
                    {
                        ADD_FAILURE() << "view " << v + 1 << " differs at " << x << "," << y;
                    }
                }
            }
        }
    }
    platform::setWindowSystem(nullptr);
    return differences;
}
