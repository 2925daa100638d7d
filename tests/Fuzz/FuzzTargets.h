#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace corvalo::fuzz {

// One decoder of outside input, fed as the program feeds it. A target returns when the
// decoder kept its promises for the bytes, and ends the process with a message (see
// FuzzCheck.h) when it did not; a crash or a sanitizer report is a failure too.
using Target = void (*)(QByteArrayView bytes);

struct NamedTarget {
    QString name; // also the name of its corpus folder and of its fuzzer binary
    Target run;
};

// Every target, in the order the corpus test runs them.
const QList<NamedTarget>& targets();
const NamedTarget* targetNamed(const QString& name);

// The history files: read as at start, and what was read saved and read again.
void clipboardHistory(QByteArrayView bytes);
void screenshotHistory(QByteArrayView bytes);
void snippetHistory(QByteArrayView bytes);
// settings.json, read key by key and brought to the current schema.
void settingsFile(QByteArrayView bytes);
// The model server's answers: raw HTTP answers read and decoded whole, in pieces and byte
// by byte; the event-stream parser fed in pieces; whole answers through the program's
// client over loopback.
void httpAnswer(QByteArrayView bytes);
void eventStream(QByteArrayView bytes);
void modelAnswer(QByteArrayView bytes);
// Clipboard content as the watcher receives it from another program.
void clipboardImage(QByteArrayView bytes);
void clipboardTargets(QByteArrayView bytes);
// Recognition: the barcode reader on any picture, the transcript of any word boxes.
void barcodeReader(QByteArrayView bytes);
void pageTranscript(QByteArrayView bytes);
// Texts on their way to the model.
void sensitiveTextScreen(QByteArrayView bytes);
void protectedTextCodec(QByteArrayView bytes);

} // namespace corvalo::fuzz
