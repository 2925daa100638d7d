#pragma once

#include <QImage>
#include <QWidget>

namespace corvalo {

// A screenshot kept floating on screen: a titled, resizable tool window showing the image
// as large as fits, in its own proportions. Closing it deletes the window and its image.
class PinnedScreenshotPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize maximumContentSize{720, 540};
    static constexpr QSize minimumContentSize{240, 160};

    // Sized to the image in points (its pixels divided by its device pixel ratio, the
    // scale of the screen it was taken on), fitted within 720 × 540. A null image (a
    // picture too large to show) pins a placeholder of the smallest size.
    explicit PinnedScreenshotPanel(const QImage& image);

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage m_image;
};

} // namespace corvalo
