#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

namespace corvalo {

// One captured image: the pixels, their PNG encoding and the desktop rectangle they
// came from (global points, origin at the primary screen's top-left corner, y growing
// downward; the all-zero rectangle for an image the program produced itself), and the
// pixels per point of the screen it was taken on, which says how large it looks. A
// value: copies share the image and the bytes.
class ScreenshotCapturePayload {
public:
    ScreenshotCapturePayload(QImage image, QByteArray pngData, QRect sourceRect, qreal scale = 1.0)
        : m_image(std::move(image)), m_pngData(std::move(pngData)), m_sourceRect(sourceRect),
          m_scale(scale > 0 ? scale : 1.0) {}

    const QImage& image() const { return m_image; }
    const QByteArray& pngData() const { return m_pngData; }
    QRect sourceRect() const { return m_sourceRect; }
    qreal scale() const { return m_scale; }
    // The image carrying its scale as its device pixel ratio, as text recognition and pins take it.
    QImage imageAtScale() const {
        QImage image = m_image;
        image.setDevicePixelRatio(m_scale);
        return image;
    }

private:
    QImage m_image;
    QByteArray m_pngData;
    QRect m_sourceRect;
    qreal m_scale = 1.0;
};

} // namespace corvalo
