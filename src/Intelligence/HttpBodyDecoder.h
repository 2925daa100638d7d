#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>
#include <memory>
#include <vector>

namespace corvalo {

// Undoes the codings of an HTTP answer's body (gzip, deflate) as its bytes arrive, so that
// a compressed event stream reads piece by piece as it is sent. What the bytes decode to
// is handed on in pieces of at most 64 KiB and never gathered: a small body that decodes
// to a great deal costs no more memory than a plain one, and its reader can stop it at any
// piece.
class HttpBodyDecoder {
public:
    // Receives decoded bytes; false wants no more.
    using Sink = std::function<bool(QByteArrayView)>;

    // The codings in the order the server applied them (lower case).
    explicit HttpBodyDecoder(const QList<QByteArray>& codings);
    ~HttpBodyDecoder();
    HttpBodyDecoder(const HttpBodyDecoder&) = delete;
    HttpBodyDecoder& operator=(const HttpBodyDecoder&) = delete;

    // Whether this decoder undoes every coding it was given.
    bool isSupported() const { return m_supported; }
    // Whether there is any coding to undo; without one, the body is as it was sent.
    bool hasCodings() const { return !m_layers.empty(); }
    // Decodes the bytes and hands what they decode to on to the sink. False when they are
    // no valid coding, or the sink wanted no more (see sinkStopped()).
    bool feed(QByteArrayView bytes, const Sink& sink);
    bool sinkStopped() const { return m_sinkStopped; }
    // Whether every coded stream has reached its end: false for a body cut off inside one.
    // An empty body (of a 204, say) is complete.
    bool isComplete() const;

private:
    class Inflater;
    bool feedLayer(std::size_t layer, QByteArrayView bytes, const Sink& sink);

    std::vector<std::unique_ptr<Inflater>> m_layers; // the last coding applied first
    bool m_supported = true;
    bool m_sinkStopped = false;
    bool m_fed = false;
};

} // namespace corvalo
