#include "UI/Settings/SettingsWindow.h"

#include "Application/SettingsController.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/DestructiveColor.h"
#include "UI/L10n.h"
#include "UI/Settings/AboutSettingsTab.h"
#include "UI/Settings/CustomActionsSettingsTab.h"
#include "UI/Settings/GeneralSettingsTab.h"
#include "UI/Settings/HistorySettingsTab.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SettingsKeyBindings.h"
#include "UI/Settings/ShortcutsSettingsTab.h"
#include "UI/SymbolIcons.h"
#include "UI/WindowCloseKeys.h"
#include "UI/WindowScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvalo {

const QString SettingsWindow::identifier = QStringLiteral("corvalo.Settings");

SettingsWindow::SettingsWindow(SettingsController& controller, QWidget* parent)
    // A fixed-size window: its window-manager hints offer no maximising.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_controller(controller), m_tabs(new QTabWidget(this)), m_saveError(new QLabel(this)),
      m_keys(new SettingsKeyBindings(this)), m_general(new GeneralSettingsTab(controller)),
      m_history(new HistorySettingsTab(controller)), m_shortcuts(new ShortcutsSettingsTab(controller)),
      m_customActions(new CustomActionsSettingsTab(controller)), m_about(new AboutSettingsTab(controller)) {
    setObjectName(identifier);
    WindowScreenFit::setUsualSizeLimits(this, QSize(windowWidth, windowHeight),
                                        QSize(windowWidth, windowHeight));
    // The titles' key hints stay with their titles; the window widens instead, and only on
    // a screen too narrow for that do the tabs scroll.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(8);
    layout->addWidget(m_tabs, 1);
    m_saveError->setWordWrap(true);
    m_saveError->setTextFormat(Qt::PlainText);
    m_saveError->hide();
    layout->addWidget(m_saveError);

    QWidget* generalPage = makeSettingsScrollPage(m_general);
    QWidget* historyPage = makeSettingsScrollPage(m_history);
    addTab(SettingsTab::general, generalPage);
    addTab(SettingsTab::history, historyPage);
    QWidget* shortcutsPage = makeSettingsScrollPage(m_shortcuts);
    addTab(SettingsTab::shortcuts, shortcutsPage);
    // Every page scrolls when the window is smaller than the page (on a small screen).
    QWidget* customActionsPage = makeSettingsScrollPage(m_customActions);
    addTab(SettingsTab::customActions, customActionsPage);
    QWidget* aboutPage = makeSettingsScrollPage(m_about);
    addTab(SettingsTab::about, aboutPage);
    m_general->bindKeys(*m_keys, generalPage);
    m_history->bindKeys(*m_keys, historyPage);
    m_shortcuts->bindKeys(*m_keys, shortcutsPage);
    m_customActions->bindKeys(*m_keys, customActionsPage);
    m_about->bindKeys(*m_keys, aboutPage);

    for (const SettingsTabInfo& tab : SettingsTabs::all()) {
        m_keys->bindWindow(tab.key, [this, selected = tab.tab] { setCurrentTab(selected); });
    }
    m_keys->bindWindow(Qt::Key_T, [this] { m_controller.replayTutorial(); });
    WindowCloseKeys::install(this, WindowCloseKeys::Escape::closes);

    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsWindow::tabChanged);
    connect(&m_controller, &SettingsController::settingsChanged, this, &SettingsWindow::refresh);
    connect(&m_controller, &SettingsController::saveErrorMessageChanged, this,
            &SettingsWindow::showSaveError);
    connect(&m_controller, &SettingsController::displayLanguageDidChange, this, [this] {
        AppLocalizedRoot::displayLanguageDidChange();
        refresh();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible()) {
            m_controller.launchAtLogin().refresh();
            m_general->refresh();
        }
    });

    AppLocalizedRoot::wrap(this);
    tabChanged();
    refresh();
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::addTab(SettingsTab tab, QWidget* page) {
    m_pages.append(page);
    m_tabs->addTab(page, SymbolIcons::icon(SettingsTabs::info(tab).symbol), SettingsTabs::label(tab));
}

QWidget* SettingsWindow::page(SettingsTab tab) const {
    return m_pages.value(static_cast<int>(tab));
}

SettingsTab SettingsWindow::currentTab() const {
    return static_cast<SettingsTab>(m_tabs->currentIndex());
}

void SettingsWindow::setCurrentTab(SettingsTab tab) {
    m_tabs->setCurrentIndex(static_cast<int>(tab));
}

void SettingsWindow::tabChanged() {
    m_keys->setCurrentPage(m_tabs->currentWidget());
    const SettingsTabInfo& tab = SettingsTabs::info(currentTab());
    setWindowTitle(L10n::string(tab.titleKey, tab.englishTitle));
}

void SettingsWindow::refresh() {
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    for (const SettingsTabInfo& tab : SettingsTabs::all()) {
        m_tabs->setTabText(static_cast<int>(tab.tab), SettingsTabs::label(tab.tab));
    }
    fitWidthToTabs();
    const SettingsTabInfo& current = SettingsTabs::info(currentTab());
    setWindowTitle(L10n::string(current.titleKey, current.englishTitle));
    m_general->refresh();
    m_history->refresh();
    m_shortcuts->refresh();
    m_customActions->refresh();
    m_about->refresh();
    showSaveError();
    m_refreshing = false;
}

void SettingsWindow::fitWidthToTabs() {
    // Long titles (French, Spanish) need more than the usual width for every tab to show.
    const QMargins margins = layout()->contentsMargins();
    const int needed = m_tabs->tabBar()->sizeHint().width() + margins.left() + margins.right() +
                       2 * m_tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_tabs);
    const QSize usual(std::max(windowWidth, needed), windowHeight);
    WindowScreenFit::setUsualSizeLimits(this, usual, usual);
}

void SettingsWindow::showSaveError() {
    const std::optional<QString>& message = m_controller.saveErrorMessage();
    m_saveError->setText(message.value_or(QString()));
    SemanticColors::setTextColor(m_saveError, destructiveColor(palette()));
    m_saveError->setVisible(message.has_value());
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_controller.launchAtLogin().refresh();
    refresh();
}

void SettingsWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window has not gone away.
    if (!event->spontaneous()) {
        m_controller.windowDidDisappear();
    }
}

void SettingsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LanguageChange) {
        refresh();
    }
}

} // namespace corvalo
