#include "Platform/FreedMemory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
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
