// The settings window as the user sees it, offscreen, over a real application model in
// a temporary home.
#include "Application/AppModelHarness.h"
#include "Application/SettingsController.h"
#include "Application/ShortcutSettings.h"
#include "Application/SoftwareUpdateController.h"
#include "Capture/OCRService.h"
#include "FixedAccessibilityTrust.h"
#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "Models/KeyText.h"
#include "Models/RawValue.h"
#include "Persistence/UserDefaults.h"
#include "Platform/FolderRevealing.h"
#include "Platform/OnDemandTextRecognizer.h"
#include "Platform/XdgAutostartLaunchAtLoginService.h"
#include "UI/Capture/PinnedScreenshotPanel.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Settings/AboutSettingsTab.h"
#include "UI/Settings/CustomActionCard.h"
#include "UI/Settings/CustomActionsSettingsTab.h"
#include "UI/Settings/GeneralSettingsTab.h"
#include "UI/Settings/HistorySettingsTab.h"
#include "UI/Settings/LanguageSelectionMenu.h"
#include "UI/Settings/LimitStepper.h"
#include "UI/Settings/SettingsForm.h"
#include "UI/Settings/SettingsWindow.h"
#include "UI/Settings/ShortcutRecorderButton.h"
#include "UI/Settings/ShortcutsSettingsTab.h"
#include "support/FakeModelServer.h"
#include "support/ReachableControls.h"
#include "support/StoreFiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

// Key text as the window shows it: isolated, so that it reads left to right in every language.
QString keys(const char* glyphs) {
    return KeyText::isolated(QString::fromUtf8(glyphs));
}

// Whether text comes out left to right inside right-to-left text, as the painters of a
// right-to-left display lay it out: sweeping across the line from the left meets its
// characters in their written order.
bool readsLeftToRight(const QString& text) {
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    int previous = -1;
    for (qreal x = 0.5; x < line.naturalTextWidth(); x += 1) {
        const int hit = line.xToCursor(x, QTextLine::CursorOnCharacter);
        if (hit < previous) {
            return false;
        }
        previous = hit;
    }
    return true;
}

class RecordingFolderRevealer final : public FolderRevealing {
public:
    QStringList revealed;
    bool reveal(const QString& path) override {
        revealed.append(path);
        return true;
    }
};

class SettingsWindowTest : public ::testing::Test {
protected:
    SettingsWindowTest() {
        SettingsServices services = SettingsServices::linuxDefaults();
        services.canPostKeystrokes = [] { return true; };
        services.installedRecognitionLanguages = [] { return QStringList{QStringLiteral("en-US")}; };
        services.folderRevealer = &revealer;
        controller = std::make_unique<SettingsController>(*harness.model, updater, std::move(services));
        window = std::make_unique<SettingsWindow>(*controller);
    }
    ~SettingsWindowTest() override {
        window.reset();
        UserDefaults::remove(UserDefaults::displayLanguageKey);
    }

    void showWindow() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void pressControl(Qt::Key key) { QTest::keyClick(window.get(), key, Qt::ControlModifier); }

    QString settingsPath() const { return QDir(harness.home.dataFolder()).filePath("settings.json"); }
    QJsonObject settingsFile() const {
        return QJsonDocument::fromJson(testing::readFile(settingsPath())).object();
    }
    LimitStepper* stepper(HistoryLimit limit) const { return window->history()->stepper(limit); }

    testing::AppModelHarness harness;
    SoftwareUpdateController updater;
    RecordingFolderRevealer revealer;
    std::unique_ptr<SettingsController> controller;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, TabsTheirLabelsAndTheirControlKeys) {
    showWindow();
    const QStringList labels{"General", "History", "Shortcuts", "Custom actions", "About"};
    const QStringList hints{"⌃1", "⌃2", "⌃3", "⌃4", "⌃6"};
    ASSERT_EQ(window->tabs()->count(), 5);
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(window->tabs()->tabText(index),
                  labels[index] + QStringLiteral("  ") + QChar(0x2066) + hints[index] + QChar(0x2069));
    }
    EXPECT_EQ(window->currentTab(), SettingsTab::general);

    const QList<std::pair<Qt::Key, SettingsTab>> keys{{Qt::Key_3, SettingsTab::shortcuts},
                                                      {Qt::Key_2, SettingsTab::history},
                                                      {Qt::Key_6, SettingsTab::about},
                                                      {Qt::Key_4, SettingsTab::customActions},
                                                      {Qt::Key_1, SettingsTab::general}};
    for (const auto& [key, tab] : keys) {
        pressControl(key);
        EXPECT_EQ(window->currentTab(), tab);
        EXPECT_EQ(window->size(), QSize(700, 500));
    }
    // ⌃5 names no tab.
    pressControl(Qt::Key_5);
    EXPECT_EQ(window->currentTab(), SettingsTab::general);
}

TEST_F(SettingsWindowTest, HistoryTabShowsTheStoredLimitsAndStepsThem) {
    const QList<std::pair<HistoryLimit, QString>> shown{
        {HistoryLimit::clipboardLimit, "500"},   {HistoryLimit::clipboardRetentionDays, "90 days"},
        {HistoryLimit::screenshotLimit, "100"},  {HistoryLimit::screenshotRetentionDays, "30 days"},
        {HistoryLimit::storageBudget, "500 MB"},
    };
    for (const auto& [limit, text] : shown) {
        EXPECT_EQ(stepper(limit)->valueLabel()->text(), text);
    }

    AppSettings handEdited = controller->settings();
    handEdited.storageBudgetBytes = 524'288'001;
    handEdited.clipboardLimit = 9000;
    harness.model->settingsStore().setSettings(handEdited);
    EXPECT_EQ(stepper(HistoryLimit::storageBudget)->valueLabel()->text(), QStringLiteral("500 MB"));
    EXPECT_EQ(stepper(HistoryLimit::clipboardLimit)->valueLabel()->text(), QStringLiteral("9000"));
    EXPECT_FALSE(stepper(HistoryLimit::clipboardLimit)->upButton()->isEnabled());
    // Showing it wrote nothing back.
    EXPECT_EQ(settingsFile().value("clipboardLimit").toInteger(), 9000);
    EXPECT_EQ(settingsFile().value("storageBudgetBytes").toInteger(), 524'288'001);

    stepper(HistoryLimit::storageBudget)->upButton()->click();
    EXPECT_EQ(settingsFile().value("storageBudgetBytes").toInteger(), 600LL * 1'048'576);
    EXPECT_EQ(stepper(HistoryLimit::storageBudget)->valueLabel()->text(), QStringLiteral("600 MB"));
    stepper(HistoryLimit::clipboardLimit)->downButton()->click();
    EXPECT_EQ(stepper(HistoryLimit::clipboardLimit)->valueLabel()->text(), QStringLiteral("5000"));
    stepper(HistoryLimit::screenshotRetentionDays)->downButton()->click();
    EXPECT_EQ(stepper(HistoryLimit::screenshotRetentionDays)->valueLabel()->text(),
              QStringLiteral("29 days"));

    window->history()->sourceContextSwitch()->click();
    EXPECT_EQ(settingsFile().value("captureSourceContext"), QJsonValue(false));
}

TEST_F(SettingsWindowTest, LanguageMenusAndTheDisplayLanguage) {
    GeneralSettingsTab* general = window->general();
    LanguageSelectionMenu* recognition = general->recognitionMenu();
    EXPECT_EQ(recognition->summary(), QStringLiteral("日本語, English"));
    recognition->actionFor("ko-KR")->trigger();
    EXPECT_EQ(recognition->summary(), QStringLiteral("日本語, English, 한국어"));
    EXPECT_TRUE(recognition->actionFor("ko-KR")->isChecked());
    EXPECT_EQ(settingsFile().value("preferredOCRLanguages").toVariant().toStringList(),
              (QStringList{"ja-JP", "en-US", "ko-KR"}));
    // Data for Korean is not installed here, and the item names the package; English is.
    EXPECT_EQ(recognition->actionFor("ko-KR")->toolTip(),
              QStringLiteral("Not installed: install the package tesseract-ocr-kor"));
    EXPECT_EQ(recognition->actionFor("ko-KR")->text(),
              QStringLiteral("\u2068한국어\u2069 — Not installed: install the package tesseract-ocr-kor"));
    EXPECT_EQ(recognition->actionFor("zh-Hans")->toolTip(),
              QStringLiteral("Not installed: install the package tesseract-ocr-chi-sim"));
    EXPECT_EQ(recognition->actionFor("en-US")->toolTip(), QStringLiteral("English"));

    // The last language cannot be turned off, even when the list holds it twice.
    AppSettings doubled = controller->settings();
    doubled.preferredTranslationLanguages = {"en", "en"};
    harness.model->settingsStore().setSettings(doubled);
    general->translationMenu()->actionFor("en")->trigger();
    EXPECT_TRUE(general->translationMenu()->actionFor("en")->isChecked());
    EXPECT_EQ(general->translationMenu()->summary(), QStringLiteral("English, English"));

    QComboBox* picker = general->displayLanguagePicker();
    EXPECT_EQ(picker->currentText(), QStringLiteral("System setting"));
    EXPECT_TRUE(general->displayLanguageHint()->isHidden());
    picker->activated(0);
    EXPECT_EQ(UserDefaults::string(UserDefaults::displayLanguageKey), QStringLiteral("system"));
    EXPECT_FALSE(general->displayLanguageHint()->isHidden());

    const int arabic = picker->findData(QStringLiteral("ar"));
    picker->setCurrentIndex(arabic);
    picker->activated(arabic);
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(general->recognitionMenu()->layoutDirection(), Qt::RightToLeft);
    const int english = picker->findData(QStringLiteral("en"));
    picker->activated(english);
    EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
    EXPECT_FALSE(general->displayLanguageHint()->isHidden());
}

TEST_F(SettingsWindowTest, TheLoginSwitchWritesAndRemovesTheAutostartFile) {
    QCheckBox* launch = window->general()->launchAtLoginSwitch();
    const QString autostart = XdgAutostartLaunchAtLoginService::autostartFilePath();
    EXPECT_FALSE(launch->isChecked());
    EXPECT_TRUE(launch->isEnabled());

    launch->click();
    EXPECT_TRUE(QFileInfo::exists(autostart));
    EXPECT_TRUE(launch->isChecked());
    launch->click();
    EXPECT_FALSE(QFileInfo::exists(autostart));
    EXPECT_FALSE(launch->isChecked());

    // A file where the autostart folder should be: the folder cannot be written.
    ASSERT_TRUE(QDir(QFileInfo(autostart).absolutePath()).removeRecursively());
    ASSERT_TRUE(testing::writeFile(QFileInfo(autostart).absolutePath(), "not a folder"));
    launch->click();
    EXPECT_FALSE(launch->isChecked());
    SettingsStatusLabel* error = window->general()->launchAtLoginError();
    EXPECT_FALSE(error->isHidden());
    EXPECT_TRUE(error->text().startsWith("Could not update the login item: "));
    EXPECT_GT(error->text().size(), QStringLiteral("Could not update the login item: ").size());
    // Nothing waits for approval on Linux.
    EXPECT_TRUE(window->general()->approvalWarning()->isHidden());
    EXPECT_TRUE(window->general()->openLoginItemsButton()->isHidden());
}

TEST_F(SettingsWindowTest, PermissionsAndTheModelBadgeSayWhatTheProgramCanDo) {
    GeneralSettingsTab* general = window->general();
    EXPECT_EQ(general->screenRecordingStatus()->text(), QStringLiteral("Allowed"));
    EXPECT_EQ(general->accessibilityStatus()->text(), QStringLiteral("Allowed"));
    EXPECT_EQ(general->accessibilityStatus()->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(general->modelBadge()->text(), QStringLiteral("Not enabled"));

    SettingsController withoutKeystrokes(*harness.model, updater, SettingsServices{});
    SettingsWindow other(withoutKeystrokes);
    EXPECT_EQ(other.general()->accessibilityStatus()->text(), QStringLiteral("Required for auto-paste"));
    EXPECT_EQ(other.general()->accessibilityStatus()->symbol(), QStringLiteral("accessibility"));
}

// The open window follows the model server: its badge changes when the server starts or
// stops answering, without the window being drawn again by anyone else.
TEST_F(SettingsWindowTest, TheModelBadgeFollowsTheServerWhileTheWindowIsOpen) {
    testing::FakeModelServer fake;
    fake.setModelsStatus(503);
    ModelServer server(ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
    OCRService recognition(std::make_shared<OnDemandTextRecognizer>());
    LocalTranslation translation(&server);
    testing::FixedAccessibilityTrust trust;
    trust.readsContent = false; // XTest without an accessibility bus still pastes
    SettingsController program(*harness.model, updater,
                               SettingsServices::forProgram(server, translation, recognition, trust));
    SettingsWindow open(program);
    open.show();
    QLabel* badge = open.general()->modelBadge();
    EXPECT_EQ(badge->text(), QStringLiteral("Preparing"));
    EXPECT_EQ(open.general()->accessibilityStatus()->text(), QStringLiteral("Allowed"));

    ASSERT_TRUE(QTest::qWaitFor([&] { return server.probesAnswered() > 0; }));
    EXPECT_EQ(badge->text(), QStringLiteral("Preparing"));
    fake.setModelsStatus(200);
    server.refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return badge->text() == QStringLiteral("Available"); }));
}

TEST_F(SettingsWindowTest, ClosingTheWindowPrunesBothHistoriesAndRegistersTheHotKeys) {
    showWindow();
    for (const char* text : {"first", "second", "third"}) {
        harness.copyFromAnotherApplication(QString::fromLatin1(text));
    }
    AppSettings lower = controller->settings();
    lower.clipboardLimit = 2;
    harness.model->settingsStore().setSettings(lower);
    ASSERT_EQ(harness.model->clipboardStore().entries().size(), 3);
    const qsizetype grabsBefore = harness.grabber.grabAttempts.size();

    window->close();

    EXPECT_EQ(harness.model->clipboardStore().entries().size(), 2);
    EXPECT_EQ(harness.grabber.grabAttempts.size() - grabsBefore, 5);
}

TEST_F(SettingsWindowTest, AFailedSaveIsReportedAndTheControlShowsWhatIsStored) {
    ASSERT_TRUE(QFile::remove(settingsPath()));
    ASSERT_TRUE(QDir().mkpath(QDir(settingsPath()).filePath("blocker")));
    QCheckBox* sourceContext = window->history()->sourceContextSwitch();
    ASSERT_TRUE(sourceContext->isChecked());

    sourceContext->click();
    EXPECT_TRUE(sourceContext->isChecked());
    EXPECT_TRUE(controller->settings().captureSourceContext);
    EXPECT_FALSE(window->saveErrorLabel()->isHidden());
    EXPECT_TRUE(window->saveErrorLabel()->text().startsWith("Could not save the settings: "));

    ASSERT_TRUE(QDir(settingsPath()).removeRecursively());
    sourceContext->click();
    EXPECT_FALSE(sourceContext->isChecked());
    EXPECT_TRUE(window->saveErrorLabel()->isHidden());
}

TEST_F(SettingsWindowTest, ATabsKeysPressItsButtonsOnlyWhileItIsShown) {
    showWindow();
    pressControl(Qt::Key_O);
    EXPECT_TRUE(revealer.revealed.isEmpty());

    pressControl(Qt::Key_6);
    EXPECT_EQ(window->about()->showLocalDataButton()->label().key, QStringLiteral("⌃O"));
    pressControl(Qt::Key_O);
    EXPECT_EQ(revealer.revealed, QStringList{harness.home.dataFolder()});
    EXPECT_TRUE(window->about()->versionLabel()->text().startsWith("Version "));

    const qsizetype grabsBefore = harness.grabber.grabAttempts.size();
    pressControl(Qt::Key_P);
    EXPECT_EQ(harness.grabber.grabAttempts.size(), grabsBefore);
    pressControl(Qt::Key_2);
    pressControl(Qt::Key_P);
    EXPECT_EQ(harness.grabber.grabAttempts.size() - grabsBefore, 5);
}

TEST_F(SettingsWindowTest, ShortcutRowsInOrderAndTheRecorderTakesCtrlRBeforeTheWindow) {
    showWindow();
    pressControl(Qt::Key_3);
    ShortcutsSettingsTab* tab = window->shortcuts();
    QStringList names;
    QStringList combinations;
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        combinations.append(tab->recorder(action)->button()->text());
    }
    for (QLabel* label : tab->actionLabels()) {
        names.append(label->text());
    }
    EXPECT_EQ(names, (QStringList{"Open Clipboard", "Paste from History", "Snippets", "Screenshot",
                                  "OCR and Copy"}));
    EXPECT_EQ(combinations, (QStringList{keys("⌃⇧C"), keys("⌃⇧V"), keys("⌃⇧B"), keys("⌃⇧S"), keys("⌃⇧O")}));

    // Away from the default, so that a press of "Restore defaults" would show.
    tab->presetButtons().at(2)->click();
    ASSERT_EQ(tab->recorder(ShortcutAction::showClipboard)->button()->text(), keys("⌃;"));

    ShortcutRecorderButton* ocr = tab->recorder(ShortcutAction::captureOCR);
    ocr->button()->click();
    EXPECT_EQ(ocr->button()->text(), QStringLiteral("Press shortcut…"));
    QTest::keyClick(window.get(), Qt::Key_K);
    EXPECT_EQ(ocr->statusLabel()->text(), QStringLiteral("Add a modifier key"));
    EXPECT_TRUE(ocr->recorder().isRecording());
    pressControl(Qt::Key_R);
    EXPECT_FALSE(ocr->recorder().isRecording());
    EXPECT_EQ(ocr->button()->text(), keys("⌃R"));
    EXPECT_EQ(tab->recorder(ShortcutAction::showClipboard)->button()->text(), keys("⌃;"));

    // Not recording, Ctrl+R is the tab's "Restore defaults".
    pressControl(Qt::Key_R);
    EXPECT_EQ(tab->recorder(ShortcutAction::showClipboard)->button()->text(), keys("⌃⇧C"));
    EXPECT_EQ(ocr->button()->text(), keys("⌃⇧O"));

    // Choosing another tab ends recording.
    ocr->button()->click();
    window->tabs()->setCurrentIndex(0);
    EXPECT_FALSE(ocr->recorder().isRecording());
    EXPECT_EQ(ocr->button()->text(), keys("⌃⇧O"));
}

TEST_F(SettingsWindowTest, CustomActionCardsSaveEveryKeystrokeAndStayInPlace) {
    showWindow();
    pressControl(Qt::Key_4);
    CustomActionsSettingsTab* tab = window->customActions();
    ASSERT_EQ(tab->cards().size(), 1);
    CustomActionCard* shipped = tab->cards().first();
    EXPECT_EQ(shipped->nameField()->text(), QStringLiteral("Fix typos only"));

    pressControl(Qt::Key_N);
    ASSERT_EQ(tab->cards().size(), 2);
    CustomActionCard* added = tab->cards().last();
    EXPECT_EQ(added->nameField()->text(), QStringLiteral("New action"));
    EXPECT_TRUE(added->enabledSwitch()->isChecked());
    EXPECT_TRUE(added->autoCopySwitch()->isChecked());

    QTest::keyClicks(added->keyField(), QStringLiteral("ab"));
    EXPECT_EQ(added->keyField()->text(), QStringLiteral("a"));
    const auto storedLast = [this] {
        return settingsFile().value("customActions").toArray().last().toObject();
    };
    EXPECT_EQ(storedLast().value("keyEquivalent").toString(), QStringLiteral("a"));

    added->instructionsEditor()->setFocus();
    QTest::keyClicks(added->instructionsEditor(), QStringLiteral("Shout"));
    EXPECT_EQ(storedLast().value("instructions").toString(), QStringLiteral("Shout"));
    EXPECT_EQ(added->instructionsEditor()->textCursor().position(), 5);
    EXPECT_EQ(tab->cards().last(), added);

    // Typing in the shipped action's name turns it into an ordinary action.
    shipped->nameField()->setFocus();
    shipped->nameField()->end(false);
    QTest::keyClicks(shipped->nameField(), QStringLiteral("!"));
    const QJsonObject first = settingsFile().value("customActions").toArray().first().toObject();
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("Fix typos only!"));
    EXPECT_FALSE(first.contains("builtInDefaultID"));
    EXPECT_EQ(shipped->nameField()->text(), QStringLiteral("Fix typos only!"));

    shipped->deleteButton()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(tab->cards().size(), 1);
    EXPECT_EQ(tab->cards().first(), added);
}

TEST_F(SettingsWindowTest, ControlWAndEscapeCloseTheWindowUnlessTheRecorderTakesEscape) {
    showWindow();
    pressControl(Qt::Key_3);
    ShortcutRecorderButton* recorder = window->shortcuts()->recorder(ShortcutAction::showSnippets);
    recorder->button()->click();
    ASSERT_TRUE(recorder->recorder().isRecording());
    QTest::keyClick(recorder->button(), Qt::Key_Escape);
    EXPECT_FALSE(recorder->recorder().isRecording());
    EXPECT_TRUE(window->isVisible());

    // Nothing inside uses Escape now: it reaches the window.
    QTest::keyClick(recorder->button(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());

    showWindow();
    pressControl(Qt::Key_4);
    QTest::keyClick(window->customActions()->cards().first()->nameField(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
}

TEST(PinnedScreenshotPanelKeys, ControlWAndEscapeCloseThePin) {
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_W, Qt::ControlModifier}, std::pair{Qt::Key_Escape, Qt::NoModifier}}) {
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QPointer<PinnedScreenshotPanel> pin = new PinnedScreenshotPanel(image);
        pin->show();
        pin->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(pin));
        QTest::keyClick(pin, key, modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pin.isNull(); }, 2000)) << key;
        delete pin.data();
    }
}

TEST_F(SettingsWindowTest, KeyTextReadsLeftToRightInArabic) {
    UserDefaults::setValue(UserDefaults::displayLanguageKey, QStringLiteral("ar"));
    window = std::make_unique<SettingsWindow>(*controller);
    showWindow();
    pressControl(Qt::Key_3);
    QStringList shown;
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        shown.append(window->shortcuts()->recorder(action)->button()->text());
    }
    for (QPushButton* preset : window->shortcuts()->presetButtons()) {
        shown.append(preset->text());
    }
    for (int index = 0; index < window->tabs()->count(); ++index) {
        shown.append(window->tabs()->tabText(index));
    }
    ASSERT_EQ(shown.size(), 5 + ShortcutSettings::presets().size() + 5);
    for (const QString& text : shown.mid(0, shown.size() - 5)) {
        EXPECT_TRUE(readsLeftToRight(text)) << text.toStdString();
    }
    // A tab's title is Arabic; its key hint after it still reads ⌃ then the digit.
    for (const QString& title : shown.mid(shown.size() - 5)) {
        const qsizetype hint = title.indexOf(QChar(0x2066));
        ASSERT_GE(hint, 0) << title.toStdString();
        EXPECT_TRUE(readsLeftToRight(title.mid(hint))) << title.toStdString();
    }
}

// Every tab title shows whole in every language: where the usual width is too narrow
// for the tab bar, the window grows with it instead of hiding tabs behind scroll arrows.
TEST_F(SettingsWindowTest, EveryTabTitleShowsInEveryLanguage) {
    for (const QString& language : L10n::shippedLanguages) {
        SCOPED_TRACE(language.toStdString());
        UserDefaults::setValue(UserDefaults::displayLanguageKey, language);
        window = std::make_unique<SettingsWindow>(*controller);
        showWindow();
        QTabBar* bar = window->tabs()->tabBar();
        EXPECT_GE(bar->width(), bar->sizeHint().width());
        EXPECT_TRUE(bar->tabRect(bar->count() - 1).right() < bar->width());
        for (QToolButton* arrow : bar->findChildren<QToolButton*>()) {
            EXPECT_FALSE(arrow->isVisible());
        }
        EXPECT_GE(window->width(), SettingsWindow::windowWidth);
        EXPECT_EQ(window->height(), SettingsWindow::windowHeight);
        if (language == QStringLiteral("en")) {
            EXPECT_EQ(window->width(), SettingsWindow::windowWidth);
        }
    }
}

// On a small HiDPI screen the window shrinks to the screen; its tabs and every control of
// every page stay within reach through the tab bar's arrows and the pages' scroll bars.
// On an ordinary screen it keeps its fixed size.
TEST_F(SettingsWindowTest, EveryControlOfEveryTabIsWithinReachOnASmallScreen) {
    showWindow();
    for (const QRect& screen :
         {testing::scaleTwoLargeScreen, testing::scaleTwoSmallScreen, testing::ordinaryScreen}) {
        SCOPED_TRACE(QStringLiteral("%1 × %2").arg(screen.width()).arg(screen.height()).toStdString());
        for (const SettingsTabInfo& tab : SettingsTabs::all()) {
            SCOPED_TRACE(tab.englishTitle.toStdString());
            window->setCurrentTab(tab.tab);
            testing::showOnScreen(window.get(), screen);
            EXPECT_EQ(testing::unreachableControls(window.get(), screen), QStringList());
        }
        QTabBar* bar = window->tabs()->tabBar();
        if (screen == testing::ordinaryScreen) {
            EXPECT_EQ(window->size(), QSize(SettingsWindow::windowWidth, SettingsWindow::windowHeight));
            EXPECT_GE(bar->width(), bar->sizeHint().width()) << "every tab in view";
        } else {
            EXPECT_LE(window->width(), screen.width());
            EXPECT_LE(window->height(), screen.height());
        }
    }
}

} // namespace
} // namespace corvalo
