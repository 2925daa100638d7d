#include "UI/SymbolIcons.h"

#include "Persistence/AppPaths.h"

#include <QFile>

#include <array>
#include <utility>

namespace corvalo {

namespace {

// Symbol name → freedesktop icon name ("" = the bundled image only).
constexpr std::array table{
    std::pair{"accessibility", "preferences-desktop-accessibility"},
    std::pair{"arrow.clockwise", "view-refresh"},
    std::pair{"arrow.counterclockwise", "edit-undo"},
    std::pair{"arrow.right", "go-next"},
    std::pair{"arrow.right.doc.on.clipboard", "edit-paste"},
    std::pair{"arrow.triangle.2.circlepath", "system-software-update"},
    std::pair{"bookmark", "bookmark-new"},
    std::pair{"camera.viewfinder", "camera-photo"},
    std::pair{"checkmark", "object-select"},
    std::pair{"checkmark.circle.fill", ""},
    std::pair{"chevron.left", "go-previous"},
    std::pair{"clock", "appointment-soon"},
    std::pair{"clock.arrow.circlepath", "document-open-recent"},
    // No theme draws the command key.
    std::pair{"command", ""},
    std::pair{"curlybraces", "text-x-script"},
    std::pair{"doc", "text-x-generic"},
    std::pair{"doc.on.clipboard", "edit-paste"},
    std::pair{"doc.on.doc", "edit-copy"},
    std::pair{"doc.text", "text-x-generic"},
    std::pair{"envelope", "mail-message-new"},
    std::pair{"exclamationmark.triangle", "dialog-warning"},
    std::pair{"exclamationmark.triangle.fill", ""},
    std::pair{"folder", "folder"},
    std::pair{"gear", "preferences-system"},
    std::pair{"gearshape", "preferences-system"},
    std::pair{"graduationcap", "help-contents"},
    std::pair{"info.circle", "help-about"},
    std::pair{"hand.wave", ""},
    std::pair{"keyboard", "input-keyboard"},
    std::pair{"list.bullet", "format-list-unordered"},
    std::pair{"list.bullet.rectangle", "view-list-details"},
    std::pair{"magnifyingglass", "edit-find"},
    std::pair{"note.text", "accessories-text-editor"},
    std::pair{"pencil", "document-edit"},
    std::pair{"photo", "image-x-generic"},
    std::pair{"pin", ""},
    std::pair{"plus", "list-add"},
    std::pair{"rectangle.center.inset.filled", "view-restore"},
    std::pair{"rectangle.on.rectangle", "window-duplicate"},
    std::pair{"rectangle.stack", ""},
    std::pair{"sparkles", ""},
    std::pair{"square.and.arrow.down", "document-save"},
    // The program's own mark in the tray: always the bundled image, never a theme's.
    std::pair{"square.on.square.intersection.dashed", ""},
    std::pair{"tag", "tag"},
    std::pair{"text.alignleft", "format-justify-left"},
    std::pair{"text.badge.checkmark", "tools-check-spelling"},
    std::pair{"text.badge.plus", "list-add"},
    std::pair{"text.badge.star", "bookmark-new"},
    std::pair{"text.bubble", ""},
    std::pair{"text.magnifyingglass", "edit-find"},
    std::pair{"text.viewfinder", ""},
    std::pair{"textformat", "format-text-plain"},
    std::pair{"translate", "preferences-desktop-locale"},
    std::pair{"trash", "edit-delete"},
    std::pair{"wand.and.stars", ""},
    std::pair{"xmark", "window-close"},
    std::pair{"xmark.circle.fill", "edit-clear"},
};

const char* lookUp(const QString& symbol) {
    for (const auto& [name, themeName] : table) {
        if (symbol == QLatin1String(name)) {
            return themeName;
        }
    }
    return nullptr;
}

} // namespace

QString SymbolIcons::themeName(const QString& symbol) {
    const char* name = lookUp(symbol);
    return name != nullptr ? QString::fromLatin1(name) : QString();
}

QString SymbolIcons::bundledPath(const QString& symbol) {
    if (lookUp(symbol) == nullptr) {
        return {};
    }
    const QString path = QStringLiteral(":/symbols/%1.svg").arg(symbol);
    return QFile::exists(path) ? path : QString();
}

bool SymbolIcons::followsReadingDirection(const QString& symbol) {
    return symbol == QLatin1String("arrow.right") || symbol == QLatin1String("chevron.left") ||
           symbol == QLatin1String("chevron.right");
}

QStringList SymbolIcons::knownSymbols() {
    QStringList symbols;
    for (const auto& entry : table) {
        symbols.append(QString::fromLatin1(entry.first));
    }
    return symbols;
}

QIcon SymbolIcons::icon(const QString& symbol) {
    const QString bundled = bundledPath(symbol);
    const QIcon fallback = bundled.isEmpty() ? QIcon() : QIcon(bundled);
    const QString name = themeName(symbol);
    return name.isEmpty() ? fallback : QIcon::fromTheme(name, fallback);
}

QIcon SymbolIcons::applicationIcon() {
    return QIcon::fromTheme(
        AppPaths::bundleIdentifier,
        QIcon(QStringLiteral(":/icons/") + AppPaths::bundleIdentifier + QStringLiteral(".svg")));
}

} // namespace corvalo
