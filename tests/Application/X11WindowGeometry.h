#pragma once

// Where the X server has the real program's windows, read with the X tools a user has.

#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace corvalo::testing {

// Standard output of a helper program, or nothing when it fails.
inline QString outputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Where the X server has a window (or the root window) and how large it is, as xwininfo
// reads it; empty when it cannot.
inline QRect serverGeometry(const QStringList& which) {
    const QString text = outputOf(QStringLiteral("xwininfo"), which);
    const auto value = [&text](const QString& name) {
        const QRegularExpressionMatch match =
            QRegularExpression(name + QStringLiteral(":\\s*(-?\\d+)")).match(text);
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    };
    return {value(QStringLiteral("Absolute upper-left X")), value(QStringLiteral("Absolute upper-left Y")),
            value(QStringLiteral("Width")), value(QStringLiteral("Height"))};
}

// A client window's frame: the window's own place grown by the extents the window manager
// gives it (_NET_FRAME_EXTENTS); the window alone when nothing frames it. (The geometry
// xdotool tells of a framed window counts the title bar twice.)
inline QRect serverFrame(const QString& window) {
    const QRect client = serverGeometry({QStringLiteral("-id"), window});
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
            .match(outputOf(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (client.isEmpty() || !extents.hasMatch()) {
        return client;
    }
    // left, right, top, bottom
    return client.adjusted(-extents.captured(1).toInt(), -extents.captured(3).toInt(),
                           extents.captured(2).toInt(), extents.captured(4).toInt());
}

} // namespace corvalo::testing
