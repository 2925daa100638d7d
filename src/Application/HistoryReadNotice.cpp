#include "Application/HistoryReadNotice.h"

#include "UI/L10n.h"

#include <QDir>

namespace corvalo {

std::optional<QString> historyReadNotice(const QStringList& keptAt) {
    if (keptAt.isEmpty()) {
        return std::nullopt;
    }
    const QString home = QDir::homePath() + QLatin1Char('/');
    QStringList paths;
    for (const QString& path : keptAt) {
        paths.append(path.startsWith(home) ? QStringLiteral("~/") + path.mid(home.size()) : path);
    }
    return L10n::string(QStringLiteral("history.read_incomplete"),
                        QStringLiteral("A history file could not be read in full. Nothing was removed: what "
                                       "could not be read is kept in %@."))
        .replace(QStringLiteral("%@"), paths.join(QStringLiteral(", ")));
}

} // namespace corvalo
