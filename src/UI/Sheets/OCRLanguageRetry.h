#pragma once

#include "Capture/TaskCancellation.h"
#include "Models/OCRError.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace corvalo {

// The state of the sheet that recognises one stored image again in a language the user
// picks: the installed languages, the highlighted one, the run in progress and the last
// failure. It knows nothing of items or stores: it is handed one action that recognises
// and stores, starts at most one run at a time, asks to close on success and keeps the
// action's message on failure. Main thread only.
class OCRLanguageRetry : public QObject {
    Q_OBJECT

public:
    // Recognises in the language and stores the result; `done` gets the reason when
    // nothing was stored.
    using Recognize = std::function<void(const QString& language, const TaskCancellation& task,
                                         std::function<void(std::optional<OCRError>)> done)>;

    OCRLanguageRetry(QStringList languages, Recognize recognize, QObject* parent = nullptr);
    ~OCRLanguageRetry() override;

    const QStringList& languages() const { return m_languages; }
    int selected() const { return m_selected; }
    bool isRunning() const { return m_task.has_value(); }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    bool canRun() const { return !isRunning() && !m_languages.isEmpty(); }

    // A click on a row: highlights it while no run is going.
    void select(int index);
    // The keys: Escape closes (cancelling a run), Return runs, ↓ or ⌃N and ↑ or ⌃P move
    // the highlight without wrapping. True when the key was handled.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, const QString& text);
    // Recognize: one run for the highlighted language, unless one is going.
    void run();
    // Cancel, Escape or the sheet going away: cancels a run, then asks to close.
    void cancel();

    // A language's name in the display language ("Japanese"), else its identifier.
    static QString displayName(const QString& identifier);

Q_SIGNALS:
    void changed();
    void dismissRequested();

private:
    QStringList m_languages;
    Recognize m_recognize;
    int m_selected = 0;
    std::optional<TaskCancellation> m_task;
    std::optional<QString> m_errorMessage;
};

} // namespace corvalo
