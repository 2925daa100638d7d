#include "Persistence/RecordLines.h"

#include <QByteArrayView>
#include <QJsonObject>

#include <cstring>

namespace corvalo {

namespace {

// How the program lays out a record's first and last line: four spaces, then the brace.
constexpr QByteArrayView recordIndentation = "    ";
constexpr qsizetype braceColumn = 4;
// Where a record's members start their lines: one level deeper.
constexpr qsizetype memberColumn = 8;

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

} // namespace

bool RecordLines::isTheProgramsLayout(const FileBytes& bytes, qsizetype start) {
    // The first record's line may be damaged beyond its brace, or the start lost: two
    // records as the program separates them tell too.
    const QByteArrayView document(bytes.data() + start, bytes.size() - start);
    return document.startsWith("[\n    {") || document.indexOf("\n    },\n    {\n") >= 0;
}

bool RecordLines::standsOnRecordLines(const FileBytes& bytes, qsizetype start, qsizetype end) {
    const QByteArrayView opening = "\n    {";
    const QByteArrayView closing = "\n    }";
    return start >= 1 + braceColumn && end - start >= closing.size() + 1 &&
           QByteArrayView(bytes.data() + start - 1 - braceColumn, opening.size()) == opening &&
           QByteArrayView(bytes.data() + end - closing.size(), closing.size()) == closing;
}

RecordLines::RecordLines(FileBytes& bytes, const JSONArrayReader::Take& take)
    : m_bytes(bytes), m_take(take), m_scan(bytes.data(), bytes.size()) {}

bool RecordLines::read(qsizetype from) {
    m_allowance = ReadAgainAllowance(m_bytes.size());
    const char* const data = m_bytes.data();
    const qsizetype size = m_bytes.size();
    // The brace of the opening line of the record being read, or -1; where the bytes not
    // yet read as a record begin (that line, or the end of the last record).
    qsizetype opening = -1;
    qsizetype outsideFrom = from;
    for (qsizetype lineStart = from; lineStart < size && !m_stopped;) {
        const auto* lineBreak = static_cast<const char*>(std::memchr(data + lineStart, '\n', size_t(size - lineStart)));
        const qsizetype lineEnd = lineBreak ? lineBreak - data : size;
        const qsizetype brace = lineStart + braceColumn;
        switch (lineKind(data, lineStart, lineEnd)) {
        case Line::opening:
            // Bytes since the last record closed that are no separator: a record that lost
            // its end, or stray bytes.
            if (!onlySeparators(outsideFrom, lineStart)) {
                salvage(outsideFrom, lineStart);
            }
            opening = brace;
            outsideFrom = lineStart;
            break;
        case Line::closing:
            if (opening < 0 || offer(opening, brace + 1) != Offered::handedOn) {
                salvage(outsideFrom, brace + 1);
            }
            opening = -1;
            outsideFrom = brace + 1;
            break;
        case Line::other:
            break;
        }
        lineStart = lineEnd + 1;
    }
    if (!m_stopped && !onlySeparators(outsideFrom, size)) {
        salvage(outsideFrom, size); // cut short inside a record, or stray bytes at the end
    }
    return !m_stopped;
}

void RecordLines::salvage(qsizetype from, qsizetype to) {
    qsizetype searched = salvageAtTheRecordsIndentation(from, to);
    // A record whose opening line the damage changed ends at a brace that starts a line at
    // the records' indentation (its closing line, changed or not).
    const char* const data = m_bytes.data();
    const auto* lineBreak = static_cast<const char*>(std::memchr(data + searched, '\n', size_t(to - searched)));
    qsizetype lineStart = searched > from && data[searched - 1] == '\n' ? searched : lineBreak ? lineBreak - data + 1 : to;
    while (lineStart < to && !m_stopped) {
        const qsizetype brace = lineStart + braceColumn;
        if (brace < to && data[brace] == '}' && QByteArrayView(data + lineStart, braceColumn) == recordIndentation) {
            salvageEndingAt(searched, brace);
            searched = brace + 1;
        }
        lineBreak = static_cast<const char*>(std::memchr(data + lineStart, '\n', size_t(to - lineStart)));
        lineStart = lineBreak ? lineBreak - data + 1 : to;
    }
}

void RecordLines::salvageEndingAt(qsizetype from, qsizetype closingBrace) {
    // The record that lost its opening line: its brace is the one from which an object is
    // whole up to the closing brace. (An object nested in a record that lost its own end to
    // the damage may be whole up to it too: its last member is deeper.)
    const char* const data = m_bytes.data();
    if (!endsARecordsMember(closingBrace - braceColumn)) {
        return;
    }
    const qsizetype end = closingBrace + 1;
    for (qsizetype at = from; at < closingBrace && !m_stopped;) {
        const auto* brace = static_cast<const char*>(std::memchr(data + at, '{', size_t(closingBrace - at)));
        if (!brace) {
            return;
        }
        const qsizetype start = brace - data;
        if (!m_allowance.spend(end - start)) {
            return;
        }
        const JSONValueScan::Result scanned = m_scan.scan(start, end);
        if (scanned.whole && scanned.end == end) {
            if (offer(start, end) != Offered::unreadable) {
                return;
            }
            at = start + 1;
        } else {
            // An object whole before the closing brace is a part of what the damage left;
            // what lies in it is too.
            at = scanned.whole ? scanned.end : start + 1;
        }
    }
}

qsizetype RecordLines::salvageAtTheRecordsIndentation(qsizetype from, qsizetype to) {
    const char* const data = m_bytes.data();
    qsizetype handedEnd = from;
    // The line starts in the span: the first may lie up to the brace's column before it.
    qsizetype lineStart = from;
    for (qsizetype back = 0; back < braceColumn && lineStart > 0 && data[lineStart - 1] != '\n'; ++back) {
        --lineStart;
    }
    if (lineStart > 0 && data[lineStart - 1] != '\n') {
        const auto* lineBreak = static_cast<const char*>(std::memchr(data + from, '\n', size_t(to - from)));
        lineStart = lineBreak ? lineBreak - data + 1 : to;
    }
    while (lineStart < to && !m_stopped) {
        const qsizetype brace = lineStart + braceColumn;
        if (brace >= handedEnd && brace < to && data[brace] == '{' &&
            QByteArrayView(data + lineStart, braceColumn) == recordIndentation && m_allowance.spend(to - brace)) {
            const JSONValueScan::Result scanned = m_scan.scan(brace, to);
            if (scanned.whole && standsAsARecord(brace, scanned.end) &&
                offer(brace, scanned.end) == Offered::handedOn) {
                handedEnd = scanned.end;
            }
        }
        const auto* lineBreak = static_cast<const char*>(std::memchr(data + lineStart, '\n', size_t(to - lineStart)));
        if (!lineBreak) {
            break;
        }
        lineStart = lineBreak - data + 1;
    }
    return handedEnd;
}

bool RecordLines::standsAsARecord(qsizetype start, qsizetype end) const {
    // Written on one line, or its members a level deeper than its brace: an object nested in
    // a record that the damage opened at the records' indentation holds deeper ones.
    const char* const data = m_bytes.data();
    const auto* lineBreak = static_cast<const char*>(std::memchr(data + start, '\n', size_t(end - start)));
    if (!lineBreak) {
        return true;
    }
    const qsizetype next = lineBreak - data + 1;
    return afterWhitespace(data, start + 1, end) >= next && next + memberColumn < end &&
           QByteArrayView(data + next, memberColumn) == QByteArrayView("        ") &&
           !isWhitespace(data[next + memberColumn]);
}

bool RecordLines::endsARecordsMember(qsizetype lineStart) const {
    const char* const data = m_bytes.data();
    if (lineStart <= 0) {
        return false;
    }
    qsizetype previous = lineStart - 1;
    while (previous > 0 && data[previous - 1] != '\n') {
        --previous;
    }
    const QByteArrayView line(data + previous, lineStart - 1 - previous);
    return line.size() > memberColumn && line.first(memberColumn) == QByteArrayView("        ") &&
           !isWhitespace(line.at(memberColumn));
}

bool RecordLines::onlySeparators(qsizetype from, qsizetype to) const {
    for (qsizetype at = from; at < to; ++at) {
        const char c = m_bytes.data()[at];
        if (!isWhitespace(c) && c != ',' && c != '[' && c != ']') {
            return false;
        }
    }
    return true;
}

RecordLines::Offered RecordLines::offer(qsizetype start, qsizetype end) {
    std::optional<QJsonValue> value =
        JSONArrayReader::parseElement(std::string_view(m_bytes.data() + start, size_t(end - start)));
    if (!value) {
        return Offered::unreadable;
    }
    if (!value->isObject() || value->toObject().isEmpty()) {
        return Offered::notARecord;
    }
    // Nothing before a record handed on is read again.
    m_bytes.releaseBefore(start);
    if (!m_take(*std::move(value), QByteArrayView(m_bytes.data() + start, end - start))) {
        m_stopped = true;
    }
    return Offered::handedOn;
}

} // namespace corvalo
