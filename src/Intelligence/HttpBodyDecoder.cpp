#include "Intelligence/HttpBodyDecoder.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <utility>

namespace corvalo {

namespace {

constexpr qsizetype decodedPieceBytes = 64 * 1024;
// Codings stacked deeper than this are no answer a model server sends.
constexpr qsizetype mostCodings = 4;

// Whether two bytes open the zlib format: the deflate method, a window zlib allows, and a
// check that makes the pair a multiple of 31.
bool opensZlibFormat(unsigned char method, unsigned char flags) {
    return (method & 0x0f) == Z_DEFLATED && (method >> 4) + 8 <= MAX_WBITS && (method * 256 + flags) % 31 == 0;
}

} // namespace

// One coding undone with zlib: gzip (a stream of members, one after the other, perhaps
// padded with zeros after the last), or deflate. Servers send deflate both in the zlib
// format, as HTTP names it, and as bare deflate data; like curl and browsers, the first two
// bytes decide: the zlib format when they check as its header, bare data otherwise.
class HttpBodyDecoder::Inflater {
public:
    enum class Coding { gzip, deflate };

    explicit Inflater(Coding coding) : m_coding(coding) {
        if (coding == Coding::gzip) {
            start(16 + MAX_WBITS);
        }
    }
    ~Inflater() {
        if (m_state == State::inflating) {
            inflateEnd(&m_stream);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool hasEnded() const { return m_ended; }

    // Hands what the bytes decode to on to `take` a piece at a time; false when they are no
    // valid coding, or `take` returned false.
    bool feed(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& take) {
        if (m_state == State::awaitingHeader) {
            m_header.append(bytes);
            if (m_header.size() < 2) {
                return true;
            }
            const auto* opening = reinterpret_cast<const unsigned char*>(m_header.constData());
            start(opensZlibFormat(opening[0], opening[1]) ? MAX_WBITS : -MAX_WBITS);
            const QByteArray header = std::exchange(m_header, QByteArray());
            return inflateBytes(header, take);
        }
        return inflateBytes(bytes, take);
    }

private:
    enum class State { awaitingHeader, inflating, failed };

    void start(int windowBits) {
        m_state = inflateInit2(&m_stream, windowBits) == Z_OK ? State::inflating : State::failed;
    }

    bool inflateBytes(QByteArrayView bytes, const std::function<bool(QByteArrayView)>& take) {
        if (m_state != State::inflating) {
            return false;
        }
        QByteArray piece(decodedPieceBytes, Qt::Uninitialized);
        for (;;) {
            if (m_ended && !bytes.isEmpty()) {
                if (m_coding == Coding::gzip && (m_padded || bytes.front() == 0)) {
                    // No gzip member begins with a zero byte: zeros after the last member
                    // pad it (gzip itself ignores them), and nothing else may follow them.
                    m_padded = true;
                    return std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; });
                }
                // Another gzip member; after a deflate stream nothing may follow.
                if (m_coding != Coding::gzip || inflateReset(&m_stream) != Z_OK) {
                    return false;
                }
                m_ended = false;
            }
            m_stream.next_in = reinterpret_cast<const Bytef*>(bytes.data());
            m_stream.avail_in = static_cast<uInt>(std::min<qsizetype>(bytes.size(), 1 << 30));
            m_stream.next_out = reinterpret_cast<Bytef*>(piece.data());
            m_stream.avail_out = static_cast<uInt>(piece.size());
            const qsizetype offered = m_stream.avail_in;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            const qsizetype used = offered - m_stream.avail_in;
            const qsizetype produced = piece.size() - m_stream.avail_out;
            bytes = bytes.sliced(used);
            m_ended = result == Z_STREAM_END;
            // What came before a fault is handed on first, however the bytes were cut.
            if (produced > 0 && !take(QByteArrayView(piece).first(produced))) {
                return false;
            }
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return false;
            }
            // A full piece may leave more decoded bytes waiting in zlib, the input used or
            // not; otherwise zlib has taken every byte it can.
            if (m_stream.avail_out == 0) {
                continue;
            }
            if (bytes.isEmpty()) {
                return true;
            }
            if (used == 0 && !m_ended) {
                return false;
            }
        }
    }

    z_stream m_stream{};
    Coding m_coding;
    State m_state = State::awaitingHeader;
    QByteArray m_header; // the first bytes of a deflate body, until they show its format
    bool m_ended = false;
    bool m_padded = false;
};

HttpBodyDecoder::HttpBodyDecoder(const QList<QByteArray>& codings) {
    if (codings.size() > mostCodings) {
        m_supported = false;
        return;
    }
    // The last coding applied is undone first.
    for (auto coding = codings.crbegin(); coding != codings.crend(); ++coding) {
        if (*coding == "gzip" || *coding == "x-gzip") {
            m_layers.push_back(std::make_unique<Inflater>(Inflater::Coding::gzip));
        } else if (*coding == "deflate") {
            m_layers.push_back(std::make_unique<Inflater>(Inflater::Coding::deflate));
        } else {
            m_supported = false;
        }
    }
}

HttpBodyDecoder::~HttpBodyDecoder() = default;

bool HttpBodyDecoder::feed(QByteArrayView bytes, const Sink& sink) {
    if (!m_supported) {
        return false;
    }
    m_fed = m_fed || !bytes.isEmpty();
    return feedLayer(0, bytes, sink);
}

bool HttpBodyDecoder::feedLayer(std::size_t layer, QByteArrayView bytes, const Sink& sink) {
    if (layer == m_layers.size()) {
        if (!sink(bytes)) {
            m_sinkStopped = true;
            return false;
        }
        return true;
    }
    return m_layers[layer]->feed(bytes,
                                 [&](QByteArrayView decoded) { return feedLayer(layer + 1, decoded, sink); });
}

bool HttpBodyDecoder::isComplete() const {
    return !m_fed ||
           std::all_of(m_layers.begin(), m_layers.end(), [](const auto& layer) { return layer->hasEnded(); });
}

} // namespace corvalo
