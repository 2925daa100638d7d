#include "Persistence/LenientArrayScan.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace corvalo {

namespace {

bool endsWord(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case ',':
    case ':':
    case '[':
    case ']':
    case '{':
    case '}':
    case '"':
        return true;
    default:
        return false;
    }
}

// An object or array element parsed on its own. (QJsonDocument takes nothing else.)
std::optional<QJsonValue> parseContainer(std::string_view raw) {
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(raw.data(), qsizetype(raw.size())), &error);
    if (error.error != QJsonParseError::NoError) {
        return std::nullopt;
    }
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// A number, string, true, false or null element, parsed as the one element of an array.
std::optional<QJsonValue> parseScalar(std::string_view raw) {
    QByteArray wrapped;
    wrapped.reserve(qsizetype(raw.size()) + 2);
    wrapped.append('[').append(raw.data(), qsizetype(raw.size())).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        return std::nullopt;
    }
    return document.array().at(0);
}

} // namespace

std::optional<QJsonValue> LenientArrayScan::parseElement(std::string_view raw) {
    return !raw.empty() && (raw.front() == '{' || raw.front() == '[') ? parseContainer(raw)
                                                                      : parseScalar(raw);
}

JSONArrayReader::Outcome LenientArrayScan::read(qsizetype position, bool afterElement) {
    m_position = position;
    m_arrayOpen = afterElement;
    m_elementDue = !afterElement;
    m_lineStart = afterElement ? -1 : position;
    m_readAgainAllowance = 2 * m_bytes.size();
    while (!m_stopped) {
        if (atEnd()) {
            if (readsOnAfterTheEnd()) {
                continue;
            }
            break;
        }
        const char c = at(m_position);
        if (isWhitespace(c)) {
            if (c == '\n') {
                m_lineStart = m_position + 1;
            }
            ++m_position;
            continue;
        }
        m_tokenLineStart = std::exchange(m_lineStart, -1);
        m_endedArrayFrom = -1;
        if (m_position == m_rescanEnd) {
            // The quote a string was taken to end at opens the next one.
            m_rescanEnd = -1;
            openString(m_position + 1);
            continue;
        }
        switch (c) {
        case '"':
            quote();
            break;
        case '{':
        case '[':
            open(c);
            break;
        case '}':
        case ']':
            close(c);
            break;
        case ',':
            comma();
            break;
        case ':':
            colon();
            break;
        default:
            word();
            break;
        }
    }
    if (m_stopped) {
        return JSONArrayReader::Outcome::stopped;
    }
    // Cut short: in an element, or before the array's end.
    if (m_elementStart >= 0 || m_arrayClosedAt < 0) {
        damaged();
    }
    return m_whole ? JSONArrayReader::Outcome::read : JSONArrayReader::Outcome::notJSON;
}

bool LenientArrayScan::readsOnAfterTheEnd() {
    if (m_heldFrom >= 0) {
        settleHeldArray();
        return true;
    }
    if (m_elementStart < 0) {
        return false;
    }
    // An array element that never closed began with a stray bracket.
    if (m_element == Element::mayBeStray) {
        return readAgainAfter(m_elementStart);
    }
    const qsizetype swallowing = swallowingArray();
    if (swallowing >= 0) {
        return readAgainAfter(swallowing);
    }
    // An array ended just before the end with no damage in it: the file was cut short just
    // after it, or it swallowed records. Else the element swallowed them some other way.
    return (m_endedArrayFrom >= 0 && readAgainForRecords(m_endedArrayFrom)) ||
           readAgainForRecords(m_elementStart);
}

bool LenientArrayScan::readAgainForRecords(qsizetype start) {
    // What the element holds is its own, or records it swallowed: the records' shape tells
    // them from the element's own objects.
    if (!m_shape.isKnown() || !readAgainAfter(start)) {
        return false;
    }
    m_onlyRecordShaped = true;
    return true;
}

qsizetype LenientArrayScan::swallowingArray() const {
    // An array of the element that never closed, or that took the array's end for its
    // own, swallowed what followed the damage in it: the elements after the damage are read
    // again from just after its start. Without damage since it opened, in an element that
    // began where the document was still whole, the file was only cut short inside the
    // element, and what the array holds is the element's own.
    const auto heldDamage = [&](qsizetype start) { return m_elementAfterDamage || start <= m_lastDamageAt; };
    for (const Level& level : m_levels) {
        if (level.closer == ']' && heldDamage(level.start)) {
            return level.start;
        }
    }
    return m_endedArrayFrom >= 0 && heldDamage(m_endedArrayFrom) ? m_endedArrayFrom : -1;
}

void LenientArrayScan::settleHeldArray() {
    const qsizetype held = std::exchange(m_heldFrom, -1);
    m_readAgainAllowance = m_allowanceWhenHeld;
    // A stray opening bracket leaves the array's own end to close the held array, so the
    // array is still open at the end.
    if (m_elementStart >= 0 || m_arrayClosedAt < 0) {
        m_arrayClosedAt = -1;
        readAgainAfter(held); // the first reading again: always allowed
        return;
    }
    // The array is an element like any other, and so is every later one.
    m_arraysAreElements = true;
    restartAt(held);
    m_arrayClosedAt = -1;
    m_whole = true;
}

bool LenientArrayScan::readAgainAfter(qsizetype start) {
    const qsizetype again = m_position - start;
    if (again > m_readAgainAllowance) {
        return false;
    }
    m_readAgainAllowance -= again;
    damaged();
    restartAt(start + 1);
    return true;
}

void LenientArrayScan::restartAt(qsizetype position) {
    clearLevels();
    m_position = position;
    m_elementStart = -1;
    m_elementDue = true;
    m_afterComma = false;
    m_afterStrayColon = false;
    m_stringClose = -1;
    m_rescanEnd = -1;
    m_endedArrayFrom = -1;
    m_lineStart = -1;
}

qsizetype LenientArrayScan::stringEnd(qsizetype from) const {
    const char* const data = m_bytes.data();
    const qsizetype size = m_bytes.size();
    for (qsizetype index = from; index < size; ++index) {
        const char c = data[index];
        if (c == '\\') {
            ++index;
        } else if (c == '"') {
            return index;
        }
    }
    return -1;
}

qsizetype LenientArrayScan::wordEnd(qsizetype from) const {
    qsizetype end = from + 1;
    while (end < m_bytes.size() && end != m_rescanEnd && !endsWord(at(end))) {
        ++end;
    }
    return end;
}

// A string whose text starts at `contentStart`, the quote before it read or lost.
void LenientArrayScan::openString(qsizetype contentStart) {
    const qsizetype close = stringEnd(contentStart);
    if (close < 0) {
        m_position = m_bytes.size(); // cut short inside a string
        return;
    }
    if (m_levels.empty()) {
        const bool element = isElementDue();
        topLevelWord(close + 1);
        if (!element) {
            m_stringOpen = contentStart - 1;
            m_stringClose = close;
        }
        return;
    }
    Expect& expect = m_levels.back().expect;
    if (expect == Expect::key) {
        expect = Expect::colon;
    } else if (expect == Expect::value) {
        expect = Expect::next;
    } else {
        damaged(); // two strings in a row: a colon or comma lost
    }
    m_stringOpen = contentStart - 1;
    m_stringClose = close;
    m_position = close + 1;
}

void LenientArrayScan::quote() {
    if (m_rescanEnd >= 0) {
        // Inside text read again as structure: this quote was escaped.
        damaged();
        ++m_position;
        return;
    }
    openString(m_position + 1);
}

void LenientArrayScan::open(char opener) {
    m_stringClose = -1;
    if (m_levels.empty()) {
        if (!m_arrayOpen) {
            m_arrayOpen = true;
            if (opener == '[') {
                ++m_position;
                return;
            }
            damaged(); // the array's opening bracket is lost: its first element starts here
        }
        if (opener == '[' && m_arrayClosedAt >= 0) {
            // A second array after the first: its elements are read on as the first's.
            damaged();
            m_arrayClosedAt = -1;
            m_elementDue = true;
            m_afterComma = false;
            m_afterStrayColon = false;
            ++m_position;
            return;
        }
        Element element = Element::handedOn;
        const bool afterStrayColon = std::exchange(m_afterStrayColon, false);
        if (opener == '[' && !afterStrayColon && (!m_whole || !m_elementDue)) {
            // The elements are objects: a stray bracket (or a comma lost before it).
            damaged();
            ++m_position;
            return;
        }
        if (afterStrayColon) {
            element = Element::dropped;
        } else if (opener == '[') {
            element = Element::mayBeStray;
        }
        if (!m_elementDue || m_arrayClosedAt >= 0) {
            damaged(); // a comma lost between two elements, or an element after the array's end
        }
        if (opener == '{') {
            learnRecordIndentation();
        }
        startElement(element);
    } else {
        if (opener == '{') {
            m_elementHoldsObject = true;
        }
        Level& level = m_levels.back();
        if (opener == '{' && m_element != Element::mayBeStray && isAtRecordIndentation()) {
            // A record where the program starts one: the element before it lost its end,
            // whether or not the damage showed before. (In an array whose bracket may be
            // stray, it is one of the records the array holds.)
            damaged();
            clearLevels();
            startElement(Element::handedOn);
        } else if (level.closer == '}' && level.expect != Expect::value) {
            damaged();
            if (opener == '{') {
                // An object where a key is due: the element before it lost its end, and a new
                // element starts here. (A value in an object only ever follows a colon.)
                clearLevels();
                startElement(Element::handedOn);
            }
        } else if (level.expect == Expect::next) {
            damaged(); // a comma lost between two values of an array
        }
        if (!m_levels.empty()) {
            m_levels.back().expect = Expect::next;
        }
    }
    pushLevel(opener);
    ++m_position;
}

void LenientArrayScan::learnRecordIndentation() {
    if (m_indentationFixed || m_tokenLineStart < 0) {
        return;
    }
    // An inner object of a damaged record can stand where an element starts, deeper than the
    // records; a later record, undamaged, lies shallower than any object inside one.
    const qsizetype width = m_position - m_tokenLineStart;
    if (!m_recordIndentation || width < m_recordIndentation->size()) {
        m_recordIndentation = QByteArray(m_bytes.data() + m_tokenLineStart, width);
    }
}

bool LenientArrayScan::isAtRecordIndentation() const {
    // Records that start their lines unindented give no object inside them away: the
    // program indents its records.
    return m_tokenLineStart >= 0 && m_recordIndentation && !m_recordIndentation->isEmpty() &&
           QByteArrayView(m_bytes.data() + m_tokenLineStart, m_position - m_tokenLineStart) ==
               QByteArrayView(*m_recordIndentation);
}

void LenientArrayScan::pushLevel(char opener) {
    const bool object = opener == '{';
    m_levels.push_back(Level{m_position, object ? '}' : ']', object ? Expect::key : Expect::value});
    ++(object ? m_openObjects : m_openArrays);
}

void LenientArrayScan::popLevels(std::size_t count) {
    for (std::size_t index = 0; index < count; ++index) {
        --(m_levels.back().closer == '}' ? m_openObjects : m_openArrays);
        m_levels.pop_back();
    }
}

void LenientArrayScan::clearLevels() {
    m_levels.clear();
    m_openObjects = 0;
    m_openArrays = 0;
}

void LenientArrayScan::close(char closer) {
    m_stringClose = -1;
    m_afterStrayColon = false;
    if (m_levels.empty()) {
        if (closer == ']' && m_arrayOpen && m_arrayClosedAt < 0 && !m_afterComma) {
            m_arrayClosedAt = m_position;
        } else {
            // A stray bracket between elements, a comma before the end, or a second end:
            // what follows is read on as elements of the array.
            damaged();
        }
        ++m_position;
        return;
    }
    // How many levels it ends, counted from the innermost; 0 when it is a stray byte. The
    // search only runs when a level of its kind is open, and every level it passes is
    // ended: each level is looked at once, whatever the depth.
    std::size_t ended = 0;
    if ((closer == '}' ? m_openObjects : m_openArrays) > 0) {
        ended = 1;
        while (m_levels[m_levels.size() - ended].closer != closer) {
            ++ended;
        }
    }
    ++m_position;
    if (ended == 0) {
        damaged(); // a stray bracket inside an element
        return;
    }
    if (ended > 1 || !m_levels.back().mayClose()) {
        // The brackets of the values inside it were lost, and they end here too; or a key or
        // value before it was lost.
        damaged();
    }
    if (closer == ']') {
        m_endedArrayFrom = m_levels[m_levels.size() - ended].start;
    }
    popLevels(ended);
    if (m_levels.empty()) {
        finishElement(m_position);
    }
}

void LenientArrayScan::comma() {
    m_stringClose = -1;
    m_afterStrayColon = false;
    ++m_position;
    if (m_levels.empty()) {
        if (m_elementDue || m_arrayClosedAt >= 0) {
            damaged();
        }
        m_elementDue = true;
        m_afterComma = true;
        return;
    }
    Level& level = m_levels.back();
    if (level.expect != Expect::next) {
        damaged();
    }
    level.expect = level.closer == '}' ? Expect::key : Expect::value;
    level.holdsComma = true;
}

void LenientArrayScan::colon() {
    m_stringClose = -1;
    m_afterStrayColon = m_levels.empty();
    ++m_position;
    if (m_levels.empty() || m_levels.back().closer != '}' || m_levels.back().expect != Expect::colon) {
        damaged();
    }
    if (!m_levels.empty() && m_levels.back().closer == '}') {
        m_levels.back().expect = Expect::value;
    }
}

void LenientArrayScan::word() {
    const qsizetype end = wordEnd(m_position);
    if (m_stringClose >= 0 && (m_levels.empty() || m_levels.back().expect == Expect::colon ||
                               m_levels.back().expect == Expect::next)) {
        // A word right after a string: the quote that string was taken to end at opened the
        // next one, and its own end was lost. Its text is read again as structure, up to
        // that quote.
        damaged();
        m_rescanEnd = m_stringClose;
        m_stringClose = -1;
        m_position = m_stringOpen + 1;
        return;
    }
    m_stringClose = -1;
    if (m_levels.empty()) {
        topLevelWord(end);
        return;
    }
    Level& level = m_levels.back();
    if (level.expect == Expect::value) {
        level.expect = Expect::next; // a number or literal: QJsonDocument judges it
        m_position = end;
        return;
    }
    damaged();
    if (level.closer == '}' && level.expect == Expect::key && m_rescanEnd < 0) {
        // A key whose opening quote was lost: it runs to the next quote.
        openString(m_position);
        return;
    }
    m_position = end;
}

bool LenientArrayScan::isElementDue() const {
    return m_arrayOpen && m_elementDue && m_arrayClosedAt < 0 && m_whole;
}

// A string, number or literal outside any element: an element of its own, or a stray word.
void LenientArrayScan::topLevelWord(qsizetype end) {
    m_afterStrayColon = false;
    if (!isElementDue()) {
        m_position = end;
        damaged();
        return;
    }
    startElement(Element::handedOn);
    m_position = end;
    finishElement(end);
}

void LenientArrayScan::startElement(Element element) {
    m_elementStart = m_position;
    m_elementAfterDamage = !m_whole;
    m_element = element;
    m_elementHoldsObject = false;
    m_elementDue = false;
    m_afterComma = false;
}

void LenientArrayScan::finishElement(qsizetype end) {
    if (m_element == Element::dropped) {
        m_elementStart = -1;
        damaged();
        return;
    }
    const qsizetype start = m_elementStart;
    if (m_heldFrom >= 0 && m_element != Element::mayBeStray) {
        m_elementStart = -1; // behind the held array: parsed once it is settled
        return;
    }
    const std::string_view raw(m_bytes.data() + start, size_t(end - start));
    std::optional<QJsonValue> value = parseElement(raw);
    if (m_element == Element::mayBeStray && !value && readAgainAfter(start)) {
        return;
    }
    m_elementStart = -1;
    if (!value) {
        damaged();
        return;
    }
    if (m_element == Element::mayBeStray && m_elementHoldsObject && m_whole && !m_arraysAreElements &&
        m_heldFrom < 0) {
        // Objects where the records stand: held until the end shows whether the array's
        // bracket was stray.
        m_heldFrom = start;
        m_allowanceWhenHeld = m_readAgainAllowance;
        return;
    }
    if (m_heldFrom >= 0) {
        return; // behind the held array
    }
    if (m_onlyRecordShaped && !m_shape.fits(*value)) {
        damaged();
        return;
    }
    m_shape.learn(*value);
    // Nothing before an element handed on is read again.
    m_bytes.releaseBefore(start);
    if (!m_take(*std::move(value), QByteArrayView(raw.data(), qsizetype(raw.size())))) {
        m_stopped = true;
    }
}

} // namespace corvalo
