#pragma once

#include "UI/Palette/LibraryActionPalette.h"
#include "UI/Palette/PopoverOverlay.h"

namespace corvalo {

class ActionButton;

// The palette shown when the list is empty: its title and one command, the tutorial. The
// panel forwards its input events to `palette()`; Return opens the tutorial.
class LibraryEmptyActionPaletteView : public PopoverOverlay {
    Q_OBJECT

public:
    LibraryEmptyActionPaletteView(LibraryEmptyActionPalette palette, QWidget* parent);

    LibraryEmptyActionPalette& palette() { return m_palette; }
    ActionButton* tutorialButton() const { return m_tutorial; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateSize();

    LibraryEmptyActionPalette m_palette;
    ActionButton* m_tutorial;
};

} // namespace corvalo
