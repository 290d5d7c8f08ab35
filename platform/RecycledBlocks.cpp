#include "platform/RecycledBlocks.h"

#include <new>

namespace platform
{

BlockStore::~BlockStore()
{
    std::lock_guard<std::mutex> lock(mutex);
    isClosed = true;
    while (keptCount > 0)
    {
        ::operator delete(blocks[--keptCount]);
    }
}

void* BlockStore::take(std::size_t size) noexcept
{
    {
        std::lock_guard<std::mutex> lock(mutex);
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
        std::lock_guard<std::mutex> lock(mutex);
        if (!isClosed && keptCount < kKeptBlocks)
        {
            blocks[keptCount++] = block;
            return;
        }
    }
    ::operator delete(block);
}

} // namespace platform
