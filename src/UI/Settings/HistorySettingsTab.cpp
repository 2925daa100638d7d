#include "UI/Settings/HistorySettingsTab.h"

#include "Application/SettingsController.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Settings/LimitStepper.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SettingsKeyBindings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace corvalo {

HistorySettingsTab::HistorySettingsTab(SettingsController& controller, QWidget* parent)
    : QWidget(parent), m_controller(controller) {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(14);

    m_clipboard = new SettingsSection(this);
    m_sourceContext = m_clipboard->add(new QCheckBox);
    m_sourceContextHelp = m_clipboard->add(new SettingsHint);
    addStepper(m_clipboard, HistoryLimit::clipboardLimit);
    addStepper(m_clipboard, HistoryLimit::clipboardRetentionDays);
    connect(m_sourceContext, &QCheckBox::clicked, this,
            [this](bool capture) { m_controller.setCaptureSourceContext(capture); });
    layout->addWidget(m_clipboard);

    m_screenshots = new SettingsSection(this);
    addStepper(m_screenshots, HistoryLimit::screenshotLimit);
    addStepper(m_screenshots, HistoryLimit::screenshotRetentionDays);
    layout->addWidget(m_screenshots);

    m_storage = new SettingsSection(this);
    addStepper(m_storage, HistoryLimit::storageBudget);
    m_neverBlocked = m_storage->add(new SettingsHint);
    m_namedKept = m_storage->add(new SettingsHint);
    m_applyLimits = new ActionButton(
        ActionButtonLabel{QString(), QStringLiteral("arrow.clockwise"), QStringLiteral("⌃P"), false},
        DetailButtonStyle::bordered);
    m_applyLimits->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_applyLimits);
    buttonRow->addStretch(1);
    m_storage->addLayout(buttonRow);
    connect(m_applyLimits, &QAbstractButton::clicked, this, [this] { m_controller.applyLimitsNow(); });
    layout->addWidget(m_storage);
    layout->addStretch(1);

    refresh();
}

LimitStepper* HistorySettingsTab::addStepper(SettingsSection* section, HistoryLimit limit) {
    auto* stepper = section->add(new LimitStepper);
    connect(stepper, &LimitStepper::stepRequested, this,
            [this, limit](int direction) { m_controller.stepLimit(limit, direction); });
    m_steppers.insert(limit, stepper);
    return stepper;
}

void HistorySettingsTab::bindKeys(SettingsKeyBindings& bindings, QWidget* page) {
    bindings.bindButton(page, Qt::Key_P, m_applyLimits);
}

void HistorySettingsTab::refresh() {
    m_clipboard->setTitle(L10n::string(QStringLiteral("history.clipboard"), QStringLiteral("Clipboard")));
    m_sourceContext->setText(L10n::string(QStringLiteral("settings.capture_source_context"),
                                          QStringLiteral("Save copy source titles and URLs")));
    m_sourceContext->setChecked(m_controller.settings().captureSourceContext);
    m_sourceContextHelp->setText(L10n::string(
        QStringLiteral("settings.capture_source_context_help"),
        QStringLiteral(
            "When available, save the selected text's window title and page URL locally for search. "
            "Also applies to private windows. Turn off to stop future collection; existing history "
            "is kept.")));
    m_screenshots->setTitle(
        L10n::string(QStringLiteral("history.screenshots"), QStringLiteral("Screenshots")));
    m_storage->setTitle(L10n::string(QStringLiteral("settings.storage"), QStringLiteral("Storage")));

    const QString maximumItems =
        L10n::string(QStringLiteral("settings.maximum_items"), QStringLiteral("Maximum items"));
    const QString retention =
        L10n::string(QStringLiteral("settings.retention_days"), QStringLiteral("Retention"));
    for (auto it = m_steppers.constBegin(); it != m_steppers.constEnd(); ++it) {
        const HistoryLimit limit = it.key();
        LimitStepper* stepper = it.value();
        switch (limit) {
        case HistoryLimit::clipboardLimit:
        case HistoryLimit::screenshotLimit:
            stepper->setLabel(maximumItems);
            break;
        case HistoryLimit::clipboardRetentionDays:
        case HistoryLimit::screenshotRetentionDays:
            stepper->setLabel(retention);
            break;
        case HistoryLimit::storageBudget:
            stepper->setLabel(
                L10n::string(QStringLiteral("settings.soft_budget"), QStringLiteral("Soft history budget")));
            break;
        }
        stepper->setValueText(HistoryLimitSteppers::displayText(limit, m_controller.limitValue(limit)));
        stepper->setStepsEnabled(m_controller.canStepLimit(limit, -1), m_controller.canStepLimit(limit, 1));
    }

    m_neverBlocked->setText(L10n::string(
        QStringLiteral("settings.copy_never_blocked"),
        QStringLiteral("Items over the budget are skipped by history; normal copying is never blocked.")));
    m_namedKept->setText(L10n::string(
        QStringLiteral("settings.history_named_kept"),
        QStringLiteral(
            "Items with a name, tags, or a note are not removed by the count or age limits. Only the "
            "storage budget can still remove them, oldest first.")));
    ActionButtonLabel label = m_applyLimits->label();
    label.title = L10n::string(QStringLiteral("settings.prune_now"), QStringLiteral("Apply limits now"));
    m_applyLimits->setLabel(label);
    m_applyLimits->setAccessibleName(label.title);
}

} // namespace corvalo
