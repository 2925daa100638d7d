#pragma once

#include <QSize>
#include <QString>

#include <string>

namespace corvalo::testing {

// A test name part for a screen of that many pixels at a scale: "1024x600_at_1_5".
inline std::string screenAtScaleName(const QSize& pixels, const char* scale) {
    QString name =
        QStringLiteral("%1x%2_at_%3").arg(pixels.width()).arg(pixels.height()).arg(QLatin1String(scale));
    name.replace(u'.', u'_');
    return name.toStdString();
}

} // namespace corvalo::testing
