#include "Platform/FreedesktopFolderRevealer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace corvalo {

namespace {

constexpr int fileManagerTimeoutMilliseconds = 2000;

} // namespace

bool FreedesktopFolderRevealer::reveal(const QString& path) {
    const QUrl folder = QUrl::fromLocalFile(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        call << QStringList{folder.toString()} << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, fileManagerTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return true;
        }
    }
    return QDesktopServices::openUrl(folder);
}

} // namespace corvalo
