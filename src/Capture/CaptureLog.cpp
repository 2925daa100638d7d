#include "Capture/CaptureLog.h"

#include <QLocale>

#include <cmath>

namespace corvalo {

Q_LOGGING_CATEGORY(captureLog, "org.corvalo.Corvalo.capture", QtWarningMsg)

namespace {

QString number(qreal value) {
    if (std::isfinite(value) && value == std::trunc(value)) {
        return QString::number(value, 'f', 1);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString captureLogText(const QRectF& rect) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}

} // namespace corvalo
