#pragma once

#include <QObject>
#include <QTimer>

#include <cstddef>

namespace corvalo {

// Hands memory the program freed back to the system. The allocator keeps freed blocks
// for reuse, and large blocks freed in the middle of its heap (a screen image, a long
// copy, a read history file) would otherwise stay with the program for the rest of the
// run. One per program, made on the main thread.
class FreedMemory final : public QObject {
    Q_OBJECT
public:
    // Looks every 30 s at what the allocator keeps free.
    explicit FreedMemory(QObject* parent = nullptr);
    ~FreedMemory() override;

    // The allocator's rules, set first thing in the program: blocks from
    // `mappedBlockBytes` up are mapped on their own and unmapped when freed, whatever sizes
    // came before; few arenas, so that the freed space of worker threads is not spread
    // over many heaps.
    static void setAllocatorRules();

    static constexpr std::size_t mappedBlockBytes = 256 * 1024;
    // Freed space the allocator keeps before it is handed back at the next look.
    static constexpr std::size_t keptFreeBytes = 8 * 1024 * 1024;

    // After a large piece of work (a capture) has let go of its memory: a look a moment
    // later. Safe from any thread at any time, also while the instance goes away at
    // quit; a no-op without an instance.
    static void giveBackSoon();

private:
    void giveBackIfWorthIt();

    QTimer m_regularLook;
    QTimer m_soonLook;
};

} // namespace corvalo
