#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace platform
{

// Keeps the memory of deleted objects of one class for the next ones made. Drawing makes and
// deletes surfaces by the dozen (a bitmap draws through a memory surface of its own), and on
// the software surface pens, brushes and fonts too (a drawing context makes a pen for every
// colour it is given); a slider's drag redraws on every pass. With the blocks kept, drawing
// in its steady state does not reach the heap.
//
// One store per class for the whole process, shared by every thread (editors open at once may
// draw on different threads) under its own lock. It keeps at most kKeptBlocks blocks; the
// rest go back to the heap at once, and the kept ones when the program ends or the library
// holding this code is unloaded. The lock is a flag that is made at compile time and never
// unmade, so that the store is ready before any code runs and still answers (by giving
// blocks straight back to the heap) to an object deleted after the store's end.
class BlockStore
{
public:
    constexpr BlockStore() = default;
    ~BlockStore();

    // A kept block when there is one, the heap's otherwise; null when the heap has none.
    void* take(std::size_t size) noexcept;
    // size is the size the block was taken with; only blocks of the store's size are kept, so
    // a class derived from the owner, larger than it, can never be handed a smaller block.
    void give(void* block, std::size_t size) noexcept;

    BlockStore(const BlockStore&) = delete;
    BlockStore& operator=(const BlockStore&) = delete;

private:
    static constexpr int kKeptBlocks = 16;

    class Hold; // holds the lock for its life

    std::atomic_flag isBusy = ATOMIC_FLAG_INIT;
    void* blocks[kKeptBlocks] = {};
    int keptCount = 0;
    std::size_t blockSize = 0; // of the first block taken; other sizes are never kept
    bool isClosed = false;     // after the store's end: blocks go straight back to the heap
};

// A base that gives a class's objects the memory of the ones deleted before them. Owner is
// the class itself; every `new Owner` and every delete of an Owner (through a base with a
// virtual destructor too) goes through its store.
template <typename Owner>
class Recycled
{
public:
    static void* operator new(std::size_t size)
    {
        if (void* block = store.take(size))
        {
            return block;
        }
        throw std::bad_alloc();
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return store.take(size); }
    static void operator delete(void* block, std::size_t size) noexcept { store.give(block, size); }
    // Only for a constructor that throws after the nothrow form: the block goes to the heap.
    static void operator delete(void* block, const std::nothrow_t&) noexcept { ::operator delete(block); }

private:
    static inline BlockStore store;
};

} // namespace platform
