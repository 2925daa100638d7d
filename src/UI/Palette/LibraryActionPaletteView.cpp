#include "UI/Palette/LibraryActionPaletteView.h"

#include "UI/Details/DetailFonts.h"
#include "UI/KeyHint.h"
#include "UI/Palette/LibraryActionPaletteRowButton.h"
#include "UI/Palette/LibraryInstructionComposerView.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

namespace {

QWidget* header(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, int(LibraryActionPalette::headerBottomSpacing));
    auto* title = new QLabel(LibraryActionPalette::title(), row);
    title->setFont(DetailFonts::headline(parent->font()));
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(new KeyHint(LibraryActionPalette::headerKeyHint(), row), 0, Qt::AlignVCenter);
    return row;
}

} // namespace

LibraryActionPaletteView::LibraryActionPaletteView(LibraryActionPalette* palette, QWidget* parent)
    : PopoverOverlay(parent), m_palette(palette), m_stack(new QStackedLayout(surface())),
      m_list(new QScrollArea(surface())), m_listContent(new QWidget), m_rowsLayout(new QVBoxLayout),
      m_composer(new LibraryInstructionComposerView(*palette, surface())) {
    m_palette->setParent(this);

    const int inset = int(LibraryActionPalette::listInset);
    auto* listLayout = new QVBoxLayout(m_listContent);
    listLayout->setContentsMargins(inset, inset, inset, inset);
    listLayout->setSpacing(int(LibraryActionPalette::listSpacing));
    listLayout->addWidget(header(m_listContent));
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(int(LibraryActionPalette::listSpacing));
    listLayout->addLayout(m_rowsLayout);
    listLayout->addStretch(1);

    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setWidget(m_listContent);
    m_listContent->setAutoFillBackground(false);

    m_stack->addWidget(m_list);
    m_stack->addWidget(m_composer);

    buildRows();
    composerShownChanged(m_palette->showsInstructionComposer());

    connect(m_palette, &LibraryActionPalette::selectedCommandChanged, this,
            &LibraryActionPaletteView::selectionChanged);
    connect(m_palette, &LibraryActionPalette::instructionComposerShownChanged, this,
            &LibraryActionPaletteView::composerShownChanged);
    connect(m_palette, &LibraryActionPalette::instructionFocusRequested, m_composer,
            &LibraryInstructionComposerView::focusField);
    connect(m_composer, &LibraryInstructionComposerView::preferredHeightChanged, this,
            &LibraryActionPaletteView::updateSize);
}

void LibraryActionPaletteView::setContext(LibraryActionPaletteContext context) {
    m_palette->setContext(std::move(context));
    if (m_palette->rows() != m_rows) {
        buildRows();
    }
}

QList<LibraryActionPaletteRowButton*> LibraryActionPaletteView::rowButtons() const {
    return m_rowButtons;
}

LibraryActionPaletteRowButton*
LibraryActionPaletteView::rowButton(const LibraryActionCommand& command) const {
    for (LibraryActionPaletteRowButton* button : m_rowButtons) {
        if (button != nullptr && button->command() == command) {
            return button;
        }
    }
    return nullptr;
}

void LibraryActionPaletteView::buildRows() {
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A row may be the one whose click is running right now.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_rowButtons.clear();
    m_rows = m_palette->rows();
    for (const LibraryActionPaletteRow& row : std::as_const(m_rows)) {
        if (row.isDivider()) {
            m_rowsLayout->addWidget(new LibraryActionPaletteDivider(m_listContent));
            m_rowButtons.append(nullptr);
            continue;
        }
        auto* button = new LibraryActionPaletteRowButton(row, m_listContent);
        const LibraryActionCommand command = *row.command;
        connect(button, &LibraryActionPaletteRowButton::hovered, this, [this, command] {
            m_pointerSelecting = true;
            m_palette->hover(command);
            m_pointerSelecting = false;
        });
        connect(button, &QAbstractButton::clicked, this, [this, command] {
            const QPointer<LibraryActionPaletteView> self(this);
            m_pointerSelecting = true;
            m_palette->click(command);
            if (self) {
                m_pointerSelecting = false;
            }
        });
        m_rowsLayout->addWidget(button);
        m_rowButtons.append(button);
    }
    selectionChanged();
    updateSize();
}

void LibraryActionPaletteView::selectionChanged() {
    const std::optional<LibraryActionCommand> selected = m_palette->selectedCommand();
    for (LibraryActionPaletteRowButton* button : std::as_const(m_rowButtons)) {
        if (button != nullptr) {
            button->setHighlighted(selected && button->command() == *selected);
        }
    }
    // The keys move the selection out of sight; the pointer only selects what it is on,
    // and scrolling under a resting pointer would select the next row, and so on.
    if (selected && !m_pointerSelecting && isVisible()) {
        centreSelectedRow(true);
    }
}

void LibraryActionPaletteView::composerShownChanged(bool shows) {
    if (shows) {
        m_focusBeforeComposer = QApplication::focusWidget();
        m_stack->setCurrentWidget(m_composer);
    } else {
        const bool hadFocus = m_composer->isAncestorOf(QApplication::focusWidget());
        m_stack->setCurrentWidget(m_list);
        // The keys go back to where they were typed before the composer took them.
        if (hadFocus && m_focusBeforeComposer != nullptr) {
            m_focusBeforeComposer->setFocus(Qt::OtherFocusReason);
        }
    }
    updateSize();
    if (!shows && isVisible()) {
        centreSelectedRow(false);
    }
}

void LibraryActionPaletteView::updateSize() {
    QSize size;
    if (m_palette->showsInstructionComposer()) {
        const int width = int(m_palette->width());
        const int content = m_composer->layout()->hasHeightForWidth()
                                ? m_composer->layout()->totalHeightForWidth(width)
                                : m_composer->sizeHint().height();
        size = QSize(width, std::min(content, int(m_palette->maximumHeight(visibleScreenHeight()))));
    } else {
        m_palette->setMeasuredCommandListHeight(m_listContent->sizeHint().height());
        size = QSize(int(m_palette->width()), int(m_palette->maximumHeight(visibleScreenHeight())));
    }
    size.setHeight(std::min(size.height(), availableSurfaceHeight()));
    setSurfaceSize(size);
}

void LibraryActionPaletteView::centreSelectedRow(bool animated) {
    const std::optional<LibraryActionCommand> selected = m_palette->selectedCommand();
    LibraryActionPaletteRowButton* row = selected ? rowButton(*selected) : nullptr;
    if (row == nullptr || m_palette->showsInstructionComposer()) {
        return;
    }
    surface()->layout()->activate();
    m_listContent->layout()->activate();
    QScrollBar* bar = m_list->verticalScrollBar();
    const int centre = row->mapTo(m_listContent, row->rect().center()).y();
    const int target = std::clamp(centre - m_list->viewport()->height() / 2, bar->minimum(), bar->maximum());
    if (m_scrollAnimation != nullptr) {
        m_scrollAnimation->stop();
    }
    if (!animated) {
        bar->setValue(target);
        return;
    }
    m_scrollAnimation = new QPropertyAnimation(bar, "value", bar);
    m_scrollAnimation->setDuration(scrollDurationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start(QAbstractAnimation::DeleteWhenStopped);
}

void LibraryActionPaletteView::showEvent(QShowEvent* event) {
    PopoverOverlay::showEvent(event);
    if (!m_wasShown) {
        m_wasShown = true;
        // Selects the first command, or opens the composer for a waiting ⌃I.
        m_palette->shown();
    }
    updateSize();
    centreSelectedRow(false);
}

void LibraryActionPaletteView::changeEvent(QEvent* event) {
    PopoverOverlay::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateSize();
    }
}

} // namespace corvalo
