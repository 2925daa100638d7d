#include "UI/Sheets/OCRLanguageRetrySheet.h"

#include "UI/DestructiveColor.h"
#include "UI/Details/DetailFonts.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/ScrollingContent.h"
#include "UI/Sheets/OCRLanguageRowDelegate.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace corvalo {

namespace {

QLabel* wrappingLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

OCRLanguageRetrySheet::OCRLanguageRetrySheet(QStringList languages, OCRLanguageRetry::Recognize recognize,
                                             QWidget* panel,
                                             const QList<std::pair<QString, QString>>& missingPackages)
    : ModalChildSheet(panel),
      m_retry(new OCRLanguageRetry(std::move(languages), std::move(recognize), this)) {
    QWidget* card = this->card();
    card->setFixedWidth(width);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(20, 20, 20, 20);
    cardLayout->setSpacing(12);

    // The text and the list scroll where the panel is too low for the whole card; the error
    // and the buttons stay in view below them.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    layout->addWidget(
        wrappingLabel(L10n::string(QStringLiteral("ocr.retry"), QStringLiteral("Retry OCR with Language…")),
                      DetailFonts::headline(font()), card));
    QLabel* description = wrappingLabel(
        L10n::string(
            QStringLiteral("ocr.retry_description"),
            QStringLiteral("Choose a language for this image. Your saved text is kept if recognition "
                           "fails. This does not change your preferred languages.")),
        DetailFonts::callout(font()), card);
    description->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(description);

    QStringList missing;
    for (const auto& [identifier, package] : missingPackages) {
        missing.append(OCRLanguageRetry::displayName(identifier) + QStringLiteral(" — ") +
                       L10n::string(QStringLiteral("settings.language_install_package"),
                                    QStringLiteral("Not installed: install the package %@"))
                           .replace(QStringLiteral("%@"), package));
    }
    if (!missing.isEmpty()) {
        missing.prepend(L10n::string(
            QStringLiteral("ocr.retry_missing_languages"),
            QStringLiteral(
                "Some preferred languages are not installed; recognition uses the installed ones.")));
    }
    m_missing = wrappingLabel(missing.join(QLatin1Char('\n')), DetailFonts::callout(font()), card);
    m_missing->setForegroundRole(QPalette::PlaceholderText);
    m_missing->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_missing->setVisible(!missing.isEmpty());
    layout->addWidget(m_missing);

    m_list = new QListWidget(card);
    m_list->setFixedHeight(listHeight);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setItemDelegate(new OCRLanguageRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString& language : m_retry->languages()) {
        m_list->addItem(OCRLanguageRetry::displayName(language));
    }
    m_list->installEventFilter(this);
    layout->addWidget(m_list);

    // A fixed text in every language.
    auto* keys = new QLabel(QStringLiteral("↑↓ / ⌃N/P · ↩"), card);
    QFont keyFont = DetailFonts::caption(font());
    keyFont.setStyleHint(QFont::Monospace);
    keyFont.setFamily(QStringLiteral("monospace"));
    keys->setFont(keyFont);
    keys->setForegroundRole(QPalette::PlaceholderText);
    keys->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(keys);
    cardLayout->addWidget(new VerticalScrollBody(body, card), 1);

    m_error = wrappingLabel(QString(), font(), card);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, destructiveColor(palette()));
    m_error->setPalette(red);
    cardLayout->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    m_reading = new QLabel(
        L10n::string(QStringLiteral("capture.ocr_reading"), QStringLiteral("Reading text…")), card);
    buttons->addWidget(m_reading);
    buttons->addStretch();
    m_cancel = new ActionButton(
        ActionButtonLabel{L10n::string(QStringLiteral("action.cancel"), QStringLiteral("Cancel")), QString(),
                          std::nullopt, false},
        DetailButtonStyle::bordered, card);
    m_recognize = new ActionButton(
        ActionButtonLabel{L10n::string(QStringLiteral("ocr.retry_run"), QStringLiteral("Recognize")),
                          QString(), std::nullopt, false},
        DetailButtonStyle::prominent, card);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_recognize);
    cardLayout->addLayout(buttons);

    connect(m_list, &QListWidget::currentRowChanged, m_retry, [this](int row) { m_retry->select(row); });
    connect(m_cancel, &QAbstractButton::clicked, m_retry, &OCRLanguageRetry::cancel);
    connect(m_recognize, &QAbstractButton::clicked, m_retry, &OCRLanguageRetry::run);
    connect(m_retry, &OCRLanguageRetry::changed, this, &OCRLanguageRetrySheet::refresh);
    connect(m_retry, &OCRLanguageRetry::dismissRequested, this, &ModalChildSheet::dismiss);
    refresh();
}

void OCRLanguageRetrySheet::refresh() {
    const bool running = m_retry->isRunning();
    {
        const QSignalBlocker blocker(m_list);
        m_list->setCurrentRow(m_retry->languages().isEmpty() ? -1 : m_retry->selected());
    }
    for (int row = 0; row < m_list->count(); ++row) {
        m_list->item(row)->setData(OCRLanguageRowDelegate::highlightedRole, row == m_retry->selected());
    }
    if (QListWidgetItem* current = m_list->currentItem()) {
        m_list->scrollToItem(current);
    }
    m_list->setEnabled(!running);
    m_recognize->setEnabled(m_retry->canRun());
    m_reading->setVisible(running);
    m_error->setText(m_retry->errorMessage().value_or(QString()));
    m_error->setVisible(m_retry->errorMessage().has_value());
}

bool OCRLanguageRetrySheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_retry->handleKey(key->key(), key->modifiers(), key->text())) {
            return true;
        }
        // While a run is going the list takes no keys.
        return m_retry->isRunning();
    }
    return ModalChildSheet::eventFilter(watched, event);
}

void OCRLanguageRetrySheet::keyPressEvent(QKeyEvent* event) {
    if (m_retry->handleKey(event->key(), event->modifiers(), event->text())) {
        event->accept();
        return;
    }
    ModalChildSheet::keyPressEvent(event);
}

void OCRLanguageRetrySheet::showEvent(QShowEvent* event) {
    ModalChildSheet::showEvent(event);
    m_list->setFocus();
}

} // namespace corvalo
