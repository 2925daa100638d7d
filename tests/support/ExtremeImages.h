#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtEndian>

namespace corvalo::testing {

// Image files that are small on disk and enormous once decoded, the shapes a hostile or
// careless copy brings: lines of one pixel and pages of one colour.

// A whole, valid grey PNG of that size: a few hundred bytes for a 300000 × 1 line.
inline QByteArray greyPNG(QSize size, int grey = 128) {
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(qRgb(grey, grey, grey));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The CRC-32 a PNG chunk ends with.
inline quint32 pngChunkCRC(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + data;
    out.append(typed);
    QByteArray crc(4, '\0');
    qToBigEndian(pngChunkCRC(typed), crc.data());
    return out + crc;
}

// A PNG whose header claims that size over a few rows of data: what a decoder would
// have to allocate is all in the header, the file is under a hundred bytes.
inline QByteArray headerOnlyPNG(QSize size) {
    QByteArray header(13, '\0');
    qToBigEndian(quint32(size.width()), header.data());
    qToBigEndian(quint32(size.height()), header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 0; // grey
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", qCompress(QByteArray(64, '\0')).mid(4)) + pngChunk("IEND", {});
}

// A BMP header of that size (24 bits a pixel) followed by no pixels.
inline QByteArray headerOnlyBMP(QSize size) {
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    qToLittleEndian(quint32(54), bytes.data() + 2);
    qToLittleEndian(quint32(54), bytes.data() + 10);
    qToLittleEndian(quint32(40), bytes.data() + 14);
    qToLittleEndian(qint32(size.width()), bytes.data() + 18);
    qToLittleEndian(qint32(size.height()), bytes.data() + 22);
    qToLittleEndian(quint16(1), bytes.data() + 26);
    qToLittleEndian(quint16(24), bytes.data() + 28);
    return bytes;
}

} // namespace corvalo::testing
