#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace corvalo {

// The program names its icons by symbol names ("doc.on.clipboard", "keyboard"). This
// is the one table that turns them into icons: the freedesktop icon of the user's theme
// when the theme has one, else the image bundled with the program.
class SymbolIcons {
public:
    SymbolIcons() = delete;

    // The freedesktop icon name for the symbol; empty for symbols that always use the
    // bundled image (the program's own tray symbol) and for unknown symbols.
    static QString themeName(const QString& symbol);
    // ":/symbols/<symbol>.svg" when the program bundles an image for the symbol, else empty.
    static QString bundledPath(const QString& symbol);
    // Whether the symbol points along the reading direction (forward, back), so a
    // right-to-left layout shows it mirrored.
    static bool followsReadingDirection(const QString& symbol);
    // Every symbol of the table.
    static QStringList knownSymbols();

    // The theme's icon, else the bundled image; a null icon for an unknown symbol.
    static QIcon icon(const QString& symbol);
    // The program's own icon: the theme's, else the one compiled in.
    static QIcon applicationIcon();
};

} // namespace corvalo
