#include "UI/Details/DetailFonts.h"

namespace corvalo {

namespace {

QFont scaled(const QFont& base, qreal factor) {
    QFont font = base;
    if (base.pointSizeF() > 0) {
        font.setPointSizeF(base.pointSizeF() * factor);
    } else {
        font.setPixelSize(qMax(8, qRound(base.pixelSize() * factor)));
    }
    return font;
}

} // namespace

namespace DetailFonts {

QFont caption(const QFont& base) {
    return scaled(base, 10.0 / 13.0);
}

QFont callout(const QFont& base) {
    return scaled(base, 12.0 / 13.0);
}

QFont headline(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::Bold);
    return font;
}

QFont title(const QFont& base) {
    QFont font = scaled(base, 15.0 / 13.0);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace DetailFonts

} // namespace corvalo
