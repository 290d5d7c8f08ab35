#include "platform/RecycledBlocks.h"

#include <new>
#include <thread>

namespace platform
{

// The few instructions under the lock never wait for anything, so a thread that finds it
// taken lets others run and tries again.
class BlockStore::Hold
{
public:
    explicit Hold(std::atomic_flag& newFlag)
        : flag(newFlag)
    {
        while (flag.test_and_set(std::memory_order_acquire))
        {
            std::this_thread::yield();
        }
    }
    ~Hold() { flag.clear(std::memory_order_release); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::atomic_flag& flag;
};

BlockStore::~BlockStore()
{
    Hold hold(isBusy);
    isClosed = true;
    while (keptCount > 0)
    {
        ::operator delete(blocks[--keptCount]);
    }
}

void* BlockStore::take(std::size_t size) noexcept
{
    {
        Hold hold(isBusy);
        if (blockSize == 0)
        {
            blockSize = size;
        }
        if (size == blockSize && keptCount > 0)
        {
            return blocks[--keptCount];
        }
    }
    return ::operator new(size, std::nothrow);
}

void BlockStore::give(void* block) noexcept
{
    if (block == nullptr)
    {
        return;
    }
    {
        Hold hold(isBusy);
        if (!isClosed && keptCount < kKeptBlocks)
        {
            blocks[keptCount++] = block;
            return;
        }
    }
    ::operator delete(block);
}

} // namespace platform
