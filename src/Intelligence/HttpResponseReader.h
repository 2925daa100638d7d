#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace corvalo {

// Reads an HTTP/1.1 answer as its bytes arrive: the status line, the header fields, then
// the body, framed by Content-Length, by chunks or by the end of the connection. Interim
// answers (1xx) are skipped. Only the line being read is kept: body bytes are handed back
// as soon as they are read, so what the reader holds stays small whatever the server
// sends. Codings other than chunked are left in the body and named by codings().
class HttpResponseReader {
public:
    enum class State { statusLine, headers, body, complete, malformed };

    // A status line and header fields longer than maxHeaderBytes in all make the answer
    // malformed; so does a chunk-size or trailer line longer than a few kilobytes.
    explicit HttpResponseReader(qsizetype maxHeaderBytes = 64 * 1024);

    // Reads the bytes and returns the body bytes among them, chunk framing removed.
    // Bytes after a complete or malformed answer are ignored.
    QByteArray feed(QByteArrayView bytes);
    // The connection ended: a body that runs to the end of the connection is complete
    // now; any other unfinished answer is malformed (cut off).
    void connectionClosed();

    State state() const { return m_state; }
    // Whether the final status line and every header field have been read.
    bool hasHeaders() const { return m_headersRead; }
    // The status of the final answer; 0 until its header has been read.
    int status() const { return hasHeaders() ? m_status : 0; }
    // The first header field of that name (any letter case), trimmed; empty when absent.
    QByteArray header(QByteArrayView name) const;
    // The codings the body still carries, in the order the server applied them: those of
    // every Content-Encoding field, then those of Transfer-Encoding other than chunked;
    // in lower case, "identity" left out.
    QList<QByteArray> codings() const;

private:
    enum class Framing { length, chunked, toClose };
    enum class ChunkPart { size, data, dataEnd, trailers };

    bool appendToLine(QByteArrayView piece, qsizetype limit);
    void takeLine(QByteArrayView line);
    void takeStatusLine(QByteArrayView line);
    void takeHeaderLine(QByteArrayView line);
    void takeChunkLine(QByteArrayView line);
    void beginBody();
    bool takeTransferEncoding();
    bool takeContentLength();
    bool readsLines() const;
    // Every element of the comma-separated lists of all fields of that name, trimmed.
    QList<QByteArray> listElements(QByteArrayView name) const;

    qsizetype m_maxHeaderBytes;
    qsizetype m_headerBytes = 0;
    State m_state = State::statusLine;
    int m_status = 0;
    bool m_headersRead = false;
    QList<std::pair<QByteArray, QByteArray>> m_headers;
    QByteArray m_line;
    QList<QByteArray> m_transferCodings; // other than chunked
    Framing m_framing = Framing::toClose;
    ChunkPart m_chunkPart = ChunkPart::size;
    qint64 m_remaining = 0; // body bytes still to come: of the whole body, or of this chunk
};

} // namespace corvalo
