#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvalo {

// What the program needs of an installed application's .desktop file.
struct DesktopEntry {
    // The desktop-file id without ".desktop" ("org.gnome.Terminal"; "kde4-kate" for
    // kde4/kate.desktop).
    QString id;
    // Name, in the user's language when the file has it.
    QString name;
    QString startupWMClass;

    friend bool operator==(const DesktopEntry&, const DesktopEntry&) = default;
};

// The applications installed for the user: the .desktop files in the "applications"
// folders of $XDG_DATA_HOME and $XDG_DATA_DIRS (the first file of an id wins), read
// again when a folder changes. Safe to use from any thread.
class DesktopEntryIndex {
public:
    // The folders of the XDG base directories.
    DesktopEntryIndex();
    explicit DesktopEntryIndex(QStringList applicationFolders);

    // The application a window with this WM_CLASS belongs to: the entry whose
    // StartupWMClass names the class or instance, else the one whose id does (wholly,
    // or as the last part of a reverse-domain id); case is ignored after an exact try.
    std::optional<DesktopEntry> entryForWindowClass(const QString& instance, const QString& windowClass);

    // One file's entry, or nothing for a file that is hidden or not an application.
    // `locale` is a POSIX locale name ("de_DE.UTF-8", "pt_BR").
    static std::optional<DesktopEntry> parse(const QByteArray& contents, const QString& id,
                                             const QString& locale);

private:
    void refreshIfChanged();

    const QStringList m_folders;
    QMutex m_mutex;
    bool m_scanned = false;
    QStringList m_scannedStamps;
    QList<DesktopEntry> m_entries;
};

} // namespace corvalo
