#include "Platform/XdgAutostartLaunchAtLoginService.h"

#include "Persistence/AppPaths.h"
#include "Persistence/AtomicFile.h"
#include "Platform/DesktopEntryExec.h"
#include "UI/L10n.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

namespace corvalo {

namespace {

const QString entryGroup = QStringLiteral("[Desktop Entry]");

QString autostartFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

// The keys of the file's main group; other groups and comments are skipped.
QHash<QString, QString> readEntry(const QByteArray& contents) {
    QHash<QString, QString> keys;
    bool inEntryGroup = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            inEntryGroup = line == entryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inEntryGroup && equals > 0) {
            keys.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
        }
    }
    return keys;
}

bool isExecutableProgram(const QString& program) {
    const QString path = QDir::isAbsolutePath(program) ? program : QStandardPaths::findExecutable(program);
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

QString failure(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

XdgAutostartLaunchAtLoginService::XdgAutostartLaunchAtLoginService()
    : XdgAutostartLaunchAtLoginService(QCoreApplication::applicationFilePath()) {}

XdgAutostartLaunchAtLoginService::XdgAutostartLaunchAtLoginService(QString program)
    : m_program(std::move(program)) {}

QString XdgAutostartLaunchAtLoginService::autostartFilePath() {
    return QDir(autostartFolder()).filePath(AppPaths::bundleIdentifier + QStringLiteral(".desktop"));
}

int XdgAutostartLaunchAtLoginService::status() const {
    QFile file(autostartFilePath());
    if (!file.exists()) {
        return notRegisteredValue;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return notFoundValue;
    }
    const QHash<QString, QString> entry = readEntry(file.readAll());
    if (entry.value(QStringLiteral("Hidden")) == QStringLiteral("true") ||
        entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QStringLiteral("false")) {
        return notRegisteredValue;
    }
    const auto program = DesktopEntryExec::program(entry.value(QStringLiteral("Exec")));
    return program && isExecutableProgram(*program) ? enabledValue : notFoundValue;
}

Expected<void, QString> XdgAutostartLaunchAtLoginService::registerLoginItem() {
    const QString path = autostartFilePath();
    if (!QDir().mkpath(autostartFolder())) {
        return failure(autostartFolder(), L10n::string(QStringLiteral("launch_at_login.folder_not_created"),
                                                       QStringLiteral("The folder could not be created.")));
    }
    const QString contents = entryGroup +
                             QStringLiteral("\n"
                                            "Type=Application\n"
                                            "Name=Corvalo\n"
                                            "Exec=") +
                             DesktopEntryExec::forProgram(m_program) +
                             QStringLiteral("\n"
                                            "Terminal=false\n"
                                            "X-GNOME-Autostart-enabled=true\n");
    if (const auto written = AtomicFile::write(path, contents.toUtf8(), AtomicFile::Permissions::usual);
        !written) {
        return written.error().message;
    }
    return {};
}

Expected<void, QString> XdgAutostartLaunchAtLoginService::unregisterLoginItem() {
    QFile file(autostartFilePath());
    if (file.exists() && !file.remove()) {
        return failure(file.fileName(), file.errorString());
    }
    return {};
}

void XdgAutostartLaunchAtLoginService::openLoginItemsSettings() {
    QDir().mkpath(autostartFolder());
    QDesktopServices::openUrl(QUrl::fromLocalFile(autostartFolder()));
}

} // namespace corvalo
