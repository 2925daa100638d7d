#include "UI/Transform/TransformPanelView.h"

#include "Intelligence/FoundationModelService.h"
#include "UI/CorvaloGlassBackdrop.h"
#include "UI/KeyHint.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/LibraryGlassPane.h"
#include "UI/SymbolIcons.h"
#include "UI/Transform/LineLimitedLabel.h"
#include "UI/Transform/LongLineTextEdit.h"
#include "UI/Transform/TransformLanguagePicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace corvalo {

namespace {

using Policy = TransformDefinition::OutputLanguagePolicy;
using Engine = TransformDefinition::Engine;

QLabel* captionLabel(const QString& text, QWidget* parent, bool bold) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    if (bold) {
        font.setWeight(QFont::DemiBold);
    }
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QPushButton* keyButton(const QString& title, const QString& key, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFocusPolicy(Qt::NoFocus);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(10, 2, 8, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(title, button));
    row->addWidget(new KeyHint(key, button));
    button->setMinimumHeight(28);
    button->setMinimumWidth(row->sizeHint().width());
    return button;
}

} // namespace

QString TransformPanelView::languageName(const QString& code, const QString& fallback) {
    QString identifier = code;
    identifier.replace(QLatin1Char('-'), QLatin1Char('_'));
    const icu::Locale language(identifier.toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale display = icu::Locale::forLanguageTag(L10n::textLanguage().toStdString(), status);
    icu::UnicodeString name;
    language.getDisplayName(display, name);
    const QString text = QString::fromUtf16(name.getBuffer(), name.length());
    if (text.isEmpty() || text == identifier || text == code) {
        return fallback;
    }
    return text;
}

TransformPanelView::TransformPanelView(std::unique_ptr<TransformPanelModel> model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_backdrop(new CorvaloGlassBackdrop(this)),
      m_sourceEditor(new LongLineTextEdit(this)), m_resultEditor(new LongLineTextEdit(this)) {
    m_backdrop->lower();

    m_sourceEditor->showText(m_model->sourceText());
    m_sourceEditor->moveCursor(QTextCursor::Start);
    m_sourceEditor->setReadOnly(true);
    m_sourceEditor->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* panes = new QHBoxLayout();
    panes->setSpacing(12);
    panes->addWidget(makePane(L10n::string(QStringLiteral("transform.source"), QStringLiteral("Source")),
                              m_sourceEditor, m_sourceCount),
                     1);
    m_paneArrow = new QLabel(this);
    m_paneArrow->setFixedSize(34, 34);
    m_paneArrow->setAlignment(Qt::AlignCenter);
    panes->addWidget(m_paneArrow);
    panes->addWidget(makePane(L10n::string(QStringLiteral("transform.result"), QStringLiteral("Result")),
                              m_resultEditor, m_resultCount),
                     1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 12);
    column->setSpacing(12);
    column->addWidget(makeHeader());
    column->addLayout(panes, 1);
    column->addWidget(makeFooter());

    connect(m_resultEditor, &QPlainTextEdit::textChanged, this, [this] {
        const QString& text = m_resultEditor->text();
        if (const std::optional<LongLineTextEdit::Edit> edit = m_resultEditor->takeEdit()) {
            // A key costs the key: the pane shows the result's start (all of it once it has
            // caught up), so the edit is the result's at the same place, and it is counted
            // around the edit alone.
            m_model->editResult(edit->at, edit->removedText.size(), edit->addedText);
            m_resultShownUpTo += edit->addedText.size() - edit->removedText.size();
            m_resultCount->setText(L10n::displayLocale().toString(m_resultCharacters.countAfterEdit(
                text, edit->at, edit->removedText, edit->addedText.size())));
            return;
        }
        // More than one edit at once: the text shown is the result's start, the part not
        // shown yet follows it.
        const QString& result = m_model->result();
        const QString notShown =
            m_resultShownUpTo < result.size() ? result.sliced(m_resultShownUpTo) : QString();
        m_resultShownUpTo = text.size();
        m_model->setResult(text + notShown);
        m_resultCount->setText(L10n::displayLocale().toString(m_resultCharacters.count(text, -1)));
    });
    m_sourceCount->setText(
        L10n::displayLocale().toString(ResultCharacterTally::charactersIn(m_model->sourceText())));
    m_resultCount->setText(L10n::displayLocale().toString(0));
    connect(m_model.get(), &TransformPanelModel::resultReplaced, this, &TransformPanelView::showResult);
    m_showingResult.setSingleShot(true);
    connect(&m_showingResult, &QTimer::timeout, this, &TransformPanelView::showResult);
    connect(m_model.get(), &TransformPanelModel::changed, this, &TransformPanelView::refresh);
    m_sourceEditor->installEventFilter(this);
    m_resultEditor->installEventFilter(this);
    installShortcuts();
    setFocusProxy(m_resultEditor);
    updateArrows();
    refresh();
}

TransformPanelView::~TransformPanelView() {
    m_model->disconnect(this);
    m_model->cancelGeneration(false);
}

QWidget* TransformPanelView::makeHeader() {
    auto* header = new QWidget(this);
    m_headerBox = new QBoxLayout(QBoxLayout::LeftToRight, header);
    m_headerBox->setContentsMargins(0, 0, 0, 0);

    m_titleBlock = new QWidget(header);
    auto* tile = new QLabel(m_titleBlock);
    tile->setFixedSize(32, 32);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(SymbolIcons::icon(m_model->definition().symbolName).pixmap(17, 17));
    tile->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(64, 128, 255, 0.34); border-radius: 10px; }"));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(1);
    m_title = new LineLimitedLabel(1, m_titleBlock);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setFullText(m_model->definition().name);
    titles->addWidget(m_title);
    m_hint = new LineLimitedLabel(2, m_titleBlock);
    QFont hintFont = m_hint->font();
    hintFont.setPointSizeF(hintFont.pointSizeF() * 0.85);
    m_hint->setFont(hintFont);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_hint->setFullText(m_model->definition().autoCopiesResult
                            ? L10n::string(QStringLiteral("transform.auto_copy_hint"),
                                           QStringLiteral("The result is copied when ready"))
                            : L10n::string(QStringLiteral("transform.manual_copy_hint"),
                                           QStringLiteral("Copy the result when it is ready")));
    titles->addWidget(m_hint);
    auto* titleRow = new QHBoxLayout(m_titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(10);
    titleRow->addWidget(tile);
    titleRow->addLayout(titles, 1);
    m_titleBlock->setMinimumWidth(220);

    const TransformDefinition& definition = m_model->definition();
    if (definition.engine == Engine::translation) {
        m_sourcePicker = new TransformLanguagePicker(
            L10n::string(QStringLiteral("translation.source_language"), QStringLiteral("Source language")),
            QStringLiteral("⌃L"),
            L10n::string(QStringLiteral("translation.source_menu_hint"),
                         QStringLiteral("Open source languages (Control-L)")),
            false, 125, header);
        m_targetPicker = new TransformLanguagePicker(
            L10n::string(QStringLiteral("translation.target_language"), QStringLiteral("Target language")),
            QStringLiteral("⌃⇧L"),
            L10n::string(QStringLiteral("translation.target_menu_hint"),
                         QStringLiteral("Open target languages (Control-Shift-L)")),
            false, 125, header);
        m_headerPickers = new QWidget(header);
        m_pickerArrow = new QLabel(m_headerPickers);
        auto* pickers = new QHBoxLayout(m_headerPickers);
        pickers->setContentsMargins(0, 0, 0, 0);
        pickers->setSpacing(6);
        pickers->addWidget(m_sourcePicker);
        pickers->addWidget(m_pickerArrow);
        pickers->addWidget(m_targetPicker);
        connect(m_sourcePicker, &TransformLanguagePicker::selectionChosen, m_model.get(),
                &TransformPanelModel::setSourceLanguage);
        connect(m_targetPicker, &TransformLanguagePicker::selectionChosen, m_model.get(),
                &TransformPanelModel::setTargetLanguage);
    } else if (definition.outputLanguagePolicy != Policy::preserveSource) {
        const QString name =
            definition.outputLanguagePolicy == Policy::summarySelection
                ? L10n::string(QStringLiteral("transform.summary_target"), QStringLiteral("Summary language"))
                : L10n::string(QStringLiteral("transform.business_email_target"),
                               QStringLiteral("Email language"));
        m_outputPicker = new TransformLanguagePicker(name, QStringLiteral("⌃L"), name, true, 190, header);
        m_headerPickers = m_outputPicker;
        connect(m_outputPicker, &TransformLanguagePicker::selectionChosen, m_model.get(),
                &TransformPanelModel::setOutputLanguageSelection);
    }
    placeHeader(false);
    return header;
}

QWidget* TransformPanelView::makePane(const QString& title, QPlainTextEdit* editor, QLabel*& count) {
    auto* pane = new LibraryGlassPane(this);
    auto* box = new QVBoxLayout(pane);
    box->setContentsMargins(14, 14, 14, 14);
    box->setSpacing(8);
    auto* heading = new QHBoxLayout();
    heading->addWidget(captionLabel(title, pane, true));
    heading->addStretch(1);
    count = captionLabel(QString(), pane, false);
    heading->addWidget(count);
    box->addLayout(heading);
    editor->setParent(pane);
    editor->setFrameShape(QFrame::NoFrame);
    editor->viewport()->setAutoFillBackground(false);
    editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    box->addWidget(editor, 1);
    pane->setMinimumWidth(0);
    return pane;
}

QWidget* TransformPanelView::makeFooter() {
    auto* footer = new QWidget(this);
    m_footerGrid = new QGridLayout(footer);
    m_footerGrid->setContentsMargins(0, 0, 0, 0);
    m_footerGrid->setHorizontalSpacing(10);
    m_footerGrid->setVerticalSpacing(8);

    // The status: spinner or symbol and text, then Retry beside or below it.
    m_status = new QWidget(footer);
    m_statusLine = new QWidget(m_status);
    auto* line = new QHBoxLayout(m_statusLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_spinner = new QProgressBar(m_statusLine);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 8);
    m_statusIcon = new QLabel(m_statusLine);
    m_statusText = new LineLimitedLabel(2, m_statusLine);
    line->addWidget(m_spinner);
    line->addWidget(m_statusIcon);
    line->addWidget(m_statusText, 1);
    m_retry = keyButton(L10n::string(QStringLiteral("action.retry"), QStringLiteral("Retry")),
                        QStringLiteral("⌃R"), m_status);
    m_statusBox = new QBoxLayout(QBoxLayout::LeftToRight, m_status);
    m_statusBox->setContentsMargins(0, 0, 0, 0);
    m_statusBox->setSpacing(8);
    m_statusBox->addWidget(m_statusLine, 1);
    m_statusBox->addWidget(m_retry);

    m_actions = new QWidget(footer);
    auto* actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    m_cancel = keyButton(L10n::string(QStringLiteral("action.cancel"), QStringLiteral("Cancel")),
                         QStringLiteral("Esc"), m_actions);
    m_copy = new ActionButton(
        ActionButtonLabel{L10n::string(QStringLiteral("action.copy"), QStringLiteral("Copy")),
                          QStringLiteral("doc.on.doc"), QStringLiteral("⌃C"), false},
        DetailButtonStyle::prominent, m_actions);
    actions->addWidget(m_cancel);
    actions->addWidget(m_copy);
    m_actions->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    placeFooter(false, false);
    connect(m_retry, &QPushButton::clicked, m_model.get(), &TransformPanelModel::restartTranslation);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_model->cancelGeneration(false); });
    connect(m_copy, &QAbstractButton::clicked, m_model.get(), &TransformPanelModel::copyButtonPressed);
    return footer;
}

void TransformPanelView::placeHeader(bool stacked) {
    m_headerStacked = stacked;
    while (m_headerBox->count() > 0) {
        delete m_headerBox->takeAt(0);
    }
    if (!m_headerPickers) {
        m_headerBox->setDirection(QBoxLayout::LeftToRight);
        m_headerBox->addWidget(m_titleBlock, 1);
        m_headerBox->addSpacing(12);
        return;
    }
    if (stacked) {
        // The title block above, the pickers below it at the leading edge.
        m_headerBox->setDirection(QBoxLayout::TopToBottom);
        m_headerBox->setSpacing(10);
        m_headerBox->addWidget(m_titleBlock);
        m_headerBox->addWidget(m_headerPickers, 0, Qt::AlignLeading);
    } else {
        m_headerBox->setDirection(QBoxLayout::LeftToRight);
        m_headerBox->setSpacing(12);
        m_headerBox->addWidget(m_titleBlock, 1);
        m_headerBox->addWidget(m_headerPickers, 0, Qt::AlignVCenter);
    }
}

void TransformPanelView::placeFooter(bool stacked, bool statusStacked) {
    m_footerStacked = stacked;
    m_statusStacked = statusStacked;
    m_footerGrid->removeWidget(m_status);
    m_footerGrid->removeWidget(m_actions);
    if (stacked) {
        // The status above across the whole width, the buttons below at the trailing edge.
        m_footerGrid->addWidget(m_status, 0, 0, 1, 3);
        m_footerGrid->addWidget(m_actions, 1, 2);
        m_footerGrid->setColumnMinimumWidth(1, 0);
    } else {
        m_footerGrid->addWidget(m_status, 0, 0, Qt::AlignVCenter);
        m_footerGrid->addWidget(m_actions, 0, 2, Qt::AlignVCenter);
        m_footerGrid->setColumnMinimumWidth(1, 2);
    }
    m_footerGrid->setColumnStretch(0, stacked ? 1 : 0);
    m_footerGrid->setColumnStretch(1, 1);
    m_statusBox->setDirection(statusStacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_statusBox->setAlignment(m_retry, statusStacked ? Qt::AlignLeading : Qt::Alignment());
}

void TransformPanelView::updateLayouts() {
    // The row the header and the footer get: the view less the content column's margins.
    const int available = width() - 24;

    if (m_headerPickers) {
        const int titleIdeal = std::max(m_titleBlock->minimumWidth(),
                                        32 + 10 + std::max(m_title->idealWidth(), m_hint->idealWidth()));
        const bool stacked = titleIdeal + 12 + m_headerPickers->sizeHint().width() > available;
        if (stacked != m_headerStacked) {
            placeHeader(stacked);
        }
    }

    int statusLine = 0;
    for (QWidget* part : {static_cast<QWidget*>(m_spinner), static_cast<QWidget*>(m_statusIcon)}) {
        if (!part->isHidden()) {
            statusLine += part->sizeHint().width() + 8;
        }
    }
    statusLine += m_statusText->idealWidth();
    const int retry = m_retry->isHidden() ? 0 : m_retry->sizeHint().width() + 8;
    const int actions = m_actions->layout()->sizeHint().width();
    const bool stacked = statusLine + retry + 12 + actions > available;
    const bool statusStacked = stacked && statusLine + retry > available;
    if (stacked != m_footerStacked || statusStacked != m_statusStacked) {
        placeFooter(stacked, statusStacked);
    }
}

void TransformPanelView::updateArrows() {
    // The arrows point from the source to the result: to the left in a right-to-left layout.
    const auto arrow = [this](int size) {
        QPixmap pixmap = SymbolIcons::icon(QStringLiteral("arrow.right")).pixmap(size, size);
        if (layoutDirection() == Qt::RightToLeft) {
            pixmap = QPixmap::fromImage(pixmap.toImage().mirrored(true, false));
        }
        return pixmap;
    };
    m_paneArrow->setPixmap(arrow(18));
    if (m_pickerArrow) {
        m_pickerArrow->setPixmap(arrow(14));
    }
}

void TransformPanelView::installShortcuts() {
    const auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        // The window only: a language menu open in its own popup window keeps its keys.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::ControlModifier | Qt::Key_C), [this] {
        if (m_model->canCopy()) {
            m_model->copyButtonPressed();
        }
    });
    add(QKeySequence(Qt::Key_Escape), [this] {
        // With a language menu open, Escape closes the menu only.
        for (TransformLanguagePicker* picker : {m_sourcePicker, m_targetPicker, m_outputPicker}) {
            if (picker && picker->menuIsOrWasJustOpen()) {
                picker->popUp()->hidePopup();
                return;
            }
        }
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        m_model->cancelGeneration(!m_model->isGenerating());
    });
    // The desktop's close key closes the panel whatever runs, as its close command does.
    add(QKeySequence(Qt::ControlModifier | Qt::Key_W), [this] { m_model->cancelGeneration(true); });
    add(QKeySequence(Qt::ControlModifier | Qt::Key_R), [this] {
        if (m_model->canRetry()) {
            m_model->restartTranslation();
        }
    });
    add(QKeySequence(Qt::ControlModifier | Qt::Key_L), [this] {
        if (m_sourcePicker) {
            m_sourcePicker->openMenu();
        } else if (m_outputPicker) {
            m_outputPicker->openMenu();
        }
    });
    add(QKeySequence(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_L), [this] {
        if (m_targetPicker) {
            m_targetPicker->openMenu();
        }
    });
}

bool TransformPanelView::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+C copies a text selected in a pane; without a selection it is the Copy button's.
    if (event->type() == QEvent::ShortcutOverride &&
        (watched == m_sourceEditor || watched == m_resultEditor)) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = static_cast<QPlainTextEdit*>(watched);
        if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier &&
            !editor->textCursor().hasSelection()) {
            event->ignore();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TransformPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        m_model->start();
        refreshPickers();
    }
}

void TransformPanelView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        m_model->cancelGeneration(false);
    }
}

void TransformPanelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_backdrop->setGeometry(rect());
    updateLayouts();
}

void TransformPanelView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange) {
        updateArrows();
    } else if (event->type() == QEvent::FontChange) {
        updateLayouts();
    }
}

void TransformPanelView::showResult() {
    const QString& result = m_model->result();
    // However much of a long answer arrives at once, a turn of the event loop shows a
    // stretch of it: keys and painting go on between the stretches.
    const qsizetype end = std::min(result.size(), m_resultShownUpTo + resultUnitsPerTurn);
    m_resultShownUpTo = end;
    if (end < result.size()) {
        // The pane's copy of the text grows to the whole result: room for it at once, not
        // at each doubling, where its growth would copy all shown so far in one turn.
        m_resultEditor->reserve(result.size());
        m_showingResult.start();
    }
    const QStringView shown = QStringView(result).first(end);
    if (shown == m_resultEditor->text()) {
        return;
    }
    qsizetype unchanged = 0;
    {
        const QSignalBlocker block(m_resultEditor);
        // The pane follows the answer while the cursor is at its end; a cursor the user put
        // elsewhere stays where it is.
        const QTextCursor cursor = m_resultEditor->textCursor();
        const bool following =
            !cursor.hasSelection() && cursor.position() == m_resultEditor->document()->characterCount() - 1;
        unchanged = m_resultEditor->showText(shown);
        if (following) {
            m_resultEditor->moveCursor(QTextCursor::End);
        }
    }
    // A growing answer is counted only from where it changed.
    m_resultCount->setText(
        L10n::displayLocale().toString(m_resultCharacters.count(m_resultEditor->text(), unchanged)));
}

void TransformPanelView::refreshPickers() {
    QList<TransformLanguagePicker::Option> rows;
    for (const TransformPanelModel::Language& language : TransformPanelModel::languages) {
        rows.append({language.code, languageName(language.code, language.fallback)});
    }
    if (m_sourcePicker) {
        QString automatic;
        if (const std::optional<QString>& detected = m_model->detectedSourceLanguage()) {
            QString name = *detected;
            bool found = false;
            for (const TransformPanelModel::Language& language : TransformPanelModel::languages) {
                if (language.code == *detected) {
                    name = languageName(language.code, language.fallback);
                    found = true;
                    break;
                }
            }
            if (!found) {
                name = languageName(*detected, *detected);
            }
            automatic = L10n::string(QStringLiteral("translation.auto_detected"), QStringLiteral("Auto · %@"))
                            .replace(QStringLiteral("%@"), name);
        } else {
            automatic =
                L10n::string(QStringLiteral("translation.auto_unknown"), QStringLiteral("Auto · unknown"));
        }
        m_sourcePicker->setOptions(QList<TransformLanguagePicker::Option>{{QString(), automatic}} + rows);
        m_sourcePicker->setSelection(m_model->sourceLanguage());
        m_targetPicker->setOptions(rows);
        m_targetPicker->setSelection(m_model->targetLanguage());
    }
    if (m_outputPicker) {
        const QString display = L10n::generatedOutputLanguageIdentifier();
        // The display language is named as the list names it: "zh-Hans" and "pt-BR" reach
        // here in their shortest forms ("zh", "pt"), which the list spells out.
        QString name;
        for (const TransformPanelModel::Language& language : TransformPanelModel::languages) {
            if (L10n::resolvedOutputLanguageIdentifier(language.code, QString(), QString()) == display) {
                name = languageName(language.code, language.fallback);
                break;
            }
        }
        if (name.isEmpty()) {
            name = languageName(display, englishLanguageName(display));
        }
        const QString first = L10n::string(QStringLiteral("transform.summary_target_display"),
                                           QStringLiteral("Display language · %@"))
                                  .replace(QStringLiteral("%@"), name);
        m_outputPicker->setOptions(QList<TransformLanguagePicker::Option>{{QString(), first}} + rows);
        m_outputPicker->setSelection(m_model->outputLanguageSelection());
    }
}

void TransformPanelView::refresh() {
    const bool generating = m_model->isGenerating();
    const std::optional<QString>& error = m_model->errorMessage();
    m_spinner->setVisible(generating);
    m_cancel->setVisible(generating);
    m_copy->setEnabled(m_model->canCopy());
    m_retry->setVisible(m_model->canRetry());
    m_statusIcon->setVisible(!generating && (error || !m_model->result().isEmpty()));
    QPalette palette = m_statusText->palette();
    palette.setColor(QPalette::WindowText, this->palette().color(QPalette::WindowText));
    if (generating) {
        m_statusText->setLineLimit(2);
        m_statusText->setFullText(m_model->progressText());
    } else if (error) {
        m_statusIcon->setPixmap(SymbolIcons::icon(QStringLiteral("exclamationmark.triangle")).pixmap(14, 14));
        m_statusText->setLineLimit(3);
        m_statusText->setFullText(*error);
        palette.setColor(QPalette::WindowText, QColor(255, 149, 0));
    } else if (!m_model->result().isEmpty()) {
        m_statusIcon->setPixmap(SymbolIcons::icon(QStringLiteral("checkmark")).pixmap(14, 14));
        m_statusText->setLineLimit(1);
        m_statusText->setFullText(
            m_model->wasCopiedAutomatically()
                ? L10n::string(QStringLiteral("transform.ready_copied"), QStringLiteral("Ready · copied"))
                : L10n::string(QStringLiteral("transform.ready"), QStringLiteral("Ready")));
    } else {
        m_statusText->setFullText(QString());
    }
    m_statusText->setPalette(palette);
    refreshPickers();
    updateLayouts();
}

} // namespace corvalo
