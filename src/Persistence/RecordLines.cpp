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
    // The first record's line may be damaged beyond its brace.
    return QByteArrayView(bytes.data() + start, bytes.size() - start).startsWith("[\n    {");
}

RecordLines::RecordLines(FileBytes& bytes, const JSONArrayReader::Take& take)
    : m_bytes(bytes), m_take(take), m_scan(bytes.data(), bytes.size()) {}

bool RecordLines::read(qsizetype from) {
    m_allowance = 4 * m_bytes.size() + 4096;
    const char* const data = m_bytes.data();
    const qsizetype size = m_bytes.size();
    // The brace of the opening line of the record being read, or -1; where the bytes
    // outside any record began.
    qsizetype opening = -1;
    qsizetype outsideFrom = from;
    for (qsizetype lineStart = from; lineStart < size && !m_stopped;) {
        const auto* lineBreak = static_cast<const char*>(std::memchr(data + lineStart, '\n', size_t(size - lineStart)));
        const qsizetype lineEnd = lineBreak ? lineBreak - data : size;
        const qsizetype brace = lineStart + braceColumn;
        switch (lineKind(data, lineStart, lineEnd)) {
        case Line::opening:
            // An opening line before the last one closed: that record lost its end.
            if (opening >= 0) {
                salvage(opening, lineStart, -1);
            } else if (!onlySeparators(outsideFrom, lineStart)) {
                salvage(outsideFrom, lineStart, -1);
            }
            opening = brace;
            break;
        case Line::closing:
            if (opening < 0 || offer(opening, brace + 1) != Offered::handedOn) {
                salvage(opening >= 0 ? opening : outsideFrom, brace + 1, brace);
            }
            opening = -1;
            outsideFrom = brace + 1;
            break;
        case Line::other:
            break;
        }
        lineStart = lineEnd + 1;
    }
    if (!m_stopped) {
        if (opening >= 0) {
            salvage(opening, size, -1); // cut short inside a record
        } else if (!onlySeparators(outsideFrom, size)) {
            salvage(outsideFrom, size, -1);
        }
    }
    return !m_stopped;
}

void RecordLines::salvage(qsizetype from, qsizetype to, qsizetype closingBrace) {
    const qsizetype searched = salvageAtTheRecordsIndentation(from, to);
    if (closingBrace < 0 || m_stopped) {
        return;
    }
    // The record the closing line ends lost its opening line: its brace is the one from
    // which an object is whole up to that line. (An object nested in a record that lost its
    // own end to the damage may be whole up to it too: its last member is deeper.)
    const char* const data = m_bytes.data();
    if (!endsARecordsMember(closingBrace - braceColumn)) {
        return;
    }
    const qsizetype end = closingBrace + 1;
    for (qsizetype at = searched; at < closingBrace && !m_stopped;) {
        const auto* brace = static_cast<const char*>(std::memchr(data + at, '{', size_t(closingBrace - at)));
        if (!brace) {
            return;
        }
        const qsizetype start = brace - data;
        if (!spend(end - start)) {
            return;
        }
        const JSONValueScan::Result scanned = m_scan.scan(start, end);
        if (scanned.whole && scanned.end == end) {
            if (offer(start, end) != Offered::unreadable) {
                return;
            }
            at = start + 1;
        } else {
            // An object whole before the closing line is a part of what the damage left; what
            // lies in it is too.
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
            QByteArrayView(data + lineStart, braceColumn) == recordIndentation && spend(to - brace)) {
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

bool RecordLines::spend(qsizetype bytes) {
    if (bytes > m_allowance) {
        return false;
    }
    m_allowance -= bytes;
    return true;
}

} // namespace corvalo
