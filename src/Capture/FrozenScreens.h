#pragma once

#include "Platform/ScreenGrabbing.h"

#include <QImage>
#include <QList>

#include <memory>

namespace corvalo {

// The displays as they looked at one moment: the selection overlay shows this image
// while the user drags, and the capture is cut from it, so that what is stored is
// exactly what the user saw (without a compositor, windows below the overlay repaint
// only after it is gone).
class FrozenScreens final : public ScreenGrabbing {
public:
    struct Display {
        CaptureDisplay display;
        // The whole display, in pixels at its scale.
        QImage image;
    };

    explicit FrozenScreens(QList<Display> displays) : m_displays(std::move(displays)) {}

    // Every display of `live`, read now; a display that cannot be read keeps a null image.
    static std::shared_ptr<FrozenScreens> take(ScreenGrabbing& live);

    QList<CaptureDisplay> displays() const override;
    QImage grab(qsizetype displayIndex, const QRect& localRect) override;

    // The display's whole image; null for an unknown index.
    QImage image(qsizetype displayIndex) const;

private:
    QList<Display> m_displays;
};

} // namespace corvalo
