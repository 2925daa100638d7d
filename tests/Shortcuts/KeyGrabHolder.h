#pragma once

#include <QProcess>
#include <QString>

namespace corvalo::testing {

// Another X client (the key-grab peer) holding a grab for as long as this object lives.
class KeyGrabHolder {
public:
    KeyGrabHolder(const QString& peerProgram, const QString& keysym, const QString& modifiers,
                  const QString& variants) {
        m_process.start(peerProgram, {QStringLiteral("hold"), keysym, modifiers, variants});
        m_process.waitForReadyRead(5000);
        m_answer = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~KeyGrabHolder() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    KeyGrabHolder(const KeyGrabHolder&) = delete;
    KeyGrabHolder& operator=(const KeyGrabHolder&) = delete;

    // What the peer said when it tried the grab.
    const QString& answer() const { return m_answer; }

private:
    QProcess m_process;
    QString m_answer;
};

} // namespace corvalo::testing
