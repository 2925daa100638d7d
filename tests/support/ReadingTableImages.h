#pragma once

#include "support/BarcodeImages.h"
#include "support/InterfaceTextImages.h"
#include "support/TextlessImages.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

namespace corvalo::testing {

// A broad, two-sided table of images for judging the text recognition: what a user copies
// or captures around one label or button and expects read (short text at 9 to 22 px on
// flat, gradient, photo-like and dark backgrounds, tight around it; small Japanese and
// Chinese interface text), and pictures that hold no text and must read as nothing. Every
// image is drawn in code from its seed, in the fonts the machine resolves for the generic
// families at run time (any fonts will do: the table measures, it does not hold to one
// font's pixels; the Japanese and Chinese fonts are loaded from their files). Drawing text
// needs a GUI application.

struct ReadingCase {
    QString kind;  // the kind of image, for the table's rows
    quint32 seed;  // draws the image; its lowest bit puts it in the tuned or the held-out half
    QString truth; // the text to read; empty for pictures without text
    QImage image;

    bool heldOut() const { return (seed & 1) != 0; }
};

// The fonts of a desktop, as the machine resolves the generic families.
inline QString resolvedFamily(const QString& generic, QFont::StyleHint hint) {
    QFont font(generic);
    font.setStyleHint(hint);
    return QFontInfo(font).family();
}

// The families for Latin text the machine has, symbol and calligraphic faces left out.
inline const QStringList& latinFamilies() {
    static const QStringList families = [] {
        QStringList found;
        for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
            const bool symbols =
                family.contains(QLatin1String("Symbol")) || family.contains(QLatin1String("Math")) ||
                family.startsWith(QLatin1String("D050000L")) || family.startsWith(QLatin1String("Z003"));
            if (!symbols && !QFontDatabase::isPrivateFamily(family)) {
                found.append(family);
            }
        }
        return found.isEmpty() ? QStringList{resolvedFamily(QStringLiteral("sans-serif"), QFont::SansSerif)}
                               : found;
    }();
    return families;
}

// The fonts a table draws its Latin text in. By default the machine's own, so that the table
// measures across them; a test that keeps one of its images as a fixture names the fonts
// it was drawn in, so that other fonts on a machine do not draw it anew.
struct TableFonts {
    QStringList latin; // one picked for each seed of the copyable kinds
    QString sans;
    QString serif;
    QString mono;
};

inline TableFonts machineFonts() {
    return TableFonts{latinFamilies(), resolvedFamily(QStringLiteral("sans-serif"), QFont::SansSerif),
                      resolvedFamily(QStringLiteral("serif"), QFont::Serif),
                      resolvedFamily(QStringLiteral("monospace"), QFont::Monospace)};
}

inline QFont tableFont(const QString& family, int pixelSize, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// Whether a font for Japanese is installed: without one, mixed lines draw boxes.
inline bool japaneseFontInstalled() {
    return !QFontDatabase::families(QFontDatabase::Japanese).isEmpty();
}

inline const QStringList& labelTexts() {
    static const QStringList texts{
        "Subscribe now",  "Continue",     "OK",           "12:45",       "Downloads",  "Sent",
        "Cancel",         "Save",         "Open",         "Settings",    "Sign in",    "Next",
        "Back",           "Delete",       "v2.4.1",       "Apply",       "Search",     "Log out",
        "Retry",          "Share",        "Edit profile", "Add to cart", "Learn more", "Done",
        "Install",        "Update now",   "Export",       "Print",       "Close",      "Help",
        "3 new messages", "Today",        "Reply all",    "Archive",     "Undo",       "Upload files",
        "Get started",    "Sign up free", "Remove",       "Yes",         "No",         "Send"};
    return texts;
}

// A seeded random source and its helpers.
struct Dice {
    QRandomGenerator random;
    explicit Dice(quint32 seed) : random(seed) {}
    int between(int low, int high) { return low + int(random.bounded(high - low + 1)); }
    double unit() { return random.generateDouble(); }
    template <typename T> const T& pick(const QList<T>& list) {
        return list.at(between(0, int(list.size()) - 1));
    }
    QColor colour(int low = 0, int high = 255) {
        return QColor(between(low, high), between(low, high), between(low, high));
    }
};

// A photo-like image: a sky, a sun, hills, houses and trees in random places and colours,
// sharp with fine grain or blurred (drawn at an eighth of the size and enlarged).
inline QImage photoLikeImage(QSize size, quint32 seed, bool blurred) {
    Dice dice(seed);
    const double factor = blurred ? 0.125 : 1.0;
    QImage canvas((QSizeF(size) * factor).toSize().expandedTo(QSize(2, 2)), QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(factor, factor);
        const int w = size.width();
        const int h = size.height();
        QLinearGradient sky(0, 0, 0, h * 0.6);
        sky.setColorAt(0, QColor(dice.between(40, 120), dice.between(90, 160), dice.between(170, 240)));
        sky.setColorAt(1, QColor(dice.between(180, 240), dice.between(190, 240), dice.between(200, 250)));
        painter.fillRect(QRect(0, 0, w, h), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 230, dice.between(120, 200)));
        painter.drawEllipse(QPointF(dice.between(0, w), dice.between(0, h / 3)), w / 14.0, w / 14.0);
        for (int hill = 0; hill < 3; ++hill) {
            painter.setBrush(QColor(dice.between(40, 110), dice.between(100, 170), dice.between(40, 90)));
            painter.drawEllipse(QRectF(dice.between(-w / 2, w / 2), h * (0.45 + 0.1 * hill), w * 1.2, h));
        }
        for (int house = 0; house < dice.between(0, 3); ++house) {
            const int x = dice.between(0, w - w / 6);
            const int y = int(h * (0.5 + 0.2 * dice.unit()));
            painter.setBrush(dice.colour(90, 230));
            painter.drawRect(QRectF(x, y, w / 7.0, h / 6.0));
            painter.setBrush(dice.colour(60, 140));
            painter.drawPolygon(QPolygonF({QPointF(x - w / 60.0, y), QPointF(x + w / 14.0, y - h / 10.0),
                                           QPointF(x + w / 7.0 + w / 60.0, y)}));
        }
        for (int tree = 0; tree < dice.between(3, 9); ++tree) {
            const double x = dice.between(0, w);
            const double y = h * (0.55 + 0.35 * dice.unit());
            painter.setBrush(QColor(90, 60, 40));
            painter.drawRect(QRectF(x - w / 150.0, y, w / 75.0, h / 9.0));
            painter.setBrush(QColor(dice.between(20, 60), dice.between(80, 140), dice.between(30, 60)));
            painter.drawEllipse(QPointF(x, y), w / 30.0, h / 9.0);
        }
    }
    QImage image = blurred ? canvas.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : canvas;
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(dice.random.bounded(13)) - 6;
            row[x] =
                qRgb(std::clamp(qRed(row[x]) + grain, 0, 255), std::clamp(qGreen(row[x]) + grain, 0, 255),
                     std::clamp(qBlue(row[x]) + grain, 0, 255));
        }
    }
    return image;
}

// The image washed towards white: a page's or a banner's photo behind dark text.
inline QImage lightened(QImage image, double amount) {
    QPainter painter(&image);
    painter.setOpacity(amount);
    painter.fillRect(image.rect(), Qt::white);
    return image;
}

// What a tight capture holds around one label: the ink of its text with `marginX` and
// `marginY` pixels on each side, as a user drags a selection around what they see.
inline QRect labelInk(const QFont& font, const QString& text) {
    return QFontMetrics(font).tightBoundingRect(text);
}

// The text with that room around its ink over what `background` paints; a shadow one pixel
// down and right where `shadow` is valid.
inline QImage labelImage(const QString& text, const QFont& font, int marginX, int marginY, QColor ink,
                         const std::function<void(QPainter&, const QRect&)>& background,
                         QColor shadow = QColor()) {
    const QRect inked = labelInk(font, text);
    const QSize size(inked.width() + marginX * 2 + (shadow.isValid() ? 1 : 0),
                     inked.height() + marginY * 2 + (shadow.isValid() ? 1 : 0));
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    background(painter, image.rect());
    painter.setFont(font);
    const QPoint baseline(marginX - inked.left(), marginY - inked.top());
    if (shadow.isValid()) {
        painter.setPen(shadow);
        painter.drawText(baseline + QPoint(1, 1), text);
    }
    painter.setPen(ink);
    painter.drawText(baseline, text);
    return image;
}

inline std::function<void(QPainter&, const QRect&)> verticalGradient(QColor top, QColor bottom) {
    return [top, bottom](QPainter& painter, const QRect& rect) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter.fillRect(rect, gradient);
    };
}

inline std::function<void(QPainter&, const QRect&)> flat(QColor colour) {
    return [colour](QPainter& painter, const QRect& rect) { painter.fillRect(rect, colour); };
}

inline std::function<void(QPainter&, const QRect&)> photoBehind(quint32 seed, double washed, bool blurred) {
    return [seed, washed, blurred](QPainter& painter, const QRect& rect) {
        // A piece of a larger photo, as a capture cuts it.
        const QImage photo = photoLikeImage(QSize(std::max(480, rect.width() * 3), 360), seed, blurred);
        Dice dice(seed ^ 0x5bd1e995);
        const QPoint from(dice.between(0, photo.width() - rect.width()),
                          dice.between(0, photo.height() - std::min(photo.height(), rect.height())));
        painter.drawImage(rect, washed > 0 ? lightened(photo.copy(QRect(from, rect.size())), washed)
                                           : photo.copy(QRect(from, rect.size())));
    };
}

// The button colours of desktop themes and web pages, light text on them.
inline const QList<std::pair<QColor, QColor>>& buttonGradients() {
    static const QList<std::pair<QColor, QColor>> colours{
        {QColor(110, 175, 255), QColor(20, 80, 185)}, // blue
        {QColor(120, 210, 120), QColor(40, 120, 45)}, // green
        {QColor(240, 110, 100), QColor(150, 35, 30)}, // red
        {QColor(170, 120, 230), QColor(85, 45, 145)}, // purple
        {QColor(150, 158, 170), QColor(55, 60, 72)},  // grey
    };
    return colours;
}

// One image per seed of each kind; `count` seeds per kind, from `firstSeed` on.
inline QList<ReadingCase> readingTable(int count = 40, quint32 firstSeed = 1,
                                       const TableFonts& fonts = machineFonts()) {
    const QString& sans = fonts.sans;
    const QString& serif = fonts.serif;
    const QString& mono = fonts.mono;
    const QList<QString> interfaceFamilies{sans, sans, sans, serif};
    QList<ReadingCase> cases;
    const auto add = [&cases](const QString& kind, quint32 seed, const QString& truth, QImage image) {
        cases.append({kind, seed, truth, std::move(image)});
    };
    for (quint32 seed = firstSeed; seed < firstSeed + quint32(count); ++seed) {
        Dice dice(seed * 2654435761u);
        const QString text = dice.pick(labelTexts());
        const QString family = dice.pick(interfaceFamilies);
        const int mx = dice.between(2, 8);
        const int my = dice.between(2, 8);

        // Buttons: light text on a gradient, the capture tight around the button.
        {
            const auto& [top, bottom] = dice.pick(buttonGradients());
            const QFont font = tableFont(family, dice.between(10, 16), dice.between(0, 2) == 0);
            add("button", seed, text,
                labelImage(text, font, mx, my, QColor(255, 255, 255), verticalGradient(top, bottom)));
        }
        // Labels, dark on white or a light flat grey, 9 to 16 px.
        {
            const int grey = dice.between(228, 255);
            add("label flat", seed, text,
                labelImage(text, tableFont(family, dice.between(9, 16)), mx, my, dice.colour(10, 70),
                           flat(QColor(grey, grey, grey))));
        }
        // Labels on a light gradient (a toolbar, a header), either way up.
        {
            const QColor light(dice.between(235, 255), dice.between(235, 255), dice.between(235, 255));
            const QColor darker(dice.between(170, 210), dice.between(170, 210), dice.between(175, 220));
            const bool down = dice.between(0, 1) == 0;
            add("label gradient", seed, text,
                labelImage(text, tableFont(family, dice.between(9, 16)), mx, my, dice.colour(10, 60),
                           verticalGradient(down ? light : darker, down ? darker : light)));
        }
        // Labels over a washed-out photo (a banner, a page's hero image).
        add("label photo", seed, text,
            labelImage(text, tableFont(family, dice.between(10, 16), dice.between(0, 1) == 0), mx, my,
                       dice.colour(0, 40),
                       photoBehind(seed, 0.55 + 0.2 * dice.unit(), dice.between(0, 1) == 0)));
        // Dark interfaces: light text on a dark flat or slightly graded ground.
        {
            const int ground = dice.between(24, 60);
            const int ink = dice.between(190, 240);
            add("dark ui", seed, text,
                labelImage(text, tableFont(family, dice.between(10, 16)), mx, my, QColor(ink, ink, ink),
                           verticalGradient(QColor(ground, ground, ground + 6),
                                            QColor(ground + dice.between(0, 14), ground, ground))));
        }
        // White text over a photo, half of it with a one-pixel dark shadow, 16 to 22 px.
        {
            const QString caption =
                dice.pick(QStringList{"Summer sale", "Read the story", "Watch now", "Mountain lake",
                                      "New arrivals", "Book your trip", "Explore", "Live at 8 pm"});
            const bool shadow = (seed >> 1) % 2 == 0;
            add(shadow ? "white on photo, shadow" : "white on photo", seed, caption,
                labelImage(caption, tableFont(sans, dice.between(16, 22), true), mx + 4, my + 2, Qt::white,
                           photoBehind(seed * 7 + 3, 0, dice.between(0, 1) == 0),
                           shadow ? QColor(0, 0, 0, 200) : QColor()));
        }
        // English with a short Japanese word, 11 to 16 px, as a desktop draws the fallback.
        if (japaneseFontInstalled()) {
            const QString word = dice.pick(
                QStringList{"ファイル", "スタート", "設定", "東京", "ヘルプ", "表示", "検索", "メニュー"});
            const QString line = dice.pick(QStringList{"Open the %1 menu", "Saved in %1 today",
                                                       "Press %1 to begin", "See %1 for more"})
                                     .arg(word);
            add("mixed japanese", seed, line,
                labelImage(line, tableFont(sans, dice.between(11, 16)), dice.between(4, 12),
                           dice.between(4, 10), QColor(20, 20, 20), flat(Qt::white)));
        }

        // Pictures without text.
        {
            QImage noise = noiseImage(dice.between(160, 700), dice.between(60, 500), seed);
            const int strength = dice.pick(QList<int>{8, 24, 48, 96});
            // Noise of the strength around a random mean: the drawn noise scaled about mid-grey.
            const int mean = dice.between(60, 200);
            for (int y = 0; y < noise.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(noise.scanLine(y));
                for (int x = 0; x < noise.width(); ++x) {
                    const int level = std::clamp(mean + (qGray(row[x]) - 128) * strength / 64, 0, 255);
                    row[x] = qRgb(level, level, level);
                }
            }
            add("noise", seed, QString(), noise);
        }
        const bool blurred = (seed >> 1) % 2 != 0;
        add(blurred ? "photo blurred" : "photo sharp", seed, QString(),
            photoLikeImage(QSize(dice.between(120, 800), dice.between(40, 600)), seed, blurred));
        {
            const QSize size(dice.between(40, 900), dice.between(20, 500));
            QImage gradient(size, QImage::Format_RGB32);
            QPainter painter(&gradient);
            if (dice.between(0, 1) == 0) {
                QLinearGradient fill(QPointF(0, 0), QPointF(size.width() * dice.unit(), size.height()));
                fill.setColorAt(0, dice.colour());
                fill.setColorAt(0.5, dice.colour());
                fill.setColorAt(1, dice.colour());
                painter.fillRect(gradient.rect(), fill);
            } else {
                QRadialGradient fill(QPointF(size.width() * dice.unit(), size.height() * dice.unit()),
                                     std::max(size.width(), size.height()) * (0.3 + dice.unit()));
                fill.setColorAt(0, dice.colour());
                fill.setColorAt(1, dice.colour());
                painter.fillRect(gradient.rect(), fill);
            }
            add("gradient", seed, QString(), gradient);
        }
        {
            // A chart without labels: axes, grid lines, and bars, a line or a pie.
            const QSize size(dice.between(200, 700), dice.between(150, 450));
            QImage chart(size, QImage::Format_RGB32);
            chart.fill(Qt::white);
            QPainter painter(&chart);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRect plot(30, 15, size.width() - 45, size.height() - 45);
            const int style = int(seed % 3);
            if (style < 2) {
                painter.setPen(QColor(225, 225, 225));
                for (int line = 1; line <= 4; ++line) {
                    const int y = plot.bottom() - plot.height() * line / 5;
                    painter.drawLine(plot.left(), y, plot.right(), y);
                }
                painter.setPen(QPen(QColor(90, 90, 90), 1));
                painter.drawLine(plot.bottomLeft(), plot.bottomRight());
                painter.drawLine(plot.bottomLeft(), plot.topLeft());
            }
            const int points = dice.between(5, 14);
            QPolygonF line;
            for (int point = 0; point < points; ++point) {
                const double value = 0.1 + 0.85 * dice.unit();
                const double x = plot.left() + plot.width() * (point + 0.5) / points;
                if (style == 0) {
                    painter.fillRect(QRectF(x - plot.width() / points / 3.0,
                                            plot.bottom() - plot.height() * value,
                                            plot.width() / points / 1.5, plot.height() * value),
                                     QColor::fromHsv((point * 40 + int(seed)) % 360, 150, 200));
                }
                line << QPointF(x, plot.bottom() - plot.height() * value);
            }
            if (style == 1) {
                painter.setPen(QPen(QColor(40, 110, 200), 2));
                painter.drawPolyline(line);
            } else if (style == 2) {
                const QRect pie(size.width() / 2 - size.height() / 3, size.height() / 6,
                                size.height() * 2 / 3, size.height() * 2 / 3);
                int angle = 0;
                for (int slice = 0; slice < points && angle < 5760; ++slice) {
                    const int span = slice == points - 1 ? 5760 - angle : dice.between(200, 1500);
                    painter.setBrush(QColor::fromHsv((slice * 50 + int(seed)) % 360, 160, 210));
                    painter.setPen(Qt::white);
                    painter.drawPie(pie, angle, std::min(span, 5760 - angle));
                    angle += span;
                }
            }
            add("chart", seed, QString(), chart);
        }
        {
            const int side = dice.between(90, 360);
            const QImage code =
                barcodeImage(ZXing::BarcodeFormat::QRCode,
                             QStringLiteral("https://example.org/item/%1").arg(seed), side, side);
            add("qr code", seed, QString(), (seed >> 1) % 2 == 0 ? code : onWhitePage(code));
        }
        {
            // A toolbar of icons, or a grid of them as a window of launchers shows it.
            const int size = dice.pick(QList<int>{16, 22, 24, 32, 48});
            const bool grid = (seed >> 1) % 2 == 0;
            add(grid ? "icon grid" : "toolbar icons", seed, QString(),
                grid ? iconStripImage(size, dice.between(40, 60), dice.between(3, 6))
                     : iconStripImage(size, dice.between(28, 44), 12));
        }
        {
            // A plain-text table's borders and cells in a terminal's font, 9 to 14 px.
            const int cells = dice.between(3, 6);
            const int width = dice.between(1, 3);
            QString border = QStringLiteral("+");
            QString row = QStringLiteral("|");
            for (int cell = 0; cell < cells; ++cell) {
                border += QString(width + 1, u'-') + u'+';
                QString content;
                for (int letter = 0; letter <= width; ++letter) {
                    content += QChar(u'a' + dice.between(0, 25));
                }
                row += content + u'|';
            }
            const QStringList lines = seed % 3 == 0 ? QStringList{border} : QStringList{border, row, border};
            add("ascii borders", seed, lines.join(u'\n'),
                linesImage(lines, tableFont(mono, dice.between(9, 14)), dice.between(2, 12)));
        }
        // Small Japanese and Chinese interface text, 10 to 13 px, a label or a dialog's two
        // lines, dark on light or light on dark, in the fonts of those scripts (drawn last, so
        // the kinds above keep their images). The default languages cover Japanese, and
        // Chinese only in part: its Han letters that Japanese shares.
        const QList<QStringList> japanese{{"名前を付けて保存", "新しいフォルダー"},
                                          {"設定を開く"},
                                          {"ファイルを削除しますか", "この操作は元に戻せません"},
                                          {"検索結果はありません"},
                                          {"ヘルプを表示"},
                                          {"ログアウトしました", "もう一度ログインしてください"}};
        const QList<QStringList> chinese{{"新建文件夹"},
                                         {"另存为", "选择保存位置"},
                                         {"删除此文件吗", "此操作无法撤销"},
                                         {"没有找到结果"},
                                         {"打印预览"},
                                         {"正在下载", "剩余时间约三分钟"}};
        for (const auto& [kind, texts, family] :
             {std::tuple{"japanese interface", japanese, japaneseInterfaceFamily()},
              std::tuple{"chinese interface", chinese, chineseInterfaceFamily()}}) {
            const QStringList& lines = dice.pick(texts);
            const bool lightOnDark = dice.between(0, 1) == 0;
            const LineSpacing spacing =
                dice.between(0, 1) == 0 ? LineSpacing::paragraph : LineSpacing::wrapped;
            if (!family.isEmpty()) {
                add(kind, seed, lines.join(u'\n'),
                    interfaceTextImage(lines, family, dice.between(10, 13), lightOnDark, spacing));
            }
        }
    }
    return cases;
}

} // namespace corvalo::testing
