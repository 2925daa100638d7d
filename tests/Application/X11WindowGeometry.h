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

// The windows `xdotool search` finds by these criteria, first found first. xdotool gives up
// with an X error when a window goes away while it looks (a window manager's own windows
// come and go): the search is then made again, so that a shown window is not missed.
inline QStringList windowsFound(const QStringList& criteria) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("search")} + criteria);
        if (!xdotool.waitForFinished(5000)) {
            return {};
        }
        if (!xdotool.readAllStandardError().contains("X Error")) {
            return QString::fromUtf8(xdotool.readAllStandardOutput())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
    }
    return {};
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

// The child of the root window that holds a window: the window manager's frame around it,
// or the window itself; empty when it cannot be read.
inline QString topLevelOf(QString window) {
    for (int depth = 0; depth < 32; ++depth) {
        const QString tree =
            outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), window});
        const QRegularExpressionMatch root =
            QRegularExpression(QStringLiteral("Root window id:\\s*(0x[0-9a-f]+)")).match(tree);
        const QRegularExpressionMatch parent =
            QRegularExpression(QStringLiteral("Parent window id:\\s*(0x[0-9a-f]+)")).match(tree);
        if (!root.hasMatch() || !parent.hasMatch()) {
            return {};
        }
        if (parent.captured(1) == root.captured(1)) {
            return window;
        }
        window = parent.captured(1);
    }
    return {};
}

// A client window's frame: the window's own place grown by the extents the window manager
// gives it (_NET_FRAME_EXTENTS), else the window manager's frame window around it (twm and
// i3 tell no extents); the window alone when nothing frames it. (The geometry xdotool tells
// of a framed window counts the title bar twice.)
inline QRect serverFrame(const QString& window) {
    const QRect client = serverGeometry({QStringLiteral("-id"), window});
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
            .match(outputOf(QStringLiteral("xprop"),
                            {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (client.isEmpty()) {
        return client;
    }
    if (!extents.hasMatch()) {
        const QString topLevel = topLevelOf(window);
        const QRect frame = topLevel.isEmpty() ? QRect() : serverGeometry({QStringLiteral("-id"), topLevel});
        return frame.isEmpty() ? client : frame;
    }
    // left, right, top, bottom
    return client.adjusted(-extents.captured(1).toInt(), -extents.captured(3).toInt(),
                           extents.captured(2).toInt(), extents.captured(4).toInt());
}

} // namespace corvalo::testing
