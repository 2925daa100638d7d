#include "UI/SymbolIcons.h"

#include <QFile>

#include <array>
#include <utility>

namespace corvalo {

namespace {

// Symbol name → freedesktop icon name ("" = the bundled image only).
constexpr std::array table{
    std::pair{"accessibility", "preferences-desktop-accessibility"},
    std::pair{"checkmark", "object-select"},
    std::pair{"doc.on.clipboard", "edit-paste"},
    std::pair{"exclamationmark.triangle", "dialog-warning"},
    std::pair{"keyboard", "input-keyboard"},
    std::pair{"magnifyingglass", "edit-find"},
    std::pair{"rectangle.center.inset.filled", "view-restore"},
    // The program's own mark in the tray: always the bundled image, never a theme's.
    std::pair{"square.on.square.intersection.dashed", ""},
    std::pair{"text.magnifyingglass", "edit-find"},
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

} // namespace corvalo
