// An element of a list file keeps its record until it is sure to lie in a file, even when
// noting where it lies fails for want of memory.
#include "Persistence/EncodedRecord.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>

namespace {

// This binary's allocator: the system's, except that a test may make one allocation of
// its own thread fail. Other threads are never touched.
thread_local int allocationsBeforeFailure = -1; // never

} // namespace

void* operator new(std::size_t size) {
    if (allocationsBeforeFailure >= 0 && allocationsBeforeFailure-- == 0) {
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// Spelled out, although by default it calls the one above: a runtime that replaces the
// allocator (AddressSanitizer's) would otherwise hand out memory this binary's delete frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace corvalo {
namespace {

// Whether `work` threw for want of memory with its first allocation failing. A `work`
// that made no allocation fails the test: the failure was never tried.
bool threwWithFirstAllocationFailing(const std::function<void()>& work) {
    bool threw = false;
    allocationsBeforeFailure = 0;
    try {
        work();
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    const bool reached = allocationsBeforeFailure < 0;
    allocationsBeforeFailure = -1;
    EXPECT_TRUE(reached) << "no allocation was made";
    return threw;
}

std::shared_ptr<const WrittenListFile> writtenFile(const QString& path) {
    QFile file(path);
    const QByteArray bytes = "[\n\"one\",\n\"two\"\n]\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return nullptr;
    }
    file.close();
    return WrittenListFile::openWritten(path, bytes.size());
}

// Elements made together note their files in one shared place; a file their block has not
// seen yet may take memory there. When that fails, the element must still hold its record
// (the next save encodes it from there), not a record already let go.
TEST(EncodedRecord, AnElementKeepsItsRecordWhenNotingItsFileRunsOutOfMemory) {
    const QTemporaryDir folder;
    const auto first = writtenFile(folder.filePath(QStringLiteral("first.json")));
    const auto second = writtenFile(folder.filePath(QStringLiteral("second.json")));
    ASSERT_TRUE(first && second);
    const QList<std::shared_ptr<const QString>> records{std::make_shared<const QString>(QStringLiteral("one")),
                                                        std::make_shared<const QString>(QStringLiteral("two"))};
    const QList<EncodedRecord> elements = EncodedRecord::unwritten(records);
    elements.at(0).storedAt(first, 2, 5);

    EXPECT_TRUE(threwWithFirstAllocationFailing([&] { elements.at(1).storedAt(second, 9, 5); }));
    ASSERT_EQ(records.at(1).use_count(), 2) << "the element let its record go";
    {
        const EncodedRecord::Source kept = elements.at(1).source();
        EXPECT_EQ(kept.record, records.at(1));
        EXPECT_FALSE(kept.file);
    }

    // With memory again, it goes to the file like any other, and lets its record go.
    elements.at(1).storedAt(second, 9, 5);
    EXPECT_EQ(records.at(1).use_count(), 1);
    const EncodedRecord::Source stored = elements.at(1).source();
    EXPECT_FALSE(stored.record);
    EXPECT_EQ(stored.file, second);
    EXPECT_EQ(stored.offset, 9);
    EXPECT_EQ(stored.length, 5);
}

} // namespace
} // namespace corvalo
