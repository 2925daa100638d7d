#include "../Library/LibraryFixtures.h"

#include "UI/Details/ClipboardDetailPane.h"
#include "UI/Details/ScreenshotDetailPane.h"
#include "UI/Details/SnippetDetailPane.h"

#include <gtest/gtest.h>

using namespace corvalo;
using namespace corvalo::fixtures;

namespace {

using Section = DetailSection;

// Each row's button titles, rows separated by "|".
QStringList buttonTitles(const QList<DetailActionRow>& rows) {
    QStringList titles;
    for (const DetailActionRow& row : rows) {
        if (!titles.isEmpty()) {
            titles.append(QStringLiteral("|"));
        }
        for (const DetailActionButton& button : row.buttons) {
            titles.append(button.label.title);
        }
    }
    return titles;
}

ClipboardDetailPane clipboardPane(const ClipboardEntry& entry,
                                  HistorySelectionMode mode = HistorySelectionMode::copy) {
    return ClipboardDetailPane::make(ClipboardDetailInput{entry, mode});
}

TEST(ClipboardDetailPaneTest, SectionsAndButtonsFollowTheEntry) {
    ClipboardEntry annotatedImage = imageEntry(1, QStringLiteral("Invoice 42"));
    annotatedImage.sourceApplicationName = QStringLiteral("Viewer");
    annotatedImage.name = QStringLiteral("Receipt");
    annotatedImage.tags = QStringList{QStringLiteral("Work")};
    annotatedImage.note = QStringLiteral("Paid");
    annotatedImage.sourceContext = ClipboardSourceContext::normalized(QStringLiteral("Shop"), std::nullopt);
    const QList<Section> bare{Section::header, Section::noteTagStatus, Section::preview, Section::actions};
    const QStringList textButtons{"Copy",         "Plain",         "Edit",      "Delete",   "|",
                                  "Copy a part…", "Edit Details…", "Translate", "Summarize"};
    const QStringList imageButtons{"Copy",
                                   "Edit Image",
                                   "Delete",
                                   "|",
                                   "Copy OCR Text",
                                   "Copy a part…",
                                   "Edit Details…",
                                   "|",
                                   "Retry OCR with Language…"};

    const struct {
        const char* name;
        ClipboardEntry entry;
        QString headerTitle;
        QString symbol;
        bool isKept;
        QList<Section> sections;
        QStringList buttons;
    } cases[] = {
        {"text without source", textEntry(QStringLiteral("hello"), 1), "Unknown app", "doc.text", false, bare,
         textButtons},
        {"empty text still has text", textEntry(QString(), 1), "Unknown app", "doc.text", false, bare,
         textButtons},
        {"image while recognition runs", imageEntry(1), "Unknown app", "photo", false, bare, imageButtons},
        {"image where nothing was read", imageEntry(1, QString()), "Unknown app", "photo", false, bare,
         imageButtons},
        {"annotated image with text and source",
         annotatedImage,
         "Viewer",
         "photo",
         true,
         {Section::header, Section::nameHeading, Section::tagChips, Section::note, Section::noteTagStatus,
          Section::sourceLine, Section::preview, Section::actions},
         {"Copy", "Plain", "Edit Image", "Delete", "|", "Copy OCR Text", "Copy a part…", "Edit Details…",
          "Translate", "Summarize", "|", "Retry OCR with Language…"}},
        {"files",
         filesEntry({QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt")}, 1),
         "Unknown app",
         "doc.on.doc",
         false,
         {Section::header, Section::noteTagStatus, Section::preview, Section::actions},
         {"Copy", "Delete", "|", "Copy a part…", "Edit Details…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipboardDetailPane pane = clipboardPane(c.entry);
        EXPECT_EQ(pane.header.title, c.headerTitle);
        EXPECT_EQ(pane.header.symbol, c.symbol);
        EXPECT_EQ(pane.header.date, c.entry.createdAt);
        EXPECT_EQ(pane.header.isKept, c.isKept);
        EXPECT_EQ(pane.sections, c.sections);
        EXPECT_EQ(buttonTitles(pane.actionRows), c.buttons);
        EXPECT_EQ(pane.annotations.noteTagTarget,
                  (NoteTagTarget{NoteTagTarget::Kind::clipboard, c.entry.id}));
        // Delete sits at the right of the first row; the other rows flow from the left.
        ASSERT_FALSE(pane.actionRows.isEmpty());
        EXPECT_TRUE(pane.actionRows.first().trailingLastAction);
        for (qsizetype row = 1; row < pane.actionRows.size(); ++row) {
            EXPECT_FALSE(pane.actionRows.at(row).trailingLastAction);
        }
    }
}

TEST(ClipboardDetailPaneTest, ANoteAloneMarksTheEntryKept) {
    ClipboardEntry entry = textEntry(QStringLiteral("x"), 1);
    entry.note = QStringLiteral("remember");
    const ClipboardDetailPane pane = clipboardPane(entry);
    EXPECT_TRUE(pane.header.isKept);
    EXPECT_FALSE(pane.sections.contains(Section::nameHeading));
    EXPECT_FALSE(pane.sections.contains(Section::tagChips));
    ASSERT_TRUE(pane.annotations.note);
    EXPECT_EQ(pane.annotations.note->text, QStringLiteral("remember"));
}

TEST(ClipboardDetailPaneTest, ButtonsCarryTheirKeysStylesAndTransforms) {
    const ClipboardDetailPane copying = clipboardPane(textEntry(QStringLiteral("x"), 1));
    const ClipboardDetailPane pasting =
        clipboardPane(textEntry(QStringLiteral("x"), 1), HistorySelectionMode::paste);
    EXPECT_EQ(pasting.actionRows.first().buttons.first().label.title, QStringLiteral("Paste"));

    QStringList keys;
    QList<DetailAction> actions;
    for (const DetailActionRow& row : copying.actionRows) {
        for (const DetailActionButton& button : row.buttons) {
            keys.append(button.label.key.value_or(QString()));
            actions.append(button.action);
            EXPECT_TRUE(button.label.wrapsTitle);
            EXPECT_EQ(button.destructive, button.action == DetailAction::deleteItem);
        }
    }
    EXPECT_EQ(keys, (QStringList{"↩", "⇧↩", "⌃E", "⌃D", "⌃U", "⌃⇧N", "⌃T", "⌃S"}));
    EXPECT_EQ(actions, (QList<DetailAction>{DetailAction::activate, DetailAction::plainPaste,
                                            DetailAction::edit, DetailAction::deleteItem,
                                            DetailAction::openParts, DetailAction::editDetails,
                                            DetailAction::transform, DetailAction::transform}));
    const QList<DetailActionButton>& first = copying.actionRows.at(0).buttons;
    EXPECT_EQ(first.at(0).style, DetailButtonStyle::prominent);
    EXPECT_EQ(first.at(3).style, DetailButtonStyle::standard);
    EXPECT_EQ(first.at(3).tooltip, QStringLiteral("Delete"));
    const QList<DetailActionButton>& second = copying.actionRows.at(1).buttons;
    EXPECT_EQ(second.at(2).transform, TransformDefinition::builtIn(BuiltInTransform::translate));
    EXPECT_EQ(second.at(3).transform, TransformDefinition::builtIn(BuiltInTransform::summarize));
}

TEST(ClipboardDetailPaneTest, PreviewSourceAndPartsByEntry) {
    ClipboardEntry text = textEntry(QStringLiteral("Call +1 202 555 0100"), 1);
    text.sourceContext = ClipboardSourceContext::normalized(QStringLiteral("Contacts"),
                                                            QStringLiteral("https://example.com/c"));
    const QList<ClipboardEntryPart> parts{
        {ClipboardEntryPart::Kind::sourceURL, QStringLiteral("https://example.com/c")},
        {ClipboardEntryPart::Kind::phone, QStringLiteral("+1 202 555 0100")}};
    const ClipboardDetailPane pane =
        ClipboardDetailPane::make(ClipboardDetailInput{text, HistorySelectionMode::copy, {}, true, parts});
    ASSERT_TRUE(pane.sourceLine);
    EXPECT_EQ(pane.sourceLine->text, QStringLiteral("Contacts · https://example.com/c"));
    EXPECT_EQ(pane.sourceLine->tooltip, QStringLiteral("Contacts\nhttps://example.com/c"));
    EXPECT_EQ(pane.preview.text, QStringLiteral("Call +1 202 555 0100"));
    ASSERT_TRUE(pane.partsChips);
    EXPECT_EQ(pane.partsChips->accessibilityLabel, QStringLiteral("Page URL · Phone 1"));
    EXPECT_EQ(pane.sections, (QList<Section>{Section::header, Section::noteTagStatus, Section::sourceLine,
                                             Section::preview, Section::partsChips, Section::actions}));

    const ClipboardDetailPane files = clipboardPane(filesEntry({QStringLiteral("/tmp/dir/report.pdf")}, 1));
    ASSERT_EQ(files.preview.files.size(), 1);
    EXPECT_EQ(DetailFileRow::of(files.preview.files.first()),
              (DetailFileRow{QStringLiteral("report.pdf"), QStringLiteral("/tmp/dir/report.pdf")}));

    ClipboardEntry image = imageEntry(1, QStringLiteral("   "));
    const ClipboardDetailPane imagePane = ClipboardDetailPane::make(ClipboardDetailInput{
        image, HistorySelectionMode::copy, {}, true, {}, QUrl::fromLocalFile("/tmp/i.png")});
    EXPECT_EQ(imagePane.preview.imageURL, QUrl::fromLocalFile("/tmp/i.png"));
    ASSERT_TRUE(imagePane.preview.recognizedText);
    // Spaces are text: they are shown, not called unreadable.
    EXPECT_EQ(imagePane.preview.recognizedText->state, RecognizedTextBlock::State::text);
    EXPECT_EQ(imagePane.preview.recognizedText->maximumTextHeight, 120);
}

TEST(RecognizedTextBlockTest, ReadingNothingReadOrTheText) {
    const RecognizedTextBlock reading = RecognizedTextBlock::make(std::nullopt, 120);
    EXPECT_EQ(reading.state, RecognizedTextBlock::State::reading);
    EXPECT_EQ(reading.label, QStringLiteral("Reading text…"));
    EXPECT_EQ(reading.symbol, QStringLiteral("text.viewfinder"));
    const RecognizedTextBlock nothing = RecognizedTextBlock::make(QString(), 120);
    EXPECT_EQ(nothing.state, RecognizedTextBlock::State::nothingRead);
    EXPECT_EQ(nothing.label, QStringLiteral("No readable text found"));
    EXPECT_EQ(nothing.symbol, QStringLiteral("text.magnifyingglass"));
    const RecognizedTextBlock text = RecognizedTextBlock::make(QStringLiteral("menu"), 130);
    EXPECT_EQ(text.state, RecognizedTextBlock::State::text);
    EXPECT_EQ(text.text, QStringLiteral("menu"));
}

TEST(RecognizedTextBlockTest, AnImageNotReadYetSaysWhyRecognitionIsNotAvailable) {
    const OCRError unavailable{OCRError::Code::engineUnavailable,
                               QStringLiteral("/opt/c/lib/corvalo/m.so: No such file or directory")};
    const RecognizedTextBlock notRead = RecognizedTextBlock::make(std::nullopt, 120, unavailable);
    EXPECT_EQ(notRead.state, RecognizedTextBlock::State::unavailable);
    EXPECT_EQ(notRead.label, QStringLiteral("Text recognition is not available"));
    EXPECT_EQ(notRead.reason, QStringLiteral("The recognition module could not be loaded: "
                                             "/opt/c/lib/corvalo/m.so: No such file or directory"));
    EXPECT_EQ(notRead.symbol, QStringLiteral("exclamationmark.triangle"));
    // What was read before stays what the pane shows.
    EXPECT_EQ(RecognizedTextBlock::make(QString(), 120, unavailable).state,
              RecognizedTextBlock::State::nothingRead);
    EXPECT_EQ(RecognizedTextBlock::make(QStringLiteral("menu"), 120, unavailable).state,
              RecognizedTextBlock::State::text);
}

ScreenshotDetailPane screenshotPane(const ScreenshotEntry& entry, bool formatterAvailable = false) {
    return ScreenshotDetailPane::make(ScreenshotDetailInput{
        entry, HistorySelectionMode::copy, {}, QUrl::fromLocalFile("/tmp/s.png"), formatterAvailable});
}

TEST(ScreenshotDetailPaneTest, RecognitionStateShapesImageTextAndButtons) {
    const QList<Section> plain{Section::header, Section::noteTagStatus, Section::image,
                               Section::recognizedText, Section::actions};
    const QStringList withoutText{
        "Copy",          "Edit Image", "Delete", "|", "Copy OCR Text",           "Copy a part…",
        "Edit Details…", "Pin",        "Save",   "|", "Retry OCR with Language…"};
    const struct {
        const char* name;
        std::optional<QString> recognizedText;
        std::optional<qreal> imageHeight;
        RecognizedTextBlock::State state;
        QStringList buttons;
    } cases[] = {
        {"recognition pending", std::nullopt, std::nullopt, RecognizedTextBlock::State::reading, withoutText},
        {"nothing read", QString(), 250, RecognizedTextBlock::State::nothingRead, withoutText},
        {"text read",
         QStringLiteral("Total 42"),
         250,
         RecognizedTextBlock::State::text,
         {"Copy", "Plain", "Edit Image", "Delete", "|", "Copy OCR Text", "Copy a part…", "Edit Details…",
          "Pin", "Save", "Summarize", "|", "Retry OCR with Language…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenshotDetailPane pane = screenshotPane(screenshot(1, c.recognizedText));
        EXPECT_EQ(pane.sections, plain);
        EXPECT_EQ(pane.header.title, QStringLiteral("Screenshot"));
        EXPECT_EQ(pane.header.symbol, QStringLiteral("camera.viewfinder"));
        EXPECT_FALSE(pane.header.isKept);
        EXPECT_EQ(pane.image.maximumHeight, c.imageHeight);
        EXPECT_EQ(pane.image.url, QUrl::fromLocalFile("/tmp/s.png"));
        EXPECT_EQ(pane.recognizedText.block.state, c.state);
        EXPECT_EQ(pane.recognizedText.block.maximumTextHeight, 130);
        EXPECT_EQ(pane.recognizedText.tableExport, std::nullopt);
        EXPECT_EQ(buttonTitles(pane.actionRows), c.buttons);
        EXPECT_EQ(pane.annotations.noteTagTarget.kind, NoteTagTarget::Kind::screenshot);
    }
}

TEST(ScreenshotDetailPaneTest, PinAndSaveGoToTheModelWithTheirKeys) {
    const ScreenshotDetailPane pane = screenshotPane(screenshot(1));
    const QList<DetailActionButton>& second = pane.actionRows.at(1).buttons;
    EXPECT_EQ(second.at(3).action, DetailAction::pinScreenshot);
    EXPECT_EQ(second.at(3).label.key, QStringLiteral("⌃⇧P"));
    EXPECT_EQ(second.at(4).action, DetailAction::saveScreenshot);
    EXPECT_EQ(second.at(4).label.key, QStringLiteral("⌃⇧E"));
    EXPECT_EQ(second.at(4).label.symbol, QStringLiteral("square.and.arrow.down"));
}

TEST(ScreenshotDetailPaneTest, ATableOffersItsFormatsAndControlC) {
    ScreenshotEntry shot = screenshot(1, QStringLiteral("a b"));
    shot.table = RecognizedTable{{{QStringLiteral("a"), QStringLiteral("b")}}};
    const ScreenshotDetailPane later = screenshotPane(shot, true);
    ASSERT_TRUE(later.recognizedText.tableExport);
    QStringList labels;
    for (const DocumentOutputFormat format : later.recognizedText.tableExport->formats) {
        labels.append(documentOutputFormatLabel(format));
    }
    EXPECT_EQ(labels, (QStringList{"Text", "TSV", "CSV", "Markdown", "JSON", "HTML", "XML"}));
    EXPECT_EQ(later.recognizedText.tableExport->copyShortcut, QKeySequence(Qt::ControlModifier | Qt::Key_C));
    EXPECT_EQ(later.recognizedText.tableExport->copyButtonLabel,
              (ActionButtonLabel{QStringLiteral("Copy"), QStringLiteral("doc.on.doc"), QStringLiteral("⌃C"),
                                 false}));

    // Until tables can be rendered in every format, only the text is offered.
    const ScreenshotDetailPane now = screenshotPane(shot);
    ASSERT_TRUE(now.recognizedText.tableExport);
    EXPECT_EQ(now.recognizedText.tableExport->formats,
              QList<DocumentOutputFormat>{DocumentOutputFormat::plainText});
}

TEST(ScreenshotDetailPaneTest, ANameShowsItsHeadingAndTheKeptMark) {
    ScreenshotEntry named = screenshot(1);
    named.name = QStringLiteral("Dashboard");
    ScreenshotEntry tagged = screenshot(1);
    tagged.tags = QStringList{QStringLiteral("ui")};
    const ScreenshotDetailPane namedPane = screenshotPane(named);
    const ScreenshotDetailPane taggedPane = screenshotPane(tagged);
    EXPECT_TRUE(namedPane.header.isKept);
    EXPECT_EQ(namedPane.sections.at(1), Section::nameHeading);
    EXPECT_TRUE(taggedPane.header.isKept);
    EXPECT_EQ(taggedPane.sections.at(1), Section::tagChips);
    EXPECT_EQ(taggedPane.annotations.tags, QStringList{QStringLiteral("ui")});
}

TEST(ScreenshotTableFormatChoiceTest, TheChoiceLastsFromScreenshotToScreenshot) {
    ScreenshotTableFormatChoice choice;
    EXPECT_EQ(choice.format(), DocumentOutputFormat::plainText);
    choice.choose(DocumentOutputFormat::json);
    choice.detailShown(LibraryItemKind::screenshot);
    EXPECT_EQ(choice.format(), DocumentOutputFormat::json);
    choice.detailShown(LibraryItemKind::clipboard);
    EXPECT_EQ(choice.format(), DocumentOutputFormat::plainText);
    choice.choose(DocumentOutputFormat::csv);
    choice.detailShown(std::nullopt); // the editor or the empty view
    EXPECT_EQ(choice.format(), DocumentOutputFormat::plainText);
}

TEST(DocumentOutputFormatTest, SevenFormatsInMenuOrder) {
    QStringList raw;
    for (const DocumentOutputFormat format : ScreenshotTableFormats::all()) {
        raw.append(rawValue(format));
    }
    EXPECT_EQ(raw, (QStringList{"plainText", "tsv", "csv", "markdown", "json", "html", "xml"}));
}

TEST(SnippetDetailPaneTest, HeaderSectionsAndButtons) {
    SnippetEntry entry = snippet(QStringLiteral("Signature"), QStringLiteral("Best,\nAnn"), 5, 9);
    entry.tags = QStringList{QStringLiteral("mail")};
    entry.note = QStringLiteral("for work");
    const SnippetDetailPane pane = SnippetDetailPane::make(entry, HistorySelectionMode::paste);
    EXPECT_EQ(pane.header.title, QStringLiteral("Signature"));
    EXPECT_EQ(pane.header.symbol, QStringLiteral("text.badge.star"));
    EXPECT_EQ(pane.header.date, minute(5)); // its last change, not its last use
    EXPECT_FALSE(pane.header.isKept);
    EXPECT_EQ(pane.sections, (QList<Section>{Section::header, Section::tagChips, Section::note,
                                             Section::noteTagStatus, Section::text, Section::actions}));
    EXPECT_EQ(pane.text, QStringLiteral("Best,\nAnn"));
    EXPECT_EQ(buttonTitles(pane.actionRows),
              (QStringList{"Paste", "Plain", "Edit", "Delete", "|", "Edit Details…", "Translate"}));
    EXPECT_TRUE(pane.actionRows.at(0).trailingLastAction);
    EXPECT_FALSE(pane.actionRows.at(1).trailingLastAction);
    EXPECT_EQ(pane.annotations.noteTagTarget, (NoteTagTarget{NoteTagTarget::Kind::snippet, entry.id}));
}

TEST(DetailHeaderTest, DateInTheSystemLocaleWithAbbreviatedDate) {
    const QDateTime date(QDate(2025, 5, 1), QTime(8, 0), Qt::LocalTime);
    const QString english = DetailHeader::dateText(date, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(english.startsWith(QStringLiteral("May 1, 2025"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("8:00"))) << english.toStdString();
    const QString german = DetailHeader::dateText(date, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.startsWith(QStringLiteral("01.05.2025"))) << german.toStdString();
}

} // namespace
