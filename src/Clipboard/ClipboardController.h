#pragma once

#include "Clipboard/ClipboardRecordingQueue.h"
#include "Clipboard/ClipboardSourceContextCapture.h"
#include "Clipboard/ClipboardSourceMetadata.h"
#include "Clipboard/ClipboardWriteResult.h"
#include "Models/ClipboardEntry.h"
#include "Platform/Pasteboard.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace corvalo {

class ApplicationWorkspace;
class ClipboardPasteboardWriting;
class ClipboardStore;
class KeystrokePosting;
class SettingsStore;
struct RunningApplication;

// The one component that talks to the clipboard.
//
// As the watcher it looks at every change of the pasteboard as it comes (and at its change
// count every 0.45 s besides) and turns every new copy made by another application into a
// history entry: file references first, else
// an image (as PNG), else text with its URL, RTF and HTML representations. It attributes
// the copy to the application in front, skips copies marked concealed or transient, and
// after a text copy starts reading the source window's title and address. A large text is
// hashed and measured on a worker thread and recorded when that is done; copies seen
// meanwhile are recorded after it, in the order they came.
//
// As the writer it puts texts, images, files and history entries back on the clipboard,
// and marks each of its own writes so that the watcher does not record it again.
//
// It also carries the copy-the-selection request of the show-clipboard hot key: it makes
// the application in front copy its selection, and records that copy under its name.
//
// Main thread only; only the source-context reader runs elsewhere.
class ClipboardController final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    // The platform layers the controller works through; all outlive it.
    struct Platform {
        // The clipboard that is watched (X11 CLIPBOARD).
        Pasteboard& pasteboard;
        // The writer for that same clipboard.
        ClipboardPasteboardWriting& writer;
        // Tells which application a copy came from.
        ApplicationWorkspace& workspace;
        // Sends the copy keystroke of a copy-the-selection request.
        KeystrokePosting& keystrokes;
        // Where a terminal's selection is taken from, since a terminal never gets the
        // copy keystroke (X11 PRIMARY). Without it, nothing is copied from a terminal.
        Pasteboard* primarySelection = nullptr;
        // Writes PRIMARY for the terminals whose paste keystroke pastes it.
        PasteboardWriting* primarySelectionWriter = nullptr;
    };

    using SourceContextReader = ClipboardSourceContextCapture::Reader;

    static constexpr std::chrono::milliseconds pollInterval{450};
    static constexpr std::chrono::milliseconds selectionCopyTimeout{750};
    // How long stopping waits at most for the copies the watcher had begun to take.
    static constexpr std::chrono::milliseconds copiesInFlightWait{5000};
    // From this many UTF-16 units on, a copied text is prepared on a worker thread: a
    // shorter one takes the main thread well under a millisecond.
    static constexpr qsizetype backgroundTextLength = qsizetype{1} << 16;
    // What the program's own recorded writes are attributed to (with AppPaths::bundleIdentifier).
    static const QString ownApplicationName;

    // Starts from the pasteboard's current change count: nothing already on it is recorded.
    ClipboardController(ClipboardStore& store, const SettingsStore& settings, Platform platform,
                        SourceContextReader sourceContextReader, QObject* parent = nullptr);
    ~ClipboardController() override;

    // Called after a copy became an entry (not for the program's own recorded writes).
    std::function<void(const ClipboardEntry&)> onTextRecorded;
    std::function<void(const ClipboardEntry&)> onImageRecorded;

    // Watching. After a stop, the first poll sees everything copied meanwhile as one
    // change (only what is on the clipboard then is recorded).
    void start();
    // Stops watching after taking in what the watcher had begun to take: a copy still
    // being read is read and looked at, as is a change not looked at yet, and every copy
    // being prepared or waiting is recorded, in order. Meanwhile the event loop runs
    // without user input, for at most `wait`; what is not recorded by then is dropped and
    // the log says so. Drops a pending selection-copy request without its callbacks (its
    // copy is still recorded under its source), starts no source-context reading and makes
    // one in flight finish without effect. False when the wait was cut short.
    bool stop(std::chrono::milliseconds wait = copiesInFlightWait);
    bool isWatching() const { return m_timer.isActive(); }
    // One watch step, unless a selection-copy request owns the clipboard's changes.
    void poll();

    // Writing. Each clears the clipboard first, and marks a successful write as the
    // program's own. A recorded write is attributed to the program itself.
    bool copyImage(const QImage& image, bool record = false);
    // Clears the pasteboard and writes the stored PNG file at `path` as it is, so that the
    // copy holds the very bytes the history keeps (also of a picture too large to decode);
    // never recorded. False when the file is missing, holds no PNG, or the write is refused.
    bool copyImageFile(const QString& path);
    bool copyFiles(const QList<QUrl>& fileURLs, bool record = false);
    // A recorded text of backgroundTextLength units or more is recorded once a worker has
    // prepared it, after the result is given.
    ClipboardWriteResult copyText(const QString& text, bool record = false,
                                  const std::optional<QString>& transformName = std::nullopt);
    // The text with the representations a history entry kept ("public.rtf", ...).
    bool writePreservedText(const QString& text, const QMap<QString, QByteArray>& representations);
    // Writes a history entry back and moves it to the top of the history; false (and the
    // history unchanged) when it could not be written.
    bool recopy(const ClipboardEntry& entry, bool asPlainText = false);

    // Offers the text of the program's own write, while the clipboard still holds it, on
    // PRIMARY as well, for a terminal whose paste keystroke pastes PRIMARY. Nothing is
    // recorded (PRIMARY is not watched). False when the clipboard holds no text of the
    // program's own or PRIMARY cannot be written.
    bool copyOwnTextToPrimarySelection();

    // The item writePreservedText writes: the URL first, then the text, then the others.
    static PasteboardItem textItem(const QString& text, const QMap<QString, QByteArray>& representations);
    // The representations kept beside a copied text: "public.url", "public.rtf",
    // "public.html", those present.
    static QMap<QString, QByteArray> preservedTextRepresentations(Pasteboard& pasteboard);

    // The copy-the-selection request. While it is pending, the watcher's own poll leaves
    // the clipboard alone; the caller polls captureSelectionCopyIfNeeded about every 10 ms.

    // Begins a request that expects a copy from `source` within `timeout`, replacing an
    // earlier one (whose callbacks never run).
    void beginSelectionCopy(const ClipboardSourceMetadata& source, std::chrono::milliseconds timeout,
                            std::function<void()> onCapture = {});
    // Begins a request for the application in front and makes it copy its selection: the
    // copy keystroke for most applications; for a terminal, which must never get Ctrl+C,
    // the text it has selected (PRIMARY) is put on the clipboard as its copy. `posted`
    // tells, later, whether the keystroke went out; the keystroke waits for the user to
    // let go of the hot key and goes out only while `source` is still the active window,
    // so anything that takes the focus (the library panel) should appear only after
    // `posted` was called. When nothing could be posted the request is dropped.
    void copySelection(const RunningApplication& source, std::function<void()> onCapture = {},
                       std::function<void(bool posted)> posted = {});
    // One poll of the request: true only when the copy was recorded now.
    bool captureSelectionCopyIfNeeded(Clock::time_point now = Clock::now());
    // Runs `completion` once the pending request ends by itself (recorded, concealed or
    // expired), replacing an earlier one; false, and nothing runs, without a request.
    bool completeAfterSelectionCopy(std::function<void()> completion);
    bool hasPendingSelectionCopy() const { return m_pendingSelectionCopy.has_value(); }
    bool selectionCopyHasExpired(Clock::time_point now = Clock::now()) const;
    // Drops the request without its callbacks.
    void cancelSelectionCopy();
    // Drops the request and looks at the clipboard as after an ordinary copy; true when
    // that recorded an item.
    bool cancelSelectionCopyAndCapture();

    // Whether the source context of a text copy is being read.
    bool isCapturingSourceContext() const { return m_sourceContextCapture.isRunning(); }
    // Whether a copy the watcher saw is still waiting to be recorded.
    bool isPreparingCopy() const { return !m_recordings.isEmpty(); }

private:
    // `preparing`: recorded later, once the copies before it are.
    enum class CaptureOutcome { unchanged, skipped, recorded, preparing };
    struct PendingSelectionCopy {
        qint64 baseline = 0;
        ClipboardSourceMetadata source;
        Clock::time_point deadline;
        std::function<void()> onCapture;
        std::function<void()> onCompletion;
        quint64 serial = 0;
        // The copy came and is being prepared: the request ends once it is recorded.
        bool awaitingRecording = false;
    };
    struct Attribution {
        std::optional<QString> applicationName;
        std::optional<QString> bundleIdentifier;
        // Absent for a remote copy: it gets no source context.
        std::optional<ClipboardSourceMetadata> source;
    };

    static bool isConcealed(const QSet<QString>& types);
    // A change the pasteboard reports, looked at at once while watching.
    void takeChange();
    CaptureOutcome capturePasteboardChangeIfNeeded(const std::optional<ClipboardSourceMetadata>& source);
    // The part of stop() that waits; false when `wait` ran out first.
    bool takeInCopiesInFlight(std::chrono::milliseconds wait);
    Attribution attribution(const QSet<QString>& types, const std::optional<ClipboardSourceMetadata>& source);
    CaptureOutcome captureText(const Attribution& attribution, qint64 changeCount, quint64 request);
    // Records at once when nothing waits, else after what waits.
    CaptureOutcome recordInTurn(std::function<bool()> record, quint64 request);
    // A copy that `request` (a selection-copy serial, 0 for none) waited for was recorded or not.
    void finishRecording(quint64 request, bool recorded);
    void markOwnWrite();
    // The request's copy was recorded: it ends with both its callbacks.
    void answerSelectionCopy();
    void endSelectionCopy();
    // Puts the text a terminal has selected on the clipboard as the terminal's own copy
    // (not as a write of the program's): false when there is none, when PRIMARY belongs
    // to another client, or when it is marked concealed or transient.
    bool offerTerminalSelection(const RunningApplication& terminal);

    ClipboardStore& m_store;
    Platform m_platform;
    QTimer m_timer;
    qint64 m_observedChangeCount;
    std::optional<qint64> m_ignoredChangeCount;
    // The change count of the program's latest own write.
    std::optional<qint64> m_ownWriteChangeCount;
    std::optional<PendingSelectionCopy> m_pendingSelectionCopy;
    quint64 m_selectionCopySerial = 0;
    ClipboardSourceContextCapture m_sourceContextCapture;
    // While stopping: what is recorded gets no source-context reading.
    bool m_stopping = false;
    // Last: its recordings use everything above.
    ClipboardRecordingQueue m_recordings;
};

} // namespace corvalo
