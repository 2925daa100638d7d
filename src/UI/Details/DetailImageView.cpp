#include "UI/Details/DetailImageView.h"

#include "Persistence/BoundedImageReader.h"
#include "UI/SymbolTile.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace corvalo {

namespace {

// Decoded again only when the view needs a quarter more pixels than it has.
constexpr qreal reloadGrowth = 1.25;
constexpr int reloadDelayMilliseconds = 120;
constexpr int minimumSide = 48;
// Before the view has a size of its own.
constexpr int defaultSide = 320;

} // namespace

DetailImageView::DetailImageView(const Look& look, QWidget* parent) : QWidget(parent), m_look(look) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(reloadDelayMilliseconds);
    connect(&m_reloadTimer, &QTimer::timeout, this, &DetailImageView::load);
}

DetailImageView::~DetailImageView() = default;

void DetailImageView::setImage(const QUrl& url, std::optional<int> maximumHeight) {
    if (maximumHeight != m_maximumHeight) {
        m_maximumHeight = maximumHeight;
        QSizePolicy policy(QSizePolicy::Expanding,
                           maximumHeight ? QSizePolicy::Preferred : QSizePolicy::Expanding);
        policy.setHeightForWidth(maximumHeight.has_value());
        setSizePolicy(policy);
        setMaximumHeight(maximumHeight.value_or(QWIDGETSIZE_MAX));
        updateGeometry();
    }
    const QDateTime stamp = url.isLocalFile() ? QFileInfo(url.toLocalFile()).lastModified() : QDateTime();
    if (url == m_url && stamp == m_fileStamp && (m_loading || hasPreview())) {
        return;
    }
    m_url = url;
    m_fileStamp = stamp;
    m_image = QImage();
    m_pixmap = QPixmap();
    m_sourceSize = QSize();
    m_oversized = false;
    updateGeometry();
    update();
    load();
}

DetailImageView::Decoded DetailImageView::decode(const QString& path, const QSize& box) {
    BoundedImage read = BoundedImageReader::reduced(path, box, BoundedImageReader::Fit::inside);
    return {std::move(read.image), read.sourceSize, read.isOversized()};
}

QSize DetailImageView::displayBox() const {
    const QWidget* holder = parentWidget();
    int width = isVisible() && this->width() > 0                          ? this->width()
                : holder != nullptr && holder->contentsRect().width() > 0 ? holder->contentsRect().width()
                                                                          : defaultSide;
    int height = isVisible() && this->height() > 0 ? this->height() : m_maximumHeight.value_or(width);
    if (m_maximumHeight) {
        height = std::min(height, *m_maximumHeight);
    }
    const qreal ratio = devicePixelRatioF();
    return QSize(qRound(width * ratio), qRound(height * ratio)).expandedTo(QSize(1, 1));
}

void DetailImageView::load() {
    m_reloadTimer.stop();
    const quint64 generation = ++m_generation;
    if (!m_url.isLocalFile()) {
        m_loading = false;
        Q_EMIT imageChanged();
        return;
    }
    m_loading = true;
    auto* watcher = new QFutureWatcher<Decoded>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation) {
            return; // another file, or a newer size, was asked for since
        }
        m_loading = false;
        const Decoded decoded = watcher->result();
        m_image = decoded.image;
        m_sourceSize = decoded.image.isNull() ? QSize() : decoded.sourceSize;
        m_oversized = decoded.oversized;
        m_pixmap = decoded.image.isNull() ? QPixmap() : QPixmap::fromImage(decoded.image);
        m_pixmap.setDevicePixelRatio(1);
        updateGeometry();
        update();
        Q_EMIT imageChanged();
    });
    watcher->setFuture(QtConcurrent::run(&DetailImageView::decode, m_url.toLocalFile(), displayBox()));
}

QRect DetailImageView::imageRect() const {
    if (m_sourceSize.isEmpty()) {
        return {};
    }
    const QSize shown = m_sourceSize.scaled(size(), Qt::KeepAspectRatio).boundedTo(size());
    return QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

bool DetailImageView::hasHeightForWidth() const {
    return m_maximumHeight.has_value() && !m_sourceSize.isEmpty();
}

int DetailImageView::heightForWidth(int width) const {
    if (m_sourceSize.isEmpty()) {
        return m_maximumHeight.value_or(width);
    }
    const int natural = qCeil(qreal(width) * m_sourceSize.height() / m_sourceSize.width());
    return std::min(natural, m_maximumHeight.value_or(natural));
}

QSize DetailImageView::sizeHint() const {
    if (m_oversized) {
        // The placeholder has no proportions of its own to ask room for.
        return {defaultSide, defaultSide / 2};
    }
    return {defaultSide, heightForWidth(defaultSide)};
}

QSize DetailImageView::minimumSizeHint() const {
    return {minimumSide, minimumSide};
}

void DetailImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target = imageRect();
    QPainterPath clip;
    if (m_look.backdrop) {
        clip.addRoundedRect(QRectF(rect()), m_look.cornerRadius, m_look.cornerRadius);
        painter.fillPath(clip, QColor(0, 0, 0, 10));
    } else {
        clip.addRoundedRect(QRectF(target), m_look.cornerRadius / 2, m_look.cornerRadius / 2);
    }
    if (!m_pixmap.isNull()) {
        painter.setClipPath(clip);
        painter.drawPixmap(target, m_pixmap);
    } else if (m_oversized) {
        const SymbolTile tile{QStringLiteral("photo"), palette().color(QPalette::Highlight),
                              m_look.cornerRadius};
        tile.paint(painter, rect());
    }
}

void DetailImageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_sourceSize.isEmpty() || m_image.isNull()) {
        return;
    }
    const QSize wanted = m_sourceSize.scaled(displayBox(), Qt::KeepAspectRatio).boundedTo(m_sourceSize);
    if (wanted.width() > m_image.width() * reloadGrowth ||
        wanted.height() > m_image.height() * reloadGrowth) {
        m_reloadTimer.start();
    }
}

} // namespace corvalo
