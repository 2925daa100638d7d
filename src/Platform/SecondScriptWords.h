#pragma once

#include "Platform/WordBoxTable.h"

#include <QImage>
#include <QList>
#include <QString>

namespace corvalo {

// Which words of the first reading (with the Latin-script languages) the pass of a script
// that stacks its strokes (Han, kana, Hangul) reads again. On a screen of Latin text that
// pass would mostly read icons and numbers again and cost more than the first reading;
// the first reading of those glyphs shows where they are at every size, though their
// strokes merge in small text and kana stack few of them. Pure.
class SecondScriptWords {
public:
    SecondScriptWords() = delete;

    // Whether the script is one whose words are chosen here; the others read again every
    // word read poorly.
    static bool choosesWords(const QString& writingSystem);
    // Whether a word read poorly may be of such glyphs: they stack their strokes, or the
    // first reading took them for capitals (the glyphs fill the height of capitals
    // throughout, as these scripts' glyphs do and lowercase Latin words do not).
    static bool mayShowScript(const QImage& grey, uchar background, const RecognizedWord& word);
    // Whether a reading is mostly capital letters: three letters at least, twice as many
    // letters as other signs (a name, a code number with a few letters does not count).
    static bool readAsCapitals(const QString& text);
    // Whether a reading is a lowercase word: three letters at least, none of them capitals.
    static bool readAsLowercaseWord(const QString& text);
    // Whether a reading has two capitals in a row, as the first reading of small kana
    // does ("DPtwem<", "RECRelagy", "-1JL"). A Latin word read poorly ("Downloads"),
    // numbers and signs ("+---+---+"), letters of another script (a Hebrew reading), and
    // hashes, identifiers and timestamps, whose capitals stand alone amid lowercase letters
    // and digits ("b5f7d7766a87", "2026-03-14T09:42:17Z", "10e6cObd"), do not.
    static bool readAsLettersOfNoWord(const QString& text);
    // Of a line's words in reading order, with the engine's confidence in each, those to
    // read again: unsure ones that may show the script, and unsure ones beside another
    // unsure word no farther than `phraseGap`, neither read as a lowercase word (the first
    // reading breaks a run of such glyphs into short words, digits and signs; an icon or a
    // number stands alone).
    static QList<bool> chosen(const QImage& grey, uchar background, const QList<RecognizedWord>& words,
                              const QList<float>& confidences, float unsureConfidence, int phraseGap);
};

} // namespace corvalo
