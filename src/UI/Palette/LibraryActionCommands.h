#pragma once

#include "Application/HistorySelectionMode.h"
#include "Intelligence/TransformDefinition.h"
#include "Models/TransformActions.h"
#include "UI/Library/LibraryItem.h"
#include "UI/Palette/LibraryActionCommand.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// One line of the command palette: a command's row, or a divider (no command, no texts).
struct LibraryActionPaletteRow {
    std::optional<LibraryActionCommand> command;
    QString title; // in the display language
    QString symbol;
    std::optional<QString> keyHint; // a label only: the panel's key table carries out the keys
    bool destructive = false;

    bool isDivider() const { return !command.has_value(); }

    friend bool operator==(const LibraryActionPaletteRow&, const LibraryActionPaletteRow&) = default;
};

// Which commands the palette offers for an item and how each one reads. Computed afresh
// from the settings of the moment every time the palette is evaluated; nothing is cached.
namespace LibraryActionCommands {

// The custom actions the palette lists: the enabled ones by ascending `order`, equal
// orders kept in stored order.
QList<CustomTransformAction> paletteCustomActions(const QList<CustomTransformAction>& storedActions);

// The item's commands in display order. `customActions` are the palette's custom actions.
QList<LibraryActionCommand> availableCommands(const LibraryItem& item,
                                              const QList<CustomTransformAction>& customActions);

// The same commands as rows, with the dividers between their groups: one before the
// transforms (only when the item has text), one before the panel-wide commands and one
// before Delete.
QList<LibraryActionPaletteRow> rows(const LibraryItem& item,
                                    const QList<CustomTransformAction>& customActions,
                                    HistorySelectionMode selectionMode);

// How many dividers `rows` draws for the item.
int dividerCount(const LibraryItem& item);

// The definition a transform command runs: a built-in by its raw value, a custom action
// still among `customActions`; absent for every other command and for a raw value or
// action that no longer names one.
std::optional<TransformDefinition> transformDefinition(const LibraryActionCommand& command,
                                                       const QList<CustomTransformAction>& customActions);

// "⌃" and the action's key equivalent in upper case; absent without a key equivalent.
std::optional<QString> customActionKeyHint(const CustomTransformAction& action);

} // namespace LibraryActionCommands

} // namespace corvalo
