#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace corvalo::testing {

namespace {

const char* const variables[] = {"HOME",           "XDG_DATA_HOME",  "XDG_CONFIG_HOME",
                                 "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};

} // namespace

TemporaryHome::TemporaryHome() {
    QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/corvalo-test-home-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    m_path = QString::fromLocal8Bit(pattern);
    for (const char* name : variables) {
        if (qEnvironmentVariableIsSet(name)) {
            m_previous.insert(name, qgetenv(name));
        }
    }
    QDir home(m_path);
    home.mkpath(QStringLiteral(".local/share"));
    home.mkpath(QStringLiteral(".config"));
    home.mkpath(QStringLiteral(".cache"));
    home.mkpath(QStringLiteral(".local/state"));
    home.mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", m_path.toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral(".local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral(".cache")).toLocal8Bit());
    qputenv("XDG_STATE_HOME", home.filePath(QStringLiteral(".local/state")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toLocal8Bit());
}

TemporaryHome::~TemporaryHome() {
    for (const char* name : variables) {
        if (m_previous.contains(name)) {
            qputenv(name, m_previous.value(name));
        } else {
            qunsetenv(name);
        }
    }
    QDir(m_path).removeRecursively();
}

QString TemporaryHome::dataFolder() const {
    return QDir(m_path).filePath(QStringLiteral(".local/share/org.corvalo.Corvalo"));
}

QString TemporaryHome::configFolder() const { return QDir(m_path).filePath(QStringLiteral(".config")); }

} // namespace corvalo::testing
