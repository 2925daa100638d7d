// The Shortcuts and Custom actions tabs without widgets: the recorder, the suggested
// combinations, "Restore defaults" and the editing of custom actions.
#include "Application/AppModelHarness.h"
#include "Application/SettingsController.h"
#include "Application/ShortcutRecorder.h"
#include "Application/ShortcutSettings.h"
#include "Application/SoftwareUpdateController.h"
#include "Models/CustomActionEditing.h"
#include "support/StoreFiles.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using namespace testing::hotkeys;

class ShortcutSettingsTest : public ::testing::Test {
protected:
    ShortcutSettingsTest() {
        harness.model->start();
        controller = std::make_unique<SettingsController>(*harness.model, updater, SettingsServices{});
    }
    ~ShortcutSettingsTest() override { harness.model->stop(); }

    const ShortcutMap& shortcuts() const { return harness.model->settingsStore().settings().shortcuts; }
    bool holds(const ShortcutDescriptor& combination) const {
        for (const auto& [identifier, held] : harness.grabber.held()) {
            if (held == combination) {
                return true;
            }
        }
        return false;
    }

    testing::AppModelHarness harness;
    SoftwareUpdateController updater;
    std::unique_ptr<SettingsController> controller;
};

TEST_F(ShortcutSettingsTest, RowsShowTheirCombinationOrADash) {
    QStringList shown;
    for (ShortcutAction action : allCases<ShortcutAction>()) {
        shown.append(ShortcutSettings::shortcutText(harness.model->settingsStore().settings(), action));
    }
    EXPECT_EQ(shown, (QStringList{"⌃⇧C", "⌃⇧V", "⌃⇧B", "⌃⇧S", "⌃⇧O"}));
    AppSettings without = harness.model->settingsStore().settings();
    without.shortcuts.erase(ShortcutAction::showSnippets);
    EXPECT_EQ(ShortcutSettings::shortcutText(without, ShortcutAction::showSnippets), QString(QChar(0x2014)));
}

TEST_F(ShortcutSettingsTest, TheRecorderAsksForCtrlAltOrSuperAndEscapeCancels) {
    ShortcutRecorder recorder(*harness.model, ShortcutAction::captureOCR);
    recorder.startRecording();
    EXPECT_EQ(recorder.buttonText(), QStringLiteral("Press shortcut…"));
    // While recording the program holds none of its hot keys.
    EXPECT_TRUE(harness.grabber.held().empty());

    for (Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        EXPECT_TRUE(recorder.handleKeyPress(Qt::Key_K, modifiers));
        EXPECT_TRUE(recorder.isRecording());
        EXPECT_EQ(recorder.feedback(), QStringLiteral("Add a modifier key"));
    }
    // A modifier pressed on its own is waited through.
    EXPECT_TRUE(recorder.handleKeyPress(Qt::Key_Control, Qt::ControlModifier));
    EXPECT_TRUE(recorder.isRecording());

    EXPECT_TRUE(recorder.handleKeyPress(Qt::Key_Escape, Qt::ShiftModifier));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.feedback(), std::nullopt);
    EXPECT_EQ(shortcuts().at(ShortcutAction::captureOCR), combo(VirtualKey::O, control | shift));
    EXPECT_EQ(harness.grabber.held().size(), 5u);
    EXPECT_FALSE(recorder.handleKeyPress(Qt::Key_K, Qt::ControlModifier));
}

TEST_F(ShortcutSettingsTest, ARecordedCombinationIsStoredAndGrabbedOrRefusedWithItsReason) {
    ShortcutRecorder recorder(*harness.model, ShortcutAction::captureOCR);

    recorder.startRecording();
    recorder.handleKeyPress(Qt::Key_R, Qt::ControlModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.feedback(), std::nullopt);
    EXPECT_EQ(shortcuts().at(ShortcutAction::captureOCR), combo(VirtualKey::R, control));
    EXPECT_TRUE(holds(combo(VirtualKey::R, control)));
    EXPECT_EQ(recorder.buttonText(), QStringLiteral("⌃R"));

    // Another action's combination.
    recorder.startRecording();
    recorder.handleKeyPress(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(recorder.feedback(), QStringLiteral("Already used in Corvalo"));
    EXPECT_EQ(shortcuts().at(ShortcutAction::captureOCR), combo(VirtualKey::R, control));
    EXPECT_EQ(shortcuts().at(ShortcutAction::pasteClipboard), combo(VirtualKey::V, control | shift));

    // Held by another client: the earlier combination stays held.
    harness.grabber.takenByOthers.insert(combo(VirtualKey::J, control | option));
    recorder.startRecording();
    recorder.handleKeyPress(Qt::Key_J, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(recorder.feedback(), QStringLiteral("Could not register"));
    EXPECT_EQ(shortcuts().at(ShortcutAction::captureOCR), combo(VirtualKey::R, control));
    EXPECT_TRUE(holds(combo(VirtualKey::R, control)));
    EXPECT_EQ(recorder.statusLine(), QStringLiteral("Could not register"));

    // A combination the desktop keeps for itself.
    recorder.startRecording();
    EXPECT_EQ(recorder.feedback(), std::nullopt);
    recorder.handleKeyPress(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(recorder.feedback(), QStringLiteral("Reserved by the desktop"));

    // The stored combination again: nothing changes and the message goes.
    recorder.startRecording();
    recorder.handleKeyPress(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(recorder.feedback(), std::nullopt);
    EXPECT_EQ(recorder.statusLine(), std::nullopt);
}

TEST_F(ShortcutSettingsTest, PresetsAndRestoringTheDefaults) {
    EXPECT_EQ(ShortcutSettings::presetTooltip(ShortcutSettings::presets().at(0)),
              QStringLiteral("Recommended"));
    EXPECT_EQ(ShortcutSettings::presetTooltip(ShortcutSettings::presets().at(2)),
              QStringLiteral("Alternative"));

    controller->choosePreset(ShortcutSettings::presets().at(2));
    EXPECT_EQ(shortcuts().at(ShortcutAction::showClipboard), combo(VirtualKey::Semicolon, control));
    EXPECT_EQ(controller->presetFeedback(), std::nullopt);

    // ⌥Space is taken by another client here.
    harness.grabber.takenByOthers.insert(combo(VirtualKey::Space, option));
    controller->choosePreset(ShortcutSettings::presets().at(1));
    EXPECT_EQ(controller->presetFeedback(), QStringLiteral("Could not register"));
    EXPECT_EQ(shortcuts().at(ShortcutAction::showClipboard), combo(VirtualKey::Semicolon, control));

    // A default held by another client is still written; its row shows the refusal.
    harness.grabber.takenByOthers.insert(combo(VirtualKey::B, control | shift));
    controller->restoreDefaultShortcuts();
    EXPECT_EQ(shortcuts(), ShortcutDescriptor::defaults());
    EXPECT_TRUE(holds(combo(VirtualKey::C, control | shift)));
    EXPECT_FALSE(holds(combo(VirtualKey::Semicolon, control)));
    EXPECT_EQ(harness.model->hotKeyStatuses().at(ShortcutAction::showSnippets).kind(),
              HotKeyRegistrationStatus::Kind::conflict);
    ShortcutRecorder snippets(*harness.model, ShortcutAction::showSnippets);
    EXPECT_EQ(snippets.statusLine(), QStringLiteral("Could not register"));
    // The message under the suggestions stays as it was.
    EXPECT_EQ(controller->presetFeedback(), QStringLiteral("Could not register"));
}

TEST(CustomActionEditing, AddingRemovingAndEditing) {
    AppSettings settings;
    settings.customActions.clear();
    const QUuid first = CustomActionEditing::add(settings, "New action");
    const QUuid second = CustomActionEditing::add(settings, "New action");
    const CustomTransformAction added = *CustomActionEditing::find(settings, first);
    EXPECT_EQ(added.name, QStringLiteral("New action"));
    EXPECT_TRUE(added.isEnabled);
    EXPECT_TRUE(added.autoCopiesResult);
    EXPECT_EQ(added.keyEquivalent, std::nullopt);
    EXPECT_EQ(added.order, 0);

    // After deleting the first, the next order still comes after every remaining one.
    CustomActionEditing::remove(settings, first);
    const QUuid third = CustomActionEditing::add(settings, "New action");
    EXPECT_EQ(CustomActionEditing::find(settings, second)->order, 1);
    EXPECT_EQ(CustomActionEditing::find(settings, third)->order, 2);

    struct KeyCase {
        QString typed;
        std::optional<QString> stored;
    };
    for (const KeyCase& c :
         {KeyCase{"ab", QStringLiteral("a")}, KeyCase{"Word", QStringLiteral("W")}, KeyCase{"", std::nullopt},
          KeyCase{" x", QStringLiteral(" ")}, KeyCase{QStringLiteral("e\u0301t"), QStringLiteral("e\u0301")},
          KeyCase{QStringLiteral("👍🏽!"), QStringLiteral("👍🏽")}}) {
        CustomActionEditing::setKey(settings, third, c.typed);
        EXPECT_EQ(CustomActionEditing::find(settings, third)->keyEquivalent, c.stored)
            << c.typed.toStdString();
    }
}

TEST(CustomActionEditing, EditingTheShippedDefaultFreezesBothTexts) {
    AppSettings settings;
    settings.customActions = {CustomTransformAction::makeTyposDefault()};
    const CustomTransformAction shipped = settings.customActions.first();
    ASSERT_TRUE(shipped.isTyposDefault());
    const QString shownInstructions = shipped.resolvedInstructions();

    CustomActionEditing::setName(settings, shipped.id, shipped.displayName());
    EXPECT_TRUE(settings.customActions.first().isTyposDefault());

    CustomActionEditing::setName(settings, shipped.id, "Fix typos only!");
    const CustomTransformAction edited = settings.customActions.first();
    EXPECT_FALSE(edited.isTyposDefault());
    EXPECT_EQ(edited.name, QStringLiteral("Fix typos only!"));
    EXPECT_EQ(edited.instructions, shownInstructions);
}

TEST_F(ShortcutSettingsTest, EveryCustomActionChangeIsSaved) {
    const QUuid added = controller->addCustomAction();
    controller->editCustomAction([&](AppSettings& s) { CustomActionEditing::setKey(s, added, "ab"); });
    const QJsonArray stored =
        QJsonDocument::fromJson(testing::readFile(QDir(harness.home.dataFolder()).filePath("settings.json")))
            .object()
            .value("customActions")
            .toArray();
    ASSERT_FALSE(stored.isEmpty());
    const QJsonObject last = stored.last().toObject();
    EXPECT_EQ(last.value("name").toString(), QStringLiteral("New action"));
    EXPECT_EQ(last.value("keyEquivalent").toString(), QStringLiteral("a"));
}

} // namespace
} // namespace corvalo
