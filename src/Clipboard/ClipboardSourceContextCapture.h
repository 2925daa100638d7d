#pragma once

#include "Clipboard/ClipboardSourceMetadata.h"
#include "Models/ClipboardEntry.h"
#include "Models/ClipboardSourceContext.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace corvalo {

class ClipboardStore;
class Pasteboard;
class SettingsStore;

// Learns, after a text copy, the title and address of the window the text came from and
// attaches them to its history entry. The reading runs on a worker thread; its result is
// applied only while nothing has moved on since the copy: the epoch (renewed when the
// watcher stops), the setting and its generation (renewed when the user switches it) and
// the pasteboard's change count (a newer copy). At most one reading runs at a time.
// Main thread only, apart from the reader.
class ClipboardSourceContextCapture final : public QObject {
    Q_OBJECT
public:
    // Reads the context of a copied text from the process it came from; called on a
    // worker thread, with nothing but its arguments.
    using Reader = std::function<std::optional<ClipboardSourceContext>(qint32 processIdentifier,
                                                                       const QString& copiedText)>;

    ClipboardSourceContextCapture(ClipboardStore& store, const SettingsStore& settings,
                                  const Pasteboard& pasteboard, Reader reader, QObject* parent = nullptr);

    // Starts reading for a text entry just recorded from `changeCount`, unless the
    // setting is off, a reading runs already, the copy did not come from another process
    // of this machine, or the text is too long to compare.
    void capture(const ClipboardEntry& entry, const std::optional<ClipboardSourceMetadata>& source,
                 qint64 changeCount);
    // A reading in flight then finishes without effect.
    void renewEpoch() { m_epoch = QUuid::createUuid(); }
    bool isRunning() const { return m_running; }

private:
    struct Run;
    bool isCurrent(const Run& run) const;
    void read(const Run& run);
    void apply(const Run& run, const ClipboardSourceContext& context);

    ClipboardStore& m_store;
    const SettingsStore& m_settings;
    const Pasteboard& m_pasteboard;
    const Reader m_reader;
    QUuid m_epoch;
    bool m_running = false;
};

} // namespace corvalo
