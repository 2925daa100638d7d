#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>

namespace corvalo::testing {

// Turns the presence log's info lines on and collects them while it lives.
class PresenceLogLines {
public:
    PresenceLogLines() {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("org.corvalo.Corvalo.presence.info=true"));
        m_previous = qInstallMessageHandler(&PresenceLogLines::collect);
    }
    ~PresenceLogLines() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    PresenceLogLines(const PresenceLogLines&) = delete;
    PresenceLogLines& operator=(const PresenceLogLines&) = delete;

    static QStringList& lines() {
        static QStringList collected;
        return collected;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category != nullptr && QByteArray(context.category) == "org.corvalo.Corvalo.presence") {
            lines().append(message);
        }
    }

    QtMessageHandler m_previous;
};

} // namespace corvalo::testing
