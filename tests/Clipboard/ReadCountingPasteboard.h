#pragma once

#include "Platform/Pasteboard.h"

namespace corvalo {

// The pasteboard the controller watches, counting how often its content is read, so a
// test can tell a poll that looked at a copy from one that did not.
class ReadCountingPasteboard final : public Pasteboard {
public:
    explicit ReadCountingPasteboard(Pasteboard& pasteboard) : m_pasteboard(pasteboard) {}

    int reads = 0;

    qint64 changeCount() const override { return m_pasteboard.changeCount(); }
    QSet<QString> types() override {
        ++reads;
        return m_pasteboard.types();
    }
    std::optional<QByteArray> data(const QString& type) override {
        ++reads;
        return m_pasteboard.data(type);
    }
    std::optional<QString> string(const QString& type) override {
        ++reads;
        return m_pasteboard.string(type);
    }
    QList<QUrl> fileURLs() override {
        ++reads;
        return m_pasteboard.fileURLs();
    }
    std::optional<QByteArray> imagePNG() override {
        ++reads;
        return m_pasteboard.imagePNG();
    }
    bool textIsOversized() override { return m_pasteboard.textIsOversized(); }
    bool imageIsOversized() override { return m_pasteboard.imageIsOversized(); }
    bool isReadingChange() const override { return m_pasteboard.isReadingChange(); }
    void setChangeHandler(std::function<void()> handler) override {
        m_pasteboard.setChangeHandler(std::move(handler));
    }

private:
    Pasteboard& m_pasteboard;
};

} // namespace corvalo
