#pragma once

#include "support/CharacterErrorRate.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace corvalo::testing {

// Small Japanese and Chinese interface text (a dialog's label and its line below) as a
// screen at scale 1 shows it, drawn with the CJK fonts scripts/install-deps.sh installs.
// The fonts are loaded from their files, so the drawing does not rest on which font the
// machine would choose for these characters. Drawing text needs a GUI application.

struct InterfaceText {
    const char* name;
    QStringList lines;
};

// Interface texts of two lines each.
inline QList<InterfaceText> japaneseInterfaceTexts() {
    return {
        {"open", {QStringLiteral("ファイルを開く"), QStringLiteral("変更を保存しますか")}},
        {"meeting",
         {QStringLiteral("次回の会議は来週の火曜日です"), QStringLiteral("資料を事前に共有してください")}},
        {"download",
         {QStringLiteral("ダウンロードが完了しました"), QStringLiteral("フォルダーを開いて確認できます")}},
        {"settings",
         {QStringLiteral("表示言語の設定"), QStringLiteral("再起動すると新しい言語で表示されます")}}};
}

inline QList<InterfaceText> chineseInterfaceTexts() {
    return {{"open", {QStringLiteral("打开文件"), QStringLiteral("是否保存更改")}},
            {"meeting", {QStringLiteral("下次会议在下周二举行"), QStringLiteral("请提前共享会议资料")}},
            {"download", {QStringLiteral("下载已完成"), QStringLiteral("点击这里打开文件夹")}},
            {"settings", {QStringLiteral("显示语言设置"), QStringLiteral("重新启动后将使用新的语言")}}};
}

// The family of the font in the file, loaded once; empty when the file is missing.
inline QString fontFamilyOfFile(const QString& path, const QString& family) {
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.contains(family) ? family : QString();
}

inline QString japaneseInterfaceFamily() {
    static const QString family =
        fontFamilyOfFile(QStringLiteral("/usr/share/fonts/truetype/vlgothic/VL-PGothic-Regular.ttf"),
                         QStringLiteral("VL PGothic"));
    return family;
}

inline QString chineseInterfaceFamily() {
    static const QString family =
        fontFamilyOfFile(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"),
                         QStringLiteral("WenQuanYi Micro Hei"));
    return family;
}

// The lines at the pixel size, one below the other at the font's line spacing, on a
// margin of the background: dark text on a light window, or light text on a dark one.
// Lines of a paragraph stand half the pixel size apart beyond the font's line spacing,
// wrapped lines of a label at the line spacing alone.
enum class LineSpacing { paragraph, wrapped };

inline QImage interfaceTextImage(const QStringList& lines, const QString& family, int pixelSize,
                                 bool lightOnDark, LineSpacing spacing = LineSpacing::paragraph) {
    const int margin = 12;
    const int lineGap = spacing == LineSpacing::paragraph ? pixelSize / 2 : 0;
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line));
    }
    QImage image(width + margin * 2, int(lines.size()) * (metrics.lineSpacing() + lineGap) + margin * 2,
                 QImage::Format_RGB32);
    image.fill(lightOnDark ? QColor(43, 43, 46) : QColor(246, 246, 246));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(lightOnDark ? QColor(228, 228, 228) : QColor(28, 28, 28));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        painter.drawText(
            QPoint(margin, margin + metrics.ascent() + int(index) * (metrics.lineSpacing() + lineGap)),
            lines.at(index));
    }
    return image;
}

// The character error rate of each line of the truth in a reading: against the line of
// the reading closest to it (the engine may split a line or add one of stray marks).
inline QList<double> lineErrorRates(const QString& read, const QStringList& truth) {
    QStringList readLines = read.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<double> rates;
    for (const QString& line : truth) {
        double best = 1.0;
        for (const QString& candidate : readLines) {
            best = std::min(best, characterErrorRate(candidate, line));
        }
        rates.append(best);
    }
    return rates;
}

// Whether the reading's line closest to the truth's line holds Latin letters: a line of
// Han or kana read as Latin.
inline bool readAsLatin(const QString& read, const QString& truthLine) {
    const QStringList readLines = read.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString* closest = nullptr;
    double best = 2.0;
    for (const QString& candidate : readLines) {
        const double rate = characterErrorRate(candidate, truthLine);
        if (rate < best) {
            best = rate;
            closest = &candidate;
        }
    }
    if (!closest) {
        return false;
    }
    const QList<uint> codePoints = closest->toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(), [](uint codePoint) {
        return QChar::isLetter(codePoint) && QChar::script(codePoint) == QChar::Script_Latin;
    });
}

} // namespace corvalo::testing
