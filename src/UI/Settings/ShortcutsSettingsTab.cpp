#include "UI/Settings/ShortcutsSettingsTab.h"

#include "Application/AppModel.h"
#include "Application/SettingsController.h"
#include "Application/ShortcutSettings.h"
#include "Models/KeyText.h"
#include "Models/RawValue.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SettingsKeyBindings.h"
#include "UI/Settings/ShortcutRecorderButton.h"
#include "UI/SymbolIcons.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalo {

ShortcutsSettingsTab::ShortcutsSettingsTab(SettingsController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    auto* layout = new QVBoxLayout(this);
    auto* section = new SettingsSection(this);

    for (ShortcutAction action : allCases<ShortcutAction>()) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(SymbolIcons::icon(ShortcutSettings::symbol(action)).pixmap(16, 16));
        auto* name = new QLabel;
        m_actionLabels.append(name);
        auto* recorder = new ShortcutRecorderButton(controller.model(), action);
        recorder->button()->setAccessibleDescription(QString());
        m_recorders.insert(action, recorder);
        row->addWidget(icon);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(recorder);
        section->addLayout(row);
    }

    auto* presets = new QWidget;
    auto* presetLayout = new QHBoxLayout(presets);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    presetLayout->setSpacing(6);
    presets->setLayoutDirection(Qt::LeftToRight);
    QFont glyphs = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const ShortcutDescriptor& preset : ShortcutSettings::presets()) {
        auto* button = new QPushButton(KeyText::isolated(preset.displayString()));
        button->setFont(glyphs);
        connect(button, &QPushButton::clicked, this, [this, preset] { m_controller.choosePreset(preset); });
        m_presets.append(button);
        presetLayout->addWidget(button);
    }
    m_presetRow = section->add(new SettingsLabelledRow(presets));
    m_presetFeedback = section->add(new SettingsStatusLabel);

    m_restore = new ActionButton(
        ActionButtonLabel{QString(), QStringLiteral("arrow.counterclockwise"), QStringLiteral("⌃R"), false},
        DetailButtonStyle::bordered);
    m_restore->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* restoreRow = new QHBoxLayout;
    restoreRow->addWidget(m_restore);
    restoreRow->addStretch(1);
    section->addLayout(restoreRow);
    connect(m_restore, &QAbstractButton::clicked, this, [this] { m_controller.restoreDefaultShortcuts(); });

    layout->addWidget(section);
    m_footer = new SettingsHint(this);
    layout->addWidget(m_footer);
    layout->addStretch(1);

    connect(&m_controller, &SettingsController::presetFeedbackChanged, this, &ShortcutsSettingsTab::refresh);
    refresh();
}

void ShortcutsSettingsTab::bindKeys(SettingsKeyBindings& bindings, QWidget* page) {
    bindings.bindButton(page, Qt::Key_R, m_restore);
}

void ShortcutsSettingsTab::refresh() {
    int index = 0;
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        m_actionLabels[index++]->setText(ShortcutSettings::displayName(action));
        m_recorders.value(action)->refresh();
    }
    for (QPushButton* button : m_presets) {
        const ShortcutDescriptor preset = ShortcutSettings::presets().at(m_presets.indexOf(button));
        button->setToolTip(ShortcutSettings::presetTooltip(preset));
    }
    m_presetRow->label()->setText(L10n::string(QStringLiteral("settings.history_shortcut_presets"),
                                               QStringLiteral("Suggested history shortcuts")));
    const std::optional<QString>& feedback = m_controller.presetFeedback();
    m_presetFeedback->setStatus(QStringLiteral("exclamationmark.triangle"), feedback.value_or(QString()),
                                settingsWarningColor());
    m_presetFeedback->setVisible(feedback.has_value());
    ActionButtonLabel label = m_restore->label();
    label.title =
        L10n::string(QStringLiteral("settings.restore_shortcuts"), QStringLiteral("Restore defaults"));
    m_restore->setLabel(label);
    m_restore->setAccessibleName(label.title);
    m_footer->setText(
        L10n::string(QStringLiteral("settings.shortcut_hint"),
                     QStringLiteral("Corvalo checks its own duplicates, known desktop shortcuts, and "
                                    "whether the desktop accepts registration. Other utilities can "
                                    "still change shortcuts later.")));
}

} // namespace corvalo
