#pragma once

#include <QDateTime>
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace corvalo {

// An item's image in a detail pane, scaled to fit with its aspect ratio kept and centred.
// The file is read and decoded on a worker thread straight at the size it is shown at
// (never the full image on the main thread), and decoded again when the view grows well
// past it. A result is applied only while the file it was read for is still the one shown.
// A picture too large to preview (see BoundedImageReader) shows as a symbol tile.
class DetailImageView : public QWidget {
    Q_OBJECT

public:
    struct Look {
        // Drawn on a faint rounded backdrop as wide as the view (screenshots).
        bool backdrop = false;
        qreal cornerRadius = 9;
    };

    // What a worker hands back: the image at the asked size, and the file's own size.
    struct Decoded {
        QImage image; // null when the file is missing or unreadable
        QSize sourceSize;
        bool oversized = false; // beyond the limits: nothing decoded
    };

    explicit DetailImageView(const Look& look, QWidget* parent = nullptr);
    ~DetailImageView() override;

    // Shows the image of the file at `url` (a local file), at most `maximumHeight` high. The
    // same file is read again only when it was replaced since (an annotated screenshot).
    void setImage(const QUrl& url, std::optional<int> maximumHeight = std::nullopt);
    const QUrl& url() const { return m_url; }

    // The decoded image; null while loading or when the file cannot be read.
    const QImage& image() const { return m_image; }
    QSize sourceSize() const { return m_sourceSize; }
    bool isLoading() const { return m_loading; }
    bool hasImage() const { return !m_image.isNull(); }
    bool isOversized() const { return m_oversized; }
    // Whether the view shows anything: the image, or the tile of one too large to show.
    bool hasPreview() const { return hasImage() || m_oversized; }

    // Reads the file at `path` scaled to fit `box` (device pixels), never enlarged.
    static Decoded decode(const QString& path, const QSize& box);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A decode finished: the image arrived, or the file turned out unreadable.
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void load();
    QSize displayBox() const;
    QRect imageRect() const;

    Look m_look;
    QUrl m_url;
    QDateTime m_fileStamp; // when the file shown was last written
    std::optional<int> m_maximumHeight;
    QImage m_image;
    QPixmap m_pixmap;
    QSize m_sourceSize;
    bool m_loading = false;
    bool m_oversized = false;
    quint64 m_generation = 0;
    QTimer m_reloadTimer;
};

} // namespace corvalo
