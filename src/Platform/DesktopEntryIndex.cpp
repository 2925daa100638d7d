#include "Platform/DesktopEntryIndex.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>
#include <QSet>
#include <QStandardPaths>

namespace corvalo {

namespace {

// \s, \n, \t, \r and \\ as the Desktop Entry Specification defines them.
QString unescaped(const QString& value) {
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            result.append(c);
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's':
            result.append(u' ');
            break;
        case u'n':
            result.append(u'\n');
            break;
        case u't':
            result.append(u'\t');
            break;
        case u'r':
            result.append(u'\r');
            break;
        default:
            result.append(next);
        }
    }
    return result;
}

// The locale suffixes to look for, best first: "pt_BR" gives "pt_BR", "pt".
QStringList localeKeys(const QString& locale) {
    QString name = locale.section(u'.', 0, 0).section(u'@', 0, 0);
    QStringList keys;
    if (!name.isEmpty() && name != u"C" && name != u"POSIX") {
        keys.append(name);
        if (name.contains(u'_')) {
            keys.append(name.section(u'_', 0, 0));
        }
    }
    return keys;
}

QStringList defaultApplicationFolders() {
    QStringList folders;
    for (const QString& dataFolder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders.append(QDir(dataFolder).filePath(QStringLiteral("applications")));
    }
    return folders;
}

// The folders, and every folder below them, with their last change and their number
// of entries (two changes within one tick of the file system's clock share a time).
QStringList stampsOf(const QStringList& folders) {
    QStringList stamps;
    const auto stamp = [&](const QString& folder) {
        const QFileInfo info(folder);
        stamps.append(QStringLiteral("%1 %2 %3")
                          .arg(folder)
                          .arg(info.lastModified().toMSecsSinceEpoch())
                          .arg(QDir(folder).count()));
    };
    for (const QString& folder : folders) {
        stamp(folder);
        QDirIterator below(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (below.hasNext()) {
            stamp(below.next());
        }
    }
    return stamps;
}

bool equalIgnoringCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

DesktopEntryIndex::DesktopEntryIndex() : DesktopEntryIndex(defaultApplicationFolders()) {}

DesktopEntryIndex::DesktopEntryIndex(QStringList applicationFolders)
    : m_folders(std::move(applicationFolders)) {}

std::optional<DesktopEntry> DesktopEntryIndex::parse(const QByteArray& contents, const QString& id,
                                                     const QString& locale) {
    bool inMainGroup = false;
    QHash<QString, QString> values;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals <= 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        if (!values.contains(key)) {
            values.insert(key, unescaped(line.mid(equals + 1).trimmed()));
        }
    }
    if (values.value(QStringLiteral("Type")) != u"Application" ||
        values.value(QStringLiteral("Hidden")) == u"true") {
        return std::nullopt;
    }
    QString name = values.value(QStringLiteral("Name"));
    for (const QString& key : localeKeys(locale)) {
        const QString localized = values.value(QStringLiteral("Name[%1]").arg(key));
        if (!localized.isEmpty()) {
            name = localized;
            break;
        }
    }
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return DesktopEntry{id, name, values.value(QStringLiteral("StartupWMClass"))};
}

void DesktopEntryIndex::refreshIfChanged() {
    const QStringList stamps = stampsOf(m_folders);
    if (m_scanned && stamps == m_scannedStamps) {
        return;
    }
    m_scanned = true;
    m_scannedStamps = stamps;
    m_entries.clear();
    // Names are translated like messages: LC_ALL, then LC_MESSAGES, then LANG.
    QString locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty()) {
            break;
        }
    }
    QSet<QString> seen;
    for (const QString& folder : m_folders) {
        const QDir root(folder);
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            // The id of a file in a sub-folder joins the folders with "-".
            QString id = root.relativeFilePath(path);
            id.chop(int(qstrlen(".desktop")));
            id.replace(u'/', u'-');
            if (seen.contains(id)) {
                continue;
            }
            seen.insert(id);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            if (auto entry = parse(file.read(256 * 1024), id, locale)) {
                m_entries.append(*std::move(entry));
            }
        }
    }
}

std::optional<DesktopEntry> DesktopEntryIndex::entryForWindowClass(const QString& instance,
                                                                   const QString& windowClass) {
    QMutexLocker lock(&m_mutex);
    refreshIfChanged();
    QStringList names;
    for (const QString& name : {windowClass, instance}) {
        if (!name.isEmpty()) {
            names.append(name);
        }
    }
    if (names.isEmpty()) {
        return std::nullopt;
    }
    const auto find = [&](const auto& matches) -> std::optional<DesktopEntry> {
        for (const QString& name : names) {
            for (const DesktopEntry& entry : m_entries) {
                if (matches(entry, name)) {
                    return entry;
                }
            }
        }
        return std::nullopt;
    };
    const auto lastPart = [](const QString& id) { return id.section(u'.', -1); };
    if (auto entry =
            find([](const DesktopEntry& e, const QString& name) { return e.startupWMClass == name; })) {
        return entry;
    }
    if (auto entry = find([](const DesktopEntry& e, const QString& name) {
            return !e.startupWMClass.isEmpty() && equalIgnoringCase(e.startupWMClass, name);
        })) {
        return entry;
    }
    if (auto entry =
            find([](const DesktopEntry& e, const QString& name) { return equalIgnoringCase(e.id, name); })) {
        return entry;
    }
    return find([&](const DesktopEntry& e, const QString& name) {
        return e.id.contains(u'.') && equalIgnoringCase(lastPart(e.id), name);
    });
}

} // namespace corvalo
