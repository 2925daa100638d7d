#include "Intelligence/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace corvalo {

void runOnMainThreadAndWait(const std::function<void()>& function) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        function();
        return;
    }
    QMetaObject::invokeMethod(application, function, Qt::BlockingQueuedConnection);
}

void runOnMainThread(std::function<void()> function) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        function();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(function), Qt::QueuedConnection);
}

} // namespace corvalo
