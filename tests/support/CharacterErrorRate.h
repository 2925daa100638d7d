#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace corvalo::testing {

// How far a recognised text is from the truth: the edit distance of their characters over
// the length of the truth. The engine's direction marks do not count, and white space
// counts as single spaces.
inline double characterErrorRate(QString read, QString truth) {
    const auto comparable = [](QString text) {
        text.remove(QChar(0x200E));
        text.remove(QChar(0x200F));
        return text.simplified().toUcs4();
    };
    const QList<uint> a = comparable(std::move(read));
    const QList<uint> b = comparable(std::move(truth));
    std::vector<qsizetype> previous(b.size() + 1);
    std::vector<qsizetype> current(b.size() + 1);
    for (qsizetype j = 0; j <= b.size(); ++j) {
        previous[j] = j;
    }
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    return double(previous[b.size()]) / double(std::max<qsizetype>(1, b.size()));
}

// Whether a character is a letter of Han, kana or Hangul: what a reading in Japanese makes
// up in pictures and in Latin signs.
inline bool isCjkLetter(uint codePoint) {
    const QChar::Script script = QChar::script(codePoint);
    return script == QChar::Script_Han || script == QChar::Script_Hiragana ||
           script == QChar::Script_Katakana || script == QChar::Script_Hangul;
}

inline bool hasCjkLetters(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return std::any_of(codePoints.cbegin(), codePoints.cend(), isCjkLetter);
}

} // namespace corvalo::testing
