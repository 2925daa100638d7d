#include "UI/Capture/CaptureActionPanel.h"

#include "Application/CaptureActionViewModel.h"
#include "Application/PresenceWindows.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/L10n.h"
#include "UI/SemanticColors.h"
#include "UI/SymbolIcons.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextBoundaryFinder>

namespace corvalo {

namespace {

constexpr int cardInset = 8;
constexpr qreal cornerRadius = 20;
constexpr QSize previewSize{180, 112};

int characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) {
        ++count;
    }
    return count;
}

// Fills the "%d" placeholders in order.
QString withNumbers(QString text, std::initializer_list<qint64> numbers) {
    for (const qint64 number : numbers) {
        const qsizetype at = text.indexOf(QStringLiteral("%d"));
        if (at < 0) {
            break;
        }
        text.replace(at, 2, QString::number(number));
    }
    return text;
}

QString keyed(const QString& title, const QString& glyph) {
    return title + QStringLiteral("  ") + glyph;
}

} // namespace

CaptureActionPanel::CaptureActionPanel(CaptureActionViewModel& viewModel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_viewModel(viewModel),
      m_statusTitle(new QLabel(this)), m_statusDetail(new QLabel(this)), m_statusText(new QLabel(this)),
      m_tableBadge(new QLabel(this)), m_copy(new QPushButton(this)), m_extract(new QPushButton(this)) {
    PresenceWindows::configureTransientPanel(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(contentSize);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(cardInset + 14, cardInset, cardInset + 14, cardInset);
    column->setSpacing(0);

    // Header: what happened, the size, the close button.
    auto* header = new QHBoxLayout();
    header->setSpacing(9);
    auto* symbol = new QLabel(this);
    symbol->setPixmap(SymbolIcons::icon(QStringLiteral("checkmark.circle.fill")).pixmap(20, 20));
    auto* titles = new QVBoxLayout();
    titles->setSpacing(2);
    auto* title = new QLabel(
        L10n::string(QStringLiteral("capture.completed"), QStringLiteral("Screenshot captured")), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    auto* detail = new QLabel(
        withNumbers(L10n::string(QStringLiteral("capture.saved_detail"),
                                 QStringLiteral("%d \u00D7 %d \u00B7 added to screenshot history")),
                    {viewModel.screenshot().pixelWidth, viewModel.screenshot().pixelHeight}),
        this);
    detail->setObjectName(QStringLiteral("captureDetail"));
    titles->addWidget(title);
    titles->addWidget(detail);
    auto* close = new QPushButton(SymbolIcons::icon(QStringLiteral("xmark")), QStringLiteral("Esc"), this);
    close->setToolTip(L10n::string(QStringLiteral("action.close"), QStringLiteral("Close")));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QPushButton::clicked, this, &CaptureActionPanel::closeRequested);
    header->addWidget(symbol);
    header->addLayout(titles);
    header->addStretch();
    header->addWidget(close);
    auto* headerBox = new QWidget(this);
    headerBox->setFixedHeight(58);
    headerBox->setLayout(header);
    header->setContentsMargins(0, 0, 0, 0);
    column->addWidget(headerBox);

    // Content: the preview and the state of the extraction.
    auto* content = new QHBoxLayout();
    content->setSpacing(14);
    content->setContentsMargins(0, 12, 0, 12);
    auto* preview = new QLabel(this);
    preview->setFixedSize(previewSize);
    preview->setAlignment(Qt::AlignCenter);
    preview->setPixmap(QPixmap::fromImage(
        viewModel.captured().image().scaled(previewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    preview->setStyleSheet(QStringLiteral("background: rgba(0,0,0,20); border-radius: 11px;"));
    auto* status = new QVBoxLayout();
    status->setSpacing(5);
    auto* statusRow = new QHBoxLayout();
    m_statusTitle->setFont(headline);
    statusRow->addWidget(m_statusTitle, 1);
    m_tableBadge->setText(L10n::string(QStringLiteral("capture.table_detected"), QStringLiteral("Table")));
    statusRow->addWidget(m_tableBadge);
    status->addLayout(statusRow);
    m_statusDetail->setWordWrap(true);
    status->addWidget(m_statusDetail);
    m_statusText->setWordWrap(true);
    m_statusText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_statusText->setMaximumHeight(4 * m_statusText->fontMetrics().lineSpacing() + 16);
    m_statusText->setStyleSheet(
        QStringLiteral("background: rgba(0,0,0,13); border-radius: 8px; padding: 8px;"));
    status->addWidget(m_statusText, 1);
    status->addStretch();
    content->addWidget(preview, 0, Qt::AlignTop);
    content->addLayout(status, 1);
    auto* contentBox = new QWidget(this);
    contentBox->setLayout(content);
    contentBox->setFixedHeight(112 + 24);
    column->addWidget(contentBox);

    // Actions.
    auto* actions = new QHBoxLayout();
    actions->setSpacing(8);
    auto* pin = new QPushButton(
        SymbolIcons::icon(QStringLiteral("pin")),
        keyed(L10n::string(QStringLiteral("capture.pin"), QStringLiteral("Pin")), QStringLiteral("\u2303P")),
        this);
    auto* save =
        new QPushButton(SymbolIcons::icon(QStringLiteral("square.and.arrow.down")),
                        keyed(L10n::string(QStringLiteral("capture.save_file"), QStringLiteral("Save File")),
                              QStringLiteral("\u2303S")),
                        this);
    m_copy->setDefault(true);
    for (QPushButton* button : {m_copy, m_extract, pin, save}) {
        button->setFocusPolicy(Qt::NoFocus);
        actions->addWidget(button);
    }
    actions->addStretch();
    connect(m_copy, &QPushButton::clicked, this, [this] { perform(int(CaptureActionKey::copy)); });
    connect(m_extract, &QPushButton::clicked, this, [this] { perform(int(CaptureActionKey::extract)); });
    connect(pin, &QPushButton::clicked, this, [this] { perform(int(CaptureActionKey::pin)); });
    connect(save, &QPushButton::clicked, this, [this] { perform(int(CaptureActionKey::save)); });
    auto* actionBox = new QWidget(this);
    actionBox->setLayout(actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actionBox->setFixedHeight(54);
    column->addWidget(actionBox);

    connect(&m_viewModel, &CaptureActionViewModel::ocrStateChanged, this, &CaptureActionPanel::showState);
    showState();
    AppLocalizedRoot::wrap(this);
}

QString CaptureActionPanel::statusTitle() const {
    return m_statusTitle->text();
}

void CaptureActionPanel::showState() {
    using Kind = CaptureActionViewModel::OCRState::Kind;
    const CaptureActionViewModel::OCRState& state = m_viewModel.ocrState();
    const bool recognized = state.kind == Kind::recognized;
    m_copy->setText(keyed(m_viewModel.primaryCopyTitle(), QStringLiteral("\u2303C")));
    m_copy->setIcon(SymbolIcons::icon(recognized ? QStringLiteral("doc.on.clipboard")
                                                 : QStringLiteral("photo.on.rectangle")));
    m_extract->setText(keyed(m_viewModel.extractTextTitle(), QStringLiteral("\u2303O")));
    m_extract->setIcon(SymbolIcons::icon(QStringLiteral("text.viewfinder")));
    m_extract->setEnabled(state.kind != Kind::recognizing);
    m_tableBadge->setVisible(recognized && state.hasTable);
    m_statusText->setVisible(recognized);
    switch (state.kind) {
    case Kind::notStarted:
        m_statusTitle->setText(L10n::string(QStringLiteral("capture.ocr_not_started"),
                                            QStringLiteral("Text has not been extracted yet")));
        m_statusDetail->setText(
            L10n::string(QStringLiteral("capture.ocr_not_started_detail"),
                         QStringLiteral("Choose Extract Text to show the OCR result here and copy it.")));
        break;
    case Kind::recognizing:
        m_statusTitle->setText(
            L10n::string(QStringLiteral("capture.ocr_reading"), QStringLiteral("Reading text\u2026")));
        m_statusDetail->setText(L10n::string(QStringLiteral("capture.ocr_reading_detail"),
                                             QStringLiteral("The image remains saved while OCR runs.")));
        break;
    case Kind::recognized:
        m_statusTitle->setText(
            L10n::string(QStringLiteral("capture.ocr_completed"), QStringLiteral("Text extracted")));
        m_statusDetail->setText(
            L10n::count(QStringLiteral("capture.ocr_copied_detail"), characterCount(state.text),
                        QStringLiteral("{count, plural, one {# character \u00B7 copied to clipboard} "
                                       "other {# characters \u00B7 copied to clipboard}}")));
        m_statusText->setText(state.text);
        break;
    case Kind::noText:
        m_statusTitle->setText(
            L10n::string(QStringLiteral("capture.ocr_no_text"), QStringLiteral("No readable text found")));
        m_statusDetail->setText(
            L10n::string(QStringLiteral("capture.ocr_no_text_detail"),
                         QStringLiteral("The image is still saved in screenshot history.")));
        break;
    case Kind::failed:
        m_statusTitle->setText(
            L10n::string(QStringLiteral("capture.ocr_failed"), QStringLiteral("Could not extract text")));
        m_statusDetail->setText(state.message);
        break;
    }
}

void CaptureActionPanel::perform(int action) {
    const auto key = CaptureActionKey(action);
    switch (key) {
    case CaptureActionKey::close:
        break;
    case CaptureActionKey::copy:
        m_viewModel.copyPrimary();
        break;
    case CaptureActionKey::extract:
        m_viewModel.extractText();
        break;
    case CaptureActionKey::pin:
        m_viewModel.pinScreenshot();
        break;
    case CaptureActionKey::save:
        m_viewModel.saveScreenshot();
        break;
    }
    if (captureActionKeyCloses(key)) {
        Q_EMIT closeRequested();
    }
}

void CaptureActionPanel::keyPressEvent(QKeyEvent* event) {
    const std::optional<CaptureActionKey> key = captureActionKey(event->key(), event->modifiers());
    if (!key) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    perform(int(*key));
}

QPainterPath CaptureActionPanel::cardOutline(const QSize& size) {
    QPainterPath card;
    card.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(cardInset, cardInset, -cardInset, -cardInset),
                        cornerRadius, cornerRadius);
    return card;
}

void CaptureActionPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = cardOutline(size());
    painter.fillPath(card, SemanticColors::withAlpha(palette().color(QPalette::Window), 0.96));
    painter.setPen(QPen(SemanticColors::withAlpha(palette().color(QPalette::WindowText), 0.14), 1));
    painter.drawPath(card);
}

} // namespace corvalo
