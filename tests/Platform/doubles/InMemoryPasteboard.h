#pragma once

#include "Platform/Pasteboard.h"

#include <QMap>

namespace corvalo::testing {

// A pasteboard in memory for the tests of the clipboard watcher and writer: the test
// puts another application's copy on it and reads back what the program wrote. Every
// change moves the count once, as the X11 pasteboard does.
class InMemoryPasteboard final : public Pasteboard, public PasteboardWriting {
public:
    // Another application's copy: type identifier → bytes. File URLs go under
    // "public.file-url", one URL a line; an image under "public.png".
    void simulateCopy(const QMap<QString, QByteArray>& representations);
    // A copy of plain text.
    void simulateTextCopy(const QString& text);

    // What is on the pasteboard now.
    const QMap<QString, QByteArray>& contents() const { return m_contents; }

    // While set, every write fails (after a clear still empties the pasteboard).
    bool refusesWrites = false;
    // While set, another application's copy counts as being read (see isReadingChange).
    bool reading = false;
    int clearCount = 0;

    qint64 changeCount() const override { return m_changeCount; }
    QSet<QString> types() override;
    std::optional<QByteArray> data(const QString& type) override;
    std::optional<QString> string(const QString& type) override;
    QList<QUrl> fileURLs() override;
    std::optional<QByteArray> imagePNG() override;
    bool isReadingChange() const override { return reading; }

    void clearContents() override;
    bool setString(const QString& text, const QString& type) override;
    bool writeObjects(const QList<PasteboardObject>& objects) override;

private:
    QMap<QString, QByteArray> m_contents;
    qint64 m_changeCount = 0;
};

} // namespace corvalo::testing
