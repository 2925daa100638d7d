#include "Intelligence/HttpResponseReader.h"

#include <algorithm>
#include <optional>

namespace corvalo {

namespace {

constexpr qsizetype longestChunkLine = 4096;
// Digits after any leading zeros: below 2^60, so the size never overflows.
constexpr int longestChunkSizeDigits = 15;
constexpr qsizetype longestContentLengthDigits = 18;

bool isDigit(char character) {
    return character >= '0' && character <= '9';
}

int hexValue(char character) {
    if (isDigit(character)) {
        return character - '0';
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    return -1;
}

bool isToken(QByteArrayView name) {
    if (name.isEmpty()) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char character) {
        return character > ' ' && character < 0x7f && character != ':';
    });
}

} // namespace

HttpResponseReader::HttpResponseReader(qsizetype maxHeaderBytes) : m_maxHeaderBytes(maxHeaderBytes) {}

QByteArray HttpResponseReader::header(QByteArrayView name) const {
    for (const auto& [field, value] : m_headers) {
        if (field.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QList<QByteArray> HttpResponseReader::listElements(QByteArrayView name) const {
    QList<QByteArray> elements;
    for (const auto& [field, value] : m_headers) {
        if (field.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const QByteArray& element : value.split(',')) {
            if (const QByteArray trimmed = element.trimmed(); !trimmed.isEmpty()) {
                elements.append(trimmed);
            }
        }
    }
    return elements;
}

QList<QByteArray> HttpResponseReader::codings() const {
    QList<QByteArray> codings;
    for (const QByteArray& coding : listElements("content-encoding")) {
        codings.append(coding.toLower());
    }
    codings += m_transferCodings;
    codings.removeAll("identity");
    return codings;
}

bool HttpResponseReader::readsLines() const {
    if (m_state == State::statusLine || m_state == State::headers) {
        return true;
    }
    return m_state == State::body && m_framing == Framing::chunked && m_chunkPart != ChunkPart::data;
}

bool HttpResponseReader::appendToLine(QByteArrayView piece, qsizetype limit) {
    if (m_line.size() + piece.size() > limit) {
        m_state = State::malformed;
        m_line = QByteArray();
        return false;
    }
    m_line.append(piece);
    return true;
}

QByteArray HttpResponseReader::feed(QByteArrayView bytes) {
    QByteArray body;
    qsizetype at = 0;
    while (at < bytes.size() && (m_state != State::complete && m_state != State::malformed)) {
        if (readsLines()) {
            const bool inHeader = m_state != State::body;
            const qsizetype limit = inHeader ? m_maxHeaderBytes - m_headerBytes : longestChunkLine;
            const qsizetype end = bytes.indexOf('\n', at);
            const qsizetype stop = end < 0 ? bytes.size() : end;
            if (!appendToLine(bytes.sliced(at, stop - at), limit)) {
                break;
            }
            if (end < 0) {
                break;
            }
            at = end + 1;
            if (inHeader) {
                m_headerBytes += m_line.size() + 1;
            }
            QByteArrayView line(m_line);
            if (line.endsWith('\r')) {
                line.chop(1);
            }
            takeLine(line);
            m_line.clear();
            continue;
        }
        // Body bytes: a counted run (the whole body, or one chunk), or all up to the close.
        qsizetype take = bytes.size() - at;
        if (m_framing != Framing::toClose) {
            take = static_cast<qsizetype>(std::min<qint64>(take, m_remaining));
            m_remaining -= take;
        }
        body.append(bytes.sliced(at, take));
        at += take;
        if (m_framing == Framing::length && m_remaining == 0) {
            m_state = State::complete;
        } else if (m_framing == Framing::chunked && m_remaining == 0) {
            m_chunkPart = ChunkPart::dataEnd;
        }
    }
    return body;
}

void HttpResponseReader::connectionClosed() {
    if (m_state == State::body && m_framing == Framing::toClose) {
        m_state = State::complete;
    } else if (m_state != State::complete) {
        m_state = State::malformed;
    }
    m_line = QByteArray();
}

void HttpResponseReader::takeLine(QByteArrayView line) {
    switch (m_state) {
    case State::statusLine:
        takeStatusLine(line);
        return;
    case State::headers:
        takeHeaderLine(line);
        return;
    case State::body:
        takeChunkLine(line);
        return;
    case State::complete:
    case State::malformed:
        return;
    }
}

void HttpResponseReader::takeStatusLine(QByteArrayView line) {
    // "HTTP/1.1 200 OK": the version, three digits, then a reason that may be empty.
    if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ' || !isDigit(line.at(9)) ||
        !isDigit(line.at(10)) || !isDigit(line.at(11)) || (line.size() > 12 && line.at(12) != ' ')) {
        m_state = State::malformed;
        return;
    }
    m_status = (line.at(9) - '0') * 100 + (line.at(10) - '0') * 10 + (line.at(11) - '0');
    if (m_status < 100) {
        m_state = State::malformed;
        return;
    }
    m_headers.clear();
    m_state = State::headers;
}

void HttpResponseReader::takeHeaderLine(QByteArrayView line) {
    if (line.isEmpty()) {
        if (m_status < 200) {
            // An interim answer (100 Continue and the like): the real one follows. A switch
            // of protocols was never asked for.
            m_state = m_status == 101 ? State::malformed : State::statusLine;
            return;
        }
        beginBody();
        m_headersRead = m_state != State::malformed;
        return;
    }
    const qsizetype colon = line.indexOf(':');
    // Folded continuation lines are obsolete and refused, as are names with blanks.
    if (colon <= 0 || !isToken(line.first(colon))) {
        m_state = State::malformed;
        return;
    }
    m_headers.append({line.first(colon).toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
}

void HttpResponseReader::beginBody() {
    if (m_status == 204 || m_status == 304) {
        m_state = State::complete;
        return;
    }
    if (!takeTransferEncoding() && !takeContentLength()) {
        m_framing = Framing::toClose;
    }
    if (m_state == State::malformed) {
        return;
    }
    if (m_framing == Framing::length && m_remaining == 0) {
        m_state = State::complete;
        return;
    }
    m_chunkPart = ChunkPart::size;
    m_state = State::body;
}

bool HttpResponseReader::takeTransferEncoding() {
    // Every Transfer-Encoding field adds to one list. Chunked as the last coding frames the
    // body; without it the body runs to the close. Chunked never comes twice or before
    // another coding.
    QList<QByteArray> codings;
    for (const QByteArray& coding : listElements("transfer-encoding")) {
        codings.append(coding.toLower());
    }
    if (codings.isEmpty()) {
        return false;
    }
    const bool chunked = codings.constLast() == "chunked";
    if (chunked) {
        codings.removeLast();
    }
    if (codings.contains("chunked")) {
        m_state = State::malformed;
        return true;
    }
    m_transferCodings = codings;
    m_framing = chunked ? Framing::chunked : Framing::toClose;
    return true;
}

bool HttpResponseReader::takeContentLength() {
    // Several fields, or a list in one, are allowed when every value is the same.
    std::optional<qint64> length;
    bool seen = false;
    for (const auto& [field, value] : m_headers) {
        if (field.compare("content-length", Qt::CaseInsensitive) != 0) {
            continue;
        }
        seen = true;
        for (const QByteArray& element : value.split(',')) {
            const QByteArray digits = element.trimmed();
            bool ok = !digits.isEmpty() && digits.size() <= longestContentLengthDigits &&
                      std::all_of(digits.begin(), digits.end(), isDigit);
            const qint64 parsed = ok ? digits.toLongLong(&ok) : -1;
            if (!ok || (length && *length != parsed)) {
                m_state = State::malformed;
                return true;
            }
            length = parsed;
        }
    }
    if (!seen) {
        return false;
    }
    m_framing = Framing::length;
    m_remaining = *length;
    return true;
}

void HttpResponseReader::takeChunkLine(QByteArrayView line) {
    switch (m_chunkPart) {
    case ChunkPart::size: {
        // Hexadecimal digits, leading zeros allowed, then optional extensions after ";",
        // which are ignored.
        qsizetype digits = 0;
        qsizetype significant = 0;
        qint64 size = 0;
        for (; digits < line.size() && hexValue(line.at(digits)) >= 0; ++digits) {
            if (size == 0 && line.at(digits) == '0') {
                continue;
            }
            if (++significant > longestChunkSizeDigits) {
                m_state = State::malformed;
                return;
            }
            size = size * 16 + hexValue(line.at(digits));
        }
        const QByteArrayView rest = line.sliced(digits).trimmed();
        if (digits == 0 || (!rest.isEmpty() && !rest.startsWith(';'))) {
            m_state = State::malformed;
            return;
        }
        m_remaining = size;
        m_chunkPart = size == 0 ? ChunkPart::trailers : ChunkPart::data;
        return;
    }
    case ChunkPart::dataEnd:
        if (line.isEmpty()) {
            m_chunkPart = ChunkPart::size;
        } else {
            m_state = State::malformed;
        }
        return;
    case ChunkPart::trailers:
        // Trailer fields are read and dropped; a blank line ends the answer. They count
        // against the header limit like the header fields do.
        m_headerBytes += line.size() + 2;
        if (m_headerBytes > m_maxHeaderBytes) {
            m_state = State::malformed;
        } else if (line.isEmpty()) {
            m_state = State::complete;
        }
        return;
    case ChunkPart::data:
        return;
    }
}

} // namespace corvalo
