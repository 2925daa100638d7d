#pragma once

#include "Platform/Pasteboard.h"
#include "Platform/X11SelectionReader.h"
#include "Platform/X11SelectionSnapshot.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace corvalo {

class SelectionContent;

// The general pasteboard on Linux: the X11 CLIPBOARD selection (or PRIMARY, the
// selected text that terminals and middle-click paste use) through QClipboard.
//
// The change count follows QClipboard's change signal. Another client's copy is read
// through an X11SelectionReader of its own, bounded in time:
// - in the background (CLIPBOARD): a worker thread reads everything of the copy at
//   once as soon as it appears, within one deadline, and the change is counted only
//   when that snapshot is in memory; a copy that changed hands while it was read is
//   dropped (the newer one is read instead). The main thread never waits for another
//   client, and what it reads of one change all comes from one copy.
// - on demand (PRIMARY, which changes with every selection the user makes): each read
//   asks the owner when it is made; once an owner has let one read time out, every
//   further read of that copy comes back empty at once.
// The program's own copies are read in-process.
//
// Writes offer everything written since the last clear as one QMimeData; each write
// moves the change count exactly once.
class X11Pasteboard final : public QObject, public Pasteboard, public PasteboardWriting {
    Q_OBJECT
public:
    enum class Reading { inBackground, onDemand };

    // CLIPBOARD is read in the background, PRIMARY on demand.
    explicit X11Pasteboard(X11Selection selection = X11Selection::clipboard, SelectionReadLimits limits = {},
                           QObject* parent = nullptr);
    X11Pasteboard(X11Selection selection, SelectionReadLimits limits, Reading reading,
                  QObject* parent = nullptr);
    ~X11Pasteboard() override;

    // The most bytes one target of a copy read in the background may have, asked on the
    // main thread before each read (at most `SelectionReadLimits::maximumBytes`): a copy
    // larger than the history can keep is never held in memory.
    void setMaximumBytes(std::function<qsizetype()> maximumBytes);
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
    bool isReadingChange() const override { return m_readInFlight; }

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
    void noteChange();
    void readInBackground();

    const X11Selection m_selection;
    const SelectionReadLimits m_limits;
    const Reading m_reading;
    std::function<qsizetype()> m_maximumBytes;
    KnownTextLookup m_knownText;
    KnownTextCandidates m_knownTextCandidates;
    std::unique_ptr<X11SelectionReader> m_reader; // absent when the program does not run on X11
    std::unique_ptr<SelectionContent> m_content;  // what was read of the current copy
    std::unique_ptr<Written> m_written;           // the program's own copy since the last clear
    qint64 m_changeCount = 0;
    quint64 m_generation = 0; // moves with every change Qt reports
    bool m_readInFlight = false;
    static constexpr int maximumChangedReads = 100;
    int m_changedReads = 0; // reads in a row dropped because the copy changed meanwhile
    QThreadPool m_worker;   // the one thread background reads run on; last, so it ends first
};

} // namespace corvalo
