#pragma once

#include <QImage>
#include <QWidget>

namespace corvalo {

// A screenshot kept floating on screen: a titled, resizable tool window showing the image
// stretched to fill it. Closing it deletes the window and its image.
class PinnedScreenshotPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize maximumContentSize{720, 540};
    static constexpr QSize minimumContentSize{240, 160};

    // Sized to the image (in points, one per pixel), fitted within 720 × 540.
    explicit PinnedScreenshotPanel(const QImage& image);

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage m_image;
};

} // namespace corvalo
