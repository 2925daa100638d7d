#include "Persistence/JSONValueScan.h"

#include "Persistence/JSONArrayReader.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace corvalo {

namespace {

bool endsWord(char c) {
    return QByteArrayView(" \t\n\r,:[]{}\"").contains(c);
}

// A literal, or what may be a number: QJsonDocument judges the number itself.
bool isWord(QByteArrayView word) {
    if (word == "true" || word == "false" || word == "null") {
        return true;
    }
    constexpr QByteArrayView digits = "0123456789";
    const auto inNumber = [&](char c) { return digits.contains(c) || QByteArrayView(".eE+-").contains(c); };
    return !word.isEmpty() && (digits.contains(word.front()) || word.front() == '-' || word.front() == '.') &&
           std::all_of(word.begin(), word.end(), inNumber);
}

// The length of the UTF-8 sequence at `at` (a byte of 0x80 or more), or 0 when it is none:
// overlong forms, surrogates and code points past U+10FFFF are none, as QJsonDocument has it.
qsizetype utf8SequenceLength(const unsigned char* bytes, qsizetype at, qsizetype to) {
    const unsigned char lead = bytes[at];
    const qsizetype length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
    if (length == 0 || at + length > to) {
        return 0;
    }
    const unsigned char second = bytes[at + 1];
    // The second byte's range is narrower after the leads that could spell an overlong form,
    // a surrogate or a code point too large.
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high) {
        return 0;
    }
    for (qsizetype index = 2; index < length; ++index) {
        if ((bytes[at + index] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

qsizetype firstRefusedText(const char* data, qsizetype from, qsizetype to) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype at = from; at < to;) {
        // Plain ASCII but for backslashes, eight bytes at a time.
        if (at + 8 <= to) {
            std::uint64_t word;
            std::memcpy(&word, bytes + at, sizeof word);
            constexpr std::uint64_t ones = 0x0101010101010101;
            const std::uint64_t backslashes = word ^ (ones * '\\');
            if ((word & (ones * 0x80)) == 0 && ((backslashes - ones) & ~backslashes & (ones * 0x80)) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char byte = bytes[at];
        if (byte == '\\') {
            if (at + 1 < to && bytes[at + 1] == 'u' &&
                !(at + 5 < to && std::all_of(data + at + 2, data + at + 6, isHexDigit))) {
                return at;
            }
            at += 2;
        } else if (byte >= 0x80) {
            const qsizetype length = utf8SequenceLength(bytes, at, to);
            if (length == 0) {
                return at;
            }
            at += length;
        } else {
            ++at;
        }
    }
    return -1;
}

JSONValueScan::StringEnd JSONValueScan::stringEnd(qsizetype from, qsizetype limit) {
    // The bytes a string's text stops at: the rest is skipped a byte at a time, fast.
    static constexpr auto stops = [] {
        std::array<bool, 256> table{};
        for (const unsigned char c : {'\\', '"', '{', '\0'}) {
            table[c] = true;
        }
        return table;
    }();
    for (qsizetype index = from; index < limit; ++index) {
        if (!stops[static_cast<unsigned char>(m_data[index])]) {
            continue;
        }
        switch (m_data[index]) {
        case '\\':
            // No escape takes a brace: one after a backslash is where a lost part of the
            // string ended.
            if (++index < limit && m_data[index] == '{' && m_noting) {
                m_bracesInStrings.push_back(index);
            }
            break;
        case '"':
            return {true, index};
        case '\0':
            // JSON writers escape control characters: zeroed bytes are damage.
            if (m_firstZero < 0) {
                m_firstZero = index;
            }
            break;
        case '{':
            if (m_noting) {
                m_bracesInStrings.push_back(index);
            }
            break;
        default:
            break;
        }
    }
    return {false, limit};
}

qsizetype JSONValueScan::wordEnd(qsizetype from, qsizetype limit) const {
    qsizetype end = from + 1;
    while (end < limit && !endsWord(m_data[end])) {
        ++end;
    }
    return end;
}

const std::vector<JSONValueScan::Object>& JSONValueScan::innerObjects() {
    if (!m_objectsSorted) {
        std::sort(m_objects.begin(), m_objects.end(),
                  [](const Object& a, const Object& b) { return a.start < b.start; });
        m_objectsSorted = true;
    }
    return m_objects;
}

JSONValueScan::Result JSONValueScan::scan(qsizetype start, qsizetype limit, bool noting) {
    m_noting = noting;
    m_objects.clear();
    m_objectsSorted = true;
    m_bracesInStrings.clear();
    m_open.clear();
    m_firstZero = -1;
    limit = std::min(limit, m_size);
    Due due = Due::value;
    qsizetype at = start;
    bool valueEnded = false;
    const auto close = [&] {
        if (m_open.back().objectStart >= 0) {
            m_objects.push_back({m_open.back().objectStart, at + 1});
            m_objectsSorted = false;
        }
        m_open.pop_back();
        ++at;
        valueEnded = true;
    };
    while (true) {
        at = afterWhitespace(m_data, at, limit);
        if (at >= limit) {
            return {false, limit};
        }
        const char c = m_data[at];
        valueEnded = false;
        switch (due) {
        case Due::valueOrEnd:
        case Due::value:
            if (c == ']' && due == Due::valueOrEnd) {
                close();
            } else if (c == '{') {
                m_open.push_back({'}', at != start && m_noting ? at : -1});
                due = Due::keyOrEnd;
                ++at;
            } else if (c == '[') {
                m_open.push_back({']', -1});
                due = Due::valueOrEnd;
                ++at;
            } else if (c == '"') {
                const StringEnd end = stringEnd(at + 1, limit);
                if (!end.closed) {
                    return {false, end.at};
                }
                at = end.at + 1;
                valueEnded = true;
            } else {
                const qsizetype end = wordEnd(at, limit);
                if (!isWord(QByteArrayView(m_data + at, end - at))) {
                    return {false, at};
                }
                at = end;
                valueEnded = true;
            }
            break;
        case Due::keyOrEnd:
        case Due::key:
            if (c == '}' && due == Due::keyOrEnd) {
                close();
            } else if (c == '"') {
                const StringEnd end = stringEnd(at + 1, limit);
                if (!end.closed) {
                    return {false, end.at};
                }
                at = end.at + 1;
                due = Due::colon;
            } else {
                return {false, at};
            }
            break;
        case Due::colon:
            if (c != ':') {
                return {false, at};
            }
            due = Due::value;
            ++at;
            break;
        case Due::next:
            if (c == ',') {
                due = m_open.back().closer == '}' ? Due::key : Due::value;
                ++at;
            } else if (c == m_open.back().closer) {
                close();
            } else {
                return {false, at};
            }
            break;
        }
        if (valueEnded) {
            if (m_open.empty()) {
                return {true, at};
            }
            due = Due::next;
        }
    }
}

} // namespace corvalo
