#include "Platform/FreedMemory.h"

#include <QMetaObject>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <malloc.h>
#include <mutex>

namespace corvalo {

namespace {

using namespace std::chrono_literals;

// The instance, and the lock that keeps it alive while a worker posts to it: the main
// thread clears the pointer under the same lock before the object goes.
std::mutex instanceLock;
FreedMemory* instance = nullptr;
std::atomic<bool> trimming{false};

} // namespace

void FreedMemory::setAllocatorRules() {
    // A fixed threshold also ends glibc's habit of raising it to the largest block freed
    // so far, after which every screen image would stay in the heap.
    ::mallopt(M_MMAP_THRESHOLD, int(mappedBlockBytes));
    ::mallopt(M_TRIM_THRESHOLD, int(mappedBlockBytes * 4));
    ::mallopt(M_ARENA_MAX, 4);
}

FreedMemory::FreedMemory(QObject* parent) : QObject(parent) {
    m_regularLook.setInterval(30s);
    connect(&m_regularLook, &QTimer::timeout, this, &FreedMemory::giveBackIfWorthIt);
    m_regularLook.start();
    m_soonLook.setSingleShot(true);
    m_soonLook.setInterval(2s);
    connect(&m_soonLook, &QTimer::timeout, this, &FreedMemory::giveBackIfWorthIt);
    const std::lock_guard lock(instanceLock);
    instance = this;
}

FreedMemory::~FreedMemory() {
    // A call posted before this point is dropped with the object's pending events.
    const std::lock_guard lock(instanceLock);
    if (instance == this) {
        instance = nullptr;
    }
}

void FreedMemory::giveBackSoon() {
    const std::lock_guard lock(instanceLock);
    if (instance == nullptr) {
        return;
    }
    // Posting only queues an event: the lock is held for a moment, never across a wait.
    QMetaObject::invokeMethod(
        instance, [memory = instance] { memory->m_soonLook.start(); }, Qt::QueuedConnection);
}

void FreedMemory::giveBackIfWorthIt() {
    const struct mallinfo2 heap = ::mallinfo2();
    if (heap.fordblks < keptFreeBytes || trimming.exchange(true)) {
        return;
    }
    // Walking a large heap takes a while: not on the main thread.
    QThreadPool::globalInstance()->start([] {
        ::malloc_trim(0);
        trimming = false;
    });
}

} // namespace corvalo
