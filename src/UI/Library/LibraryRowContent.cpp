#include "UI/Library/LibraryRowContent.h"

#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardStore.h"
#include "UI/L10n.h"
#include "UI/Library/HistoryRowPreview.h"

#include <algorithm>

namespace corvalo {

namespace {

QString preview(const QString& text) {
    return historyRowPreview(text, LibraryRowContent::previewLimit);
}

QString preview(const RecordText& text) {
    return historyRowPreview(text, LibraryRowContent::previewLimit);
}

QString screenshotLabel() {
    return L10n::string(QStringLiteral("library.screenshot"), QStringLiteral("Screenshot"));
}

// The recognised text's preview when there is some, else the fallback.
QString recognizedOr(const std::optional<QString>& recognizedText, const QString& fallback) {
    return recognizedText && !recognizedText->isEmpty() ? preview(*recognizedText) : fallback;
}

QString clipboardTitle(const ClipboardEntry& entry) {
    switch (entry.kind) {
    case ClipboardEntryKind::text: {
        const QString title = entry.text ? preview(*entry.text) : QString();
        // Fixed, as the record's own display title has it.
        return title.isEmpty() ? QStringLiteral("Empty text") : title;
    }
    case ClipboardEntryKind::image:
        return recognizedOr(entry.recognizedText, entry.displayTitle());
    case ClipboardEntryKind::files:
        return entry.displayTitle();
    }
    return entry.displayTitle();
}

QString kindLabelOf(const LibraryItem& item) {
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        return entry->sourceApplicationName
                   ? *entry->sourceApplicationName
                   : L10n::string(QStringLiteral("library.clipboard"), QStringLiteral("Clipboard"));
    }
    if (item.screenshot() != nullptr) {
        return screenshotLabel();
    }
    return L10n::string(QStringLiteral("library.snippet"), QStringLiteral("Snippet"));
}

QString titleOf(const LibraryItem& item) {
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        return clipboardTitle(*entry);
    }
    if (const ScreenshotEntry* screenshot = item.screenshot()) {
        return recognizedOr(screenshot->recognizedText, screenshotLabel());
    }
    return preview(item.snippet()->name);
}

} // namespace

LibraryRowContent LibraryRowContent::make(const LibraryItem& item,
                                          const QSet<SemanticCategoryID>& semanticCategories,
                                          const ClipboardStore& clipboardStore,
                                          const ScreenshotStore& screenshotStore) {
    LibraryRowContent content;
    content.symbol = librarySymbol(item);
    content.kindLabel = kindLabelOf(item);
    content.title = titleOf(item);
    if (item.kind() != LibraryItemKind::snippet) {
        if (const std::optional<QString> name = item.name()) {
            content.name = preview(*name);
        }
    }
    if (const ClipboardEntry* entry = item.clipboardEntry(); entry && !semanticCategories.isEmpty()) {
        content.semanticValues = entry->semanticSearchDisplayValues(semanticCategories);
    }
    content.hasOCRText = item.hasOCRText();
    content.activityDate = item.activityDate();
    content.imagePath = libraryImagePath(item, clipboardStore, screenshotStore);
    return content;
}

LibraryRowShape LibraryRowShape::estimate(const LibraryItem& item, bool semanticCategoriesActive) {
    const auto length = [](qsizetype size) { return std::min(size, LibraryRowContent::previewLimit); };
    const auto recognizedLength = [&](const auto& text, qsizetype fallback) {
        return text && !text->isEmpty() ? length(text->size()) : fallback;
    };
    LibraryRowShape shape;
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        shape.named = entry->name.has_value();
        shape.semanticLine = semanticCategoriesActive;
        switch (entry->kind) {
        case ClipboardEntryKind::text:
            shape.titleLength = entry->text ? length(entry->text->size()) : 0;
            break;
        case ClipboardEntryKind::image:
            shape.titleLength = recognizedLength(entry->recognizedText, 0);
            break;
        case ClipboardEntryKind::files:
            shape.titleLength = length(entry->displayTitle().size());
            break;
        }
    } else if (const ScreenshotEntry* screenshot = item.screenshot()) {
        shape.named = screenshot->name.has_value();
        shape.titleLength = recognizedLength(screenshot->recognizedText, 0);
    } else {
        shape.titleLength = length(item.snippet()->name.size());
    }
    return shape;
}

QString clipboardKindSymbol(ClipboardEntryKind kind) {
    switch (kind) {
    case ClipboardEntryKind::text:
        return QStringLiteral("doc.text");
    case ClipboardEntryKind::image:
        return QStringLiteral("photo");
    case ClipboardEntryKind::files:
        return QStringLiteral("doc.on.doc");
    }
    return {};
}

QString librarySymbol(const LibraryItem& item) {
    if (const ClipboardEntry* entry = item.clipboardEntry()) {
        return clipboardKindSymbol(entry->kind);
    }
    if (item.screenshot() != nullptr) {
        return QStringLiteral("camera.viewfinder");
    }
    return QStringLiteral("text.badge.star");
}

std::optional<QString> libraryImagePath(const LibraryItem& item, const ClipboardStore& clipboardStore,
                                        const ScreenshotStore& screenshotStore) {
    std::optional<QUrl> url;
    if (const ClipboardEntry* entry = item.clipboardEntry();
        entry && entry->kind == ClipboardEntryKind::image) {
        url = clipboardStore.imageURL(*entry);
    } else if (const ScreenshotEntry* screenshot = item.screenshot()) {
        url = screenshotStore.imageURL(*screenshot);
    }
    if (!url || !url->isLocalFile()) {
        return std::nullopt;
    }
    return url->toLocalFile();
}

} // namespace corvalo
