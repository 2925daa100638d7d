#include "UI/Palette/LibraryActionCommands.h"

#include "UI/L10n.h"

#include <algorithm>

namespace corvalo::LibraryActionCommands {

namespace {

using Kind = LibraryActionCommand::Kind;

LibraryActionPaletteRow row(Kind kind, const QString& title, const char* symbol, const char* keyHint) {
    return LibraryActionPaletteRow{LibraryActionCommand(kind), title, QString::fromLatin1(symbol),
                                   QString::fromUtf8(keyHint)};
}

// The built-in transforms' own keys in the panel's key table.
QString builtInKeyHint(BuiltInTransform transform) {
    switch (transform) {
    case BuiltInTransform::translate:
        return QStringLiteral("⌃T");
    case BuiltInTransform::summarize:
        return QStringLiteral("⌃S");
    case BuiltInTransform::businessEmail:
        return QStringLiteral("⌃M");
    case BuiltInTransform::bulletList:
        return QStringLiteral("⌃L");
    case BuiltInTransform::structure:
        return QStringLiteral("⌃R");
    }
    return {};
}

// The rows above the first divider: what can be done to this item.
void appendItemRows(QList<LibraryActionPaletteRow>& rows, const LibraryItem& item,
                    HistorySelectionMode selectionMode) {
    const bool isSnippet = item.kind() == LibraryItemKind::snippet;
    const bool hasText = item.hasActionText();
    rows.append(row(Kind::activate,
                    selectionMode == HistorySelectionMode::paste
                        ? L10n::string(QStringLiteral("action.paste"), QStringLiteral("Paste"))
                        : L10n::string(QStringLiteral("action.copy"), QStringLiteral("Copy")),
                    "arrow.right.doc.on.clipboard", "↩"));
    if (hasText) {
        rows.append(
            row(Kind::plainPaste,
                L10n::string(QStringLiteral("library.paste_plain"), QStringLiteral("Paste as Plain Text")),
                "textformat", "⇧↩"));
        if (!isSnippet) {
            rows.append(row(
                Kind::saveSnippet,
                L10n::string(QStringLiteral("snippet.save_from_history"), QStringLiteral("Save as Snippet")),
                "text.badge.plus", "⌃B"));
        }
    }
    if (item.canEdit()) {
        rows.append(row(Kind::edit,
                        item.isImage()
                            ? L10n::string(QStringLiteral("image_editor.title"), QStringLiteral("Edit Image"))
                            : L10n::string(QStringLiteral("library.edit_before_paste"),
                                           QStringLiteral("Edit Before Pasting")),
                        "pencil", "⌃E"));
    }
    rows.append(row(Kind::note, L10n::string(QStringLiteral("note.command"), QStringLiteral("Edit Details…")),
                    "note.text", "⌃⇧N"));
    if (item.isImage()) {
        rows.append(row(Kind::ocr,
                        L10n::string(QStringLiteral("action.copy_ocr"), QStringLiteral("Copy OCR Text")),
                        "doc.on.clipboard", "⌃O"));
    }
    if (!isSnippet) {
        rows.append(row(Kind::parts,
                        L10n::string(QStringLiteral("parts.command"), QStringLiteral("Copy a part…")),
                        "list.bullet.rectangle", "⌃U"));
    }
    if (item.isImage()) {
        rows.append(row(Kind::retryOCR,
                        L10n::string(QStringLiteral("ocr.retry"), QStringLiteral("Retry OCR with Language…")),
                        "arrow.clockwise", "⌃⇧L"));
    }
    if (item.kind() == LibraryItemKind::screenshot) {
        rows.append(
            row(Kind::pin, L10n::string(QStringLiteral("action.pin"), QStringLiteral("Pin")), "pin", "⌃⇧P"));
        rows.append(row(Kind::saveFile,
                        L10n::string(QStringLiteral("capture.save_file"), QStringLiteral("Save File")),
                        "square.and.arrow.down", "⌃⇧E"));
    }
}

void appendTransformRows(QList<LibraryActionPaletteRow>& rows,
                         const QList<CustomTransformAction>& customActions) {
    for (const BuiltInTransform transform : allCases<BuiltInTransform>()) {
        const TransformDefinition definition = TransformDefinition::builtIn(transform);
        rows.append(LibraryActionPaletteRow{LibraryActionCommand::builtIn(rawValue(transform)),
                                            definition.name, definition.symbolName,
                                            builtInKeyHint(transform)});
    }
    for (const CustomTransformAction& action : customActions) {
        rows.append(LibraryActionPaletteRow{LibraryActionCommand::custom(action.id), action.displayName(),
                                            QStringLiteral("bookmark"), customActionKeyHint(action)});
    }
    rows.append(row(
        Kind::customInstruction,
        L10n::string(QStringLiteral("action.custom_instruction"), QStringLiteral("Write an instruction…")),
        "text.bubble", "⌃I"));
}

void appendPanelRows(QList<LibraryActionPaletteRow>& rows) {
    rows.append(row(Kind::newSnippet,
                    L10n::string(QStringLiteral("snippet.new"), QStringLiteral("New Snippet")),
                    "text.badge.plus", "⌃⌥N"));
    rows.append(row(Kind::capture, L10n::string(QStringLiteral("action.capture"), QStringLiteral("Capture")),
                    "camera.viewfinder", "⌃⇧S"));
    rows.append(row(Kind::settings,
                    L10n::string(QStringLiteral("menu.settings"), QStringLiteral("Settings…")), "gearshape",
                    "⌃,"));
    // The same glyph as the first row: Return runs whichever command is selected.
    rows.append(row(Kind::tutorial,
                    L10n::string(QStringLiteral("onboarding.command"), QStringLiteral("Open Tutorial")),
                    "graduationcap", "↩"));
}

} // namespace

QList<CustomTransformAction> paletteCustomActions(const QList<CustomTransformAction>& storedActions) {
    QList<CustomTransformAction> enabled;
    std::copy_if(storedActions.cbegin(), storedActions.cend(), std::back_inserter(enabled),
                 [](const CustomTransformAction& action) { return action.isEnabled; });
    std::stable_sort(enabled.begin(), enabled.end(),
                     [](const CustomTransformAction& lhs, const CustomTransformAction& rhs) {
                         return lhs.order < rhs.order;
                     });
    return enabled;
}

QList<LibraryActionPaletteRow> rows(const LibraryItem& item,
                                    const QList<CustomTransformAction>& customActions,
                                    HistorySelectionMode selectionMode) {
    QList<LibraryActionPaletteRow> rows;
    appendItemRows(rows, item, selectionMode);
    if (item.hasActionText()) {
        rows.append(LibraryActionPaletteRow{});
        appendTransformRows(rows, customActions);
    }
    rows.append(LibraryActionPaletteRow{});
    appendPanelRows(rows);
    rows.append(LibraryActionPaletteRow{});
    LibraryActionPaletteRow deletion =
        row(Kind::deleteItem, L10n::string(QStringLiteral("action.delete"), QStringLiteral("Delete")),
            "trash", "⌃D");
    deletion.destructive = true;
    rows.append(deletion);
    return rows;
}

QList<LibraryActionCommand> availableCommands(const LibraryItem& item,
                                              const QList<CustomTransformAction>& customActions) {
    QList<LibraryActionCommand> commands;
    // The titles depend on the mode, the commands do not.
    for (const LibraryActionPaletteRow& row : rows(item, customActions, HistorySelectionMode::copy)) {
        if (row.command) {
            commands.append(*row.command);
        }
    }
    return commands;
}

int dividerCount(const LibraryItem& item) {
    return item.hasActionText() ? 3 : 2;
}

std::optional<TransformDefinition> transformDefinition(const LibraryActionCommand& command,
                                                       const QList<CustomTransformAction>& customActions) {
    if (command.kind() == Kind::builtIn) {
        const std::optional<BuiltInTransform> transform =
            fromRawValue<BuiltInTransform>(command.builtInRawValue());
        if (!transform) {
            return std::nullopt;
        }
        return TransformDefinition::builtIn(*transform);
    }
    if (command.kind() == Kind::custom) {
        const auto action = std::find_if(
            customActions.cbegin(), customActions.cend(),
            [&](const CustomTransformAction& candidate) { return candidate.id == command.customActionID(); });
        if (action == customActions.cend()) {
            return std::nullopt;
        }
        return TransformDefinition::custom(*action);
    }
    return std::nullopt;
}

std::optional<QString> customActionKeyHint(const CustomTransformAction& action) {
    if (!action.keyEquivalent) {
        return std::nullopt;
    }
    return QStringLiteral("⌃") + action.keyEquivalent->toUpper();
}

} // namespace corvalo::LibraryActionCommands
