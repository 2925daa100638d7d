#pragma once

#include <atomic>
#include <memory>

namespace corvalo {

// A flag shared between whoever started a piece of work and the work itself; the work
// checks it between steps and stops with a cancellation error once it is raised.
class CancellationToken {
public:
    CancellationToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}

    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

} // namespace corvalo
