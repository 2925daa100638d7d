#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace corvalo {

// One barcode a reader found: what it says (absent when its content is no text), the
// stored name of its symbology, and where it is in the image, in pixels.
struct BarcodeSighting {
    std::optional<QString> payload;
    QString symbology;
    QRect box;

    friend bool operator==(const BarcodeSighting&, const BarcodeSighting&) = default;
};

// The barcode reader. Blocking and safe to call from several worker threads at once.
class BarcodeReading {
public:
    virtual ~BarcodeReading() = default;
    // Every barcode found in the image, in no particular order.
    virtual QList<BarcodeSighting> read(const QImage& image) = 0;
};

} // namespace corvalo
