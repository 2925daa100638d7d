#pragma once

#include <atomic>
#include <utility>

namespace corvalo {

// A pointer to an object that counts the pointers to it in its own atomic `references`
// member, which starts at 1 for the pointer that adopts it: one word where a shared_ptr
// takes two and a control block of its own. Copies count up; the last pointer to go hands
// the object to `retire`, which frees it as it was made. Safe on any thread as the count
// is; the object itself is the owner's to guard.
template <typename Target, void (*retire)(Target*) noexcept> class CountedPointer {
public:
    CountedPointer() noexcept = default;
    // Takes the reference the object was made with.
    explicit CountedPointer(Target* adopted) noexcept : m_target(adopted) {}
    CountedPointer(const CountedPointer& other) noexcept : m_target(other.m_target) {
        if (m_target) {
            m_target->references.fetch_add(1, std::memory_order_relaxed);
        }
    }
    CountedPointer(CountedPointer&& other) noexcept : m_target(std::exchange(other.m_target, nullptr)) {}
    CountedPointer& operator=(CountedPointer other) noexcept {
        std::swap(m_target, other.m_target);
        return *this;
    }
    ~CountedPointer() {
        if (m_target && m_target->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            retire(m_target);
        }
    }

    Target* get() const noexcept { return m_target; }
    Target* operator->() const noexcept { return m_target; }
    Target& operator*() const noexcept { return *m_target; }
    explicit operator bool() const noexcept { return m_target != nullptr; }
    friend bool operator==(const CountedPointer& lhs, const CountedPointer& rhs) noexcept {
        return lhs.m_target == rhs.m_target;
    }

private:
    Target* m_target = nullptr;
};

} // namespace corvalo
