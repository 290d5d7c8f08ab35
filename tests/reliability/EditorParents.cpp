#include "tests/reliability/EditorParents.h"

#include "gui/GuiBitmap.h"
#include "platform/headless/HeadlessWindow.h"
#include "tests/support/AllocationProbe.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/TestHost.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sstream>

void Figures::add(const char* name, long value, long slack)
{
    // A kind that names more figures than there is room for is a mistake in the test.
    EXPECT_LT(count, items.size()) << name;
    if (count < items.size())
    {
        items[count++] = {name, value, slack};
    }
}

std::string describeFigures(const Figures& before, const Figures& after)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
    {
        text << (i == 0 ? "" : ", ") << before[i].name << " " << before[i].value << " -> " << after[i].value;
    }
    return text.str();
}

void expectFlat(const Figures& before, const Figures& after)
{
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i)
    {
        if (before[i].slack < 0)
        {
            continue;
        }
        if (before[i].slack == 0)
        {
            EXPECT_GE(after[i].value, before[i].value) << before[i].name;
        }
        EXPECT_LE(after[i].value, before[i].value + before[i].slack) << before[i].name;
    }
}

PluginEntryProc ParentKind::entry() const
{
    return entryFor(EntrySource::Library);
}

Figures processFigures(bool isResidentCompared)
{
    // Sanitizers hold freed memory back (the address sanitizer on purpose), so resident
    // memory grows with every allocation there; shown, not compared. Their own checks stand
    // for this one.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const long kResidentSlackKiB = -1;
    (void)isResidentCompared;
#else
    const long kResidentSlackKiB = isResidentCompared ? 1024 : -1;
#endif
    Figures figures;
    figures.add("heap blocks", AllocationProbe::liveBlocks());
    figures.add("resident KiB", residentBytes() / 1024, kResidentSlackKiB);
    if (countOpenFds() >= 0)
    {
        figures.add("file descriptors", countOpenFds());
        figures.add("sockets", countOpenSockets());
    }
    return figures;
}

namespace
{

// The host hands the editor no window: the frame exists and draws nothing.
class NullParents : public ParentKind
{
public:
    void* makeParent() override { return nullptr; }
    void destroyParent(void*) override {}
    std::optional<int> childrenOf(void*) override { return std::nullopt; }
};

// Windows in memory. The window system is the test program's, installed for the kind's life,
// so the instances come from the plug-in's entry linked into the program; in exchange the
// editor's bitmaps can be counted by resource number.
class HeadlessParents : public ParentKind
{
public:
    HeadlessParents() { platform::setWindowSystem(&windows); }
    ~HeadlessParents() override { platform::setWindowSystem(nullptr); }

    PluginEntryProc entry() const override { return entryFor(EntrySource::InProcess); }
    void* makeParent() override { return reinterpret_cast<void*>(++lastParent); }
    void destroyParent(void* parent) override
    {
        for (platform::HeadlessWindow* window :
             windows.windowsIn(platform::SystemWindow::fromPointer(parent)))
        {
            window->destroyBySystem();
        }
    }
    std::optional<int> childrenOf(void* parent) override
    {
        return static_cast<int>(windows.windowsIn(platform::SystemWindow::fromPointer(parent)).size());
    }
    // The system's first paint of the whole window, as a real one asks for when a window
    // shows; the frame holds its idle redraws back until then.
    void pump() override
    {
        for (std::uintptr_t parent = kFirstParent + 1; parent <= lastParent; ++parent)
        {
            for (platform::HeadlessWindow* window : windows.windowsIn({parent}))
            {
                if (window->paintCount() == 0)
                {
                    window->paint({0, 0, window->getWidth(), window->getHeight()});
                }
            }
        }
        // The system's record of what was asked of it would grow with every window; the
        // cases do not read it.
        windows.log.clear();
    }
    void addFigures(Figures& figures) override
    {
        figures.add("windows", windows.openWindows());
        figures.add("frame sessions", windows.openSessions());
        figures.add("editor sessions", windows.openEditorSessions());
        // The background (201) lives as long as its editor; the controls' bitmaps only
        // while the editor is open.
        long controlBitmaps = 0;
        for (std::int32_t id = 202; id <= 207; ++id)
        {
            controlBitmaps += GuiBitmap::countAlive(id);
        }
        figures.add("bitmaps 202-207 alive", controlBitmaps);
        figures.add("bitmap 201 alive", GuiBitmap::countAlive(201));
    }

private:
    static constexpr std::uintptr_t kFirstParent = 0x5150;
    platform::HeadlessWindowSystem windows;
    std::uintptr_t lastParent = kFirstParent;
};

} // namespace

std::string parentKindName(ParentKindId id)
{
    switch (id)
    {
    case ParentKindId::Null:
        return "NullParent";
    case ParentKindId::Headless:
        return "Headless";
    case ParentKindId::Native:
        return kNativeParentsName;
    }
    return "";
}

std::unique_ptr<ParentKind> makeParentKind(ParentKindId id)
{
    switch (id)
    {
    case ParentKindId::Null:
        return std::make_unique<NullParents>();
    case ParentKindId::Headless:
        return std::make_unique<HeadlessParents>();
    case ParentKindId::Native:
        return makeNativeParents();
    }
    return nullptr;
}
