#include "Persistence/RecordLines.h"

#include "Persistence/LenientArrayScan.h"

#include <QByteArrayView>
#include <QJsonObject>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace corvalo {

namespace {

// Where the line after the one holding `at` starts, or `to`.
qsizetype nextLine(const char* data, qsizetype at, qsizetype to) {
    const auto* lineBreak =
        static_cast<const char*>(std::memchr(data + at, '\n', size_t(std::max<qsizetype>(0, to - at))));
    return lineBreak ? lineBreak - data + 1 : to;
}

// The line [start, end) without its line break, and without the carriage return before it.
QByteArrayView lineAt(const char* data, qsizetype start, qsizetype end) {
    if (end > start && data[end - 1] == '\n') {
        --end;
    }
    if (end > start && data[end - 1] == '\r') {
        --end;
    }
    return QByteArrayView(data + start, end - start);
}

bool isIndentation(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

QByteArray RecordLines::recordsIndentation(const FileBytes& bytes, qsizetype start) {
    // A record's opening line is its brace alone, and the line after it starts its first
    // member twice as deep: only an element of the array stands at half its members' depth
    // (an object in a record's list stands three levels deep, its members four).
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    std::vector<std::pair<QByteArrayView, qsizetype>> counts;
    for (qsizetype line = start; line < size;) {
        const qsizetype next = nextLine(data, line, size);
        qsizetype brace = line;
        while (brace < next && isIndentation(data[brace])) {
            ++brace;
        }
        const QByteArrayView indentation(data + line, brace - line);
        const qsizetype member = next + 2 * indentation.size();
        if (!indentation.isEmpty() && lineAt(data, brace, next) == "{" && member < size &&
            data[member] == '"' && QByteArrayView(data + next, indentation.size()) == indentation &&
            QByteArrayView(data + next + indentation.size(), indentation.size()) == indentation) {
            const auto counted = std::find_if(counts.begin(), counts.end(),
                                              [&](const auto& count) { return count.first == indentation; });
            if (counted == counts.end()) {
                counts.emplace_back(indentation, 1);
            } else {
                ++counted->second;
            }
        }
        line = next;
    }
    // The most lines; of as many, the shallowest.
    const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second < b.second || (a.second == b.second && a.first.size() > b.first.size());
    });
    return most == counts.end() ? QByteArray() : most->first.toByteArray();
}

RecordLines::RecordLines(FileBytes& bytes, const JSONArrayReader::Take& take, QByteArray indentation,
                         ReadAgainAllowance& allowance)
    : m_bytes(bytes), m_take(take), m_handOff(bytes, take), m_scan(bytes.data(), bytes.size()),
      m_place(bytes.data(), bytes.size()), m_allowance(allowance), m_indentation(std::move(indentation)),
      m_memberIndentation(m_indentation + m_indentation) {
    m_handOff.setBeforeHandingOn([this](qsizetype start, qsizetype end, const QJsonValue& record) {
        m_shape.learn(record);
        const bool goOn = readByBracketsBefore(start);
        m_readUntil = end;
        return goOn;
    });
}

RecordLines::Line RecordLines::lineKind(qsizetype start, qsizetype end) const {
    const QByteArrayView line = lineAt(m_bytes.data(), start, end);
    if (!line.startsWith(m_indentation)) {
        return Line::other;
    }
    const QByteArrayView rest = line.sliced(m_indentation.size());
    if (rest == "{") {
        return Line::opening;
    }
    return rest == "}" || rest == "}," ? Line::closing : Line::other;
}

bool RecordLines::startsWithRecordsBrace(qsizetype lineStart, qsizetype to) const {
    const qsizetype brace = lineStart + m_indentation.size();
    return brace < to && m_bytes.data()[brace] == '{' &&
           QByteArrayView(m_bytes.data() + lineStart, m_indentation.size()) == m_indentation;
}

qsizetype RecordLines::closingBraceAtOrBeforeTheRecords(qsizetype lineStart, qsizetype to) const {
    const char* const data = m_bytes.data();
    qsizetype first = lineStart;
    while (first < to && first - lineStart < m_indentation.size() && isIndentation(data[first])) {
        ++first;
    }
    return first < to && data[first] == '}' ? first : -1;
}

bool RecordLines::isARecordsMember(QByteArrayView line) const {
    return line.size() > m_memberIndentation.size() && line.startsWith(m_memberIndentation) &&
           !isWhitespace(line.at(m_memberIndentation.size()));
}

bool RecordLines::readByBracketsBefore(qsizetype end) {
    const qsizetype from = m_readUntil;
    if (onlySeparators(from, end)) {
        return true;
    }
    // Around the records these lines found, their shape tells: what is left of a damaged
    // record holds objects of its own (barcodes, entities, files). With none found, where an
    // object stands does.
    const auto isARecord = [this](qsizetype objectStart, qsizetype objectEnd, const QJsonValue& value) {
        return m_shape.isKnown() ? m_shape.fits(value) : standsAtTheArraysDepth(objectStart, objectEnd);
    };
    return LenientArrayScan(m_bytes, m_take, false, m_allowance, end, isARecord).read(from) !=
           JSONArrayReader::Outcome::stopped;
}

bool RecordLines::standsAtTheArraysDepth(qsizetype start, qsizetype end) const {
    // What is left of a damaged record holds objects of its own (barcodes, entities, files):
    // on lines of their own they stand deeper than their members' half depth, else in a
    // member's place.
    const char* const data = m_bytes.data();
    qsizetype line = start;
    while (line > 0 && isIndentation(data[line - 1])) {
        --line;
    }
    if (line == 0 || data[line - 1] == '\n') {
        const qsizetype next = nextLine(data, start, end);
        const qsizetype indentation = start - line;
        const qsizetype member = next + 2 * indentation;
        return next >= end ||
               (member < m_bytes.size() && data[member] == '"' &&
                std::all_of(data + next, data + member, [&](char c) { return isIndentation(c); }) &&
                QByteArrayView(data + next, indentation) == QByteArrayView(data + line, indentation));
    }
    // Inline (on one line, or where damage joined lines): neither in a member's place nor
    // right after what is left of a broken value.
    return !m_place.followsAValuesRemains(start) && !m_place.isAMembersOwn(start, end);
}

bool RecordLines::read(qsizetype from) {
    const char* const data = m_bytes.data();
    const qsizetype size = m_bytes.size();
    m_readUntil = from;
    // The braces of the first and the last opening line since the last record closed, or
    // -1; the start of the last one's line; where the bytes not yet read as a record begin;
    // whether the last one's record did not parse to the last closing line.
    qsizetype firstOpening = -1;
    qsizetype opening = -1;
    qsizetype openingLine = -1;
    qsizetype outsideFrom = from;
    bool failedOnce = false;
    for (qsizetype lineStart = from; lineStart < size && !m_handOff.stopped();) {
        const auto* lineBreak =
            static_cast<const char*>(std::memchr(data + lineStart, '\n', size_t(size - lineStart)));
        const qsizetype lineEnd = lineBreak ? lineBreak - data : size;
        const qsizetype brace = lineStart + m_indentation.size();
        const Line kind = lineKind(lineStart, lineEnd);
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
    return !m_handOff.stopped() && readByBracketsBefore(size);
}

void RecordLines::salvage(qsizetype from, qsizetype to) {
    qsizetype searched = salvageAtTheRecordsIndentation(from, to);
    // A record whose opening line the damage changed ends at a brace that starts a line at
    // the records' indentation or before it (its closing line, changed or not).
    const char* const data = m_bytes.data();
    qsizetype line = searched > from && data[searched - 1] == '\n' ? searched : nextLine(data, searched, to);
    for (; line < to && !m_handOff.stopped(); line = nextLine(data, line, to)) {
        if (const qsizetype brace = closingBraceAtOrBeforeTheRecords(line, to); brace >= 0) {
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
    // The line starts in the span.
    qsizetype line = from;
    if (line > 0 && data[line - 1] != '\n') {
        line = nextLine(data, from, to);
    }
    for (; line < to && !m_handOff.stopped(); line = nextLine(data, line, to)) {
        const qsizetype brace = line + m_indentation.size();
        if (brace >= handedEnd && startsWithRecordsBrace(line, to)) {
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
    // Written on one line, or its last member a level deeper than its brace: an object nested
    // in a record that the damage opened at the records' indentation holds deeper ones.
    return nextLine(m_bytes.data(), start, end) == end || endsAsARecord(end);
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
                       [](char c) { return isWhitespace(c) || c == ','; });
}

} // namespace corvalo
