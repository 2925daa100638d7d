#pragma once

#include "UI/Library/LibraryItem.h"
#include "UI/Palette/LibraryActionPalette.h"

#include <functional>
#include <optional>

namespace corvalo {

class LibraryItemActions;
class LibraryPanelController;

// The command palette's callbacks wired to the library's item actions, each acting on the
// item `currentItem` answers when the command runs (the item the palette shows). Commands
// whose window or service the program does not have yet (pinning and saving a screenshot,
// copying or re-running recognised text, the settings window) only close the palette;
// pinning and saving do so for a screenshot alone. The panel and the actions must outlive
// the callbacks.
LibraryActionPaletteCallbacks
libraryPaletteCallbacks(LibraryPanelController& panel, LibraryItemActions& actions,
                        std::function<std::optional<LibraryItem>()> currentItem);

// The tutorial command of both palettes: closes the palette and replays the tutorial.
std::function<void()> libraryPaletteTutorialCallback(LibraryPanelController& panel);

} // namespace corvalo
