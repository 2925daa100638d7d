#pragma once

#include <QWidget>

class QLabel;

namespace corvalo {

class ActionButton;
class SettingsController;
class SettingsKeyBindings;

// The About tab: the program's icon and name, its tagline, the version line, the
// privacy note and "Show Local Data", centred in the tab.
class AboutSettingsTab : public QWidget {
    Q_OBJECT

public:
    static constexpr int privacyNoteWidth = 390;

    AboutSettingsTab(SettingsController& controller, QWidget* parent = nullptr);

    void bindKeys(SettingsKeyBindings& bindings, QWidget* page);
    void refresh();

    QLabel* versionLabel() const { return m_version; }
    QLabel* privacyLabel() const { return m_privacy; }
    ActionButton* showLocalDataButton() const { return m_showLocalData; }

private:
    SettingsController& m_controller;
    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_tagline;
    QLabel* m_version;
    QLabel* m_privacy;
    ActionButton* m_showLocalData;
    QLabel* m_notice;
};

} // namespace corvalo
