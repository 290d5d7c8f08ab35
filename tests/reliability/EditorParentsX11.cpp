// Real X11 windows of a host, on the host's own connection, for the editor of the built
// library to open in. Needs an X display (scripts/with-xvfb starts a private one).
#include "tests/reliability/EditorParents.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/X11TestHost.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include <X11/Xlib.h>

namespace
{

// Protocol errors that reached the host's handler. The plug-in installs handlers of its own
// while its windows exist and passes on only what is not about its connections: an error
// the plug-in caused must never reach the host, whose handler may well end the process.
std::atomic<int> gHostErrors{0};

int countHostError(Display*, XErrorEvent*)
{
    gHostErrors.fetch_add(1);
    return 0;
}

class X11Parents : public ParentKind
{
public:
    X11Parents()
    {
        const char* name = std::getenv("DISPLAY");
        if (name != nullptr && *name != '\0')
        {
            display = openDisplay();
        }
        hosts.reserve(16);
        if (display != nullptr)
        {
            previousHandler = XSetErrorHandler(countHostError);
        }
    }
    ~X11Parents() override
    {
        hosts.clear();
        if (display != nullptr)
        {
            XCloseDisplay(display);
            XSetErrorHandler(previousHandler);
        }
    }

    std::string problem() const override
    {
        return display != nullptr ? ""
                                  : "The X11 cases need an X display: run them with DISPLAY set "
                                    "(scripts/with-xvfb starts a virtual one).";
    }
    void* makeParent() override
    {
        hosts.push_back(
            std::make_unique<HostWindow>(display, 20 + 10 * static_cast<int>(hosts.size()), 20, 600, 420));
        return hosts.back()->id().toPointer();
    }
    void destroyParent(void* parent) override
    {
        hosts.erase(std::remove_if(hosts.begin(), hosts.end(),
                                   [parent](const auto& host) { return host->id().toPointer() == parent; }),
                    hosts.end());
    }
    std::optional<int> childrenOf(void* parent) override
    {
        HostWindow* host = find(parent);
        return host != nullptr ? static_cast<int>(host->children().size()) : 0;
    }
    void pump() override { XSync(display, False); }
    void addFigures(Figures& figures) override
    {
        figures.add("shared-memory segments", countAttachedSharedMemory());
        figures.add("X errors the host heard", gHostErrors.load());
    }

private:
    HostWindow* find(void* parent)
    {
        const auto found =
            std::find_if(hosts.begin(), hosts.end(),
                         [parent](const auto& host) { return host->id().toPointer() == parent; });
        return found != hosts.end() ? found->get() : nullptr;
    }

    Display* display = nullptr;
    XErrorHandler previousHandler = nullptr;
    std::vector<std::unique_ptr<HostWindow>> hosts;
};

} // namespace

const char* const kNativeParentsName = "X11";

std::unique_ptr<ParentKind> makeNativeParents()
{
    return std::make_unique<X11Parents>();
}
