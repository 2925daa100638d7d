#include "Platform/FreedMemory.h"
#include "support/SanitizerAllocator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace corvalo;

namespace {

// The share of the blocks' pages that are in memory: the whole pages inside each block,
// past the words the allocator keeps at the start of a free block.
double residentShare(const std::vector<void*>& blocks, std::size_t blockBytes) {
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    std::size_t pages = 0;
    std::size_t resident = 0;
    std::vector<unsigned char> states;
    for (void* block : blocks) {
        const auto start = std::uintptr_t(block);
        const std::uintptr_t begin = (start + 64 + page - 1) / page * page;
        const std::uintptr_t end = (start + blockBytes) / page * page;
        if (end <= begin) {
            continue;
        }
        states.assign((end - begin) / page, 0);
        pages += states.size();
        if (::mincore(reinterpret_cast<void*>(begin), end - begin, states.data()) == 0) {
            for (const unsigned char state : states) {
                resident += state & 1u;
            }
        }
    }
    return pages == 0 ? 0.0 : double(resident) / double(pages);
}

} // namespace

// Blocks freed in the middle of the heap (a small block still in use after each) go back
// to the allocator, which keeps their pages until it is asked to hand them back. Measured
// on those very pages, whatever else the process or the machine does meanwhile.
TEST(FreedMemoryTest, FreedSpaceInTheMiddleOfTheHeapGoesBackSoonAfterALargeFree) {
    if (corvalo::testing::sanitizerAllocator) {
        GTEST_SKIP() << "the C library's allocator is not the one in use";
    }
    FreedMemory::setAllocatorRules();
    FreedMemory memory;
    constexpr std::size_t blockBytes = 32 * 1024; // below the size that is mapped on its own
    constexpr std::size_t blockCount = 1536;      // 48 MiB
    std::vector<void*> freed;
    std::vector<void*> kept;
    for (std::size_t index = 0; index < blockCount; ++index) {
        freed.push_back(std::malloc(blockBytes));
        std::memset(freed.back(), 1, blockBytes);
        kept.push_back(std::malloc(64));
    }
    const std::size_t freeBefore = ::mallinfo2().fordblks;
    for (void* block : freed) {
        std::free(block);
    }
    // The program gave the blocks back to the allocator, which keeps them free in its heap.
    EXPECT_GE(::mallinfo2().fordblks, freeBefore + blockCount * blockBytes * 9 / 10);
    ASSERT_GE(residentShare(freed, blockBytes), 0.9) << "the allocator already handed the blocks back";

    FreedMemory::giveBackSoon();
    const QDeadlineTimer deadline(60'000);
    while (residentShare(freed, blockBytes) > 0.1 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_LE(residentShare(freed, blockBytes), 0.1) << "the freed blocks' pages were not handed back";
    for (void* block : kept) {
        std::free(block);
    }
}

// Workers ask for a look at any time, also while the program quits and the instance goes
// away on the main thread; a call that comes too late is dropped, never sent to a dead
// object. (A sanitizer build shows what a plain run can only crash on.)
TEST(FreedMemoryTest, GiveBackSoonFromWorkersIsSafeWhileTheInstanceComesAndGoes) {
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    std::vector<std::thread> workers;
    for (int index = 0; index < 2; ++index) {
        workers.emplace_back([&] {
            while (!stop) {
                FreedMemory::giveBackSoon();
                ++calls;
            }
        });
    }
    for (int round = 0; round < 200; ++round) {
        auto memory = std::make_unique<FreedMemory>();
        const int before = calls;
        while (calls < before + 20) {
            std::this_thread::yield();
        }
        QCoreApplication::processEvents();
        // Goes while the workers still call: the quit case.
        memory.reset();
        const int after = calls;
        while (calls < after + 20) {
            std::this_thread::yield();
        }
        QCoreApplication::processEvents();
    }
    stop = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_GT(calls, 8000);
}
