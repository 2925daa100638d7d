#include "../Library/LibraryFixtures.h"

#include "UI/DestructiveColor.h"
#include "UI/KeyHint.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/LibraryKeyEventFilter.h"
#include "UI/Palette/LibraryActionPaletteRowButton.h"
#include "UI/Palette/LibraryActionPaletteView.h"
#include "UI/Palette/LibraryEmptyActionPaletteView.h"
#include "UI/Palette/LibraryInstructionComposerView.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using Kind = LibraryActionCommand::Kind;

// Records which callbacks ran, by name, and the transforms handed over.
struct CallbackLog {
    QStringList calls;
    QList<TransformDefinition> transforms;

    LibraryActionPaletteCallbacks callbacks() {
        using Callback = std::function<void()> LibraryActionPaletteCallbacks::*;
        const std::pair<Callback, const char*> named[] = {
            {&LibraryActionPaletteCallbacks::onActivate, "activate"},
            {&LibraryActionPaletteCallbacks::onPlainPaste, "plainPaste"},
            {&LibraryActionPaletteCallbacks::onEdit, "edit"},
            {&LibraryActionPaletteCallbacks::onSaveSnippet, "saveSnippet"},
            {&LibraryActionPaletteCallbacks::onNote, "note"},
            {&LibraryActionPaletteCallbacks::onOCR, "ocr"},
            {&LibraryActionPaletteCallbacks::onRetryOCR, "retryOCR"},
            {&LibraryActionPaletteCallbacks::onParts, "parts"},
            {&LibraryActionPaletteCallbacks::onPin, "pin"},
            {&LibraryActionPaletteCallbacks::onSaveFile, "saveFile"},
            {&LibraryActionPaletteCallbacks::onNewSnippet, "newSnippet"},
            {&LibraryActionPaletteCallbacks::onCapture, "capture"},
            {&LibraryActionPaletteCallbacks::onSettings, "settings"},
            {&LibraryActionPaletteCallbacks::onTutorial, "tutorial"},
            {&LibraryActionPaletteCallbacks::onDelete, "delete"},
        };
        LibraryActionPaletteCallbacks callbacks;
        for (const auto& [callback, name] : named) {
            callbacks.*callback = [this, name] { calls.append(QString::fromLatin1(name)); };
        }
        callbacks.onTransform = [this](const TransformDefinition& definition) {
            calls.append(QStringLiteral("transform"));
            transforms.append(definition);
        };
        return callbacks;
    }
};

// A stand-in for the library panel: the search field with the focus, the Commands button
// the palette hangs from, and a list whose selection the panel's keys would otherwise move.
// The search field's keys go through the panel's key table, as in the panel, and the
// palette's commands are forwarded to the open palette.
class PanelStandIn {
public:
    PanelStandIn() {
        window.resize(720, 640);
        auto* layout = new QVBoxLayout(&window);
        auto* top = new QHBoxLayout;
        search = new QLineEdit(&window);
        commands = new QPushButton(QStringLiteral("Commands"), &window);
        commands->setFocusPolicy(Qt::NoFocus);
        top->addWidget(search, 1);
        top->addWidget(commands);
        layout->addLayout(top);
        list = new QListWidget(&window);
        list->setFocusPolicy(Qt::NoFocus);
        list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        list->setCurrentRow(0);
        layout->addWidget(list, 1);

        keys = new LibraryKeyEventFilter([this] { return context(); }, &window);
        search->installEventFilter(keys);
        QObject::connect(keys, &LibraryKeyEventFilter::commandTriggered, &window,
                         [this](const LibraryPanelCommand& command) { perform(command); });
        QObject::connect(search, &QLineEdit::returnPressed, &window,
                         [this] { perform(librarySearchSubmitCommand(context())); });
    }

    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        search->setFocus();
        ASSERT_TRUE(search->hasFocus());
    }

    LibraryActionPaletteView* openPalette(const LibraryItem& item, CallbackLog& log,
                                          std::optional<ActionPaletteInputEvent> pending = std::nullopt,
                                          QList<CustomTransformAction> actions = {}) {
        auto* palette = new LibraryActionPalette(
            LibraryActionPaletteContext{item, std::move(actions), HistorySelectionMode::copy},
            log.callbacks(), pending);
        view = new LibraryActionPaletteView(palette, &window);
        view->setAnchor(commands);
        view->show();
        return view;
    }

    QWidget window;
    QLineEdit* search = nullptr;
    QPushButton* commands = nullptr;
    QListWidget* list = nullptr;
    LibraryKeyEventFilter* keys = nullptr;
    LibraryActionPaletteView* view = nullptr;

private:
    LibraryKeyContext context() const {
        LibraryKeyContext context;
        context.paletteOpen = view != nullptr;
        context.selectedItemKind = LibraryItemKind::clipboard;
        return context;
    }

    void perform(const LibraryPanelCommand& command) {
        switch (command.action) {
        case LibraryPanelAction::movePaletteSelection:
            view->palette()->setInputEvent(
                ActionPaletteInputEvent::make(ActionPaletteInput::move(command.offset)));
            return;
        case LibraryPanelAction::activatePaletteCommand:
            view->palette()->setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::activate()));
            return;
        case LibraryPanelAction::moveSelection:
            list->setCurrentRow(list->currentRow() + command.offset);
            return;
        default:
            return;
        }
    }
};

// What the list shows, top to bottom: a row's title and key hint, or "—" for a divider.
QStringList shownEntries(const LibraryActionPaletteView& view) {
    QWidget* content = view.commandList()->widget();
    QList<QWidget*> entries;
    for (QWidget* child : content->findChildren<QWidget*>()) {
        if ((qobject_cast<LibraryActionPaletteRowButton*>(child) != nullptr ||
             qobject_cast<LibraryActionPaletteDivider*>(child) != nullptr) &&
            child->isVisibleTo(content)) {
            entries.append(child);
        }
    }
    std::sort(entries.begin(), entries.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    QStringList shown;
    for (QWidget* entry : entries) {
        if (auto* row = qobject_cast<LibraryActionPaletteRowButton*>(entry)) {
            shown.append(row->text() + (row->keyHint() != nullptr
                                            ? QStringLiteral(" ") + row->keyHint()->value()
                                            : QString()));
        } else {
            shown.append(QStringLiteral("—"));
        }
    }
    return shown;
}

LibraryActionPaletteRowButton* highlightedRow(const LibraryActionPaletteView& view) {
    LibraryActionPaletteRowButton* highlighted = nullptr;
    for (LibraryActionPaletteRowButton* row : view.rowButtons()) {
        if (row != nullptr && row->isHighlighted()) {
            EXPECT_EQ(highlighted, nullptr) << "two rows highlighted";
            highlighted = row;
        }
    }
    return highlighted;
}

bool isFullyVisible(const LibraryActionPaletteView& view, const QWidget* row) {
    const QWidget* viewport = view.commandList()->viewport();
    const QRect shown(row->mapTo(viewport, QPoint(0, 0)), row->size());
    return viewport->rect().contains(shown);
}

class LibraryActionPaletteViewTest : public ::testing::Test {
protected:
    void SetUp() override { panel.show(); }

    LibraryActionPaletteView* openPalette(const LibraryItem& item,
                                          std::optional<ActionPaletteInputEvent> pending = std::nullopt) {
        return panel.openPalette(item, log, pending);
    }
    static LibraryItem textItem() { return LibraryItem(textEntry(QStringLiteral("hello"), 1)); }

    PanelStandIn panel;
    CallbackLog log;
};

using LibraryEmptyActionPaletteViewTest = LibraryActionPaletteViewTest;

TEST_F(LibraryActionPaletteViewTest, ListsTheItemsCommandsInOrderWithKeysDividersAndARedDelete) {
    LibraryActionPaletteView* view =
        openPalette(LibraryItem(filesEntry({QStringLiteral("/tmp/report.pdf")}, 1)));

    EXPECT_EQ(shownEntries(*view),
              QStringList({"Copy ↩", "Edit Details… ⌃⇧N", "Copy a part… ⌃U", "—", "New Snippet ⌃⌥N",
                           "Capture ⌃⇧S", "Settings… ⌃,", "Open Tutorial ↩", "—", "Delete ⌃D"}));
    for (LibraryActionPaletteRowButton* row : view->rowButtons()) {
        if (row == nullptr) {
            continue;
        }
        SCOPED_TRACE(row->text().toStdString());
        const bool isDelete = row->command() == LibraryActionCommand(Kind::deleteItem);
        EXPECT_EQ(row->contentColor(),
                  isDelete ? destructiveColor(row->palette()) : row->palette().color(QPalette::WindowText));
        EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(view->surface()->width(), 300);
    EXPECT_TRUE(panel.search->hasFocus());
}

TEST_F(LibraryActionPaletteViewTest, ShowsWhatThePaletteListsForEveryKindOfItem) {
    CustomTransformAction withKey{QUuid::createUuid(), QStringLiteral("Shorter"),
                                  QStringLiteral("Make it shorter."), QStringLiteral("j")};
    const struct {
        const char* name;
        LibraryItem item;
    } cases[] = {
        {"text", LibraryItem(textEntry(QStringLiteral("hello"), 1))},
        {"image without text", LibraryItem(imageEntry(2))},
        {"screenshot with text", LibraryItem(screenshot(3, QStringLiteral("Invoice 42")))},
        {"snippet", LibraryItem(snippet(QStringLiteral("Sig"), QStringLiteral("Regards"), 4))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A panel of its own for every item, as the palette opens afresh for each.
        PanelStandIn casePanel;
        casePanel.show();
        CallbackLog caseLog;
        LibraryActionPaletteView* view = casePanel.openPalette(c.item, caseLog, std::nullopt, {withKey});
        QStringList expected;
        for (const LibraryActionPaletteRow& row : view->palette()->rows()) {
            expected.append(row.isDivider()
                                ? QStringLiteral("—")
                                : row.title + (row.keyHint ? QStringLiteral(" ") + *row.keyHint : QString()));
        }
        EXPECT_EQ(shownEntries(*view), expected);
        if (c.item.actionText()) {
            EXPECT_TRUE(expected.contains(QStringLiteral("Shorter ⌃J")));
            EXPECT_EQ(expected.count(QStringLiteral("—")), 3);
        }
    }
}

TEST_F(LibraryActionPaletteViewTest, TheSearchFieldsKeysMoveThePalettesSelectionNotTheList) {
    LibraryActionPaletteView* view = openPalette(textItem());
    const QList<LibraryActionCommand> commands = view->palette()->availableCommands();
    ASSERT_NE(highlightedRow(*view), nullptr);
    EXPECT_EQ(highlightedRow(*view)->command(), commands.at(0));

    QTest::keyClick(panel.search, Qt::Key_Down);
    EXPECT_EQ(view->palette()->selectedCommand(), commands.at(1));
    EXPECT_EQ(highlightedRow(*view)->command(), commands.at(1));
    QTest::keyClick(panel.search, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(panel.search, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(panel.search, Qt::Key_Up);
    QTest::keyClick(panel.search, Qt::Key_Up);
    EXPECT_EQ(highlightedRow(*view)->command(), commands.at(0)) << "held at the first row";
    QTest::keyClick(panel.search, Qt::Key_Down);

    EXPECT_EQ(panel.list->currentRow(), 0);
    EXPECT_TRUE(panel.search->hasFocus());
    EXPECT_TRUE(panel.search->text().isEmpty());

    QTest::keyClick(panel.search, Qt::Key_Return);
    EXPECT_EQ(log.calls, QStringList({"plainPaste"}));
}

TEST_F(LibraryActionPaletteViewTest, KeysBringTheSelectedRowIntoViewButThePointerNeverScrolls) {
    panel.window.resize(520, 360);
    LibraryActionPaletteView* view = openPalette(textItem());
    QScrollBar* bar = view->commandList()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the panel is too low for the whole list";
    EXPECT_LE(view->surface()->mapTo(&panel.window, QPoint(0, view->surface()->height())).y(),
              panel.window.height());

    const int count = int(view->palette()->availableCommands().size());
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(panel.search, Qt::Key_Down);
    }
    LibraryActionPaletteRowButton* deletion = view->rowButton(LibraryActionCommand(Kind::deleteItem));
    ASSERT_TRUE(QTest::qWaitFor([&] { return isFullyVisible(*view, deletion); }));
    QTest::qWait(2 * LibraryActionPaletteView::scrollDurationMs);

    // The pointer on a row near the top edge selects it and leaves the list where it is.
    const int resting = bar->value();
    LibraryActionPaletteRowButton* target = nullptr;
    for (LibraryActionPaletteRowButton* row : view->rowButtons()) {
        if (row != nullptr && isFullyVisible(*view, row)) {
            target = row;
            break;
        }
    }
    ASSERT_NE(target, nullptr);
    QTest::mouseMove(target, target->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->palette()->selectedCommand() == target->command(); }));
    QTest::qWait(2 * LibraryActionPaletteView::scrollDurationMs);
    EXPECT_EQ(bar->value(), resting);
    EXPECT_TRUE(log.calls.isEmpty()) << "hovering runs nothing";

    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(log.calls.size(), 1);
}

TEST_F(LibraryActionPaletteViewTest, HoveringDeleteHighlightsItAndAClickDeletesOnce) {
    panel.window.resize(720, 900);
    LibraryActionPaletteView* view = openPalette(LibraryItem(filesEntry({QStringLiteral("/tmp/a.txt")}, 1)));
    LibraryActionPaletteRowButton* deletion = view->rowButton(LibraryActionCommand(Kind::deleteItem));
    ASSERT_NE(deletion, nullptr);
    QTest::mouseMove(deletion, deletion->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return highlightedRow(*view) == deletion; }));
    EXPECT_TRUE(log.calls.isEmpty());

    // Anywhere on the row counts, the space before the key badge included.
    QTest::mouseClick(deletion, Qt::LeftButton, {},
                      QPoint(deletion->width() * 3 / 4, deletion->height() / 2));
    EXPECT_EQ(log.calls, QStringList({"delete"}));
    EXPECT_TRUE(panel.search->hasFocus());
}

TEST_F(LibraryActionPaletteViewTest, TheComposerAppliesOnlyATrimmedInstructionThatSaysSomething) {
    LibraryActionPaletteView* view =
        openPalette(textItem(), ActionPaletteInputEvent::make(ActionPaletteInput::openInstruction()));
    LibraryInstructionComposerView* composer = view->composer();
    ASSERT_TRUE(view->palette()->showsInstructionComposer());
    EXPECT_EQ(view->surface()->width(), 380);
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer->field()->hasFocus(); }));

    const struct {
        const char* typed;
        bool applies;
    } cases[] = {{"", false}, {"   ", false}, {" \n\t \n", false}, {"  Make it shorter\n", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        composer->field()->setPlainText(QString::fromUtf8(c.typed));
        EXPECT_EQ(composer->applyButton()->isEnabled(), c.applies);
        QTest::keyClick(composer->field(), Qt::Key_Return, Qt::ControlModifier);
    }
    ASSERT_EQ(log.transforms.size(), 1) << "⌃↩ runs only the instruction that says something";
    EXPECT_EQ(log.transforms.first().instructions, QStringLiteral("Make it shorter"));

    composer->field()->setPlainText(QStringLiteral("\n Translate to Latin "));
    QTest::mouseClick(composer->applyButton(), Qt::LeftButton);
    ASSERT_EQ(log.transforms.size(), 2);
    EXPECT_EQ(log.transforms.last().instructions, QStringLiteral("Translate to Latin"));
    EXPECT_EQ(log.calls, QStringList({"transform", "transform"}));
}

TEST_F(LibraryActionPaletteViewTest, EscapeInTheComposerReturnsToTheCommandsAndTheSearchField) {
    LibraryActionPaletteView* view = openPalette(textItem());
    view->rowButton(LibraryActionCommand(Kind::customInstruction))->click();
    ASSERT_TRUE(view->palette()->showsInstructionComposer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->composer()->field()->hasFocus(); }));
    QTest::keyClicks(view->composer()->field(), QStringLiteral("Warmer"));
    QTest::keyClick(view->composer()->field(), Qt::Key_Escape);

    EXPECT_FALSE(view->palette()->showsInstructionComposer());
    EXPECT_TRUE(view->commandList()->isVisible());
    EXPECT_EQ(view->surface()->width(), 300);
    EXPECT_TRUE(panel.search->hasFocus());
    EXPECT_EQ(view->palette()->instructionComposer().text(), QStringLiteral("Warmer"));
    EXPECT_EQ(view->palette()->selectedCommand(), LibraryActionCommand(Kind::customInstruction))
        << "the list comes back with the row that opened the composer";
    EXPECT_TRUE(log.calls.isEmpty());
}

TEST_F(LibraryActionPaletteViewTest, APressOutsideAsksToCloseButThePalettesOwnAndTheAnchorsDoNot) {
    LibraryActionPaletteView* view = openPalette(textItem());
    QSignalSpy dismissals(view, &PopoverOverlay::dismissRequested);

    QTest::mousePress(view->commandList()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(panel.commands, Qt::LeftButton);
    EXPECT_EQ(dismissals.count(), 0);
    QTest::mousePress(panel.list->viewport(), Qt::LeftButton, {}, QPoint(10, 200));
    EXPECT_EQ(dismissals.count(), 1);
}

TEST_F(LibraryEmptyActionPaletteViewTest, ReturnOrAClickOpensTheTutorialAndArrowsDoNothing) {
    int tutorials = 0;
    auto* view =
        new LibraryEmptyActionPaletteView(LibraryEmptyActionPalette([&] { ++tutorials; }), &panel.window);
    view->setAnchor(panel.commands);
    view->show();
    EXPECT_EQ(view->surface()->width(), 300);
    EXPECT_EQ(view->tutorialButton()->text(), QStringLiteral("Open Tutorial"));

    view->palette().setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::move(1)));
    view->palette().setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::openInstruction()));
    EXPECT_EQ(tutorials, 0);
    view->palette().setInputEvent(ActionPaletteInputEvent::make(ActionPaletteInput::activate()));
    EXPECT_EQ(tutorials, 1);
    QTest::mouseClick(view->tutorialButton(), Qt::LeftButton);
    EXPECT_EQ(tutorials, 2);
}

} // namespace
