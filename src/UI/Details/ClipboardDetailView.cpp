#include "UI/Details/ClipboardDetailView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Details/DetailTextItem.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"
#include "UI/Details/RecognizedTextBlockView.h"
#include "UI/Details/RecognizedValueListView.h"
#include "UI/Sheets/LibraryPartsChipsRowView.h"

#include "UI/Details/DetailFileListModel.h"

#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace corvalo {

namespace {

constexpr int imageSpacing = 10;

static_assert(ClipboardDetailPreview::shownTextLimit == ReadOnlyHistoryTextView::previewLimit,
              "the pane keeps what its text view shows");

} // namespace

ClipboardDetailView::ClipboardDetailView(QWidget* parent)
    : DetailPaneView(ClipboardDetailPane::inset, ClipboardDetailPane::sectionSpacing, parent),
      m_sourceLine(new DetailTextItem(this)), m_preview(new QStackedWidget(this)),
      m_text(new ReadOnlyHistoryTextView({}, m_preview)), m_imagePage(new QWidget(m_preview)),
      m_image(new DetailImageView({}, m_imagePage)),
      m_recognizedText(new RecognizedTextBlockView(
          {10, 0.30, 9, int(ClipboardDetailPane::maximumRecognizedTextHeight)}, m_imagePage)),
      m_files(new QListView(m_preview)), m_fileModel(new DetailFileListModel(this)),
      m_partsChips(new LibraryPartsChipsRowView(this)), m_values(new RecognizedValueListView(this)) {
    m_sourceLine->setFont(DetailFonts::caption(font()));
    m_sourceLine->setTone(DetailTextItem::Tone::secondary);
    m_sourceLine->setMaximumLines(DetailSourceLine::maximumLines);

    auto* imageColumn = new QVBoxLayout(m_imagePage);
    imageColumn->setContentsMargins(0, 0, 0, 0);
    imageColumn->setSpacing(imageSpacing);
    imageColumn->addWidget(m_image, 1);
    imageColumn->addWidget(m_recognizedText);
    imageColumn->addStretch(0);
    m_image->hide();
    connect(m_image, &DetailImageView::imageChanged, this, [this] {
        m_image->setVisible(m_image->hasPreview());
        Q_EMIT shownWidgetsChanged();
    });

    m_files->setFrameShape(QFrame::NoFrame);
    m_files->setFocusPolicy(Qt::NoFocus);
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    m_files->viewport()->setAutoFillBackground(false);
    m_files->setUniformItemSizes(true);
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files->setModel(m_fileModel);

    m_preview->addWidget(m_text);
    m_preview->addWidget(m_imagePage);
    m_preview->addWidget(m_files);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    connect(m_partsChips, &LibraryPartsChipsRowView::kindOpened, this, &ClipboardDetailView::partKindOpened);
    connect(m_values, &RecognizedValueListView::valueActivated, this,
            &ClipboardDetailView::semanticValueActivated);

    addSection(DetailSection::sourceLine, m_sourceLine);
    addSection(DetailSection::preview, m_preview, 1);
    addSection(DetailSection::partsChips, m_partsChips);
    addSection(DetailSection::recognizedValues, m_values);
}

void ClipboardDetailView::setPane(const ClipboardDetailPane& pane) {
    m_pane = pane;
    setHeader(pane.header);
    setAnnotations(pane.annotations);
    if (pane.sourceLine) {
        m_sourceLine->setText(pane.sourceLine->text);
        m_sourceLine->setToolTip(pane.sourceLine->tooltip);
    }
    showPreview();
    if (pane.partsChips) {
        m_partsChips->setRow(*pane.partsChips);
    }
    m_values->setList(pane.recognizedValues);
    setActionRows(pane.actionRows);
    showSections(pane.sections);
}

void ClipboardDetailView::showPreview() {
    const ClipboardDetailPreview& preview = m_pane.preview;
    // What another kind showed goes at once.
    if (preview.kind != ClipboardEntryKind::text) {
        m_text->setText(QString());
    }
    if (preview.kind != ClipboardEntryKind::image) {
        m_image->setImage(QUrl());
        m_image->hide();
    }
    if (preview.kind != ClipboardEntryKind::files) {
        m_fileModel->setFiles({});
    }
    switch (preview.kind) {
    case ClipboardEntryKind::text:
        m_text->setText(preview.text);
        m_preview->setCurrentWidget(m_text);
        break;
    case ClipboardEntryKind::image:
        if (preview.imageURL) {
            m_image->setImage(*preview.imageURL);
            m_image->setVisible(m_image->hasPreview());
        } else {
            m_image->setImage(QUrl());
            m_image->hide();
        }
        m_recognizedText->setBlock(preview.recognizedText.value_or(RecognizedTextBlock{}));
        m_preview->setCurrentWidget(m_imagePage);
        break;
    case ClipboardEntryKind::files:
        m_fileModel->setFiles(preview.files);
        m_preview->setCurrentWidget(m_files);
        break;
    }
}

void ClipboardDetailView::releaseContent() {
    m_pane.preview = ClipboardDetailPreview{};
    m_text->setText(QString());
    m_image->setImage(QUrl());
    m_image->hide();
    m_recognizedText->setBlock(RecognizedTextBlock{});
    m_fileModel->setFiles({});
}

} // namespace corvalo
