#include "Persistence/JSONArrayReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <simdjson.h>

#include <optional>
#include <string_view>
#include <vector>

namespace corvalo {

namespace {

namespace ondemand = simdjson::ondemand;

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

std::optional<QJsonValue> parseRaw(std::string_view raw) {
    return !raw.empty() && (raw.front() == '{' || raw.front() == '[') ? parseContainer(raw)
                                                                      : parseScalar(raw);
}

// An element the on-demand parser found, with its JSON.
struct Found {
    std::optional<QJsonValue> value;
    std::string_view raw;
};

Found parseElement(ondemand::value& element) {
    ondemand::json_type type;
    if (element.type().get(type)) {
        return {};
    }
    std::string_view raw;
    switch (type) {
    case ondemand::json_type::object: {
        ondemand::object object;
        if (element.get_object().get(object) || object.raw_json().get(raw)) {
            return {};
        }
        return {parseContainer(raw), raw};
    }
    case ondemand::json_type::array: {
        ondemand::array array;
        if (element.get_array().get(array) || array.raw_json().get(raw)) {
            return {};
        }
        return {parseContainer(raw), raw};
    }
    default:
        raw = element.raw_json_token();
        return {parseScalar(raw), raw};
    }
}

JSONArrayReader::Outcome notAnArray(const FileBytes& bytes) {
    // Rare (a list file is an array): whether it is JSON at all is left to the one parser.
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return document.isObject() ? JSONArrayReader::Outcome::notArray : JSONArrayReader::Outcome::notJSON;
}

// The element-by-element reading that never gives up at the first fault: it finds each
// element's end by its brackets and strings alone, has QJsonDocument parse it, and after
// damage goes on at the next element the file's own layout shows. It serves every
// document the fast reader refuses: what QJsonDocument takes and the fast reader does not
// (raw control characters in strings, lenient escapes and numbers), and damaged files.
class LenientScan {
public:
    LenientScan(FileBytes& bytes, const JSONArrayReader::Take& take) : m_bytes(bytes), m_take(take) {}

    // From `position`: the start of the document, or just after an element already handed on.
    JSONArrayReader::Outcome read(qsizetype position, bool afterElement) {
        m_position = position;
        if (!afterElement) {
            skipWhitespace();
            if (atEnd()) {
                return JSONArrayReader::Outcome::notJSON;
            }
            if (at(m_position) != '[') {
                return notAnArray(m_bytes);
            }
            ++m_position;
            skipWhitespace();
            if (!atEnd() && at(m_position) == ']') {
                ++m_position;
                return finish();
            }
        }
        bool expectElement = !afterElement;
        for (;;) {
            skipWhitespace();
            if (atEnd()) {
                return JSONArrayReader::Outcome::notJSON; // cut short
            }
            if (!expectElement) {
                const char next = at(m_position);
                if (next == ',') {
                    ++m_position;
                    expectElement = true;
                    continue;
                }
                if (next == ']') {
                    ++m_position;
                    return finish();
                }
                m_whole = false;
                // A lost comma: the next element starts right here.
                if (next != '{' && !resync(m_position)) {
                    return JSONArrayReader::Outcome::notJSON;
                }
                expectElement = true;
                continue;
            }
            const qsizetype start = m_position;
            noteIndentation(start);
            // Once the document is known to be damaged, no element runs past the next
            // element start: a quote lost in one element cannot swallow the rest.
            qsizetype limit = m_bytes.size();
            if (!m_whole) {
                const qsizetype next = nextElementStart(start + 1);
                limit = next < 0 ? limit : next;
            }
            const qsizetype end = valueEnd(start, limit);
            const std::string_view raw = end > start
                                             ? std::string_view(m_bytes.data() + start, size_t(end - start))
                                             : std::string_view();
            std::optional<QJsonValue> value = end > start ? parseRaw(raw) : std::nullopt;
            if (!value) {
                m_whole = false;
                if (!resync(start + 1)) {
                    return JSONArrayReader::Outcome::notJSON;
                }
                continue;
            }
            m_bytes.releaseBefore(start);
            if (!m_take(*std::move(value), QByteArrayView(raw.data(), qsizetype(raw.size())))) {
                return JSONArrayReader::Outcome::stopped;
            }
            m_position = end;
            expectElement = false;
        }
    }

private:
    char at(qsizetype position) const { return m_bytes.data()[position]; }
    bool atEnd() const { return m_position >= m_bytes.size(); }
    static bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    void skipWhitespace() {
        while (!atEnd() && isWhitespace(at(m_position))) {
            ++m_position;
        }
    }

    JSONArrayReader::Outcome finish() {
        skipWhitespace();
        return m_whole && atEnd() ? JSONArrayReader::Outcome::read : JSONArrayReader::Outcome::notJSON;
    }

    // Where the value starting at `start` ends (one past its last byte), or -1 when its
    // brackets do not close before `size`.
    qsizetype valueEnd(qsizetype start, qsizetype size) const {
        const char first = at(start);
        if (first != '{' && first != '[' && first != '"') {
            qsizetype end = start;
            while (end < size && !isWhitespace(at(end)) && at(end) != ',' && at(end) != ']' &&
                   at(end) != '}') {
                ++end;
            }
            return end;
        }
        std::vector<char> closers;
        bool inString = false;
        for (qsizetype index = start; index < size; ++index) {
            const char c = at(index);
            if (inString) {
                if (c == '\\') {
                    ++index;
                } else if (c == '"') {
                    inString = false;
                    if (closers.empty()) {
                        return index + 1;
                    }
                }
                continue;
            }
            switch (c) {
            case '"':
                inString = true;
                break;
            case '{':
                closers.push_back('}');
                break;
            case '[':
                closers.push_back(']');
                break;
            case '}':
            case ']':
                if (closers.empty() || closers.back() != c) {
                    return -1;
                }
                closers.pop_back();
                if (closers.empty()) {
                    return index + 1;
                }
                break;
            default:
                break;
            }
        }
        return -1;
    }

    // The whitespace a line starts with before the first element: the program writes
    // every element at the start of a line with that indentation.
    void noteIndentation(qsizetype start) {
        if (m_indentation) {
            return;
        }
        qsizetype lineStart = start;
        while (lineStart > 0 && (at(lineStart - 1) == ' ' || at(lineStart - 1) == '\t')) {
            --lineStart;
        }
        if (lineStart > 0 && at(lineStart - 1) == '\n') {
            m_indentation = QByteArray(m_bytes.data() + lineStart, start - lineStart);
        } else {
            m_indentation = QByteArray(); // no layout to go by
            m_hasLayout = false;
        }
    }

    // The next element start at or after `from`: an opening brace after a comma, at the
    // start of a line with the elements' indentation (an element's own nested objects are
    // indented deeper). -1 when there is none.
    qsizetype nextElementStart(qsizetype from) const {
        const QByteArrayView document(m_bytes.data(), m_bytes.size());
        const QByteArray opening = m_hasLayout ? '\n' + m_indentation.value_or(QByteArray()) + '{' : "{";
        for (qsizetype found = document.indexOf(opening, from); found >= 0;
             found = document.indexOf(opening, found + 1)) {
            qsizetype before = found;
            while (before > 0 && isWhitespace(at(before - 1))) {
                --before;
            }
            if (before > 0 && at(before - 1) == ',') {
                return found + opening.size() - 1;
            }
        }
        return -1;
    }

    bool resync(qsizetype from) {
        const qsizetype next = nextElementStart(from);
        if (next < 0) {
            return false;
        }
        m_position = next;
        return true;
    }

    FileBytes& m_bytes;
    const JSONArrayReader::Take& m_take;
    qsizetype m_position = 0;
    bool m_whole = true;
    std::optional<QByteArray> m_indentation;
    bool m_hasLayout = true;
};

} // namespace

JSONArrayReader::Outcome JSONArrayReader::read(FileBytes& bytes, const Take& take) {
    // QJsonDocument skips a byte order mark; the on-demand parser leaves that to its caller.
    qsizetype start = 0;
    if (bytes.size() >= 3 && std::string_view(bytes.data(), 3) == "\xEF\xBB\xBF") {
        start = 3;
    }
    // Where the lenient reading takes over when the fast one stops: just after the last
    // element handed on, or at the start.
    qsizetype handedEnd = -1;
    const auto readRest = [&] {
        return handedEnd < 0 ? LenientScan(bytes, take).read(start, false)
                             : LenientScan(bytes, take).read(handedEnd, true);
    };
    // Indexes the whole document's structure first (a few bytes per bracket, comma, colon
    // and value), then parses nothing but what is asked for, in order. It is strict: it
    // refuses what QJsonDocument takes (a raw control character inside a string), and
    // a damaged document; the lenient reading then goes on from where it stopped.
    ondemand::parser parser;
    ondemand::document document;
    const auto input = simdjson::padded_string_view(bytes.data() + start, size_t(bytes.size() - start),
                                                    size_t(bytes.capacity() - start));
    if (parser.iterate(input).get(document)) {
        return readRest();
    }
    ondemand::json_type type;
    if (document.type().get(type)) {
        return readRest();
    }
    if (type != ondemand::json_type::array) {
        return notAnArray(bytes);
    }
    ondemand::array array;
    if (document.get_array().get(array)) {
        return readRest();
    }
    for (auto field : array) {
        ondemand::value element;
        if (field.get(element)) {
            return readRest();
        }
        // Neither reading looks back before the end of the last element handed on.
        if (handedEnd > 0) {
            bytes.releaseBefore(handedEnd);
        }
        Found found = parseElement(element);
        if (!found.value) {
            return readRest();
        }
        if (!take(*std::move(found.value), QByteArrayView(found.raw.data(), qsizetype(found.raw.size())))) {
            return Outcome::stopped;
        }
        handedEnd = found.raw.data() + found.raw.size() - bytes.data();
    }
    const char* rest = nullptr;
    if (!document.current_location().get(rest)) {
        return Outcome::notJSON; // something after the array
    }
    return Outcome::read;
}

} // namespace corvalo
