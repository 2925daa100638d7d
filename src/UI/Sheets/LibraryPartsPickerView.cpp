#include "UI/Sheets/LibraryPartsPickerView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
#include "UI/Library/LibraryKeyboard.h"
#include "UI/SemanticColors.h"
#include "UI/Sheets/LibraryPartsPickerRowView.h"
#include "UI/Sheets/ModalChildSheet.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

namespace {

constexpr int listPadding = 14;
constexpr int listSpacing = 7;
constexpr int titleBottomPadding = 3;
constexpr int footerSpacing = 12;
constexpr int footerHintSpacing = 5;
constexpr int footerTopPadding = 8;
constexpr int footerBottomPadding = 12;
constexpr int scrollMilliseconds = 100;

} // namespace

LibraryPartsPickerView::LibraryPartsPickerView(LibraryPartsPicker* picker, QWidget* parent)
    : QWidget(parent), m_picker(picker), m_scroll(new QScrollArea(this)),
      m_scrollAnimation(new QPropertyAnimation(this)) {
    m_picker->setParent(this);
    setFocusPolicy(Qt::StrongFocus);
    setFixedWidth(int(LibraryPartsPicker::width));
    setAccessibleName(LibraryPartsPicker::title());

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(makeList());
    m_list->setAutoFillBackground(false); // the card shows through
    m_scrollAnimation->setTargetObject(m_scroll->verticalScrollBar());
    m_scrollAnimation->setPropertyName("value");
    m_scrollAnimation->setDuration(scrollMilliseconds);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_scroll, 1);
    column->addWidget(makeFooter());

    connect(m_picker, &LibraryPartsPicker::selectedIndexChanged, this,
            [this](int index) { select(index, true); });
    measure();
}

ModalChildSheet* LibraryPartsPickerView::presentSheet(LibraryPartsPicker* picker, QWidget* panel) {
    auto* sheet = new ModalChildSheet(panel);
    auto* view = new LibraryPartsPickerView(picker, sheet->card());
    auto* column = new QVBoxLayout(sheet->card());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    sheet->open();
    view->setFocus(Qt::OtherFocusReason);
    return sheet;
}

QWidget* LibraryPartsPickerView::makeList() {
    m_list = new QWidget;
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(listPadding, listPadding, listPadding, listPadding);
    column->setSpacing(listSpacing);

    auto* title = new QWidget(m_list);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, titleBottomPadding);
    auto* titleText = new QLabel(LibraryPartsPicker::title(), title);
    titleText->setFont(DetailFonts::headline(font()));
    titleRow->addWidget(titleText);
    titleRow->addStretch(1);
    titleRow->addWidget(new KeyHint(LibraryPartsPicker::headerKeyHint(), title));
    column->addWidget(title);

    const QList<LibraryPartsPickerRow> rows = m_picker->rows();
    for (int index = 0; index < rows.size(); ++index) {
        auto* row = new LibraryPartsPickerRowView(index, rows.at(index), m_list);
        connect(row, &LibraryPartsPickerRowView::hovered, m_picker, &LibraryPartsPicker::hover);
        connect(row, &LibraryPartsPickerRowView::clicked, m_picker, &LibraryPartsPicker::click);
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);
    return m_list;
}

QWidget* LibraryPartsPickerView::makeFooter() {
    m_footer = new QWidget(this);
    m_footer->setFont(DetailFonts::caption(font()));
    auto* row = new QHBoxLayout(m_footer);
    row->setContentsMargins(listPadding, footerTopPadding, listPadding, footerBottomPadding);
    row->setSpacing(footerSpacing);
    for (const LibraryPartsPickerHint& hint : m_picker->footerHints()) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(footerHintSpacing);
        auto* text = new QLabel(hint.text, m_footer);
        QPalette colors = text->palette();
        colors.setColor(QPalette::WindowText, SemanticColors::secondaryText(palette()));
        text->setPalette(colors);
        auto* key = new KeyHint(hint.key, m_footer);
        pair->addWidget(text);
        pair->addWidget(key);
        row->addLayout(pair);
        m_footerTexts.append(hint.text);
        m_footerKeys.append(key);
    }
    row->addStretch(1);
    auto* escape = new KeyHint(QStringLiteral("Esc"), m_footer);
    row->addWidget(escape);
    m_footerKeys.append(escape);
    return m_footer;
}

void LibraryPartsPickerView::measure() {
    m_picker->setMeasuredListHeight(m_list->sizeHint().height());
    m_picker->setMeasuredFooterHeight(m_footer->sizeHint().height());
    updateGeometry();
}

ModalChildSheet* LibraryPartsPickerView::sheet() const {
    for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (auto* found = qobject_cast<ModalChildSheet*>(ancestor)) {
            return found;
        }
    }
    return nullptr;
}

QSize LibraryPartsPickerView::sizeHint() const {
    const QScreen* shownOn = screen();
    const std::optional<qreal> visible =
        shownOn != nullptr ? std::optional<qreal>(shownOn->availableGeometry().height()) : std::nullopt;
    int height = qCeil(m_picker->height(visible));
    // Never taller than the panel the sheet covers.
    if (const ModalChildSheet* covering = sheet()) {
        height = std::min(height, std::max(covering->height() - 2 * ModalChildSheet::cardMargin, 0));
    }
    return {int(LibraryPartsPicker::width), height};
}

bool LibraryPartsPickerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && watched == sheet()) {
        updateGeometry();
    }
    return QWidget::eventFilter(watched, event);
}

void LibraryPartsPickerView::select(int index, bool animated) {
    for (LibraryPartsPickerRowView* row : m_rows) {
        row->setSelected(row->index() == index);
    }
    if (index < 0 || index >= m_rows.size()) {
        return;
    }
    // The selected row goes to the middle of the list.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    const int target =
        std::clamp(m_rows.at(index)->geometry().center().y() - m_scroll->viewport()->height() / 2,
                   bar->minimum(), bar->maximum());
    m_scrollAnimation->stop();
    if (animated) {
        m_scrollAnimation->setStartValue(bar->value());
        m_scrollAnimation->setEndValue(target);
        m_scrollAnimation->start();
    } else {
        bar->setValue(target);
    }
}

void LibraryPartsPickerView::keyPressEvent(QKeyEvent* event) {
    m_picker->handleKeyPress(LibraryKeyPress::fromEvent(*event));
    // Taken or not, no key passes on to the panel behind the sheet.
    event->accept();
}

void LibraryPartsPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (ModalChildSheet* covering = sheet()) {
        covering->removeEventFilter(this);
        covering->installEventFilter(this);
    }
    layout()->activate();
    m_list->layout()->activate();
    select(m_picker->selectedIndex(), false);
}

} // namespace corvalo
