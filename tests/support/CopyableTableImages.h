#pragma once

#include "support/ReadingTableImages.h"

#include <ZXing/BarcodeFormat.h>

#include <QPainterPath>

namespace corvalo::testing {

// The second half of the broad table: what users copy from screens and what a capture
// holds beside it. Copyable content (URLs, e-mail addresses, paths, identifiers, prices,
// dates and times, versions, hashes) at 9 to 40 px in light and dark themes; captions a
// few pixels from a matrix code; one character alone; lists of short lines; buttons on a
// dark page and flat coloured buttons; icons beside labels; captions over photos; a line
// of text with a button beside it. Drawn in
// the Latin fonts the machine has, so the table measures across them; the seeds follow
// ReadingCase's halves. Drawing text needs a GUI application.

// A piece of text users copy, drawn from the seed's dice.
inline QString copyableText(Dice& dice) {
    const QString hex = QStringLiteral("0123456789abcdef");
    const auto hexRun = [&](int length) {
        QString run;
        for (int index = 0; index < length; ++index) {
            run += hex.at(dice.between(0, 15));
        }
        return run;
    };
    switch (dice.between(0, 9)) {
    case 0:
        return dice.pick(QStringList{"https://example.org/docs/setup",
                                     "https://git.example.com/team/app/pull/482",
                                     "http://localhost:8080/api/v2/items", "www.example.net/blog/2026/03"});
    case 1:
        return dice.pick(
            QStringList{"alex.morgan@example.com", "support@corp-mail.net", "j.doe+news@mail.example.org"});
    case 2:
        return dice.pick(QStringList{"/home/alex/.config/corvo/settings.json", "/usr/share/fonts/truetype",
                                     "~/Projects/site/index.html", "/var/log/syslog.1",
                                     "C:\\Users\\alex\\Desktop"});
    case 3:
        return QStringLiteral("ORD-%1-%2").arg(dice.between(1000, 9999)).arg(dice.between(100000, 999999));
    case 4:
        return QStringLiteral("%1%2.%3")
            .arg(dice.pick(QStringList{"$", "€", "£", ""}))
            .arg(dice.between(1, 9999))
            .arg(dice.between(10, 99));
    case 5:
        return QStringLiteral("2026-%1-%2T%3:%4:%5Z")
            .arg(dice.between(1, 12), 2, 10, QLatin1Char('0'))
            .arg(dice.between(1, 28), 2, 10, QLatin1Char('0'))
            .arg(dice.between(0, 23), 2, 10, QLatin1Char('0'))
            .arg(dice.between(0, 59), 2, 10, QLatin1Char('0'))
            .arg(dice.between(0, 59), 2, 10, QLatin1Char('0'));
    case 6:
        return QStringLiteral("%1/%2/2026 %3:%4")
            .arg(dice.between(1, 28))
            .arg(dice.between(1, 12))
            .arg(dice.between(0, 23))
            .arg(dice.between(0, 59), 2, 10, QLatin1Char('0'));
    case 7:
        return QStringLiteral("v%1.%2.%3")
            .arg(dice.between(0, 12))
            .arg(dice.between(0, 30))
            .arg(dice.between(0, 99));
    case 8:
        return hexRun(dice.pick(QList<int>{7, 12, 16}));
    default:
        return QStringLiteral("%1-%2-%3").arg(hexRun(8)).arg(hexRun(4)).arg(hexRun(4));
    }
}

// A short line of a list: a version, a name, a hash, a step.
inline QString listLine(Dice& dice, int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("%1 %2.%3.%4")
            .arg(dice.pick(QStringList{"corvo", "libpng", "qt6-base", "zlib", "openssl", "python3"}))
            .arg(dice.between(0, 9))
            .arg(dice.between(0, 30))
            .arg(dice.between(0, 20));
    case 1: {
        QString run;
        for (int index = 0; index < 12; ++index) {
            run += QStringLiteral("0123456789abcdef").at(dice.between(0, 15));
        }
        return run;
    }
    default:
        return dice.pick(QStringList{"Buy milk", "Call the bank", "Review pull request", "Book flights",
                                     "Send invoice 42", "Water plants", "Update passwords", "Pay rent"});
    }
}

// Text drawn with its ink at (x, y) of the painter.
inline QRect drawInkAt(QPainter& painter, const QString& text, const QFont& font, QPoint at, QColor ink) {
    const QRect inked = QFontMetrics(font).tightBoundingRect(text);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(at - inked.topLeft(), text);
    return QRect(at, inked.size());
}

// A small icon, of the shapes toolbars put before their labels: a square with a plus or a
// minus, a filled circle, a gear-like ring, a square grid.
inline void drawLabelIcon(QPainter& painter, const QRect& box, int shape, QColor ink) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, std::max(1.0, box.height() / 10.0)));
    painter.setBrush(Qt::NoBrush);
    const QRectF inner = QRectF(box).adjusted(1, 1, -1, -1);
    const QPointF centre = inner.center();
    switch (shape) {
    case 0:
    case 1:
        painter.drawRect(inner);
        painter.drawLine(QPointF(inner.left() + 3, centre.y()), QPointF(inner.right() - 3, centre.y()));
        if (shape == 0) {
            painter.drawLine(QPointF(centre.x(), inner.top() + 3), QPointF(centre.x(), inner.bottom() - 3));
        }
        break;
    case 2:
        painter.setBrush(ink);
        painter.drawEllipse(inner);
        break;
    case 3:
        painter.drawEllipse(inner);
        painter.drawEllipse(
            inner.adjusted(inner.width() / 3, inner.height() / 3, -inner.width() / 3, -inner.height() / 3));
        break;
    default:
        for (int cell = 0; cell < 4; ++cell) {
            const double side = inner.width() / 2 - 1;
            painter.drawRect(QRectF(inner.left() + (cell % 2) * (side + 2),
                                    inner.top() + (cell / 2) * (side + 2), side, side));
        }
    }
    painter.restore();
}

inline QList<ReadingCase> copyableTable(int count = 40, quint32 firstSeed = 1,
                                        const TableFonts& fonts = machineFonts()) {
    QList<ReadingCase> cases;
    const auto add = [&cases](const QString& kind, quint32 seed, const QString& truth, QImage image) {
        cases.append({kind, seed, truth, std::move(image)});
    };
    for (quint32 seed = firstSeed; seed < firstSeed + quint32(count); ++seed) {
        Dice dice(seed * 2246822519u + 977);
        const QString family = dice.pick(fonts.latin);
        const int mx = dice.between(2, 10);
        const int my = dice.between(2, 10);

        // Copyable content in a light and a dark theme, 9 to 40 px.
        {
            const QString text = copyableText(dice);
            const QFont font =
                tableFont(family, dice.pick(QList<int>{9, 10, 11, 12, 13, 14, 16, 20, 28, 40}));
            const int ground = dice.between(235, 255);
            add("copyable light", seed, text,
                labelImage(text, font, mx, my, dice.colour(0, 60), flat(QColor(ground, ground, ground))));
        }
        {
            const QString text = copyableText(dice);
            const QFont font =
                tableFont(family, dice.pick(QList<int>{9, 10, 11, 12, 13, 14, 16, 20, 28, 40}));
            const int ground = dice.between(20, 50);
            const int ink = dice.between(190, 245);
            add("copyable dark", seed, text,
                labelImage(text, font, mx, my, QColor(ink, ink, ink - dice.between(0, 30)),
                           flat(QColor(ground, ground, ground + 8))));
        }
        // A caption beside a matrix code, 6 to 48 px from its modules, under it or to its right.
        {
            const ZXing::BarcodeFormat format = dice.pick(
                QList<ZXing::BarcodeFormat>{ZXing::BarcodeFormat::QRCode, ZXing::BarcodeFormat::PDF417,
                                            ZXing::BarcodeFormat::DataMatrix, ZXing::BarcodeFormat::Aztec});
            const bool wide = format == ZXing::BarcodeFormat::PDF417;
            const int side = dice.between(90, 220);
            QImage code =
                barcodeImage(format, QStringLiteral("ITEM-%1-%2").arg(seed).arg(dice.between(100, 999)),
                             wide ? side * 3 : side, wide ? side * 2 / 3 : side);
            // The writer's own quiet zone is cut away: the gap below is the only room.
            code = code.copy(10, 10, code.width() - 20, code.height() - 20);
            const QString caption = dice.pick(QStringList{"Scan to pay", "Order 58213", "Ticket A17",
                                                          "Boarding pass", "Serial 7Q-2219", "Wi-Fi guest"});
            const QFont font = tableFont(family, dice.between(11, 18));
            const QRect inked = QFontMetrics(font).tightBoundingRect(caption);
            const int gap = dice.between(6, 48);
            const bool below = dice.between(0, 2) != 0;
            const QSize size = below ? QSize(std::max(code.width(), inked.width()) + 24,
                                             code.height() + gap + inked.height() + 24)
                                     : QSize(code.width() + gap + inked.width() + 24,
                                             std::max(code.height(), inked.height()) + 24);
            QImage page(size, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.drawImage(12, 12, code);
            drawInkAt(painter, caption, font,
                      below ? QPoint(12, 12 + code.height() + gap)
                            : QPoint(12 + code.width() + gap, 12 + (code.height() - inked.height()) / 2),
                      QColor(20, 20, 20));
            painter.end();
            add("code caption", seed, caption, page);
        }
        // One character or digit alone, tight or in a capture much wider than it.
        {
            const QString sign = dice.pick(QStringList{"7", "3", "A", "%", "€", "#", "Q", "9", "x", "0"});
            const QFont font = tableFont(family, dice.between(14, 40), dice.between(0, 1) == 0);
            const bool wideCapture = dice.between(0, 1) == 0;
            add("lone character", seed, sign,
                labelImage(sign, font, wideCapture ? dice.between(40, 120) : mx, my, QColor(20, 20, 20),
                           flat(Qt::white)));
        }
        // Lists of 3 to 10 short lines, 11 to 16 px.
        {
            const int kind = dice.between(0, 2);
            QStringList lines;
            for (int line = dice.between(3, 10); line > 0; --line) {
                lines.append(listLine(dice, kind));
            }
            add("list", seed, lines.join(u'\n'),
                linesImage(lines, tableFont(family, dice.between(11, 16)), dice.between(3, 14)));
        }
        // A button on a dark page, the capture taking in some of the page around it.
        {
            const QString text = dice.pick(labelTexts());
            const QFont font = tableFont(family, dice.between(11, 16), dice.between(0, 1) == 0);
            const QRect inked = QFontMetrics(font).tightBoundingRect(text);
            const QSize button = inked.size() + QSize(dice.between(16, 32), dice.between(10, 18));
            const int around = dice.between(4, 20);
            QImage page(button + QSize(around * 2, around * 2), QImage::Format_RGB32);
            const int ground = dice.between(15, 45);
            page.fill(QColor(ground, ground, ground + 6));
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor fill =
                dice.pick(QList<QColor>{QColor(37, 99, 235), QColor(22, 163, 74), QColor(220, 38, 38),
                                        QColor(80, 80, 90), QColor(234, 179, 8)});
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(QRectF(QPointF(around, around), QSizeF(button)), 6, 6);
            const QColor ink = fill.lightness() > 150 ? QColor(20, 20, 20) : QColor(Qt::white);
            drawInkAt(painter, text, font,
                      QPoint(around + (button.width() - inked.width()) / 2,
                             around + (button.height() - inked.height()) / 2),
                      ink);
            painter.end();
            add("dark page button", seed, text, page);
        }
        // Flat or pill-shaped coloured buttons, the capture 2 px around the button.
        {
            const QString text = dice.pick(labelTexts());
            const QFont font = tableFont(family, dice.between(11, 16), dice.between(0, 1) == 0);
            const QRect inked = QFontMetrics(font).tightBoundingRect(text);
            const QSize button = inked.size() + QSize(dice.between(14, 28), dice.between(10, 16));
            QImage page(button + QSize(4, 4), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor fill =
                QColor::fromHsv(dice.between(0, 359), dice.between(120, 230), dice.between(120, 230));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            const bool pill = dice.between(0, 1) == 0;
            painter.drawRoundedRect(QRectF(2, 2, button.width(), button.height()),
                                    pill ? button.height() / 2.0 : 3, pill ? button.height() / 2.0 : 3);
            drawInkAt(
                painter, text, font,
                QPoint(2 + (button.width() - inked.width()) / 2, 2 + (button.height() - inked.height()) / 2),
                fill.lightness() > 170 ? QColor(20, 20, 20) : QColor(Qt::white));
            painter.end();
            add("flat button", seed, text, page);
        }
        // Icons beside labels, as a toolbar or a side bar draws them.
        {
            const QFont font = tableFont(family, dice.between(11, 16));
            const QFontMetrics metrics(font);
            QStringList labels;
            for (int item = dice.between(1, 3); item > 0; --item) {
                labels.append(dice.pick(QStringList{"Apps", "Collapse", "Files", "Settings", "Music",
                                                    "Photos", "Trash", "Recent", "Starred", "Network"}));
            }
            const int icon = metrics.height();
            int width = 8;
            for (const QString& label : labels) {
                width += icon + 6 + metrics.horizontalAdvance(label) + 18;
            }
            QImage bar(width, icon + 12, QImage::Format_RGB32);
            bar.fill(QColor(242, 242, 242));
            QPainter painter(&bar);
            int x = 8;
            for (const QString& label : labels) {
                drawLabelIcon(painter, QRect(x, 6, icon, icon), dice.between(0, 4), QColor(60, 60, 60));
                x += icon + 6;
                painter.setFont(font);
                painter.setPen(QColor(30, 30, 30));
                painter.drawText(QPoint(x, 6 + metrics.ascent()), label);
                x += metrics.horizontalAdvance(label) + 18;
            }
            painter.end();
            add("icon label", seed, labels.join(u' '), bar);
        }
        // A caption over a photo: dark text on a washed photo, or white text with noise.
        {
            const QString caption = dice.pick(QStringList{"Sunset over the bay", "Photo: J. Rivera",
                                                          "Figure 3. Lake shore", "Spring 2026", "Old town"});
            const bool white = dice.between(0, 1) == 0;
            const QFont font = tableFont(family, dice.between(13, 22), white);
            add("photo caption", seed, caption,
                labelImage(caption, font, mx + 6, my + 4, white ? QColor(Qt::white) : QColor(15, 15, 15),
                           photoBehind(seed * 13 + 5, white ? 0 : 0.45, dice.between(0, 1) == 0),
                           white ? QColor(0, 0, 0, 160) : QColor()));
        }
        // A line of text with a button beside it, as a dialog's last row or a form shows
        // them: the button of a colour of its own, dark or bright, square or a pill, in a
        // light or a dark theme.
        {
            const QString line = dice.pick(QStringList{"Your changes", "Unsaved draft", "2 files selected",
                                                       "Sign in to sync", "Trial ends in 3 days"});
            const QString label = dice.pick(labelTexts());
            const QFont font = tableFont(family, dice.between(11, 16));
            const bool darkTheme = dice.between(0, 2) == 0;
            const QColor fill =
                dice.pick(QList<QColor>{QColor(31, 41, 55), QColor(37, 99, 235), QColor(22, 163, 74),
                                        QColor(220, 38, 38), QColor(226, 232, 240)});
            const bool pill = dice.between(0, 1) == 0;
            const QFontMetrics metrics(font);
            const QRect lineInk = metrics.tightBoundingRect(line);
            const QRect labelInk = metrics.tightBoundingRect(label);
            const QSize button = labelInk.size() + QSize(dice.between(20, 36), dice.between(12, 20));
            const int margin = dice.between(4, 10);
            const int gap = dice.between(16, 60);
            QImage page(margin * 2 + lineInk.width() + gap + button.width(), button.height() + margin * 2,
                        QImage::Format_RGB32);
            page.fill(darkTheme ? QColor(24, 24, 27) : QColor(Qt::white));
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            const QPointF corner(margin + lineInk.width() + gap, margin);
            const double radius = pill ? button.height() / 2.0 : 6;
            painter.drawRoundedRect(QRectF(corner, QSizeF(button)), radius, radius);
            drawInkAt(painter, line, font, QPoint(margin, (page.height() - lineInk.height()) / 2),
                      darkTheme ? QColor(230, 230, 230) : QColor(20, 20, 20));
            drawInkAt(painter, label, font,
                      QPoint(int(corner.x()) + (button.width() - labelInk.width()) / 2,
                             margin + (button.height() - labelInk.height()) / 2),
                      fill.lightness() > 170 ? QColor(20, 20, 20) : QColor(Qt::white));
            painter.end();
            add("line beside a button", seed, line + u' ' + label, page);
        }
    }
    return cases;
}

} // namespace corvalo::testing
