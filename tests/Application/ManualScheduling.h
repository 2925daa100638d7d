#pragma once

#include "Application/DelayScheduling.h"

#include <QList>

#include <algorithm>
#include <chrono>

namespace corvalo::testing {

// A clock the test moves by hand: scheduled steps run when the test advances past their
// time, in time order (steps due at the same time in the order they were scheduled).
class ManualScheduling final : public DelayScheduling {
public:
    using Milliseconds = std::chrono::milliseconds;

    void schedule(Milliseconds delay, std::function<void()> task) override {
        m_steps.append({m_now + delay, m_nextSequence++, std::move(task)});
    }

    Milliseconds now() const { return m_now; }
    qsizetype pendingSteps() const { return m_steps.size(); }

    // Runs every step due up to now + `duration`, also those the steps schedule meanwhile.
    void advance(Milliseconds duration) {
        const Milliseconds end = m_now + duration;
        while (true) {
            const auto next =
                std::min_element(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) {
                    return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
                });
            if (next == m_steps.end() || next->due > end) {
                break;
            }
            Step step = std::move(*next);
            m_steps.erase(next);
            m_now = step.due;
            step.task();
        }
        m_now = end;
    }
    // Runs everything scheduled, however far ahead.
    void runAll() { advance(Milliseconds(60'000)); }

private:
    struct Step {
        Milliseconds due;
        quint64 sequence;
        std::function<void()> task;
    };

    Milliseconds m_now{0};
    quint64 m_nextSequence = 0;
    QList<Step> m_steps;
};

} // namespace corvalo::testing
