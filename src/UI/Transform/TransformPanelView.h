#pragma once

#include "Intelligence/TransformPanelModel.h"
#include "UI/Transform/LongLineTextEdit.h"
#include "UI/Transform/ResultCharacterTally.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class QBoxLayout;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace corvalo {

class ActionButton;

class CorvaloGlassBackdrop;
class LineLimitedLabel;
class TransformLanguagePicker;

// The transform panel's content: the header with the transform's symbol, name and
// language pickers, the source and result panes, and the footer with the run's status and
// the Cancel, Retry and Copy buttons. It shows one TransformPanelModel, which it owns,
// and forwards the user's input to it.
class TransformPanelView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumSize{680, 460};
    // Units of a streamed answer shown in one turn of the event loop at most.
    static constexpr qsizetype resultUnitsPerTurn = 16 * 1024;

    explicit TransformPanelView(std::unique_ptr<TransformPanelModel> model, QWidget* parent = nullptr);
    ~TransformPanelView() override;

    TransformPanelModel& model() const { return *m_model; }

    // The language's name in the display language, or the fallback.
    static QString languageName(const QString& code, const QString& fallback);

    // For tests: the parts a user sees.
    LongLineTextEdit* resultEditor() const { return m_resultEditor; }
    LongLineTextEdit* sourceEditor() const { return m_sourceEditor; }
    QLabel* resultCountLabel() const { return m_resultCount; }
    LineLimitedLabel* statusLabel() const { return m_statusText; }
    LineLimitedLabel* titleLabel() const { return m_title; }
    QWidget* titleBlock() const { return m_titleBlock; }
    QWidget* headerPickers() const { return m_headerPickers; }
    QWidget* footerStatus() const { return m_status; }
    QWidget* footerActions() const { return m_actions; }
    QLabel* paneArrow() const { return m_paneArrow; }
    // Whether the header, the footer and the failed status show their stacked forms.
    bool headerIsStacked() const { return m_headerStacked; }
    bool footerIsStacked() const { return m_footerStacked; }
    bool statusIsStacked() const { return m_statusStacked; }
    ActionButton* copyButton() const { return m_copy; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* retryButton() const { return m_retry; }
    TransformLanguagePicker* sourcePicker() const { return m_sourcePicker; }
    TransformLanguagePicker* targetPicker() const { return m_targetPicker; }
    TransformLanguagePicker* outputPicker() const { return m_outputPicker; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makePane(const QString& title, QPlainTextEdit* editor, QLabel*& count);
    QWidget* makeFooter();
    void installShortcuts();
    // The header and the footer each show their side-by-side form when it fits the
    // panel's width, and their stacked form otherwise.
    void updateLayouts();
    void placeHeader(bool stacked);
    void placeFooter(bool stacked, bool statusStacked);
    void updateArrows();
    void refresh();
    void refreshPickers();
    void showResult();

    std::unique_ptr<TransformPanelModel> m_model;
    bool m_started = false;
    ResultCharacterTally m_resultCharacters;
    qsizetype m_resultShownUpTo = 0; // units of the model's result given to the result pane
    QTimer m_showingResult;          // shows the next stretch of a long result
    CorvaloGlassBackdrop* m_backdrop;
    LongLineTextEdit* m_sourceEditor;
    LongLineTextEdit* m_resultEditor;
    QLabel* m_sourceCount = nullptr;
    QLabel* m_resultCount = nullptr;
    TransformLanguagePicker* m_sourcePicker = nullptr;
    TransformLanguagePicker* m_targetPicker = nullptr;
    TransformLanguagePicker* m_outputPicker = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_statusIcon = nullptr;
    LineLimitedLabel* m_statusText = nullptr;
    QBoxLayout* m_headerBox = nullptr;
    QWidget* m_titleBlock = nullptr;
    LineLimitedLabel* m_title = nullptr;
    LineLimitedLabel* m_hint = nullptr;
    QWidget* m_headerPickers = nullptr;
    QLabel* m_pickerArrow = nullptr;
    QLabel* m_paneArrow = nullptr;
    QGridLayout* m_footerGrid = nullptr;
    QWidget* m_status = nullptr;
    QWidget* m_statusLine = nullptr;
    QBoxLayout* m_statusBox = nullptr;
    QWidget* m_actions = nullptr;
    bool m_headerStacked = false;
    bool m_footerStacked = false;
    bool m_statusStacked = false;
    QPushButton* m_retry = nullptr;
    QPushButton* m_cancel = nullptr;
    ActionButton* m_copy = nullptr;
};

} // namespace corvalo
