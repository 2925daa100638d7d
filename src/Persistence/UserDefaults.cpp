#include "Persistence/UserDefaults.h"

#include "Persistence/AppPaths.h"
#include "Persistence/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvalo {

const QString UserDefaults::displayLanguageKey = QStringLiteral("CorvaloDisplayLanguage");
const QString UserDefaults::summaryOutputLanguageKey = QStringLiteral("CorvaloSummaryOutputLanguage");
const QString UserDefaults::businessEmailOutputLanguageKey =
    QStringLiteral("CorvaloBusinessEmailOutputLanguage");

namespace {

// Opened per call on the path the XDG variables give now (QSettings' own default
// paths are fixed at first use): QSettings objects are cheap, share one cache per
// file, and are not safe to share across threads.
QString storePath() {
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(configHome).filePath(AppPaths::bundleIdentifier + QStringLiteral("/Corvalo.ini"));
}

QSettings openStore() {
    return QSettings(storePath(), QSettings::IniFormat);
}

// QSettings keeps the permissions of a file it replaces, but gives a new file and its
// folder the umask's: both are made private to the user (0600 in 0700) before it writes,
// like every other file of the program.
QSettings openStoreForWriting() {
    const QString path = storePath();
    if (AppPaths::privateFolder(QFileInfo(path).absolutePath())) {
        const int file =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file >= 0) {
            ::fchmod(file, 0600);
            ::close(file);
        }
    }
    return QSettings(path, QSettings::IniFormat);
}

// QSettings replaces its file atomically with its data on disk; the new name is then made
// durable, as AtomicFile makes every other file of the program.
template <typename Change> void change(const Change& apply) {
    QSettings store = openStoreForWriting();
    apply(store);
    store.sync();
    AtomicFile::syncFolderOf(store.fileName());
}

} // namespace

QVariant UserDefaults::value(const QString& key, const QVariant& fallback) {
    return openStore().value(key, fallback);
}

QString UserDefaults::string(const QString& key, const QString& fallback) {
    const QVariant stored = value(key);
    if (!stored.isValid() || stored.typeId() != QMetaType::QString) {
        return fallback;
    }
    return stored.toString();
}

void UserDefaults::setValue(const QString& key, const QVariant& value) {
    change([&](QSettings& store) { store.setValue(key, value); });
}

void UserDefaults::remove(const QString& key) {
    change([&](QSettings& store) { store.remove(key); });
}

} // namespace corvalo
