#include "Application/ScreenshotActions.h"

#include "Persistence/AtomicFile.h"

#include <QLocale>

#include <algorithm>

namespace corvalo::ScreenshotActions {

namespace {

constexpr int pinnedMinimumWidth = 240;
constexpr int pinnedMinimumHeight = 160;
constexpr int panelGap = 10;
constexpr int screenInset = 8;

} // namespace

QString defaultFileName(const QDateTime& localTime) {
    return QStringLiteral("Corvalo-") + localTime.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
           QStringLiteral(".png");
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes) {
    const auto written = AtomicFile::write(path, bytes, AtomicFile::Permissions::usual);
    if (!written) {
        return written.error().message;
    }
    return std::nullopt;
}

QSize pinnedSize(QSizeF size, QSize maximum) {
    if (!(size.width() > 0) || !(size.height() > 0)) {
        return maximum;
    }
    const double scale = std::min({1.0, maximum.width() / size.width(), maximum.height() / size.height()});
    return {std::max(qRound(size.width() * scale), pinnedMinimumWidth),
            std::max(qRound(size.height() * scale), pinnedMinimumHeight)};
}

QRectF pinnedImageRect(QSizeF imageSize, QSizeF panelSize) {
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0)) {
        return QRectF(QPointF(0, 0), panelSize);
    }
    const QSizeF drawn = imageSize.scaled(panelSize, Qt::KeepAspectRatio);
    return QRectF(QPointF((panelSize.width() - drawn.width()) / 2, (panelSize.height() - drawn.height()) / 2),
                  drawn);
}

QPoint capturePanelOrigin(const QRect& selection, const QRect& visible, QSize panelSize) {
    const QRect bounds = visible.isEmpty() ? selection : visible;
    int x = selection.x() + selection.width() / 2 - panelSize.width() / 2;
    x = std::max(x, bounds.left() + screenInset);
    // When the panel is wider than the screen, its right-hand limit wins.
    x = std::min(x, bounds.x() + bounds.width() - panelSize.width() - screenInset);
    int y = selection.y() + selection.height() + panelGap;
    if (y + panelSize.height() > bounds.y() + bounds.height()) {
        y = std::max(bounds.y(), selection.y() - panelGap - panelSize.height());
    }
    return {x, y};
}

} // namespace corvalo::ScreenshotActions
