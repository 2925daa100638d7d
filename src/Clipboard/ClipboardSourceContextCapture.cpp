#include "Clipboard/ClipboardSourceContextCapture.h"

#include "Clipboard/ClipboardStore.h"
#include "Persistence/AppPaths.h"
#include "Persistence/BackgroundWork.h"
#include "Persistence/SettingsStore.h"
#include "Platform/ClipboardSourceContextReader.h"
#include "Platform/Pasteboard.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>

namespace corvalo {

namespace {

bool isOtherProcess(const std::optional<ClipboardSourceMetadata>& source) {
    if (!source || !source->processIdentifier || *source->processIdentifier < 1) {
        return false;
    }
    return qint64(*source->processIdentifier) != QCoreApplication::applicationPid() &&
           source->bundleIdentifier != AppPaths::bundleIdentifier;
}

bool isComparable(const RecordText& text) {
    constexpr qsizetype limit = ClipboardSourceContextReader::maximumTextUTF8Bytes;
    // A text has at least as many UTF-8 bytes as UTF-16 units: most long ones are
    // turned away without being converted.
    return !text.isEmpty() && text.size() <= limit && text.toUtf8().size() <= limit;
}

} // namespace

// What one reading remembers from the moment of the copy.
struct ClipboardSourceContextCapture::Run {
    QUuid epoch;
    QUuid settingsGeneration;
    QUuid entryID;
    qint64 changeCount = 0;
    qint32 processIdentifier = 0;
    QString text;
};

ClipboardSourceContextCapture::ClipboardSourceContextCapture(ClipboardStore& store,
                                                             const SettingsStore& settings,
                                                             const Pasteboard& pasteboard, Reader reader,
                                                             QObject* parent)
    : QObject(parent), m_store(store), m_settings(settings), m_pasteboard(pasteboard),
      m_reader(std::move(reader)), m_epoch(QUuid::createUuid()) {}

void ClipboardSourceContextCapture::capture(const ClipboardEntry& entry,
                                            const std::optional<ClipboardSourceMetadata>& source,
                                            qint64 changeCount) {
    if (!m_settings.settings().captureSourceContext || m_running || !m_reader || !isOtherProcess(source) ||
        !entry.text || !isComparable(*entry.text)) {
        return;
    }
    m_running = true;
    const Run run{m_epoch,     m_settings.sourceContextGeneration(), entry.id,
                  changeCount, *source->processIdentifier,           *entry.text};
    // Like the rest of the reading, the first check waits for the next turn of the loop.
    QTimer::singleShot(0, this, [this, run] { read(run); });
}

bool ClipboardSourceContextCapture::isCurrent(const Run& run) const {
    return m_epoch == run.epoch && m_settings.settings().captureSourceContext &&
           m_settings.sourceContextGeneration() == run.settingsGeneration &&
           m_pasteboard.changeCount() == run.changeCount;
}

void ClipboardSourceContextCapture::read(const Run& run) {
    if (!isCurrent(run)) {
        m_running = false;
        return;
    }
    runInBackground(
        this,
        [reader = m_reader, process = run.processIdentifier, text = run.text] {
            return reader(process, text);
        },
        [this, run](const std::optional<ClipboardSourceContext>& context) {
            if (!context || !isCurrent(run)) {
                m_running = false;
                return;
            }
            apply(run, *context);
        });
}

void ClipboardSourceContextCapture::apply(const Run& run, const ClipboardSourceContext& context) {
    // The store checks again just before it commits its prepared save.
    const QPointer<ClipboardSourceContextCapture> self(this);
    auto isCurrent = [self, epoch = run.epoch, changeCount = run.changeCount] {
        return self && self->m_epoch == epoch && self->m_pasteboard.changeCount() == changeCount;
    };
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_running = false;
    });
    watcher->setFuture(m_store.updateSourceContext(run.entryID, context, std::move(isCurrent)));
}

} // namespace corvalo
