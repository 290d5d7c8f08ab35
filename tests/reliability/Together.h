#pragma once

#include "tests/reliability/Rig.h"

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// Holds every party until all have arrived, so that their work overlaps.
class StartLine
{
public:
    explicit StartLine(int newParties)
        : parties(newParties)
    {
    }

    void arriveAndWait()
    {
        arrived.fetch_add(1);
        while (!isSingleThreaded() && arrived.load() < parties)
        {
            std::this_thread::yield();
        }
    }

private:
    const int parties;
    std::atomic<int> arrived{0};
};

// Runs every party on a thread of its own, all at once, and waits for them. Where the
// program is single-threaded the parties run one after another on this thread: the calls and
// the checks stay the same, only the threads are lost there.
inline void runTogether(const std::vector<std::function<void()>>& parties)
{
    if (isSingleThreaded())
    {
        for (const auto& party : parties)
        {
            party();
        }
        return;
    }
    std::vector<std::thread> threads;
    for (const auto& party : parties)
    {
        threads.emplace_back(party);
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
}
