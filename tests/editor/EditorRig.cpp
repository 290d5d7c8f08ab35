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
    ASSERT_EQ(instance->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(kHostWindow)), 1);
    window = windows.newestWindow();
    ASSERT_NE(window, nullptr);
    window->paint({0, 0, window->getWidth(), window->getHeight()});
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
        at += 20;
        input.cursorAt(at, x, next);
    }
    input.keyAt(at + 20, platform::InputKey::LeftButton, false);
    window->press(platform::PressButton::Left, x, y);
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
    std::vector<HostRequest> edits;
    for (const HostRequest& request : host.requests())
    {
        if (request.opcode == audioMasterBeginEdit || request.opcode == audioMasterEndEdit ||
            request.opcode == audioMasterAutomate)
        {
            edits.push_back(request);
        }
    }
    return edits;
}
