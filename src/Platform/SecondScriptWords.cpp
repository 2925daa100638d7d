#include "Platform/SecondScriptWords.h"

#include "Platform/GlyphStrokes.h"

#include <algorithm>

namespace corvalo {

namespace {

// The engine's confidence in digits it read over kana, at most (measured on Katakana at
// 11 to 16 px: 73).
constexpr float fairlySureConfidence = 75;

} // namespace

bool SecondScriptWords::choosesWords(const QString& writingSystem) {
    static const QStringList stacking{QStringLiteral("Japanese"), QStringLiteral("Chinese"),
                                      QStringLiteral("Hangul")};
    return stacking.contains(writingSystem);
}

bool SecondScriptWords::readAsCapitals(const QString& text) {
    int letters = 0;
    int capitals = 0;
    int others = 0;
    for (const uint codePoint : text.toUcs4()) {
        if (QChar::isLetter(codePoint)) {
            ++letters;
            capitals += QChar::isUpper(codePoint) ? 1 : 0;
        } else if (!QChar::isSpace(codePoint)) {
            ++others;
        }
    }
    return letters >= 3 && letters >= others * 2 && capitals * 2 >= letters;
}

bool SecondScriptWords::readAsLowercaseWord(const QString& text) {
    int letters = 0;
    for (const uint codePoint : text.toUcs4()) {
        if (QChar::isLetter(codePoint) && !QChar::isLower(codePoint)) {
            return false;
        }
        letters += QChar::isLetter(codePoint) ? 1 : 0;
    }
    return letters >= 3;
}

bool SecondScriptWords::readAsLettersOfNoWord(const QString& text) {
    bool afterCapital = false;
    for (const uint codePoint : text.toUcs4()) {
        if (QChar::isLetter(codePoint) && QChar::script(codePoint) != QChar::Script_Latin) {
            return false; // read in another script already
        }
        const bool capital = QChar::isLetter(codePoint) && !QChar::isLower(codePoint);
        if (capital && afterCapital) {
            return true;
        }
        afterCapital = capital;
    }
    return false;
}

bool SecondScriptWords::mayShowScript(const QImage& grey, uchar background, const RecognizedWord& word) {
    return readAsCapitals(word.text) || GlyphStrokes::mayBeStacked(grey, background, word.box);
}

QList<bool> SecondScriptWords::chosen(const QImage& grey, uchar background,
                                      const QList<RecognizedWord>& words, const QList<float>& confidences,
                                      float unsureConfidence, int phraseGap) {
    const auto unsure = [&](qsizetype index) {
        return index >= 0 && index < words.size() && confidences.at(index) < unsureConfidence;
    };
    // A run of short words, digits and signs; a lowercase Latin word ("pdf" after the
    // rest of a file name) is none of it.
    const auto inRunOf = [&](qsizetype index) {
        return unsure(index) && !readAsLowercaseWord(words.at(index).text);
    };
    // Of a Katakana word inside a Latin line the engine reads the first glyphs as digits
    // it is fairly sure of ("77", "7?"): a run goes on through them.
    const auto digitsOfRun = [&](qsizetype index) {
        return index >= 0 && index < words.size() && confidences.at(index) < fairlySureConfidence &&
               !std::any_of(words.at(index).text.cbegin(), words.at(index).text.cend(),
                            [](QChar character) { return character.isLetter(); });
    };
    const auto near = [&](qsizetype left, qsizetype right) {
        return words.at(right).box.left() - words.at(left).box.right() <= phraseGap;
    };
    QList<bool> result(words.size(), false);
    for (qsizetype index = 0; index < words.size(); ++index) {
        if (!unsure(index)) {
            continue;
        }
        const bool inRun =
            inRunOf(index) && (((inRunOf(index - 1) || digitsOfRun(index - 1)) && near(index - 1, index)) ||
                               ((inRunOf(index + 1) || digitsOfRun(index + 1)) && near(index, index + 1)));
        result[index] = inRun || mayShowScript(grey, background, words.at(index));
    }
    return result;
}

} // namespace corvalo
