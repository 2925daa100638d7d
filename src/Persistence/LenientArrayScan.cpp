#include "Persistence/LenientArrayScan.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace corvalo {

namespace {

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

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
    for (;;) {
        if (atEnd() && m_elementStart >= 0 && m_element == Element::strayIfRefused) {
            readAgainAfterStrayBracket(); // it never closed
        }
        if (atEnd() || m_stopped) {
            break;
        }
        if (m_position == m_rescanEnd) {
            // The quote a string was taken to end at opens the next one.
            m_rescanEnd = -1;
            openString(m_position + 1);
            continue;
        }
        const char c = at(m_position);
        if (isWhitespace(c)) {
            ++m_position;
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
        Element element = Element::handedOn;
        if (std::exchange(m_afterStrayColon, false)) {
            element = Element::dropped;
        } else if (opener == '[') {
            if (!m_whole) {
                damaged(); // the elements are objects: a stray bracket
                ++m_position;
                return;
            }
            element = Element::strayIfRefused;
        }
        if (!m_elementDue || m_arrayClosedAt >= 0) {
            damaged(); // a comma lost between two elements, or an element after the array's end
        }
        startElement(element);
    } else {
        Level& level = m_levels.back();
        if (level.closer == '}' && level.expect != Expect::value) {
            damaged();
            if (opener == '{') {
                // An object where a key is due: the element before it lost its end, and a new
                // element starts here. (A value in an object only ever follows a colon.)
                m_levels.clear();
                startElement(Element::handedOn);
            }
        } else if (level.expect == Expect::next) {
            damaged(); // a comma lost between two values of an array
        }
        if (!m_levels.empty()) {
            m_levels.back().expect = Expect::next;
        }
    }
    m_levels.push_back(Level{opener == '{' ? '}' : ']', opener == '{' ? Expect::key : Expect::value});
    ++m_position;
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
    const auto closed = std::find_if(m_levels.rbegin(), m_levels.rend(),
                                     [&](const Level& level) { return level.closer == closer; });
    if (closed == m_levels.rend()) {
        damaged(); // a stray bracket inside an element
        ++m_position;
        return;
    }
    if (closed != m_levels.rbegin()) {
        damaged(); // the brackets of the values inside it were lost: they end here too
    }
    m_levels.erase(std::prev(closed.base()), m_levels.end());
    ++m_position;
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
    m_element = element;
    m_elementDue = false;
    m_afterComma = false;
}

void LenientArrayScan::readAgainAfterStrayBracket() {
    damaged();
    m_levels.clear();
    m_position = std::exchange(m_elementStart, -1) + 1;
    m_elementDue = true;
    m_stringClose = -1;
    m_rescanEnd = -1;
}

void LenientArrayScan::finishElement(qsizetype end) {
    if (m_element == Element::dropped) {
        m_elementStart = -1;
        damaged();
        return;
    }
    const qsizetype start = m_elementStart;
    const std::string_view raw(m_bytes.data() + start, size_t(end - start));
    std::optional<QJsonValue> value = parseElement(raw);
    if (!value && m_element == Element::strayIfRefused) {
        readAgainAfterStrayBracket();
        return;
    }
    m_elementStart = -1;
    if (!value) {
        damaged();
        return;
    }
    // Nothing before an element handed on is read again.
    m_bytes.releaseBefore(start);
    if (!m_take(*std::move(value), QByteArrayView(raw.data(), qsizetype(raw.size())))) {
        m_stopped = true;
    }
}

} // namespace corvalo
