#include "UI/Library/LibraryContextMenu.h"

#include "UI/L10n.h"

namespace corvalo {

namespace {

LibraryContextMenuEntry entry(LibraryContextAction action, const QString& title, const char* symbol,
                              std::optional<QString> keyHint) {
    return LibraryContextMenuEntry{action, title, QString::fromLatin1(symbol), std::move(keyHint)};
}

} // namespace

QList<LibraryContextMenuEntry> libraryContextMenu(const LibraryItem& item) {
    using Action = LibraryContextAction;
    QList<LibraryContextMenuEntry> menu;
    menu.append(entry(Action::paste, L10n::string(QStringLiteral("action.paste"), QStringLiteral("Paste")),
                      "arrow.right.doc.on.clipboard", std::nullopt));
    if (item.hasActionText()) {
        menu.append(
            entry(Action::pastePlainText,
                  L10n::string(QStringLiteral("library.paste_plain"), QStringLiteral("Paste as Plain Text")),
                  "textformat", QStringLiteral("⇧↩")));
    }
    if (item.canEdit()) {
        const QString title =
            item.isImage() ? L10n::string(QStringLiteral("image_editor.title"), QStringLiteral("Edit Image"))
                           : L10n::string(QStringLiteral("library.edit_before_paste"),
                                          QStringLiteral("Edit Before Pasting"));
        menu.append(entry(Action::edit, title, "pencil", QStringLiteral("⌃E")));
    }
    if (item.isImage()) {
        menu.append(entry(Action::copyOCR,
                          L10n::string(QStringLiteral("action.copy_ocr"), QStringLiteral("Copy OCR Text")),
                          "doc.on.clipboard", QStringLiteral("⌃O")));
        menu.append(
            entry(Action::retryOCR,
                  L10n::string(QStringLiteral("ocr.retry"), QStringLiteral("Retry OCR with Language…")),
                  "arrow.clockwise", QStringLiteral("⌃⇧L")));
    }
    if (item.kind() != LibraryItemKind::snippet) {
        menu.append(entry(Action::copyPart,
                          L10n::string(QStringLiteral("parts.command"), QStringLiteral("Copy a part…")),
                          "list.bullet.rectangle", QStringLiteral("⌃U")));
    }
    menu.append(entry(Action::editDetails,
                      L10n::string(QStringLiteral("note.command"), QStringLiteral("Edit Details…")),
                      "note.text", QStringLiteral("⌃⇧N")));
    menu.append(LibraryContextMenuEntry{});
    LibraryContextMenuEntry deletion =
        entry(Action::deleteItem, L10n::string(QStringLiteral("action.delete"), QStringLiteral("Delete")),
              "trash", QStringLiteral("⌃D"));
    deletion.destructive = true;
    menu.append(deletion);
    return menu;
}

} // namespace corvalo
