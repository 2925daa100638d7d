#include "Application/HistoryReadNotice.h"

#include "UI/L10n.h"

#include <QDir>

namespace corvalo {

QString withHomeAsTilde(const QString& path) {
    const QString home = QDir::homePath() + QLatin1Char('/');
    return path.startsWith(home) ? QStringLiteral("~/") + path.mid(home.size()) : path;
}

std::optional<QString> historyReadNotice(const QStringList& keptAt, const QStringList& notSavedBecause,
                                         bool droppedDuplicates, const QStringList& keptAsideUnreadable) {
    const auto joined = [](const QStringList& paths) {
        QStringList shown;
        for (const QString& path : paths) {
            shown.append(withHomeAsTilde(path));
        }
        return shown.join(QStringLiteral(", "));
    };
    QStringList sentences;
    if (!keptAt.isEmpty()) {
        sentences.append(L10n::string(QStringLiteral("history.read_incomplete"),
                                      QStringLiteral("A history file could not be read in full. Nothing was "
                                                     "removed: what could not be read is kept in %@."))
                             .replace(QStringLiteral("%@"), joined(keptAt)));
    }
    if (droppedDuplicates) {
        sentences.append(L10n::string(QStringLiteral("history.duplicates_dropped"),
                                      QStringLiteral("Some items appeared twice in a history file: only the "
                                                     "first of each is shown.")));
    }
    if (!notSavedBecause.isEmpty()) {
        sentences.append(
            L10n::string(QStringLiteral("history.not_saved"),
                         QStringLiteral("Copies are not saved in this run: %@. The history that "
                                        "could be read is shown, and its file is left as it is."))
                .replace(QStringLiteral("%@"), joined(notSavedBecause)));
    }
    if (!keptAsideUnreadable.isEmpty()) {
        sentences.append(L10n::string(QStringLiteral("history.kept_aside_unreadable"),
                                      QStringLiteral("No image is deleted from a history while what is kept "
                                                     "aside beside it cannot be read: %@."))
                             .replace(QStringLiteral("%@"), joined(keptAsideUnreadable)));
    }
    if (sentences.isEmpty()) {
        return std::nullopt;
    }
    return sentences.join(QLatin1Char(' '));
}

} // namespace corvalo
