#include "platform/headless/HeadlessWindow.h"

#include <chrono>
#include <thread>

// The window system of a build without a real one: windows in memory only, and a sleep
// that really waits, since nothing scripts the clock here.
namespace platform
{

namespace
{

class SleepingHeadlessSystem : public HeadlessWindowSystem
{
public:
    void sleepMs(std::uint32_t durationMs) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
    }
};

} // namespace

WindowSystem& systemWindowSystem()
{
    static SleepingHeadlessSystem system;
    return system;
}

} // namespace platform
