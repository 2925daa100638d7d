#include "Persistence/JSONStringWriter.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

namespace corvalo {

namespace {

// The longest form one UTF-16 unit or Latin-1 byte takes: "\u00xx" or "\udxxx".
constexpr qsizetype longestUnitBytes = 6;

// Which ASCII characters are written as they are.
constexpr std::array<bool, 128> plainASCII = [] {
    std::array<bool, 128> plain{};
    for (int unit = 0x20; unit < 0x80; ++unit) {
        plain[size_t(unit)] = unit != '"' && unit != '\\';
    }
    return plain;
}();

char hexDigit(unsigned value) {
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

// An ASCII character that is not plain: its escape.
char* escapeASCII(char* out, unsigned unit) {
    *out++ = '\\';
    switch (unit) {
    case '"':
        *out++ = '"';
        break;
    case '\\':
        *out++ = '\\';
        break;
    case 0x08:
        *out++ = 'b';
        break;
    case 0x0c:
        *out++ = 'f';
        break;
    case 0x0a:
        *out++ = 'n';
        break;
    case 0x0d:
        *out++ = 'r';
        break;
    case 0x09:
        *out++ = 't';
        break;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = hexDigit(unit >> 4);
        *out++ = hexDigit(unit & 0xf);
    }
    return out;
}

char* escapeUnit(char* out, char16_t unit) {
    *out++ = '\\';
    *out++ = 'u';
    *out++ = hexDigit((unit >> 12) & 0xf);
    *out++ = hexDigit((unit >> 8) & 0xf);
    *out++ = hexDigit((unit >> 4) & 0xf);
    *out++ = hexDigit(unit & 0xf);
    return out;
}

// Writes [from, end) and answers where the output ends. Room for `longestUnitBytes` per
// unit must be there.
char* escape(char* out, const char16_t* from, const char16_t* end) {
    while (from < end) {
        const char16_t unit = *from;
        if (unit < 0x80) {
            // The run of plain ASCII, the bulk of most texts.
            if (plainASCII[unit]) {
                do {
                    *out++ = char(*from++);
                } while (from < end && *from < 0x80 && plainASCII[*from]);
            } else {
                out = escapeASCII(out, unit);
                ++from;
            }
            continue;
        }
        ++from;
        if (unit < 0x800) {
            *out++ = char(0xc0 | (unit >> 6));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if (!QChar::isSurrogate(unit)) {
            *out++ = char(0xe0 | (unit >> 12));
            *out++ = char(0x80 | ((unit >> 6) & 0x3f));
            *out++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && from < end && QChar::isLowSurrogate(*from)) {
            const char32_t scalar = QChar::surrogateToUcs4(unit, *from++);
            *out++ = char(0xf0 | (scalar >> 18));
            *out++ = char(0x80 | ((scalar >> 12) & 0x3f));
            *out++ = char(0x80 | ((scalar >> 6) & 0x3f));
            *out++ = char(0x80 | (scalar & 0x3f));
        } else {
            out = escapeUnit(out, unit); // no UTF-8 form without its partner
        }
    }
    return out;
}

char* escape(char* out, const uchar* from, const uchar* end) {
    while (from < end) {
        const uchar byte = *from;
        if (byte < 0x80 && plainASCII[byte]) {
            const uchar* run = from;
            do {
                ++from;
            } while (from < end && *from < 0x80 && plainASCII[*from]);
            std::memcpy(out, run, size_t(from - run));
            out += from - run;
        } else if (byte < 0x80) {
            out = escapeASCII(out, byte);
            ++from;
        } else {
            *out++ = char(0xc0 | (byte >> 6));
            *out++ = char(0x80 | (byte & 0x3f));
            ++from;
        }
    }
    return out;
}

template <typename Unit> void appendUnits(QByteArray& out, const Unit* from, const Unit* end) {
    const qsizetype start = out.size();
    out.resize(start + qsizetype(end - from) * longestUnitBytes);
    char* const written = escape(out.data() + start, from, end);
    out.resize(written - out.constData());
}

// The quoted text in pieces of about `pieceUnits` units; one buffer serves every piece.
template <typename View> bool writeQuoted(View text, const ByteSink& sink, qsizetype pieceUnits) {
    QByteArray piece;
    piece.append('"');
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype length = std::min(pieceUnits, text.size() - from);
        if constexpr (std::is_same_v<View, QStringView>) {
            // The two halves of a surrogate pair are written together.
            const qsizetype end = from + length;
            if (end < text.size() && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) {
                ++length;
            }
        }
        JSONStringWriter::appendEscaped(piece, text.sliced(from, length));
        from += length;
        if (from < text.size()) {
            if (!sink(piece)) {
                return false;
            }
            piece.resize(0); // keeps its room for the next piece
        }
    }
    piece.append('"');
    return sink(piece);
}

} // namespace

void JSONStringWriter::appendEscaped(QByteArray& out, QStringView text) {
    appendUnits(out, text.utf16(), text.utf16() + text.size());
}

void JSONStringWriter::appendEscaped(QByteArray& out, QByteArrayView latin1) {
    const auto* bytes = reinterpret_cast<const uchar*>(latin1.data());
    appendUnits(out, bytes, bytes + latin1.size());
}

bool JSONStringWriter::write(QStringView text, const ByteSink& sink, qsizetype pieceUnits) {
    return writeQuoted(text, sink, pieceUnits);
}

bool JSONStringWriter::write(QByteArrayView latin1, const ByteSink& sink, qsizetype pieceUnits) {
    return writeQuoted(latin1, sink, pieceUnits);
}

} // namespace corvalo
