#include "platform/RecycledBlocks.h"

#include <new>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A kept block is poisoned, so that AddressSanitizer still reports an object used after its
// delete for as long as its memory waits in the store.
#define THR_POISON_BLOCK(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define THR_UNPOISON_BLOCK(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define THR_POISON_BLOCK(block, size) ((void)(block), (void)(size))
#define THR_UNPOISON_BLOCK(block, size) ((void)(block), (void)(size))
#endif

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
        void* block = blocks[--keptCount];
        THR_UNPOISON_BLOCK(block, blockSize);
        ::operator delete(block);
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
            void* block = blocks[--keptCount];
            THR_UNPOISON_BLOCK(block, blockSize);
            return block;
        }
    }
    return ::operator new(size, std::nothrow);
}

void BlockStore::give(void* block, std::size_t size) noexcept
{
    if (block == nullptr)
    {
        return;
    }
    {
        Hold hold(isBusy);
        if (!isClosed && size == blockSize && keptCount < kKeptBlocks)
        {
            THR_POISON_BLOCK(block, size);
            blocks[keptCount++] = block;
            return;
        }
    }
    ::operator delete(block);
}

} // namespace platform
