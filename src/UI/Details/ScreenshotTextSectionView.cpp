#include "UI/Details/ScreenshotTextSectionView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/Details/RecognizedTextBlockView.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/TintedSymbol.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvalo {

namespace {

constexpr int textSpacing = 6;

} // namespace

ScreenshotTextSectionView::ScreenshotTextSectionView(ScreenshotTableFormatChoice* formatChoice,
                                                     QWidget* parent)
    : QWidget(parent), m_choice(formatChoice), m_heading(new QWidget(this)),
      m_formats(new QComboBox(m_heading)),
      m_copy(new ActionButton(ActionButtonLabel{}, DetailButtonStyle::standard, m_heading)),
      m_copyShortcut(new QShortcut(this)),
      m_block(new RecognizedTextBlockView({0, 0, 0, int(ScreenshotTextSection::maximumTextHeight)}, this)) {
    auto* symbol = new QLabel(m_heading);
    auto* title = new QLabel(ScreenshotTextSection::heading(), m_heading);
    title->setFont(DetailFonts::headline(font()));
    const int symbolSize = QFontMetrics(title->font()).height();
    symbol->setPixmap(tintedSymbol(ScreenshotTextSection::headingSymbol(), symbolSize,
                                   palette().color(QPalette::WindowText), devicePixelRatioF()));
    m_formats->setFixedWidth(int(ScreenshotTableExport::menuWidth));
    m_formats->setFocusPolicy(Qt::NoFocus);

    auto* headingRow = new QHBoxLayout(m_heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(6);
    headingRow->addWidget(symbol);
    headingRow->addWidget(title);
    headingRow->addStretch(1);
    headingRow->addWidget(m_formats);
    headingRow->addWidget(m_copy);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(textSpacing);
    column->addWidget(m_heading);
    column->addWidget(m_block);

    // The pane's ⌃C while a table is there. A text field with the focus that copies its own
    // selection keeps the key; the panel can call `requestCopy` for it instead.
    m_copyShortcut->setContext(Qt::WindowShortcut);
    m_copyShortcut->setEnabled(false);
    connect(m_copyShortcut, &QShortcut::activated, this, &ScreenshotTextSectionView::requestCopy);
    connect(m_copy, &QAbstractButton::clicked, this, &ScreenshotTextSectionView::requestCopy);
    connect(m_formats, &QComboBox::activated, this, [this](int index) {
        if (m_choice != nullptr && index >= 0) {
            m_choice->choose(static_cast<DocumentOutputFormat>(m_formats->itemData(index).toInt()));
        }
    });
}

void ScreenshotTextSectionView::setSection(const ScreenshotTextSection& section) {
    m_section = section;
    m_block->setBlock(section.block);
    m_heading->setVisible(section.block.state == RecognizedTextBlock::State::text);
    const bool exports = section.tableExport.has_value();
    m_formats->setVisible(exports);
    m_copy->setVisible(exports);
    // Without a table the pane binds no ⌃C, so copying selected text works as usual.
    m_copyShortcut->setEnabled(exports);
    if (!exports) {
        return;
    }
    const ScreenshotTableExport& table = *section.tableExport;
    m_copy->setLabel(table.copyButtonLabel);
    m_copyShortcut->setKey(table.copyShortcut);
    m_formats->clear();
    const DocumentOutputFormat chosen =
        m_choice != nullptr ? m_choice->format() : DocumentOutputFormat::plainText;
    for (DocumentOutputFormat format : table.formats) {
        m_formats->addItem(documentOutputFormatLabel(format), int(format));
        if (format == chosen) {
            m_formats->setCurrentIndex(m_formats->count() - 1);
        }
    }
}

bool ScreenshotTextSectionView::requestCopy() {
    if (!m_section.tableExport || m_formats->currentIndex() < 0) {
        return false;
    }
    Q_EMIT formattedCopyRequested(static_cast<DocumentOutputFormat>(m_formats->currentData().toInt()));
    return true;
}

} // namespace corvalo
