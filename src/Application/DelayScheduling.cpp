#include "Application/DelayScheduling.h"

#include <QTimer>

namespace corvalo {

void EventLoopScheduling::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    if (!m_context) {
        return;
    }
    QTimer::singleShot(delay, m_context.data(), std::move(task));
}

} // namespace corvalo
