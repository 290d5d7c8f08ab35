#include "platform/Input.h"
#include "platform/Window.h"

// Which input and which window system the toolkit uses: the backend's, or a test's
// replacement while one is installed.
namespace platform
{

namespace
{
// Owned by the test that installed them; null means the system's.
Input* gReplacementInput = nullptr;
WindowSystem* gReplacementWindowSystem = nullptr;
} // namespace

Input& currentInput()
{
    return gReplacementInput != nullptr ? *gReplacementInput : systemInput();
}

void setInput(Input* replacement)
{
    gReplacementInput = replacement;
}

WindowSystem& currentWindowSystem()
{
    return gReplacementWindowSystem != nullptr ? *gReplacementWindowSystem : systemWindowSystem();
}

void setWindowSystem(WindowSystem* replacement)
{
    gReplacementWindowSystem = replacement;
}

} // namespace platform
