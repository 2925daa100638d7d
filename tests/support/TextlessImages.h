#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace corvalo::testing {

// Pictures a user copies that hold no text, and text that a reading in the wrong script
// turns into other glyphs, drawn in code with fixed seeds: the same pixels on every machine
// (the text in the fonts scripts/install-deps.sh installs). Drawing text needs a GUI
// application.

// Grey noise around mid-grey (a standard deviation of 64 levels), as a camera's dark frame
// or a texture shows it.
inline QImage noiseImage(int width, int height, quint32 seed = 7) {
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Box-Muller: a normal deviate from two uniform ones.
            const double u = std::max(random.generateDouble(), 1e-12);
            const double v = random.generateDouble();
            const double normal = std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
            const int level = std::clamp(int(std::lround(128 + 64 * normal)), 0, 255);
            row[x] = qRgb(level, level, level);
        }
    }
    return image;
}

// A photo out of focus: sky, sun, hills, trees and a house, blurred (drawn at a tenth of
// the size and enlarged smoothly), with a little sensor grain. 1000×700.
inline QImage blurredPhotoImage(quint32 seed = 11) {
    const QSize size(1000, 700);
    QImage small(size / 10, QImage::Format_RGB32);
    {
        QPainter painter(&small);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(0.1, 0.1);
        QLinearGradient sky(0, 0, 0, 420);
        sky.setColorAt(0, QColor(70, 120, 200));
        sky.setColorAt(1, QColor(200, 220, 240));
        painter.fillRect(QRect(QPoint(0, 0), size), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 230, 150));
        painter.drawEllipse(QPoint(780, 130), 70, 70);
        painter.setBrush(QColor(70, 130, 60));
        painter.drawEllipse(QRect(-200, 380, 800, 500));
        painter.setBrush(QColor(90, 150, 70));
        painter.drawEllipse(QRect(350, 420, 900, 500));
        painter.setBrush(QColor(160, 60, 50));
        painter.drawRect(QRect(520, 430, 160, 120));
        painter.setBrush(QColor(110, 40, 35));
        painter.drawPolygon(QPolygon({QPoint(500, 430), QPoint(600, 360), QPoint(700, 430)}));
        for (int tree = 0; tree < 6; ++tree) {
            const int x = 60 + tree * 75;
            painter.setBrush(QColor(90, 60, 40));
            painter.drawRect(QRect(x - 8, 470, 16, 80));
            painter.setBrush(QColor(30, 90 + tree * 8, 40));
            painter.drawEllipse(QPoint(x, 450), 40, 60);
        }
    }
    QImage image = small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random.bounded(13)) - 6;
            row[x] =
                qRgb(std::clamp(qRed(row[x]) + grain, 0, 255), std::clamp(qGreen(row[x]) + grain, 0, 255),
                     std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return image;
}

// A picture in the middle of a white page of 1000×800 (a photo in a document): the page
// shows a background of its own.
inline QImage onWhitePage(const QImage& picture) {
    QImage page(1000, 800, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(QPoint((page.width() - picture.width()) / 2, (page.height() - picture.height()) / 2),
                      picture);
    return page;
}

// A toolbar of twelve icons without labels on a light bar, each `size` pixels high: a
// folder, a disk, a gear, arrows, a magnifier, a star, a bin and the like, in the shapes
// and colours of a desktop theme.
inline QImage iconStripImage(int size = 24, int spacing = 40, int columns = 12) {
    const double scale = size / 24.0;
    const int rows = (12 + columns - 1) / columns;
    QImage image(int(std::lround((columns * spacing + 24) * scale)),
                 int(std::lround((rows * spacing + 8) * scale)), QImage::Format_RGB32);
    image.fill(QColor(239, 239, 239));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const auto at = [spacing, columns](int index) {
        return QPointF(24 + (index % columns) * spacing, 12 + (index / columns) * spacing);
    };
    const QPen outline(QColor(60, 60, 60), 1.6);
    for (int index = 0; index < 12; ++index) {
        painter.save();
        painter.translate(at(index));
        painter.setPen(outline);
        switch (index) {
        case 0: // folder
            painter.setBrush(QColor(230, 180, 60));
            painter.drawPolygon(QPolygonF({QPointF(1, 5), QPointF(9, 5), QPointF(11, 8), QPointF(23, 8),
                                           QPointF(23, 22), QPointF(1, 22)}));
            break;
        case 1: // disk
            painter.setBrush(QColor(70, 110, 180));
            painter.drawRoundedRect(QRectF(2, 2, 20, 20), 2, 2);
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(6, 2, 12, 7));
            break;
        case 2: { // gear
            QPainterPath gear;
            for (int tooth = 0; tooth < 8; ++tooth) {
                const double angle = tooth * M_PI / 4;
                gear.addRect(QRectF(12 + 9 * std::cos(angle) - 2.5, 12 + 9 * std::sin(angle) - 2.5, 5, 5));
            }
            gear.addEllipse(QPointF(12, 12), 8, 8);
            painter.setBrush(QColor(120, 120, 120));
            painter.drawPath(gear.simplified());
            painter.setBrush(QColor(239, 239, 239));
            painter.drawEllipse(QPointF(12, 12), 3, 3);
            break;
        }
        case 3: // arrow left
        case 4: // arrow right
            painter.setBrush(QColor(60, 140, 80));
            painter.drawPolygon(
                index == 3 ? QPolygonF({QPointF(2, 12), QPointF(12, 3), QPointF(12, 8), QPointF(22, 8),
                                        QPointF(22, 16), QPointF(12, 16), QPointF(12, 21)})
                           : QPolygonF({QPointF(22, 12), QPointF(12, 3), QPointF(12, 8), QPointF(2, 8),
                                        QPointF(2, 16), QPointF(12, 16), QPointF(12, 21)}));
            break;
        case 5: // magnifier
            painter.setPen(QPen(QColor(60, 60, 60), 2.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(10, 10), 7, 7);
            painter.drawLine(QPointF(15, 15), QPointF(22, 22));
            break;
        case 6: { // star
            QPolygonF star;
            for (int point = 0; point < 10; ++point) {
                const double radius = point % 2 == 0 ? 11 : 4.5;
                const double angle = -M_PI / 2 + point * M_PI / 5;
                star << QPointF(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
            }
            painter.setBrush(QColor(240, 200, 40));
            painter.drawPolygon(star);
            break;
        }
        case 7: // bin
            painter.setBrush(QColor(200, 200, 200));
            painter.drawRect(QRectF(5, 7, 14, 16));
            painter.drawLine(QPointF(3, 5), QPointF(21, 5));
            painter.drawLine(QPointF(10, 10), QPointF(10, 20));
            painter.drawLine(QPointF(14, 10), QPointF(14, 20));
            break;
        case 8: // envelope
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(1, 5, 22, 15));
            painter.drawPolyline(QPolygonF({QPointF(1, 5), QPointF(12, 14), QPointF(23, 5)}));
            break;
        case 9: // printer
            painter.setBrush(QColor(180, 180, 190));
            painter.drawRect(QRectF(2, 9, 20, 10));
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(6, 2, 12, 7));
            painter.drawRect(QRectF(6, 15, 12, 8));
            break;
        case 10: // circle with a check
            painter.setBrush(QColor(60, 160, 90));
            painter.drawEllipse(QPointF(12, 12), 10, 10);
            painter.setPen(QPen(Qt::white, 2.5));
            painter.drawPolyline(QPolygonF({QPointF(7, 12), QPointF(11, 16), QPointF(17, 8)}));
            break;
        default: // refresh: an open ring
            painter.setPen(QPen(QColor(50, 100, 190), 2.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(QRectF(3, 3, 18, 18), 60 * 16, 300 * 16);
            break;
        }
        painter.restore();
    }
    return image;
}

// Lines of text in one font at a pixel size, dark on white, `margin` pixels around.
inline QImage linesImage(const QStringList& lines, const QFont& font, int margin = 12) {
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    QImage image(width + margin * 2, int(lines.size()) * metrics.lineSpacing() + margin * 2,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        painter.drawText(QPoint(margin, margin + metrics.ascent() + int(index) * metrics.lineSpacing()),
                         lines.at(index));
    }
    return image;
}

inline QFont monospaceFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A plain-text table's border as a terminal or a log shows it.
inline const QString asciiBorder = QStringLiteral("+--+--+--+--+");
inline const QString wideAsciiBorder = QStringLiteral("+----+----+----+");
inline const QString signedSum = QStringLiteral("7 + 8 - 3 + 1 = 13");
inline const QStringList asciiTable{QStringLiteral("+---+---+---+"), QStringLiteral("| 7 | 8 | 9 |"),
                                    QStringLiteral("+---+---+---+")};

// Two crosshair markers and a dashed guide between them, its dashes closer together than
// the markers stand from it: a chart's shapes, not a table's border.
inline QImage crosshairsImage() {
    QImage image(260, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    for (int centre : {20, 236}) {
        painter.drawLine(centre - 4, 20, centre + 4, 20);
        painter.drawLine(centre, 16, centre, 24);
    }
    for (int left = 34; left + 5 <= 222; left += 9) {
        painter.drawLine(left, 20, left + 4, 20);
    }
    return image;
}

// An English sentence with a Katakana word, the Latin in DejaVu Sans and the Katakana in
// VL PGothic (`japaneseFamily`, loaded from its file), as a desktop draws the fallback.
inline const QString mixedKatakanaLine = QStringLiteral("Open the ファイル menu and choose Export.");

inline QImage mixedKatakanaImage(int pixelSize, const QString& japaneseFamily) {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), japaneseFamily});
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    return linesImage({mixedKatakanaLine}, font);
}

} // namespace corvalo::testing
