#include "Persistence/RecordLines.h"

#include <QByteArrayView>
#include <QJsonObject>

#include <algorithm>
#include <cstring>

namespace corvalo {

namespace {

// How the program lays out a record's first and last line: four spaces, then the brace.
constexpr QByteArrayView recordIndentation = "    ";
constexpr qsizetype braceColumn = 4;
// Where a record's members start their lines: one level deeper.
constexpr QByteArrayView memberIndentation = "        ";

enum class Line : unsigned char { opening, closing, other };

// A line is [start, end) without its line break (a carriage return before it is allowed).
Line lineKind(const char* data, qsizetype start, qsizetype end) {
    if (end > start && data[end - 1] == '\r') {
        --end;
    }
    const QByteArrayView line(data + start, end - start);
    if (!line.startsWith(recordIndentation)) {
        return Line::other;
    }
    const QByteArrayView rest = line.sliced(braceColumn);
    if (rest == "{") {
        return Line::opening;
    }
    return rest == "}" || rest == "}," ? Line::closing : Line::other;
}

// Where the line after the one holding `at` starts, or `to`.
qsizetype nextLine(const char* data, qsizetype at, qsizetype to) {
    const auto* lineBreak = static_cast<const char*>(std::memchr(data + at, '\n', size_t(std::max<qsizetype>(0, to - at))));
    return lineBreak ? lineBreak - data + 1 : to;
}

// Whether the line at `lineStart` starts with `brace` at the records' indentation.
bool startsWithRecordsBrace(const char* data, qsizetype lineStart, qsizetype to, char brace) {
    return lineStart + braceColumn < to && data[lineStart + braceColumn] == brace &&
           QByteArrayView(data + lineStart, braceColumn) == recordIndentation;
}

// Where the brace is when the line at `lineStart` starts with `}` at the records'
// indentation or before it (where a record's closing line may stand after damage: an
// object nested in a record closes deeper), or -1.
qsizetype closingBraceAtOrBeforeTheRecords(const char* data, qsizetype lineStart, qsizetype to) {
    qsizetype first = lineStart;
    while (first < to && first - lineStart < braceColumn && data[first] == ' ') {
        ++first;
    }
    return first < to && data[first] == '}' ? first : -1;
}

// Whether `line` starts with a member of a record: at the members' indentation.
bool isARecordsMember(QByteArrayView line) {
    return line.size() > memberIndentation.size() && line.startsWith(memberIndentation) &&
           !isWhitespace(line.at(memberIndentation.size()));
}

} // namespace

bool RecordLines::isTheProgramsLayout(const FileBytes& bytes, qsizetype start) {
    // The first record's line may be damaged beyond its brace, or the start lost: two
    // records as the program separates them tell too.
    const QByteArrayView document(bytes.data() + start, bytes.size() - start);
    return document.startsWith("[\n    {") || document.indexOf("\n    },\n    {\n") >= 0;
}

RecordLines::RecordLines(FileBytes& bytes, const JSONArrayReader::Take& take)
    : m_bytes(bytes), m_handOff(bytes, take), m_scan(bytes.data(), bytes.size()) {}

bool RecordLines::read(qsizetype from) {
    m_allowance = ReadAgainAllowance(m_bytes.size());
    const char* const data = m_bytes.data();
    const qsizetype size = m_bytes.size();
    // The braces of the first and the last opening line since the last record closed, or
    // -1; the start of the last one's line; where the bytes not yet read as a record begin;
    // whether the last one's record did not parse to the last closing line.
    qsizetype firstOpening = -1;
    qsizetype opening = -1;
    qsizetype openingLine = -1;
    qsizetype outsideFrom = from;
    bool failedOnce = false;
    for (qsizetype lineStart = from; lineStart < size && !m_handOff.stopped();) {
        const auto* lineBreak = static_cast<const char*>(std::memchr(data + lineStart, '\n', size_t(size - lineStart)));
        const qsizetype lineEnd = lineBreak ? lineBreak - data : size;
        const qsizetype brace = lineStart + braceColumn;
        const Line kind = lineKind(data, lineStart, lineEnd);
        if (kind == Line::opening) {
            // A record that did not parse to its closing line ends before the next one.
            if (failedOnce) {
                firstOpening = -1;
                failedOnce = false;
            }
            if (firstOpening < 0) {
                // Bytes since the last record closed that are no separator: a record that
                // lost its end, or stray bytes.
                if (!onlySeparators(outsideFrom, lineStart)) {
                    salvage(outsideFrom, lineStart);
                }
                firstOpening = brace;
                outsideFrom = lineStart;
            }
            opening = brace;
            openingLine = lineStart;
        } else if (kind == Line::closing) {
            // The damage may have moved an inner line of a record to the records' indentation:
            // of two opening lines, the first may be a record's, whole to here (else a record
            // lost its end before the last); a record that does not parse to one closing line
            // may to the next. No untouched record lies inside: its closing line would be here.
            const bool twoOpenings = opening != firstOpening;
            bool handedOn = twoOpenings && m_handOff.offer(firstOpening, brace + 1) == Offered::handedOn;
            if (!handedOn && twoOpenings) {
                salvage(outsideFrom, openingLine);
                outsideFrom = openingLine;
                firstOpening = opening;
            }
            handedOn = handedOn || (opening >= 0 && m_handOff.offer(opening, brace + 1) == Offered::handedOn);
            if (!handedOn && opening >= 0 && !failedOnce) {
                failedOnce = true;
            } else {
                if (!handedOn) {
                    salvage(outsideFrom, brace + 1);
                }
                firstOpening = opening = -1;
                outsideFrom = brace + 1;
                failedOnce = false;
            }
        }
        lineStart = lineEnd + 1;
    }
    if (!m_handOff.stopped() && !onlySeparators(outsideFrom, size)) {
        salvage(outsideFrom, size); // cut short inside a record, or stray bytes at the end
    }
    return !m_handOff.stopped();
}

void RecordLines::salvage(qsizetype from, qsizetype to) {
    qsizetype searched = salvageAtTheRecordsIndentation(from, to);
    // A record whose opening line the damage changed ends at a brace that starts a line at
    // the records' indentation or before it (its closing line, changed or not).
    const char* const data = m_bytes.data();
    qsizetype line = searched > from && data[searched - 1] == '\n' ? searched : nextLine(data, searched, to);
    for (; line < to && !m_handOff.stopped(); line = nextLine(data, line, to)) {
        if (const qsizetype brace = closingBraceAtOrBeforeTheRecords(data, line, to); brace >= 0) {
            salvageEndingAt(searched, brace);
            searched = brace + 1;
        }
    }
}

void RecordLines::salvageEndingAt(qsizetype from, qsizetype closingBrace) {
    // The record that lost its opening line: its brace is the one from which an object is
    // whole up to the closing brace. (An object nested in a record that lost its own end to
    // the damage may be whole up to it too: its last member is deeper.)
    const char* const data = m_bytes.data();
    const qsizetype end = closingBrace + 1;
    if (!endsAsARecord(end)) {
        return;
    }
    for (qsizetype at = from; at < closingBrace && !m_handOff.stopped() && m_allowance.left() > 0;) {
        const auto* brace = static_cast<const char*>(std::memchr(data + at, '{', size_t(closingBrace - at)));
        if (!brace) {
            return;
        }
        const qsizetype start = brace - data;
        const JSONValueScan::Result scanned = scanAgain(start, end);
        if (scanned.whole && scanned.end == end && m_handOff.offer(start, end) != Offered::unreadable) {
            return;
        }
        // An object whole before the closing brace is a part of what the damage left; what
        // lies in it is too.
        at = scanned.whole && scanned.end < end ? scanned.end : start + 1;
    }
}

qsizetype RecordLines::salvageAtTheRecordsIndentation(qsizetype from, qsizetype to) {
    const char* const data = m_bytes.data();
    qsizetype handedEnd = from;
    // The line starts in the span: the first may lie up to the brace's column before it.
    qsizetype line = from;
    while (line > 0 && from - line < braceColumn && data[line - 1] != '\n') {
        --line;
    }
    if (line > 0 && data[line - 1] != '\n') {
        line = nextLine(data, from, to);
    }
    for (; line < to && !m_handOff.stopped(); line = nextLine(data, line, to)) {
        const qsizetype brace = line + braceColumn;
        if (brace >= handedEnd && startsWithRecordsBrace(data, line, to, '{')) {
            const JSONValueScan::Result scanned = scanAgain(brace, to);
            if (scanned.whole && standsAsARecord(brace, scanned.end) &&
                m_handOff.offer(brace, scanned.end) == Offered::handedOn) {
                handedEnd = scanned.end;
            }
        }
    }
    return handedEnd;
}

JSONValueScan::Result RecordLines::scanAgain(qsizetype start, qsizetype end) {
    const JSONValueScan::Result scanned = m_scan.scan(start, std::min(end, start + m_allowance.left()));
    m_allowance.spend(scanned.end - start);
    return scanned;
}

bool RecordLines::standsAsARecord(qsizetype start, qsizetype end) const {
    // Written on one line, or its first and last members a level deeper than its brace: an
    // object nested in a record that the damage opened at the records' indentation holds
    // deeper ones, at least at its end.
    const char* const data = m_bytes.data();
    const qsizetype next = nextLine(data, start, end);
    return next == end || (afterWhitespace(data, start + 1, end) >= next &&
                           isARecordsMember(QByteArrayView(data + next, data + end)) && endsAsARecord(end));
}

bool RecordLines::endsAsARecord(qsizetype end) const {
    // The line of the last byte before the closing brace that is no whitespace.
    const char* const data = m_bytes.data();
    qsizetype line = end - 1;
    while (line > 0 && isWhitespace(data[line - 1])) {
        --line;
    }
    line = std::max<qsizetype>(0, line - 1);
    while (line > 0 && data[line - 1] != '\n') {
        --line;
    }
    return isARecordsMember(QByteArrayView(data + line, data + end));
}

bool RecordLines::onlySeparators(qsizetype from, qsizetype to) const {
    return std::all_of(m_bytes.data() + from, m_bytes.data() + std::max(from, to),
                       [](char c) { return isWhitespace(c) || c == ',' || c == '[' || c == ']'; });
}

} // namespace corvalo
