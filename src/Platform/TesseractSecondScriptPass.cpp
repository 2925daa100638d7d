// The second pass: the lines the first reading was unsure of, read again with the
// languages of another script; that reading replaces theirs where the engine is surer.

#include "Platform/SecondScriptWords.h"
#include "Platform/TesseractPageLines.h"
#include "Platform/WordBoxTable.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <numeric>

namespace corvalo {

namespace {

// A box of another reading covers a word when it overlaps this share of the narrower.
constexpr double coveringShare = 0.3;

// The letters of a text that belong to a writing system other than Latin.
qsizetype lettersOfWritingSystem(const QString& text, const QString& system) {
    static const QHash<QString, QList<QChar::Script>> scripts{
        {QStringLiteral("Japanese"), {QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana}},
        {QStringLiteral("Chinese"), {QChar::Script_Han}},
        {QStringLiteral("Hangul"), {QChar::Script_Hangul}},
        {QStringLiteral("Arabic"), {QChar::Script_Arabic}},
        {QStringLiteral("Cyrillic"), {QChar::Script_Cyrillic}},
        {QStringLiteral("Greek"), {QChar::Script_Greek}},
        {QStringLiteral("Hebrew"), {QChar::Script_Hebrew}},
        {QStringLiteral("Devanagari"), {QChar::Script_Devanagari}},
        {QStringLiteral("Thai"), {QChar::Script_Thai}},
    };
    const QList<QChar::Script> wanted = scripts.value(system);
    const QList<uint> codePoints = text.toUcs4();
    return std::count_if(codePoints.cbegin(), codePoints.cend(), [&wanted](uint codePoint) {
        return QChar::isLetter(codePoint) && wanted.contains(QChar::script(codePoint));
    });
}

// Whether a reading shows the dashes of a drawn line or a table's border: Japanese
// writes the prolonged sound mark once after a kana, never twice in a row, but reads
// "+--+--+" as "キーーキーーキ".
bool showsDrawnLine(const QString& text) {
    return text.contains(QStringLiteral("\u30FC\u30FC"));
}

int overlapWidth(const QRect& a, const QRect& b) {
    return std::min(a.right(), b.right()) - std::max(a.left(), b.left()) + 1;
}

int overlapHeight(const QRect& a, const QRect& b) {
    return std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
}

// Whether two word boxes of two readings stand for the same glyphs, at least in part.
bool covers(const QRect& a, const QRect& b) {
    return overlapWidth(a, b) >= coveringShare * std::min(a.width(), b.width()) &&
           overlapHeight(a, b) * 2 >= std::min(a.height(), b.height());
}

// Words of a line's own reading and of another whose boxes overlap, as one piece of the
// line.
struct Piece {
    QList<qsizetype> own;
    QList<qsizetype> theirs;
    QRect box;
    bool takesTheirs = false;
    bool leftOver = false;
    QString text;
};

// The pieces of two readings of a line, left to right.
QList<Piece> piecesOf(const QList<RecognizedWord>& own, const QList<RecognizedWord>& theirs) {
    const qsizetype ownCount = own.size();
    QList<qsizetype> parent(ownCount + theirs.size());
    std::iota(parent.begin(), parent.end(), 0);
    const auto root = [&parent](qsizetype index) {
        while (parent.at(index) != index) {
            index = parent[index] = parent.at(parent.at(index));
        }
        return index;
    };
    for (qsizetype ownIndex = 0; ownIndex < ownCount; ++ownIndex) {
        for (qsizetype theirIndex = 0; theirIndex < theirs.size(); ++theirIndex) {
            if (covers(own.at(ownIndex).box, theirs.at(theirIndex).box)) {
                parent[root(ownIndex)] = root(ownCount + theirIndex);
            }
        }
    }
    QMap<qsizetype, Piece> byRoot;
    for (qsizetype index = 0; index < parent.size(); ++index) {
        Piece& piece = byRoot[root(index)];
        if (index < ownCount) {
            piece.own.append(index);
            piece.box |= own.at(index).box;
        } else {
            piece.theirs.append(index - ownCount);
            piece.box |= theirs.at(index - ownCount).box;
        }
    }
    QList<Piece> pieces = byRoot.values();
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.box.left() < b.box.left(); });
    return pieces;
}

// The mean confidence of the words.
double meanConfidence(const QList<float>& confidences, const QList<qsizetype>& words) {
    double sum = 0;
    for (qsizetype index : words) {
        sum += double(confidences.at(index));
    }
    return words.isEmpty() ? 0.0 : sum / double(words.size());
}

// Which pieces take the other reading. A piece may when the engine is sure of that reading
// and surer than of the line's own; it does when that reading shows two letters of the
// other script at least, or one beside a piece that shows one too (a lone sign is more
// often an icon). A word of the other reading alone in its piece joins when it stands
// inside or between pieces that took the other reading (a digit amid Japanese). The other
// reading's boxes of kana fall short of their glyphs at times: a piece of the line's own
// words alone that the engine is not sure of, within `touching` pixels of a piece that
// took the other reading, is the first reading of that piece's edge ("7" before ファイル),
// left over.
void chooseReadings(QList<Piece>& pieces, const QList<float>& ownConfidences,
                    const QList<RecognizedWord>& theirWords, const QList<float>& theirConfidences,
                    const QString& system, int touching) {
    QList<bool> sure(pieces.size(), false);
    QList<qsizetype> letters(pieces.size(), 0);
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        const Piece& piece = pieces.at(index);
        const double theirs = meanConfidence(theirConfidences, piece.theirs);
        const bool drawnLine =
            std::any_of(piece.theirs.cbegin(), piece.theirs.cend(),
                        [&theirWords](qsizetype word) { return showsDrawnLine(theirWords.at(word).text); });
        sure[index] = !piece.theirs.isEmpty() && !drawnLine && theirs >= sureConfidence &&
                      (piece.own.isEmpty() || theirs > meanConfidence(ownConfidences, piece.own));
        for (qsizetype word : piece.theirs) {
            letters[index] += lettersOfWritingSystem(theirWords.at(word).text, system);
        }
    }
    const auto shows = [&](qsizetype index) {
        return index >= 0 && index < pieces.size() && sure.at(index) && letters.at(index) > 0;
    };
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        Piece& piece = pieces[index];
        piece.takesTheirs = !piece.own.isEmpty() && shows(index) &&
                            (letters.at(index) >= 2 || shows(index - 1) || shows(index + 1));
    }
    // A piece the other reading is not sure of as a whole still takes those of its words,
    // alone, that the engine is sure of, surer than of the piece's own, and that show two
    // letters of that script: a line of the script it reads only in part ("没有" of a
    // Chinese line read with Japanese).
    for (Piece& piece : pieces) {
        if (piece.takesTheirs || piece.own.isEmpty()) {
            continue;
        }
        const double own = meanConfidence(ownConfidences, piece.own);
        QList<qsizetype> sureWords;
        for (qsizetype word : piece.theirs) {
            const float confidence = theirConfidences.at(word);
            if (confidence >= sureConfidence && confidence > own &&
                lettersOfWritingSystem(theirWords.at(word).text, system) >= 2) {
                sureWords.append(word);
            }
        }
        if (!sureWords.isEmpty()) {
            piece.theirs = sureWords;
            piece.takesTheirs = true;
        }
    }
    const auto taken = [&](qsizetype index) {
        return index >= 0 && index < pieces.size() && pieces.at(index).takesTheirs;
    };
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        Piece& piece = pieces[index];
        const bool inside = std::any_of(pieces.cbegin(), pieces.cend(), [&piece](const Piece& other) {
            return other.takesTheirs && overlapWidth(other.box, piece.box) > 0;
        });
        if (piece.own.isEmpty()) {
            piece.takesTheirs = sure.at(index) && (inside || (taken(index - 1) && taken(index + 1)));
        }
    }
    for (qsizetype index = 0; index < pieces.size(); ++index) {
        Piece& piece = pieces[index];
        const bool touchesTaken =
            (taken(index - 1) && piece.box.left() - pieces.at(index - 1).box.right() <= touching) ||
            (taken(index + 1) && pieces.at(index + 1).box.left() - piece.box.right() <= touching);
        piece.leftOver = piece.theirs.isEmpty() && !piece.own.isEmpty() &&
                         meanConfidence(ownConfidences, piece.own) < sureConfidence && touchesTaken;
    }
}

// The pieces right to left, but a run of left-to-right pieces (a Latin name) left to right.
QList<Piece> rightToLeftOrder(const QList<Piece>& pieces) {
    QList<Piece> ordered;
    for (qsizetype end = pieces.size(); end > 0;) {
        qsizetype start = end - 1;
        while (start > 0 && !WordBoxTable::isRightToLeft(pieces.at(start).text) &&
               !WordBoxTable::isRightToLeft(pieces.at(start - 1).text)) {
            --start;
        }
        ordered.append(pieces.mid(start, end - start));
        end = start;
    }
    return ordered;
}

} // namespace

// The letters of a text that belong to a writing system other than Latin: taken from
// another script's reading, where it read well.
qsizetype lettersBeyondLatin(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return std::count_if(codePoints.cbegin(), codePoints.cend(), [](uint codePoint) {
        const QChar::Script script = QChar::script(codePoint);
        return QChar::isLetter(codePoint) && script != QChar::Script_Latin &&
               script != QChar::Script_Common && script != QChar::Script_Inherited;
    });
}

// The region to read the words again in: room around them for the engine to find their
// line whole (the glyphs of another script stand higher and lower than the first
// reading's boxes, and the first reading may miss a last glyph altogether), but not into
// the lines above and below, whose glyphs cut in half read as strokes of this line. Empty
// where its neighbours squeeze it to nothing.
QRect TesseractTextRecognizer::roomAround(const QRect& words, const Line& line, const QList<Line>& lines,
                                          const QRect& bounds) {
    const int margin = std::max(2, line.box.height() / 2);
    QRect region = words.adjusted(-margin * 4, -margin, margin * 4, margin) & bounds;
    const auto [top, bottom] = line.core();
    for (const Line& neighbour : lines) {
        if (&neighbour == &line || overlapWidth(neighbour.box, region) <= 0) {
            continue;
        }
        const auto [neighbourTop, neighbourBottom] = neighbour.core();
        if (neighbourBottom < top) {
            region.setTop(std::max(region.top(), neighbourBottom + 1));
        } else if (neighbourTop > bottom) {
            region.setBottom(std::min(region.bottom(), neighbourTop - 1));
        }
    }
    return region;
}

// The parts of a line to read again with the languages of another writing system: the
// whole line where it was read poorly over half its width or more; else its phrases with
// a word read poorly, or its words only not quite sure. Of Han, kana and Hangul only the
// words chosen for them count.
QList<QRect> TesseractTextRecognizer::partsToReadAgain(const Page& page, const QString& system,
                                                       const Line& line) {
    // The line's words left to right, and those that count for this script.
    const int phraseGap = line.box.height() * 2;
    QList<qsizetype> byLeft(line.words.size());
    std::iota(byLeft.begin(), byLeft.end(), 0);
    std::sort(byLeft.begin(), byLeft.end(), [&line](qsizetype a, qsizetype b) {
        return line.words.at(a).box.left() < line.words.at(b).box.left();
    });
    QList<RecognizedWord> words;
    QList<float> confidences;
    for (qsizetype index : byLeft) {
        words.append(line.words.at(index));
        confidences.append(line.confidences.at(index));
    }
    QList<bool> counts(words.size(), true);
    if (SecondScriptWords::choosesWords(system)) {
        counts = SecondScriptWords::chosen(page.grey, page.background, words, confidences,
                                           unsureWordConfidence, phraseGap);
    }
    // A line read poorly over half its width or more is read again whole where its words
    // may be of that script: a line of small kana reads as capitals and letters of no
    // word. A line read poorly as Latin words, signs or a table's border is not: that
    // script would make up glyphs of its own in it.
    int weakWidth = 0;
    for (qsizetype index = 0; index < words.size(); ++index) {
        const bool mayBeOfScript =
            counts.at(index) || SecondScriptWords::readAsLettersOfNoWord(words.at(index).text);
        weakWidth +=
            confidences.at(index) < weakWordConfidence && mayBeOfScript ? words.at(index).box.width() : 0;
    }
    if (weakWidth * 2 >= line.box.width()) {
        return {line.box};
    }
    // Otherwise the line's phrases (words closer than twice the line's height: the first
    // reading's boxes over another script show gaps that are not there), left to right;
    // those with a poorly read word that counts are read again. Of a phrase whose words are
    // only not quite sure (a name, a time; a few characters of another script) those words
    // alone are.
    QList<QRect> parts;
    QRect phrase;
    bool weak = false;
    QList<QRect> unsureWords;
    const auto endPhrase = [&] {
        parts += weak ? QList<QRect>{phrase} : unsureWords;
        phrase = QRect();
        weak = false;
        unsureWords.clear();
    };
    for (qsizetype index = 0; index < words.size(); ++index) {
        const QRect& box = words.at(index).box;
        if (!phrase.isNull() && box.left() - phrase.right() > phraseGap) {
            endPhrase();
        }
        phrase |= box;
        const float confidence = confidences.at(index);
        if (confidence < unsureWordConfidence && counts.at(index)) {
            weak = weak || confidence < weakWordConfidence;
            unsureWords.append(box);
        }
    }
    endPhrase();
    return parts;
}

// The unsure lines read again with another language set, each group of neighbouring
// lines on its own; its reading replaces theirs where it is surer.
Expected<void, OCRError> TesseractTextRecognizer::readUnsureLines(const Page& page,
                                                                  const TesseractLanguages::ScriptSet& set,
                                                                  QList<Line>& lines) {
    // Of the lines found reading the page as one block only those the engine reads mostly
    // as runs of capitals (small kana read as Latin) may be of another script: the others
    // are a picture's shapes (noise, a photo), read again in vain.
    const auto mayBeOfAnotherScript = [](const Line& line) {
        int capitalsWidth = 0;
        for (const RecognizedWord& word : line.words) {
            capitalsWidth += SecondScriptWords::readAsCapitals(word.text) ? word.box.width() : 0;
        }
        return !line.foundInBlock || capitalsWidth * 2 >= line.box.width();
    };
    QList<QRect> regions;
    for (const Line& line : lines) {
        if (!mayBeOfAnotherScript(line)) {
            continue;
        }
        for (const QRect& part : partsToReadAgain(page, set.writingSystem, line)) {
            const QRect region = roomAround(part, line, lines, page.grey.rect());
            if (region.isEmpty()) {
                continue;
            }
            const auto known = std::find_if(regions.begin(), regions.end(), [&region](const QRect& other) {
                return other.intersects(region);
            });
            if (known != regions.end()) {
                *known |= region;
            } else {
                regions.append(region);
            }
        }
    }
    if (regions.isEmpty()) {
        return {};
    }
    const QString& languageSet = set.languages;
    auto taken = takeEngine(languageSet);
    if (!taken) {
        return taken.error();
    }
    TesseractEnginePool::Engine engine = std::move(*taken);
    engine->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    QList<Line*> unsure;
    for (Line& line : lines) {
        if (line.unsure()) {
            unsure.append(&line);
        }
    }
    bool failed = false;
    for (const QRect& region : regions) {
        const QPoint origin = page.setOn(*engine, region);
        if (engine->Recognize(nullptr) != 0) {
            failed = true;
            break;
        }
        QList<Line> others = linesOf(*engine, page.tallestLetter());
        for (Line& other : others) {
            other.translate(origin);
            other.fitToInk(page);
        }
        for (const Line& other : others) {
            // The unsure line the other reading lies on.
            Line* best = nullptr;
            double bestOverlap = 0.5;
            for (Line* line : unsure) {
                const double overlap = line->verticalOverlap(other.box);
                if (overlap > bestOverlap && overlapWidth(line->box, other.box) > 0) {
                    best = line;
                    bestOverlap = overlap;
                }
            }
            if (best && takesWholeLine(*best, other, set.writingSystem)) {
                const bool startsParagraph = best->words.first().startsParagraph;
                *best = other;
                best->words.first().startsParagraph = startsParagraph;
            } else if (best) {
                takeSurerWords(*best, other, set.writingSystem);
            }
        }
    }
    engine->Clear();
    m_engines.give(languageSet, std::move(engine));
    if (failed) {
        return OCRError{OCRError::Code::engineFailed, QStringLiteral("the image could not be read")};
    }
    return {};
}

// A line of the other script read again whole replaces the line whole, in the order and
// spacing of its reading (the engine's word boxes of Japanese text are too rough to order
// words by): when the engine is sure of most of its words, surer on the whole than of the
// line's own reading, and a third of its letters at least, and two, are of that script.
bool TesseractTextRecognizer::takesWholeLine(const Line& read, const Line& other, const QString& system) {
    const auto mean = [](const Line& line) {
        return std::accumulate(line.confidences.cbegin(), line.confidences.cend(), 0.0) /
               double(std::max<qsizetype>(1, line.confidences.size()));
    };
    qsizetype letters = 0;
    qsizetype inSystem = 0;
    for (qsizetype index = 0; index < other.words.size(); ++index) {
        const RecognizedWord& word = other.words.at(index);
        inSystem += lettersOfWritingSystem(word.text, system);
        for (uint codePoint : word.text.toUcs4()) {
            letters += QChar::isLetter(codePoint) ? 1 : 0;
        }
    }
    const bool coversLine = overlapWidth(read.box, other.box) * 10 >= read.box.width() * 9;
    const bool drawnLine = std::any_of(other.words.cbegin(), other.words.cend(),
                                       [](const RecognizedWord& word) { return showsDrawnLine(word.text); });
    return coversLine && !drawnLine && inSystem >= 2 && inSystem * 3 >= letters && other.readSurely() &&
           mean(other) > mean(read);
}

// Words of both readings whose boxes overlap form one piece of the line; a piece takes
// the other reading where the engine is sure of it and surer than of the line's own. A
// word of the other reading that covers none of the line's stays out, unless it stands
// between two pieces that took the other reading. The line keeps each reading's order and
// spacing inside its pieces; between pieces the gap decides the space. The line runs right
// to left when most of it is taken from a right-to-left reading.
void TesseractTextRecognizer::takeSurerWords(Line& read, const Line& other, const QString& system) {
    QList<Piece> pieces = piecesOf(read.words, other.words);
    chooseReadings(pieces, read.confidences, other.words, other.confidences, system, read.box.height() / 4);
    pieces.removeIf(
        [](const Piece& piece) { return piece.leftOver || (piece.own.isEmpty() && !piece.takesTheirs); });
    if (std::none_of(pieces.cbegin(), pieces.cend(), [](const Piece& piece) { return piece.takesTheirs; })) {
        return;
    }
    qsizetype takenLength = 0;
    qsizetype keptLength = 0;
    for (Piece& piece : pieces) {
        const Line& source = piece.takesTheirs ? other : read;
        for (qsizetype index : piece.takesTheirs ? piece.theirs : piece.own) {
            piece.text += source.words.at(index).text;
        }
        (piece.takesTheirs ? takenLength : keptLength) += piece.text.size();
    }
    const bool rightToLeft = other.rightToLeft && takenLength > keptLength;
    if (rightToLeft) {
        pieces = rightToLeftOrder(pieces);
    }
    Line merged;
    merged.rightToLeft = rightToLeft;
    merged.glyphRun = read.glyphRun;
    const bool startsParagraph = read.words.first().startsParagraph;
    const Line* previousSource = nullptr;
    qsizetype previousIndex = -1;
    for (const Piece& piece : pieces) {
        const Line& source = piece.takesTheirs ? other : read;
        QList<qsizetype> indices = piece.takesTheirs ? piece.theirs : piece.own;
        std::sort(indices.begin(), indices.end());
        for (qsizetype index : indices) {
            RecognizedWord word = source.words.at(index);
            word.startsLine = merged.words.isEmpty();
            word.startsParagraph = word.startsLine && startsParagraph;
            if (!word.startsLine && !(previousSource == &source && previousIndex + 1 == index)) {
                word.spaceBefore = WordBoxTable::gapShowsSpace(merged.words.last().box, word.box);
            }
            merged.appendWord(word, source.confidences.at(index));
            previousSource = &source;
            previousIndex = index;
        }
    }
    read = merged;
}

} // namespace corvalo
