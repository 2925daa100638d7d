#include "Application/SettingsTab.h"

#include "Models/KeyText.h"
#include "UI/L10n.h"

#include <Qt>

namespace corvalo {

const QList<SettingsTabInfo>& SettingsTabs::all() {
    static const QList<SettingsTabInfo> tabs{
        {SettingsTab::general, QStringLiteral("settings.general"), QStringLiteral("General"),
         QStringLiteral("gear"), QStringLiteral("⌃1"), Qt::Key_1},
        {SettingsTab::history, QStringLiteral("settings.history"), QStringLiteral("History"),
         QStringLiteral("clock"), QStringLiteral("⌃2"), Qt::Key_2},
        {SettingsTab::shortcuts, QStringLiteral("settings.shortcuts"), QStringLiteral("Shortcuts"),
         QStringLiteral("command"), QStringLiteral("⌃3"), Qt::Key_3},
        {SettingsTab::customActions, QStringLiteral("settings.custom_actions"),
         QStringLiteral("Custom actions"), QStringLiteral("wand.and.stars"), QStringLiteral("⌃4"), Qt::Key_4},
        {SettingsTab::about, QStringLiteral("settings.about"), QStringLiteral("About"),
         QStringLiteral("info.circle"), QStringLiteral("⌃6"), Qt::Key_6},
    };
    return tabs;
}

const SettingsTabInfo& SettingsTabs::info(SettingsTab tab) {
    return all().at(static_cast<int>(tab));
}

QString SettingsTabs::label(SettingsTab tab) {
    const SettingsTabInfo& tabInfo = info(tab);
    return L10n::string(tabInfo.titleKey, tabInfo.englishTitle) + QStringLiteral("  ") +
           KeyText::isolated(tabInfo.keyHint);
}

std::optional<SettingsTab> SettingsTabs::tabForKey(int key) {
    for (const SettingsTabInfo& tabInfo : all()) {
        if (tabInfo.key == key) {
            return tabInfo.tab;
        }
    }
    return std::nullopt;
}

} // namespace corvalo
