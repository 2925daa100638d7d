#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

namespace corvalo {

// Runs a step later on the main thread: the waits between the steps of returning the
// focus and pasting. Tests drive a clock of their own through it.
class DelayScheduling {
public:
    virtual ~DelayScheduling() = default;

    // Runs `task` after `delay` (zero: on the next turn of the event loop).
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// The event loop's timers; a step still waiting when `context` goes is dropped.
class EventLoopScheduling final : public DelayScheduling {
public:
    explicit EventLoopScheduling(QObject* context) : m_context(context) {}

    void schedule(std::chrono::milliseconds delay, std::function<void()> task) override;

private:
    QPointer<QObject> m_context;
};

} // namespace corvalo
