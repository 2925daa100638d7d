#include "Platform/FreedMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace corvalo;

namespace {

qint64 residentMiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 / (1024 * 1024) : 0;
}

} // namespace

// Blocks freed in the middle of the heap (a small block still in use after each) stay
// resident until the allocator is asked to hand them back.
TEST(FreedMemoryTest, FreedSpaceInTheMiddleOfTheHeapGoesBackSoonAfterALargeFree) {
    FreedMemory::setAllocatorRules();
    FreedMemory memory;
    constexpr std::size_t blockBytes = 32 * 1024; // below the size that is mapped on its own
    std::vector<void*> freed;
    std::vector<void*> kept;
    for (int index = 0; index < 1536; ++index) { // 48 MiB
        freed.push_back(std::malloc(blockBytes));
        std::memset(freed.back(), 1, blockBytes);
        kept.push_back(std::malloc(64));
    }
    const qint64 filled = residentMiB();
    for (void* block : freed) {
        std::free(block);
    }
    EXPECT_GT(residentMiB(), filled - 8) << "the allocator already handed the blocks back";

    FreedMemory::giveBackSoon();
    const QDeadlineTimer deadline(10'000);
    while (residentMiB() > filled - 32 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_LE(residentMiB(), filled - 32);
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
