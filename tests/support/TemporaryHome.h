#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace corvalo::testing {

// Points HOME and the XDG folders at a fresh temporary folder for its lifetime,
// so no test ever reads or writes the real user's files; restores them after.
class TemporaryHome {
public:
    TemporaryHome();
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    const QString& path() const { return m_path; }
    QString dataFolder() const;   // $XDG_DATA_HOME/org.corvalo.Corvalo
    QString configFolder() const; // $XDG_CONFIG_HOME

private:
    QString m_path;
    QMap<QByteArray, QByteArray> m_previous;
};

} // namespace corvalo::testing
