#pragma once

#include "Platform/Pasteboard.h"
#include "Platform/X11SelectionReader.h"
#include "Platform/X11SelectionSnapshot.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace corvalo {

class SelectionContent;

// The general pasteboard on Linux: the X11 CLIPBOARD selection (or PRIMARY, the
// selected text that terminals and middle-click paste use) through QClipboard.
//
// Another client's copy is read through an X11SelectionReader of its own, bounded in time:
// - in the background (CLIPBOARD): a thread of its own waits for every new owner the X
//   server reports and reads everything of its copy at once, within one deadline; each
//   copy read becomes the content in turn, in the order the owners came, and is counted
//   then. X11 data leaves with its owner, so a copy is read while its owner holds it: an
//   owner that quits afterwards takes nothing away, and a new owner cancels the read of
//   the one before (whose copy then is no longer anyone's to give). The main thread never
//   waits for another client, and what it reads of one change all comes from one copy.
// - on demand (PRIMARY, which changes with every selection the user makes): counted on
//   QClipboard's change signal; each read asks the owner when it is made; once an owner
//   has let one read time out, every further read of that copy comes back empty at once.
// The program's own copies are counted as they are written and read in-process.
//
// Writes offer everything written since the last clear as one QMimeData; each write
// moves the change count exactly once.
class X11Pasteboard final : public QObject, public Pasteboard, public PasteboardWriting {
    Q_OBJECT
public:
    enum class Reading { inBackground, onDemand };

    // CLIPBOARD is read in the background, with the default limits; PRIMARY on demand,
    // with those of a read the main thread waits for.
    explicit X11Pasteboard(X11Selection selection = X11Selection::clipboard,
                           std::optional<SelectionReadLimits> limits = std::nullopt,
                           QObject* parent = nullptr);
    X11Pasteboard(X11Selection selection, SelectionReadLimits limits, Reading reading,
                  QObject* parent = nullptr);
    ~X11Pasteboard() override;

    // The most bytes one target of a copy read in the background may have (at most
    // `SelectionReadLimits::maximumBytes`), from the next read on: a copy larger than the
    // history can keep is never held in memory.
    void setMaximumBytes(qsizetype maximumBytes);
    // The texts the program holds already, asked on the reading thread (see
    // readSelectionSnapshot): a copy of one of them is not decoded again, nor held while
    // it arrives in parts when `candidates` is given.
    void setKnownTexts(KnownTextLookup knownText, KnownTextCandidates candidates = {});

    qint64 changeCount() const override { return m_changeCount; }
    QSet<QString> types() override;
    std::optional<QByteArray> data(const QString& type) override;
    std::optional<QString> string(const QString& type) override;
    QList<QUrl> fileURLs() override;
    std::optional<QByteArray> imagePNG() override;
    bool textIsOversized() override;
    bool imageIsOversized() override;
    bool isReadingChange() const override { return m_readsInFlight > 0; }
    void setChangeHandler(std::function<void()> handler) override { m_changeHandler = std::move(handler); }

    void clearContents() override;
    bool setString(const QString& text, const QString& type) override;
    bool writeObjects(const QList<PasteboardObject>& objects) override;

Q_SIGNALS:
    void changed();

private:
    struct Written;

    SelectionContent& content();
    // The content of the copy now on the selection (absent: read it when asked).
    void replaceContent(std::unique_ptr<SelectionContent> content);
    std::optional<QString> text();
    std::optional<QUrl> webURL();
    bool publish(const Written& written);
    // Whether the reading thread and the writes count every change, not Qt's change signal.
    bool countsEveryChangeItself() const;
    void noteChange();
    void countOwnChange();
    // The background reading, on its own thread until the pasteboard goes.
    void watchOwners();
    bool isOwnWindow(quint32 window) const;
    // Another client's copy read in the background, on the main thread.
    // `ownWritesBefore`: the count of own writes when its reading began.
    void takeSnapshot(SelectionSnapshot snapshot, quint64 ownWritesBefore);

    const X11Selection m_selection;
    const SelectionReadLimits m_limits;
    const Reading m_reading;
    std::atomic<qsizetype> m_maximumBytes;
    QMutex m_knownTextsMutex; // the reading thread copies them before each read
    KnownTextLookup m_knownText;
    KnownTextCandidates m_knownTextCandidates;
    std::function<void()> m_changeHandler;
    std::unique_ptr<X11SelectionReader> m_reader; // absent when the program does not run on X11
    std::unique_ptr<SelectionContent> m_content;  // what was read of the current copy
    std::unique_ptr<Written> m_written;           // the program's own copy since the last clear
    qint64 m_changeCount = 0;
    // The windows of Qt's own X connection (the program's copies) have these resource ids.
    quint32 m_ownResourceBase = 0;
    quint32 m_ownResourceMask = 0;
    // Copies the reading thread began to read and that were not taken in yet.
    std::atomic<int> m_readsInFlight = 0;
    // Moves before each write of the program's own.
    std::atomic<quint64> m_ownWrites = 0;
    std::atomic<bool> m_stopping = false;
    QThreadPool m_releaser; // lets go of large copies off the main thread
    std::unique_ptr<QThread> m_watcher;
};

} // namespace corvalo
