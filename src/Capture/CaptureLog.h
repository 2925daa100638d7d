#pragma once

#include <QLoggingCategory>
#include <QRectF>
#include <QString>

namespace corvalo {

// The capture log: rectangles, sizes and scales only, never pixels or text.
Q_DECLARE_LOGGING_CATEGORY(captureLog)

// A rectangle as the capture log writes it: "(10.0, 20.0, 101.0, 51.0)", every number
// with at least one fractional digit.
QString captureLogText(const QRectF& rect);

} // namespace corvalo
