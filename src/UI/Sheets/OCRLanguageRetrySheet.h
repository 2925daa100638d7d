#pragma once

#include "UI/Sheets/ModalChildSheet.h"
#include "UI/Sheets/OCRLanguageRetry.h"

class QLabel;
class QListWidget;

namespace corvalo {

class ActionButton;

// The sheet over the library in which the user picks one recognition language for an
// image and starts recognising it again: the title, what a retry keeps, the installed
// languages named in the display language, the preferred languages that are not
// installed with the package to install for each, the keys, the last failure in red, a "Reading
// text…" line while it runs, Cancel and Recognize. It shows an `OCRLanguageRetry` and
// forwards the keys and clicks to it; it closes on success, Cancel and Escape (which
// cancel a run) and deletes itself after `dismissed`.
class OCRLanguageRetrySheet : public ModalChildSheet {
    Q_OBJECT

public:
    static constexpr int width = 440;
    static constexpr int listHeight = 260;

    // `missingPackages`: each preferred language that is not installed (its identifier)
    // with the package that installs it.
    OCRLanguageRetrySheet(QStringList languages, OCRLanguageRetry::Recognize recognize, QWidget* panel,
                          const QList<std::pair<QString, QString>>& missingPackages = {});

    OCRLanguageRetry& retry() { return *m_retry; }
    QListWidget* languageList() const { return m_list; }
    QLabel* errorLabel() const { return m_error; }
    // Hidden when every preferred language is installed.
    QLabel* missingLanguagesLabel() const { return m_missing; }
    QLabel* readingLabel() const { return m_reading; }
    ActionButton* cancelButton() const { return m_cancel; }
    ActionButton* recognizeButton() const { return m_recognize; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    OCRLanguageRetry* m_retry;
    QListWidget* m_list = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_missing = nullptr;
    QLabel* m_reading = nullptr;
    ActionButton* m_cancel = nullptr;
    ActionButton* m_recognize = nullptr;
};

} // namespace corvalo
