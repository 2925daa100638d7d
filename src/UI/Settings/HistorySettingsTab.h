#pragma once

#include "Application/HistoryLimitSteppers.h"

#include <QMap>
#include <QWidget>

class QCheckBox;

namespace corvalo {

class ActionButton;
class LimitStepper;
class SettingsController;
class SettingsHint;
class SettingsKeyBindings;
class SettingsSection;

// The History tab: the source-context switch, the count and age limits of both
// histories, the shared storage budget and "Apply limits now". It keeps no state:
// refresh() reads everything again from the stored settings.
class HistorySettingsTab : public QWidget {
    Q_OBJECT

public:
    HistorySettingsTab(SettingsController& controller, QWidget* parent = nullptr);

    void bindKeys(SettingsKeyBindings& bindings, QWidget* page);
    void refresh();

    QCheckBox* sourceContextSwitch() const { return m_sourceContext; }
    LimitStepper* stepper(HistoryLimit limit) const { return m_steppers.value(limit); }
    ActionButton* applyLimitsButton() const { return m_applyLimits; }

private:
    LimitStepper* addStepper(SettingsSection* section, HistoryLimit limit);

    SettingsController& m_controller;
    SettingsSection* m_clipboard = nullptr;
    QCheckBox* m_sourceContext = nullptr;
    SettingsHint* m_sourceContextHelp = nullptr;
    SettingsSection* m_screenshots = nullptr;
    SettingsSection* m_storage = nullptr;
    SettingsHint* m_neverBlocked = nullptr;
    SettingsHint* m_namedKept = nullptr;
    ActionButton* m_applyLimits = nullptr;
    QMap<HistoryLimit, LimitStepper*> m_steppers;
};

} // namespace corvalo
