#pragma once

#include <atomic>
#include <memory>

namespace corvalo {

// The cancellation flag of one asynchronous task: whoever started the task may cancel
// it; every step of the task may look. Copies share the flag; any thread may read it.
class TaskCancellation {
public:
    TaskCancellation() : m_cancelled(std::make_shared<std::atomic_bool>(false)) {}

    void cancel() const { m_cancelled->store(true); }
    bool isCancelled() const { return m_cancelled->load(); }

private:
    std::shared_ptr<std::atomic_bool> m_cancelled;
};

} // namespace corvalo
