#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace corvalo {

// The settings window's tabs, in the order they are shown.
enum class SettingsTab { general, history, shortcuts, customActions, about };

// What a tab's label is made of, and the Ctrl key that selects it from any tab.
struct SettingsTabInfo {
    SettingsTab tab;
    QString titleKey;
    QString englishTitle;
    QString symbol;
    QString keyHint; // "⌃1"
    int key;         // Qt::Key_1
};

class SettingsTabs {
public:
    SettingsTabs() = delete;

    static const QList<SettingsTabInfo>& all();
    static const SettingsTabInfo& info(SettingsTab tab);

    // The localised title, two spaces and the key hint kept left to right inside
    // isolate marks: "General  ⁦⌃1⁩" (U+2066 … U+2069).
    static QString label(SettingsTab tab);
    // The tab that Ctrl with the key selects, if any.
    static std::optional<SettingsTab> tabForKey(int key);
};

} // namespace corvalo
