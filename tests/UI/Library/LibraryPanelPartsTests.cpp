// The pieces of the library panel on their own: what a row shows, how long ago reads,
// thumbnails read off the main thread, the rows' context menus, the detail pane's frame,
// the action button and the panel's window.
#include "ImageCacheWaiting.h"
#include "LibraryFixtures.h"
#include "PanelFixture.h"

#include "Application/ForegroundPresence.h"
#include "Persistence/UserDefaults.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/Details/ClipboardDetailView.h"
#include "UI/Details/DetailActionRowsView.h"
#include "UI/Details/DetailImageView.h"
#include "UI/Details/DetailPaneScrollArea.h"
#include "UI/Details/ReadOnlyHistoryTextView.h"
#include "UI/Details/RecognizedValueListView.h"
#include "UI/Details/ScreenshotDetailView.h"
#include "UI/Details/SnippetDetailView.h"
#include "UI/KeyHint.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/Library/HistoryPanel.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryImageCache.h"
#include "UI/Library/LibraryListView.h"
#include "UI/Library/LibraryPartsResolver.h"
#include "UI/Library/LibraryRowContent.h"
#include "UI/Library/LibraryRowDelegate.h"
#include "UI/Library/RelativeDateText.h"

#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>

#include <tuple>

namespace corvalo {
namespace {

using namespace fixtures;
using testing::PanelFixture;
using testing::pngOf;
using testing::waitForImage;

using LibraryRowContentTest = PanelFixture;

TEST_F(LibraryRowContentTest, TitlesKindsAndSymbolsFollowTheItem) {
    ClipboardEntry blank = textEntry(QStringLiteral("  \n \n "), 1);
    ClipboardEntry named = textEntry(QStringLiteral("line one\nline two"), 2);
    named.name = QStringLiteral("My draft");
    named.sourceApplicationName = QStringLiteral("Text Editor");
    ScreenshotEntry namedShot = screenshot(3);
    namedShot.name = QStringLiteral("Whiteboard");
    SnippetEntry greeting = snippet(QStringLiteral("Greeting"), QStringLiteral("Hello there"), 4);

    const struct {
        LibraryItem item;
        QString symbol;
        QString kindLabel;
        QString title;
        std::optional<QString> name;
        bool hasOCRText;
    } cases[] = {
        {LibraryItem(blank), "doc.text", "Clipboard", "Empty text", std::nullopt, false},
        {LibraryItem(named), "doc.text", "Text Editor", "line one line two", "My draft", false},
        {LibraryItem(imageEntry(5)), "photo", "Clipboard", "Image", std::nullopt, false},
        {LibraryItem(imageEntry(6, QStringLiteral("Total 42\nPaid"))), "photo", "Clipboard", "Total 42 Paid",
         std::nullopt, true},
        {LibraryItem(imageEntry(6, QString())), "photo", "Clipboard", "Image", std::nullopt, false},
        {LibraryItem(filesEntry({QStringLiteral("/tmp/report.pdf")}, 7)), "doc.on.doc", "Clipboard",
         "report.pdf", std::nullopt, false},
        {LibraryItem(filesEntry({"/tmp/a", "/tmp/b", "/tmp/c"}, 8)), "doc.on.doc", "Clipboard", "3 files",
         std::nullopt, false},
        {LibraryItem(screenshot(9)), "camera.viewfinder", "Screenshot", "Screenshot", std::nullopt, false},
        {LibraryItem(namedShot), "camera.viewfinder", "Screenshot", "Screenshot", "Whiteboard", false},
        {LibraryItem(screenshot(10, QStringLiteral("Agenda"))), "camera.viewfinder", "Screenshot", "Agenda",
         std::nullopt, true},
        {LibraryItem(greeting), "text.badge.star", "Snippet", "Greeting", std::nullopt, false},
    };
    for (const auto& testCase : cases) {
        const LibraryRowContent content =
            LibraryRowContent::make(testCase.item, {}, model().clipboardStore(), model().screenshotStore());
        SCOPED_TRACE(testCase.title.toStdString());
        EXPECT_EQ(content.symbol, testCase.symbol);
        EXPECT_EQ(content.kindLabel, testCase.kindLabel);
        EXPECT_EQ(content.title, testCase.title);
        EXPECT_EQ(content.name, testCase.name);
        EXPECT_EQ(content.hasOCRText, testCase.hasOCRText);
        EXPECT_EQ(content.activityDate, testCase.item.activityDate());
        EXPECT_EQ(content.imagePath.has_value(), testCase.item.isImage()) << "image files only for images";
        EXPECT_TRUE(content.semanticValues.isEmpty());
    }
}

TEST_F(LibraryRowContentTest, ATitleIsTheFirst240CharactersAndSemanticValuesShowOnlyForTheQuerysCategories) {
    const QString longText = QString(300, QLatin1Char('x'));
    EXPECT_EQ(LibraryRowContent::make(LibraryItem(textEntry(longText, 1)), {}, model().clipboardStore(),
                                      model().screenshotStore())
                  .title.size(),
              240);

    ClipboardEntry contact = textEntry(QStringLiteral("Call +1 555 0100 or mail a@example.org"), 2);
    contact.semanticMetadata =
        semanticMetadata({{SemanticCategoryID::phone, QStringLiteral("+1 555 0100")},
                          {SemanticCategoryID::email, QStringLiteral("a@example.org")}});
    const LibraryItem item(contact);
    const QSet<SemanticCategoryID> both{SemanticCategoryID::phone, SemanticCategoryID::email};
    const LibraryRowContent shown =
        LibraryRowContent::make(item, both, model().clipboardStore(), model().screenshotStore());
    EXPECT_EQ(shown.semanticValues, contact.semanticSearchDisplayValues(both));
    ASSERT_EQ(shown.semanticValues.size(), 2);
    EXPECT_EQ(shown.semanticLine(), shown.semanticValues.join(QStringLiteral(" · ")));
    EXPECT_TRUE(LibraryRowContent::make(item, {}, model().clipboardStore(), model().screenshotStore())
                    .semanticValues.isEmpty());
}

TEST(RelativeDateText, SaysHowLongAgoInTheLargestWholeUnit) {
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {
        {-30, "now"}, // a clock set back
        {0, "now"},
        {59, "now"},
        {60, "1 min. ago"},
        {5 * 60 + 59, "5 min. ago"},
        {3 * 3600, "3 hr. ago"},
        {2 * 86400 + 5, "2 days ago"},
        {15 * 86400, "2 wk. ago"},
        {65 * 86400, "2 mo. ago"},
        {800 * 86400, "2 yr. ago"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(RelativeDateText::format(now.addSecs(-testCase.secondsAgo), now, english),
                  QString::fromUtf8(testCase.text))
            << testCase.secondsAgo;
    }
    // In the locale's own words.
    EXPECT_EQ(RelativeDateText::format(now.addSecs(-3 * 3600), now, QLocale(QLocale::German)),
              QStringLiteral("vor 3 Std."));
}

TEST(LibraryImageCache, ReadsAReducedCopyOffTheMainThreadOnceAndRemembersUnreadableFiles) {
    QTemporaryDir folder;
    const QString wide = folder.filePath(QStringLiteral("wide.png"));
    {
        QFile file(wide);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Left half red, right half blue: a centred crop of the thumbnail keeps both.
        QImage image(400, 100, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int x = 200; x < 400; ++x) {
            for (int y = 0; y < 100; ++y) {
                image.setPixel(x, y, qRgb(0, 0, 255));
            }
        }
        ASSERT_TRUE(image.save(&file, "PNG"));
    }
    LibraryImageCache cache;
    QSignalSpy loaded(&cache, &LibraryImageCache::imageLoaded);

    const QSize thumbnail(46, 42);
    EXPECT_EQ(cache.image(wide, thumbnail, LibraryImageCache::Fit::fill).state,
              LibraryImageCache::State::loading);
    // Asking again while it loads starts no second read.
    EXPECT_EQ(cache.image(wide, thumbnail, LibraryImageCache::Fit::fill).state,
              LibraryImageCache::State::loading);
    const LibraryImageCache::Lookup filled =
        waitForImage(cache, wide, thumbnail, LibraryImageCache::Fit::fill);
    ASSERT_EQ(filled.state, LibraryImageCache::State::ready);
    EXPECT_EQ(filled.image.size(), thumbnail);
    EXPECT_EQ(QColor(filled.image.pixel(2, 20)), QColor(Qt::red));
    EXPECT_EQ(QColor(filled.image.pixel(43, 20)), QColor(Qt::blue));
    EXPECT_EQ(loaded.size(), 1);

    const LibraryImageCache::Lookup fitted =
        waitForImage(cache, wide, QSize(200, 200), LibraryImageCache::Fit::fit);
    EXPECT_EQ(fitted.image.size(), QSize(200, 50));
    // Never enlarged.
    EXPECT_EQ(waitForImage(cache, wide, QSize(2000, 2000), LibraryImageCache::Fit::fit).image.size(),
              QSize(400, 100));

    const QString missing = folder.filePath(QStringLiteral("gone.png"));
    EXPECT_EQ(waitForImage(cache, missing, thumbnail, LibraryImageCache::Fit::fill).state,
              LibraryImageCache::State::unreadable);
    const qsizetype signals = loaded.size();
    EXPECT_EQ(cache.image(missing, thumbnail, LibraryImageCache::Fit::fill).state,
              LibraryImageCache::State::unreadable);
    QTest::qWait(50);
    EXPECT_EQ(loaded.size(), signals) << "an unreadable file is not read again";
}

TEST_F(LibraryRowContentTest, RowsOfImagesShowTheirThumbnailOnceReadAndTheSymbolTileOtherwise) {
    const std::optional<ClipboardEntry> gone =
        model().clipboardStore().recordImage(pngOf(QSize(300, 200), Qt::green), QStringLiteral("Viewer"));
    ASSERT_TRUE(model().clipboardStore().recordImage(pngOf(QSize(300, 200), Qt::magenta)));
    // The older image's file has gone since it was recorded.
    ASSERT_TRUE(gone);
    ASSERT_TRUE(QFile::remove(model().clipboardStore().imageURL(*gone)->toLocalFile()));
    showPanel();
    ASSERT_EQ(view->listModel()->rowCount(), 2);

    const auto rowImage = [&](int row) {
        const QRect rect = view->listView()->visualRect(view->listModel()->index(row));
        QImage shot = view->listView()->viewport()->grab(rect).toImage();
        return shot;
    };
    const auto countNear = [](const QImage& image, QColor color) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                count += std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                             std::abs(pixel.blue() - color.blue()) <
                         30;
            }
        }
        return count;
    };
    for (int round = 0; round < 100 && countNear(rowImage(0), Qt::magenta) < 500; ++round) {
        QTest::qWait(20);
    }
    EXPECT_GT(countNear(rowImage(0), Qt::magenta), 500) << "the newest image's thumbnail";
    EXPECT_EQ(countNear(rowImage(1), Qt::green), 0) << "a missing file shows the symbol tile";
}

// In a right-to-left layout a row reads from the right: its thumbnail leads there.
TEST_F(LibraryRowContentTest, RowsAreMirroredRightToLeft) {
    ASSERT_TRUE(model().clipboardStore().recordImage(pngOf(QSize(300, 200), Qt::magenta)));
    // What the panel's localised root sets for Arabic.
    showPanel().setLayoutDirection(Qt::RightToLeft);
    ASSERT_EQ(view->listModel()->rowCount(), 1);
    const QRect rect = view->listView()->visualRect(view->listModel()->index(0));
    const auto magentaIn = [&](int from, int to) {
        const QImage shot = view->listView()->viewport()->grab(rect).toImage();
        int count = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = from * shot.width() / 2; x < to * shot.width() / 2; ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                count += pixel.red() > 225 && pixel.green() < 30 && pixel.blue() > 225;
            }
        }
        return count;
    };
    for (int round = 0; round < 100 && magentaIn(1, 2) < 500; ++round) {
        QTest::qWait(20);
    }
    EXPECT_GT(magentaIn(1, 2), 500) << "the thumbnail on the right";
    EXPECT_EQ(magentaIn(0, 1), 0) << "nothing of it on the left";
}

TEST(LibraryRowDelegate, TitlesWrapOntoTwoLinesAtMostAndNamedRowsShowTheirTitleOnOneLine) {
    QFont font;
    font.setPointSize(10);
    LibraryRowContent content;
    content.title = QString(40, QLatin1Char('w')).append(QStringLiteral(" and ")).repeated(8);
    const QStringList unnamed = LibraryRowDelegate::titleLines(content, font, 200);
    EXPECT_EQ(unnamed.size(), LibraryRowDelegate::titleLineLimit);
    EXPECT_TRUE(unnamed.last().endsWith(QStringLiteral("…")));
    content.title = QStringLiteral("Short");
    EXPECT_EQ(LibraryRowDelegate::titleLines(content, font, 200), QStringList{QStringLiteral("Short")});
    content.name = QStringLiteral("Named");
    content.title = QString(400, QLatin1Char('w'));
    EXPECT_EQ(LibraryRowDelegate::titleLines(content, font, 200).size(), 1);
}

TEST(LibraryRowDelegate, TheMetaLineMarksRecognisedTextAndSaysHowLongAgo) {
    LibraryImageCache cache;
    LibraryRowDelegate delegate(cache);
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    delegate.setClock([now] { return now; });
    LibraryRowContent content;
    content.activityDate = now.addSecs(-120);
    const QLocale english(QLocale::English);
    EXPECT_EQ(delegate.metaWords(content, english), (QStringList{"·", "2 min. ago"}));
    content.hasOCRText = true;
    EXPECT_EQ(delegate.metaWords(content, english), (QStringList{"·", "OCR", "·", "2 min. ago"}));
}

TEST(LibraryContextMenu, EachKindOfRowGetsItsEntriesAndTheChosenEntryNamesItsAction) {
    ClipboardEntry text = textEntry(QStringLiteral("Hello"), 1);
    const struct {
        LibraryItem item;
        QStringList entries;
    } cases[] = {
        {LibraryItem(text),
         {"Paste", "Paste as Plain Text", "Edit Before Pasting", "Copy a part…", "Edit Details…", "",
          "Delete"}},
        {LibraryItem(imageEntry(2)),
         {"Paste", "Edit Image", "Copy OCR Text", "Retry OCR with Language…", "Copy a part…", "Edit Details…",
          "", "Delete"}},
        {LibraryItem(filesEntry({QStringLiteral("/tmp/a.txt")}, 3)),
         {"Paste", "Copy a part…", "Edit Details…", "", "Delete"}},
        {LibraryItem(screenshot(4, QStringLiteral("Agenda"))),
         {"Paste", "Paste as Plain Text", "Edit Image", "Copy OCR Text", "Retry OCR with Language…",
          "Copy a part…", "Edit Details…", "", "Delete"}},
        {LibraryItem(snippet(QStringLiteral("Sig"), QStringLiteral("Regards"), 5)),
         {"Paste", "Paste as Plain Text", "Edit Before Pasting", "Edit Details…", "", "Delete"}},
    };
    for (const auto& testCase : cases) {
        std::vector<LibraryContextAction> picked;
        std::unique_ptr<QMenu> menu(LibraryListView::makeContextMenu(
            testCase.item, nullptr, [&](LibraryContextAction action) { picked.push_back(action); }));
        QStringList shown;
        for (QAction* action : menu->actions()) {
            shown.append(action->isSeparator() ? QString() : action->text());
        }
        EXPECT_EQ(shown, testCase.entries);
        menu->actions().last()->trigger();
        ASSERT_EQ(picked.size(), 1u);
        EXPECT_EQ(picked.front(), LibraryContextAction::deleteItem);
    }
}

using LibraryContextMenuOnRowsTest = PanelFixture;

TEST_F(LibraryContextMenuOnRowsTest, AnEntryActsOnItsRowAndLeavesTheSelectionAlone) {
    recordTexts(3);
    showPanel();
    const LibraryItem third = view->listModel()->itemAt(2);
    const QUuid selected = selectedID();

    const struct {
        LibraryContextAction action;
        std::optional<LibraryChooseStyle> style;
        std::optional<LibraryPanelAction> command;
    } cases[] = {
        {LibraryContextAction::paste, LibraryChooseStyle::paste, std::nullopt},
        {LibraryContextAction::pastePlainText, LibraryChooseStyle::plainTextPaste, std::nullopt},
        {LibraryContextAction::edit, std::nullopt, LibraryPanelAction::beginEditing},
        {LibraryContextAction::copyOCR, std::nullopt, LibraryPanelAction::copyOCR},
        {LibraryContextAction::retryOCR, std::nullopt, LibraryPanelAction::retryOCR},
        {LibraryContextAction::copyPart, std::nullopt, LibraryPanelAction::openParts},
        {LibraryContextAction::editDetails, std::nullopt, LibraryPanelAction::openNoteEditor},
        {LibraryContextAction::deleteItem, std::nullopt, LibraryPanelAction::deleteItem},
    };
    for (const auto& testCase : cases) {
        chosen.clear();
        requested.clear();
        Q_EMIT view->listView()->contextActionChosen(testCase.action, third);
        if (testCase.style) {
            ASSERT_EQ(chosen.size(), 1u);
            EXPECT_EQ(chosen.front().item.id(), third.id());
            EXPECT_EQ(chosen.front().style, *testCase.style);
        } else {
            ASSERT_EQ(requested.size(), 1u);
            EXPECT_EQ(requested.front().command.action, *testCase.command);
            EXPECT_EQ(requested.front().item->id(), third.id());
        }
    }
    EXPECT_EQ(selectedID(), selected);
}

using LibraryDetailFrameTest = PanelFixture;

// The titles of the shown pane's action buttons, row by row.
QStringList actionTitles(const LibraryDetailFrame& detail) {
    QStringList titles;
    for (const QList<ActionButton*>& row : detail.shownView()->actionRows()->buttons()) {
        for (ActionButton* button : row) {
            titles.append(button->label().title);
        }
    }
    return titles;
}

// At the library's smallest size and in every language, the action buttons of a
// screenshot read by OCR, a text and a file list wrap into rows that never overlap, each
// inside the detail pane and brought into view by its scrolling.
TEST_F(LibraryDetailFrameTest, TheActionButtonsNeverOverlapAtTheSmallestSizeInAnyLanguage) {
    const auto shot = model().screenshotStore().add(pngOf(QSize(1600, 1000), Qt::darkCyan), 1600, 1000, 2.0);
    ASSERT_TRUE(shot.ok());
    ASSERT_TRUE(model().screenshotStore().updateOCR(
        shot->id,
        OCRResult{QStringLiteral("Invoice 2024-117 total 1,280.00 EUR due 2024-12-31"), std::nullopt, {}}));
    model().clipboardStore().recordFiles(
        {QUrl::fromLocalFile(QStringLiteral("/home/me/Quarterly report.pdf")),
         QUrl::fromLocalFile(QStringLiteral("/home/me/notes.txt"))},
        QStringLiteral("Files"));
    ASSERT_TRUE(model().clipboardStore().recordText(
        QStringLiteral("Meet at 10:30 at https://example.org/room, call +1 415 555 0100"),
        QStringLiteral("Editor")));

    for (const QString& language : L10n::shippedLanguages) {
        UserDefaults::setValue(UserDefaults::displayLanguageKey, language);
        AppLocalizedRoot::displayLanguageDidChange();
        showPanel();
        view->resize(760, 480);
        settle();
        for (int row = 0; row < 3; ++row) {
            if (row > 0) {
                press(Qt::Key_Down);
            }
            LibraryDetailFrame* detail = view->detailFrame();
            DetailPaneView* pane = detail->shownView();
            ASSERT_NE(pane, nullptr);
            SCOPED_TRACE(language.toStdString() + " row " + std::to_string(row));
            DetailPaneScrollArea* scroll = detail->scrollAreaOf(pane);
            // What reaches the pane off the main thread has arrived: the item's parts and a
            // screenshot's image.
            ASSERT_TRUE(QTest::qWaitFor(
                [detail, pane] {
                    return detail->partsResolver().knownParts(*detail->item()).has_value() &&
                           (pane != detail->screenshotView() ||
                            pane->shownSections().contains(DetailSection::image));
                },
                20000));
            // A size hint that changed with it is laid out on a later turn; the checks below
            // say what is wrong should the pane never fit.
            std::ignore = QTest::qWaitFor(
                [pane, scroll] {
                    return pane->width() == scroll->viewport()->width() &&
                           pane->height() >= pane->minimumHeightForWidth(pane->width());
                },
                20000);
            QList<ActionButton*> buttons;
            for (const QList<ActionButton*>& line : pane->actionRows()->buttons()) {
                for (ActionButton* button : line) {
                    if (button->isVisibleTo(pane)) {
                        buttons.append(button);
                    }
                }
            }
            ASSERT_GE(buttons.size(), 3);
            const auto frameIn = [](QWidget* button, QWidget* ancestor) {
                return QRect(button->mapTo(ancestor, QPoint(0, 0)), button->size());
            };
            for (qsizetype a = 0; a < buttons.size(); ++a) {
                const QRect frame = frameIn(buttons[a], pane);
                EXPECT_TRUE(pane->rect().contains(frame)) << buttons[a]->label().title.toStdString();
                EXPECT_GE(frame.width(), buttons[a]->minimumSizeHint().width() / 2);
                for (qsizetype b = a + 1; b < buttons.size(); ++b) {
                    EXPECT_FALSE(frame.intersects(frameIn(buttons[b], pane)))
                        << buttons[a]->label().title.toStdString() << " and "
                        << buttons[b]->label().title.toStdString();
                }
                scroll->ensureWidgetVisible(buttons[a], 0, 0);
                EXPECT_TRUE(scroll->viewport()->rect().contains(frameIn(buttons[a], scroll->viewport())))
                    << buttons[a]->label().title.toStdString() << " can be scrolled to";
            }
            // Nothing of the pane is out of reach: it is as tall as its sections need.
            EXPECT_GE(pane->height(), pane->minimumHeightForWidth(pane->width()));
            EXPECT_EQ(pane->width(), scroll->viewport()->width());
        }
    }
    UserDefaults::remove(UserDefaults::displayLanguageKey);
    AppLocalizedRoot::displayLanguageDidChange();
}

// Typing that keeps the selection leaves the pane on its item; the pane still follows a
// change of that item's record, a new selection and the panel's mode.
TEST_F(LibraryDetailFrameTest, ThePaneFollowsTheSelectedRecordAndTheModeWhileTypingKeepsTheSelection) {
    ASSERT_TRUE(model().clipboardStore().recordText(QStringLiteral("Quarterly report draft"),
                                                    QStringLiteral("Editor")));
    ASSERT_TRUE(
        model().clipboardStore().recordText(QStringLiteral("Quarterly figures"), QStringLiteral("Editor")));
    ASSERT_TRUE(model().clipboardStore().recordText(QStringLiteral("Lunch menu"), QStringLiteral("Editor")));
    showPanel();
    LibraryDetailFrame* detail = view->detailFrame();
    const auto idOf = [this](const QString& text) {
        for (const LibraryItem& item : list().defaultItems()) {
            if (item.actionText() == text) {
                return item.id();
            }
        }
        return QUuid();
    };
    const QUuid draft = idOf(QStringLiteral("Quarterly report draft"));
    controller().rowClicked(draft);
    settle();
    const auto shown = [detail] {
        return std::pair(detail->item()->id(), detail->clipboardView()->pane().preview.text);
    };
    ASSERT_EQ(shown(), std::pair(draft, QStringLiteral("Quarterly report draft")));

    QTest::keyClicks(field(), QStringLiteral("quarterly"));
    settle();
    ASSERT_EQ(list().filteredItems().size(), 2);
    EXPECT_EQ(shown(), std::pair(draft, QStringLiteral("Quarterly report draft")));
    EXPECT_FALSE(detail->clipboardView()->pane().annotations.name.has_value());

    // The record changes under the kept selection: the pane shows the new record.
    ASSERT_TRUE(model().clipboardStore().setMetadata(QStringLiteral("Draft for Thursday"), std::nullopt,
                                                     QStringList{QStringLiteral("q3")}, draft));
    settle();
    EXPECT_EQ(detail->clipboardView()->pane().annotations.name, QStringLiteral("Draft for Thursday"));
    EXPECT_EQ(detail->clipboardView()->pane().annotations.tags, QStringList{QStringLiteral("q3")});

    const QUuid figures = idOf(QStringLiteral("Quarterly figures"));
    controller().rowClicked(figures);
    settle();
    EXPECT_EQ(shown(), std::pair(figures, QStringLiteral("Quarterly figures")));

    // A new presentation in the other mode that keeps the newest row selected: the pane's
    // actions are the mode's.
    field()->clear();
    settle();
    const QUuid newest = list().filteredItems().first().id();
    ASSERT_EQ(detail->item()->id(), newest);
    const QStringList copyActions = actionTitles(*detail);
    model().beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::all, false);
    settle();
    ASSERT_EQ(detail->item()->id(), newest);
    EXPECT_NE(actionTitles(*detail), copyActions);
}

TEST_F(LibraryDetailFrameTest, EachKindOfItemShowsItsOwnDetailViewWithItsSections) {
    const SnippetEntry signature =
        model().snippetStore().add(QStringLiteral("Signature"), QStringLiteral("Best regards"), std::nullopt);
    ASSERT_TRUE(model().screenshotStore().add(pngOf(QSize(320, 160), Qt::darkCyan), 320, 160).ok());
    ASSERT_TRUE(model().clipboardStore().recordText(QStringLiteral("Read https://example.org/page")));
    showPanel();
    LibraryDetailFrame* detail = view->detailFrame();
    const auto titles = [detail] { return actionTitles(*detail); };

    ASSERT_EQ(detail->shownView(), detail->clipboardView());
    EXPECT_EQ(detail->clipboardView()->textPreview()->text(),
              QStringLiteral("Read https://example.org/page"));
    EXPECT_TRUE(detail->clipboardView()->shownSections().contains(DetailSection::preview));
    EXPECT_TRUE(titles().contains(QStringLiteral("Copy")));
    EXPECT_TRUE(titles().contains(QStringLiteral("Delete")));
    // The parts arrive from their derivation off the main thread, for this very item.
    ASSERT_TRUE(QTest::qWaitFor(
        [detail] { return detail->clipboardView()->shownSections().contains(DetailSection::partsChips); },
        5000));
    const ClipboardEntryPart page{ClipboardEntryPart::Kind::url, QStringLiteral("https://example.org/page")};
    EXPECT_TRUE(detail->clipboardView()->pane().partsChips.has_value());
    EXPECT_TRUE(detail->partsResolver().displayedParts(*detail->item()).contains(page));

    press(Qt::Key_Down);
    ASSERT_EQ(detail->shownView(), detail->screenshotView());
    EXPECT_TRUE(detail->screenshotView()->shownSections().contains(DetailSection::header));
    EXPECT_EQ(detail->screenshotView()->pane().image.url,
              model().screenshotStore().imageURL(*detail->item()->screenshot()));
    ASSERT_TRUE(QTest::qWaitFor(
        [detail] { return detail->screenshotView()->shownSections().contains(DetailSection::image); }, 5000));
    EXPECT_EQ(detail->screenshotView()->imageView()->sourceSize(), QSize(320, 160));
    EXPECT_TRUE(detail->partsResolver().displayedParts(*detail->item()).isEmpty())
        << "parts of the earlier item are never shown for this one";

    press(Qt::Key_Down);
    ASSERT_EQ(detail->shownView(), detail->snippetView());
    EXPECT_EQ(detail->snippetView()->textView()->text(), signature.text);
    EXPECT_TRUE(detail->snippetView()->shownSections().contains(DetailSection::text));

    // In paste mode the primary button pastes.
    model().beginHistoryPresentation(HistorySelectionMode::paste, HistoryPresentationScope::all, false);
    settle();
    ASSERT_EQ(detail->shownView(), detail->clipboardView());
    EXPECT_EQ(titles().first(), QStringLiteral("Paste"));

    model().clipboardStore().deleteEntry(model().clipboardStore().entries().first());
    model().screenshotStore().deleteEntry(model().screenshotStore().entries().first());
    model().snippetStore().deleteEntry(signature);
    settle();
    EXPECT_TRUE(detail->showsEmptyState());
    EXPECT_EQ(detail->shownView(), nullptr);
}

TEST_F(LibraryDetailFrameTest, TheQuerysValuesAreListedAndSuperDigitsReachThemFromTheSearchField) {
    ASSERT_TRUE(
        model().clipboardStore().recordText(QStringLiteral("Office +1 415 555 0100, home +1 415 555 0199")));
    const QUuid id = model().clipboardStore().entries().first().id;
    ASSERT_TRUE(model().clipboardStore().updateSemanticMetadata(
        id, semanticMetadata({{SemanticCategoryID::phone, QStringLiteral("+1 415 555 0100")},
                              {SemanticCategoryID::phone, QStringLiteral("+1 415 555 0199")}})));
    showPanel();
    QTest::keyClicks(field(), QStringLiteral("phone"));
    settle();
    ClipboardDetailView* clipboard = view->detailFrame()->clipboardView();
    ASSERT_EQ(view->detailFrame()->shownView(), clipboard);
    ASSERT_EQ(clipboard->recognizedValues()->buttons().size(), 2);
    EXPECT_TRUE(clipboard->shownSections().contains(DetailSection::recognizedValues));

    QSignalSpy activated(clipboard, &ClipboardDetailView::semanticValueActivated);
    ASSERT_TRUE(field()->hasFocus());
    press(Qt::Key_2, Qt::MetaModifier);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.first().first().toString(), QStringLiteral("+1 415 555 0199"));

    // While the command palette is open its keys are not the values'.
    controller().setPaletteOpen(true);
    settle();
    EXPECT_TRUE(clipboard->recognizedValues()->shortcuts().isEmpty());
}

TEST(ActionButton, ShowsItsLabelWithTheKeyBadgeOnlyWhenGivenAndNeverTakesTheFocus) {
    ActionButton withKey(ActionButtonLabel{QStringLiteral("Translate"), QStringLiteral("translate"),
                                           QStringLiteral("⌃T"), false});
    ActionButton withoutKey(
        ActionButtonLabel{QStringLiteral("Translate"), QStringLiteral("translate"), std::nullopt, false});
    withKey.show();
    withoutKey.show();
    EXPECT_EQ(withKey.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(withKey.keyHint()->isVisible());
    EXPECT_EQ(withKey.keyHint()->value(), QStringLiteral("⌃T"));
    EXPECT_FALSE(withoutKey.keyHint()->isVisible());
    EXPECT_GT(withKey.sizeHint().width(), withoutKey.sizeHint().width());
    EXPECT_EQ(withKey.text(), QStringLiteral("Translate"));

    QSignalSpy clicked(&withKey, &ActionButton::clicked);
    QTest::mouseClick(&withKey, Qt::LeftButton);
    EXPECT_EQ(clicked.size(), 1);
}

TEST(ActionButton, AWrappingTitleGrowsTallerInsteadOfWiderAndKeepsItsBadgeWhole) {
    const QString title = QStringLiteral("Retry OCR with Language and a few more words");
    ActionButton button(
        ActionButtonLabel{title, QStringLiteral("arrow.clockwise"), QStringLiteral("⌃⇧L"), true});
    button.show();
    const QSize ideal = button.sizeHint();
    ASSERT_TRUE(button.hasHeightForWidth());
    const int narrow = ideal.width() / 2;
    EXPECT_GT(button.heightForWidth(narrow), ideal.height());
    button.resize(narrow, button.heightForWidth(narrow));
    QCoreApplication::processEvents();
    EXPECT_EQ(button.keyHint()->size(), button.keyHint()->sizeHint());
}

TEST(HistoryPanel, IsAFramelessTransientToolWindowThatDoesNotShowItself) {
    testing::AppModelHarness harness;
    HistoryPanel panel(*harness.model);
    EXPECT_EQ(panel.objectName(), QString(ForegroundPresence::transientIdentifier));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.view()->parentWidget(), &panel);
    QCoreApplication::processEvents();
    EXPECT_FALSE(panel.isVisible());
}

} // namespace
} // namespace corvalo
