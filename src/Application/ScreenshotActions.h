#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace corvalo {

// The pure rules behind the screenshot actions: the proposed file name of a save, the
// atomic write of the chosen file, the size of a pinned screenshot and the place of the
// capture-action panel.
namespace ScreenshotActions {

// "Corvalo-yyyy-MM-dd-HHmmss.png" for the moment in local time.
QString defaultFileName(const QDateTime& localTime);

// Writes the bytes to the path in one step and durably (AtomicFile): the file appears whole
// or not at all, and an existing file is replaced only once the new one is complete. The
// failure's description when it could not be written.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes);

// A pinned screenshot's content size for an image of `size` points within `maximum`:
// scaled down to fit, never up, and never below 240 × 160; the maximum for an empty size.
QSize pinnedSize(QSizeF size, QSize maximum = {720, 540});

// Where a pinned screenshot's image of `imageSize` is drawn in a panel of `panelSize`:
// as large as fits, in its own proportions, centred; the panel's empty sides show the
// background.
QRectF pinnedImageRect(QSizeF imageSize, QSizeF panelSize);

// Where the capture-action panel of `panelSize` goes for the selection (global
// coordinates, y down) on a screen whose visible area is `visible`: centred 10 points
// below the selection, or 10 points above it when there is no room below (never above the
// visible area's top), and 8 points inside the visible area sideways.
QPoint capturePanelOrigin(const QRect& selection, const QRect& visible, QSize panelSize);

} // namespace ScreenshotActions

} // namespace corvalo
