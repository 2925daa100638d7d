#pragma once

#include "Platform/Pasteboard.h"
#include "Platform/X11SelectionReader.h"

#include <QObject>

#include <memory>

namespace corvalo {

class SelectionContent;

// The general pasteboard on Linux: the X11 CLIPBOARD selection (or PRIMARY, the
// selected text that terminals and middle-click paste use) through QClipboard.
//
// The change count follows QClipboard's change signal. Reads of another client's
// copy go through an X11SelectionReader of its own, bounded in time; once an owner
// has let one read time out, every further read of that copy comes back empty at
// once, so a peer that never answers costs the main thread one time-out per copy.
// What was read of a copy is kept until the next change. The program's own copies
// are read in-process.
//
// Writes offer everything written since the last clear as one QMimeData; each write
// moves the change count exactly once.
class X11Pasteboard final : public QObject, public Pasteboard, public PasteboardWriting {
    Q_OBJECT
public:
    explicit X11Pasteboard(X11Selection selection = X11Selection::clipboard, SelectionReadLimits limits = {},
                           QObject* parent = nullptr);
    ~X11Pasteboard() override;

    qint64 changeCount() const override { return m_changeCount; }
    QSet<QString> types() override;
    std::optional<QByteArray> data(const QString& type) override;
    std::optional<QString> string(const QString& type) override;
    QList<QUrl> fileURLs() override;
    std::optional<QByteArray> imagePNG() override;

    void clearContents() override;
    bool setString(const QString& text, const QString& type) override;
    bool writeObjects(const QList<PasteboardObject>& objects) override;

Q_SIGNALS:
    void changed();

private:
    struct Written;

    SelectionContent& content();
    std::optional<QString> text();
    std::optional<QUrl> webURL();
    bool publish(const Written& written);
    void noteChange();

    const X11Selection m_selection;
    const SelectionReadLimits m_limits;
    std::unique_ptr<X11SelectionReader> m_reader; // absent when the program does not run on X11
    std::unique_ptr<SelectionContent> m_content;  // what was read of the current copy
    std::unique_ptr<Written> m_written;           // the program's own copy since the last clear
    qint64 m_changeCount = 0;
};

} // namespace corvalo
