#include "UI/Library/LibraryDetailFrame.h"

#include "UI/Details/DetailActionRowsView.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Details/DetailPaneElements.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"
#include "UI/Library/EmptyHistoryView.h"

#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace corvalo {

LibraryDetailFrame::LibraryDetailFrame(QWidget* parent)
    : QWidget(parent), m_pages(new QStackedLayout(this)), m_empty(new EmptyHistoryView(this)),
      m_content(new QWidget(this)), m_body(new QStackedLayout()),
      m_text(new ReadOnlyHistoryTextView(ReadOnlyHistoryTextView::Look{16, 0, 0, std::nullopt}, m_content)),
      m_image(new DetailImageView(DetailImageView::Look{}, m_content)),
      m_actions(new DetailActionRowsView(m_content)) {
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, margin);
    column->setSpacing(margin);
    column->addLayout(m_body, 1);
    m_body->addWidget(m_text);
    // The image keeps the pane's margin on every side; the text has its own inset.
    auto* imageFrame = new QWidget(m_content);
    auto* imageBox = new QVBoxLayout(imageFrame);
    imageBox->setContentsMargins(margin, margin, margin, 0);
    imageBox->addWidget(m_image);
    m_body->addWidget(imageFrame);
    auto* actionBox = new QVBoxLayout();
    actionBox->setContentsMargins(margin, 0, margin, 0);
    actionBox->addWidget(m_actions);
    column->addLayout(actionBox);

    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_content);
    m_pages->setCurrentWidget(m_empty);

    connect(m_actions, &DetailActionRowsView::triggered, this,
            [this](const DetailActionButton& button) { buttonTriggered(button.action); });
}

std::optional<QString> LibraryDetailFrame::shownText(const LibraryItem& item) {
    if (item.isImage()) {
        return std::nullopt;
    }
    if (const ClipboardEntry* entry = item.clipboardEntry();
        entry && entry->kind == ClipboardEntryKind::files) {
        QStringList paths;
        for (const QUrl& url : entry->fileURLs) {
            paths.append(url.isLocalFile() ? url.toLocalFile() : url.toString());
        }
        return paths.join(QLatin1Char('\n'));
    }
    return item.actionText().value_or(QString());
}

bool LibraryDetailFrame::showsEmptyState() const {
    return m_pages->currentWidget() == m_empty;
}

bool LibraryDetailFrame::showsImage() const {
    return !showsEmptyState() && m_body->currentWidget() == m_image->parentWidget();
}

void LibraryDetailFrame::setItem(const std::optional<LibraryItem>& item,
                                 const std::optional<QString>& imagePath,
                                 HistorySelectionMode selectionMode) {
    const bool sameSnapshot = item && m_item && item->revision() == m_item->revision();
    if (sameSnapshot && m_selectionMode == selectionMode) {
        return;
    }
    m_item = item;
    m_selectionMode = selectionMode;
    if (!item) {
        m_pages->setCurrentWidget(m_empty);
        m_actions->setRows({});
        return;
    }
    m_pages->setCurrentWidget(m_content);
    if (item->isImage()) {
        m_image->setImage(imagePath ? QUrl::fromLocalFile(*imagePath) : QUrl());
        m_body->setCurrentWidget(m_image->parentWidget());
    } else {
        // The same text keeps where the user scrolled and what they selected.
        m_text->setText(shownText(*item).value_or(QString()));
        m_body->setCurrentWidget(m_text);
    }
    DetailActionRow row{{DetailButtons::primaryUse(selectionMode)}, true};
    if (item->actionText()) {
        row.buttons.append(DetailButtons::plainPaste());
    }
    row.buttons.append(DetailButtons::deleteItem());
    m_actions->setRows({row});
}

void LibraryDetailFrame::buttonTriggered(DetailAction action) {
    if (!m_item) {
        return;
    }
    switch (action) {
    case DetailAction::activate:
        Q_EMIT itemChosen(*m_item, LibraryChooseStyle::selectionMode);
        return;
    case DetailAction::plainPaste:
        Q_EMIT itemChosen(*m_item, LibraryChooseStyle::plainTextPaste);
        return;
    case DetailAction::deleteItem:
        Q_EMIT deleteRequested(*m_item);
        return;
    default:
        return;
    }
}

} // namespace corvalo
