#pragma once

#include "Platform/Pasteboard.h"

namespace corvalo {

// Everything the clipboard controller writes goes through this, so that its own writes
// can be told apart from other applications' copies (and a test can refuse them).
class ClipboardPasteboardWriting {
public:
    virtual ~ClipboardPasteboardWriting() = default;

    virtual void clearContents() = 0;
    // Offers the text under one type identifier; false when the pasteboard refused it.
    virtual bool setString(const QString& text, const QString& type) = 0;
    // Offers images, file or web URLs, or one item with several representations.
    virtual bool writeObjects(const QList<PasteboardObject>& objects) = 0;
};

// The writer over a platform pasteboard: forwards each operation as it is.
class PasteboardWritingAdapter final : public ClipboardPasteboardWriting {
public:
    explicit PasteboardWritingAdapter(PasteboardWriting& pasteboard) : m_pasteboard(pasteboard) {}

    void clearContents() override { m_pasteboard.clearContents(); }
    bool setString(const QString& text, const QString& type) override {
        return m_pasteboard.setString(text, type);
    }
    bool writeObjects(const QList<PasteboardObject>& objects) override {
        return m_pasteboard.writeObjects(objects);
    }

private:
    PasteboardWriting& m_pasteboard;
};

} // namespace corvalo
