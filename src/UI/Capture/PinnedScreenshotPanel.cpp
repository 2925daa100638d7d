#include "UI/Capture/PinnedScreenshotPanel.h"

#include "Application/PresenceWindows.h"
#include "Application/ScreenshotActions.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/L10n.h"
#include "UI/SymbolTile.h"
#include "UI/WindowCloseKeys.h"

#include <QPainter>

namespace corvalo {

PinnedScreenshotPanel::PinnedScreenshotPanel(const QImage& image)
    : QWidget(nullptr, Qt::Tool), m_image(image) {
    PresenceWindows::configureTransientPanel(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(
        L10n::string(QStringLiteral("window.pinned_screenshot"), QStringLiteral("Pinned Screenshot")));
    setMinimumSize(minimumContentSize);
    resize(image.isNull() ? minimumContentSize
                          : ScreenshotActions::pinnedSize(image.deviceIndependentSize(), maximumContentSize));
    WindowCloseKeys::install(this, WindowCloseKeys::Escape::closes);
    AppLocalizedRoot::wrap(this);
}

void PinnedScreenshotPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(0.08 * 255)));
    if (m_image.isNull()) {
        const SymbolTile tile{QStringLiteral("photo"), palette().color(QPalette::Highlight), 0};
        tile.paint(painter, rect());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(ScreenshotActions::pinnedImageRect(m_image.deviceIndependentSize(), QSizeF(size())),
                      m_image);
}

} // namespace corvalo
