#pragma once

#include "Models/ShortcutDescriptor.h"

#include <QList>
#include <QMap>
#include <QWidget>

class QLabel;
class QPushButton;

namespace corvalo {

class ActionButton;
class SettingsController;
class SettingsHint;
class SettingsKeyBindings;
class SettingsLabelledRow;
class SettingsStatusLabel;
class ShortcutRecorderButton;

// The Shortcuts tab: one row per hot-key action with its recorder, the suggested
// combinations for opening the clipboard and "Restore defaults".
class ShortcutsSettingsTab : public QWidget {
    Q_OBJECT

public:
    ShortcutsSettingsTab(SettingsController& controller, QWidget* parent = nullptr);

    void bindKeys(SettingsKeyBindings& bindings, QWidget* page);
    void refresh();

    ShortcutRecorderButton* recorder(ShortcutAction action) const { return m_recorders.value(action); }
    QList<QLabel*> actionLabels() const { return m_actionLabels; }
    QList<QPushButton*> presetButtons() const { return m_presets; }
    SettingsStatusLabel* presetFeedbackLabel() const { return m_presetFeedback; }
    ActionButton* restoreDefaultsButton() const { return m_restore; }

private:
    SettingsController& m_controller;
    QList<QLabel*> m_actionLabels;
    QMap<ShortcutAction, ShortcutRecorderButton*> m_recorders;
    SettingsLabelledRow* m_presetRow = nullptr;
    QList<QPushButton*> m_presets;
    SettingsStatusLabel* m_presetFeedback = nullptr;
    ActionButton* m_restore = nullptr;
    SettingsHint* m_footer = nullptr;
};

} // namespace corvalo
