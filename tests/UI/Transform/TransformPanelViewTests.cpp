#include "Intelligence/LocalTranslation.h"
#include "Intelligence/ModelServer.h"
#include "Models/TransformActions.h"
#include "Persistence/UserDefaults.h"
#include "UI/AppLocalizedRoot.h"
#include "UI/L10n.h"
#include "UI/Library/ActionButton.h"
#include "UI/SymbolIcons.h"
#include "UI/Transform/LineLimitedLabel.h"
#include "UI/Transform/ResultCharacterTally.h"
#include "UI/Transform/TransformLanguagePicker.h"
#include "UI/Transform/TransformPanel.h"
#include "UI/Transform/TransformPanelView.h"
#include "support/FakeModelServer.h"
#include "support/LayoutFont.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QThreadPool>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace corvalo;
using corvalo::testing::FakeModelServer;

namespace {

class TransformPanelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<ModelServer>(
            ModelServerConfiguration::make(fake.baseUrl(), QStringLiteral("test-model")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->probesAnswered() > 0; }, 5000));
        // A request still streaming from the stalling fake when a test ends gives up soon,
        // so that the process can end.
        server->setStallTimeout(3000);
        translation = std::make_unique<LocalTranslation>(server.get());
    }

    TransformPanelView* show(const QString& text, const TransformDefinition& definition) {
        auto model = std::make_unique<TransformPanelModel>(
            text, definition,
            TransformPanelModel::Services{*server,
                                          *translation,
                                          {QStringLiteral("ja"), QStringLiteral("en")},
                                          [this](const QString& copied, const QString& name) {
                                              copies.append(copied + QStringLiteral(" / ") + name);
                                              return true;
                                          }});
        QObject::connect(model.get(), &TransformPanelModel::closeRequested, [this] { ++closes; });
        QObject::connect(model.get(), &TransformPanelModel::copyCompleted, [this] { ++completions; });
        auto* view = new TransformPanelView(std::move(model));
        panel.setView(view);
        panel.resize(TransformPanel::defaultSize);
        panel.show();
        panel.activateWindow();
        view->resultEditor()->setFocus();
        return view;
    }

    FakeModelServer fake;
    std::unique_ptr<ModelServer> server;
    std::unique_ptr<LocalTranslation> translation;
    TransformPanel panel;
    QStringList copies;
    int closes = 0;
    int completions = 0;
};

// The characters of the text counted in one pass, as the tally must count them.
qsizetype wholeCount(QStringView text) {
    return ResultCharacterTally::charactersIn(text);
}

qsizetype commonStart(QStringView one, QStringView other) {
    return std::mismatch(one.begin(), one.end(), other.begin(), other.end()).first - one.begin();
}

} // namespace

TEST_F(TransformPanelViewTest, SummaryStreamsIntoTheResultPaneAndIsReady) {
    fake.enqueue(FakeModelServer::stream({QStringLiteral("First"), QStringLiteral(" line")}, 30));
    TransformPanelView* view =
        show(QStringLiteral("Source text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
    EXPECT_TRUE(view->cancelButton()->isVisible());
    EXPECT_FALSE(view->copyButton()->isEnabled());
    EXPECT_EQ(view->statusLabel()->fullText(), QStringLiteral("Summarize…"));
    ASSERT_NE(view->outputPicker(), nullptr);
    EXPECT_EQ(view->sourcePicker(), nullptr);
    EXPECT_TRUE(view->outputPicker()->popUp()->itemText(0).startsWith(QStringLiteral("Display language · ")));
    EXPECT_EQ(view->outputPicker()->popUp()->count(), 16);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 5000));
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("First line"));
    EXPECT_EQ(view->statusLabel()->fullText(), QStringLiteral("Ready · copied"));
    EXPECT_FALSE(view->cancelButton()->isVisible());
    EXPECT_TRUE(view->copyButton()->isEnabled());
    EXPECT_EQ(copies, QStringList{QStringLiteral("First line / Summarize")});

    // An edit then Ctrl+C (nothing selected): the edited text is copied, the panel is done.
    view->resultEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->resultEditor(), QStringLiteral("!"));
    QTest::keyClick(view->resultEditor(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies.last(), QStringLiteral("First line! / Summarize"));
    EXPECT_EQ(completions, 1);
}

TEST_F(TransformPanelViewTest, EscapeCancelsARunThenClosesThePanel) {
    FakeModelServer::Answer stall = FakeModelServer::stream({QStringLiteral("Partial")}, 0, "\n", false);
    stall.stall = true;
    fake.enqueue(stall);
    TransformPanelView* view =
        show(QStringLiteral("Text"), TransformDefinition::oneOff(QStringLiteral("Shorter")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->resultEditor()->toPlainText() == QStringLiteral("Partial"); }, 5000));
    EXPECT_FALSE(view->copyButton()->isEnabled());
    QTest::keyClick(view->resultEditor(), Qt::Key_Escape);
    EXPECT_FALSE(view->model().isGenerating());
    EXPECT_EQ(view->resultEditor()->toPlainText(), QStringLiteral("Partial"));
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(view->copyButton()->isEnabled());
    QTest::keyClick(view->resultEditor(), Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(copies.isEmpty());

    // The desktop's close key closes the panel at once, also while a run goes.
    FakeModelServer::Answer secondStall = stall;
    fake.enqueue(secondStall);
    view = show(QStringLiteral("Text"), TransformDefinition::oneOff(QStringLiteral("Shorter")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model().isGenerating(); }, 5000));
    QTest::keyClick(view->resultEditor(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(view->model().isGenerating());
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(copies.isEmpty());
    // The cancelled request really ends, while the server it talks to is still there.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 10000));
}

TEST_F(TransformPanelViewTest, TranslateShowsPickersAndFailsClearlyForMissingPairs) {
    TransformPanelView* view =
        show(QStringLiteral("The committee will meet again next week to review the budget."),
             TransformDefinition::builtIn(BuiltInTransform::translate));
    ASSERT_NE(view->sourcePicker(), nullptr);
    EXPECT_EQ(view->outputPicker(), nullptr);
    EXPECT_EQ(view->sourcePicker()->popUp()->itemText(0), QStringLiteral("Auto · English"));
    EXPECT_EQ(view->sourcePicker()->popUp()->itemData(0).toString(), QString());
    EXPECT_EQ(view->targetPicker()->popUp()->count(), 15);
    EXPECT_EQ(view->targetPicker()->selection(), QStringLiteral("ja"));

    // English to Japanese: neither Apertium nor this model has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model().errorMessage().has_value(); }, 5000));
    EXPECT_TRUE(view->retryButton()->isVisible());
    EXPECT_TRUE(copies.isEmpty());

    // Choosing Spanish translates with Apertium.
    QComboBox* target = view->targetPicker()->popUp();
    const int spanish = target->findData(QStringLiteral("es"));
    target->setCurrentIndex(spanish);
    Q_EMIT target->activated(spanish);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !view->model().isGenerating() && !view->model().result().isEmpty(); }, 30000));
    EXPECT_TRUE(view->resultEditor()->toPlainText().contains(QStringLiteral("comité")));
    EXPECT_FALSE(view->retryButton()->isVisible());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().endsWith(QStringLiteral(" / Translate")));
}

namespace {

// The rectangle of a widget in the view's coordinates.
QRect inView(const QWidget* widget, const QWidget* view) {
    return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
}

} // namespace

TEST_F(TransformPanelViewTest, HeaderAndFooterStackWhenTheyDoNotFitSideBySide) {
    // Whether the parts fit side by side depends on the widths of their texts.
    const corvalo::testing::ScopedLayoutFont font;
    const QString text = QStringLiteral("The committee will meet again next week to review the budget.");
    const auto failedTranslation = [&] {
        TransformPanelView* view = show(text, TransformDefinition::builtIn(BuiltInTransform::translate));
        // English to Japanese fails here: the footer shows the message and Retry.
        EXPECT_TRUE(QTest::qWaitFor([&] { return view->retryButton()->isVisible(); }, 10000));
        QCoreApplication::processEvents();
        return view;
    };

    // At the default size everything sits side by side.
    TransformPanelView* view = failedTranslation();
    EXPECT_FALSE(view->headerIsStacked());
    EXPECT_FALSE(view->footerIsStacked());
    EXPECT_GT(inView(view->headerPickers(), view).left(), inView(view->titleBlock(), view).right());
    EXPECT_GT(inView(view->footerActions(), view).left(), inView(view->footerStatus(), view).right());

    // Large text at the narrowest size: the pickers go under the title block at the
    // leading edge, the buttons under the status at the trailing edge.
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSizeF(normal.pointSizeF() * 2.2);
    QApplication::setFont(large);
    view = failedTranslation();
    panel.resize(TransformPanelView::minimumSize);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->headerIsStacked() && view->footerIsStacked(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return inView(view->headerPickers(), view).top() > inView(view->titleBlock(), view).bottom() &&
                   inView(view->footerActions(), view).top() > inView(view->footerStatus(), view).bottom();
        },
        5000));
    EXPECT_EQ(inView(view->headerPickers(), view).left(), inView(view->titleBlock(), view).left());
    const QRect status = inView(view->footerStatus(), view);
    const QRect actions = inView(view->footerActions(), view);
    EXPECT_EQ(actions.right(), status.right());
    // Nothing spills over the panel's edges.
    for (QWidget* part : {view->headerPickers(), view->footerStatus(), view->footerActions()}) {
        EXPECT_TRUE(view->rect().contains(inView(part, view))) << part->metaObject()->className();
    }
    QApplication::setFont(normal);

    // Normal text again: side by side.
    view = failedTranslation();
    EXPECT_FALSE(view->headerIsStacked());
    EXPECT_FALSE(view->footerIsStacked());
}

TEST_F(TransformPanelViewTest, LongNamesAreCutToOneLine) {
    CustomTransformAction action;
    action.id = QUuid::createUuid();
    action.name = QStringLiteral("Rewrite this text as a formal letter to the board of directors ") +
                  QStringLiteral("with a summary of every point and a polite closing paragraph");
    action.instructions = QStringLiteral("Rewrite.");
    fake.enqueue(FakeModelServer::stream({QStringLiteral("Dear board")}));
    TransformPanelView* view = show(QStringLiteral("Text"), TransformDefinition::custom(action));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 5000));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->titleLabel()->text().endsWith(QStringLiteral("…")); }, 5000));
    EXPECT_FALSE(view->titleLabel()->text().contains(QLatin1Char('\n')));
    EXPECT_EQ(view->titleLabel()->toolTip(), action.name);
    EXPECT_LE(inView(view->titleLabel(), view).right(), view->width() - 12);
}

TEST_F(TransformPanelViewTest, DisplayLanguageIsNamedInItself) {
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("zh-Hans"), QString::fromUtf8("中文（简体）")},
        {QStringLiteral("zh-Hant"), QString::fromUtf8("中文（繁體）")},
        {QStringLiteral("pt-BR"), QString::fromUtf8("português")},
        {QStringLiteral("de"), QString::fromUtf8("Deutsch")},
    };
    for (const auto& [language, name] : cases) {
        UserDefaults::setValue(UserDefaults::displayLanguageKey, language);
        AppLocalizedRoot::displayLanguageDidChange();
        fake.enqueue(FakeModelServer::stream({QStringLiteral("x")}));
        TransformPanelView* view =
            show(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
        const QString first = view->outputPicker()->popUp()->itemText(0);
        EXPECT_TRUE(first.endsWith(QStringLiteral(" · ") + name)) << first.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 5000));
    }
    UserDefaults::remove(UserDefaults::displayLanguageKey);
    AppLocalizedRoot::displayLanguageDidChange();
}

TEST_F(TransformPanelViewTest, CancelledRunIsNotCalledCopied) {
    FakeModelServer::Answer stall = FakeModelServer::stream({QStringLiteral("Partial")}, 0, "\n", false);
    stall.stall = true;
    fake.enqueue(stall);
    TransformPanelView* view =
        show(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
    ASSERT_TRUE(view->model().definition().autoCopiesResult);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->resultEditor()->toPlainText() == QStringLiteral("Partial"); }, 5000));
    QTest::keyClick(view->resultEditor(), Qt::Key_Escape);
    EXPECT_FALSE(view->model().isGenerating());
    EXPECT_TRUE(copies.isEmpty());
    EXPECT_EQ(view->statusLabel()->fullText(), QStringLiteral("Ready"));
}

TEST_F(TransformPanelViewTest, LongSingleLineAnswerArrivesWholeWhileKeysStillWork) {
    // 2 MB without a line break, in 4 KB pieces.
    QString piece;
    while (piece.size() < 4096) {
        piece += QStringLiteral("lorem ipsum ");
    }
    piece.truncate(4096);
    const QStringList pieces(512, piece);
    fake.enqueue(FakeModelServer::stream(pieces, 1));
    TransformPanelView* view =
        show(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->text().size() > 64 * 1024; }, 10000));
    ASSERT_TRUE(view->model().isGenerating());
    QTest::keyClick(view->resultEditor(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    EXPECT_TRUE(view->outputPicker()->menuIsOrWasJustOpen());
    EXPECT_TRUE(view->model().isGenerating());
    QApplication::activePopupWidget()->close();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 60000));
    const QString whole = pieces.join(QString());
    EXPECT_EQ(view->model().result(), whole);
    // The pane shows the last stretches in the turns of the event loop that follow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->text().size() == whole.size(); }, 10000));
    EXPECT_EQ(view->resultEditor()->text(), whole);
    EXPECT_EQ(copies, QStringList{whole + QStringLiteral(" / Summarize")});
}

TEST_F(TransformPanelViewTest, AResultGrowingInPiecesOfAnySizeIsShownAndCountedWhole) {
    TransformPanelView* view =
        show(QStringLiteral("Text"), TransformDefinition::oneOff(QStringLiteral("Go")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 5000));
    QString answer;
    for (int line = 0; answer.size() < 600'000; ++line) {
        answer += QStringLiteral("lorem ipsum dolor ").repeated(line % 300) +
                  QString::fromUtf8("e\u0301 👩‍👩‍👧 漢字 مرحبا") +
                  (line % 2 ? QStringLiteral("\r\n") : QStringLiteral("\n"));
    }
    // Pieces from a few units to several times what the pane shows in one turn of the event
    // loop; each update shows the whole answer so far, as a model's stream does.
    std::mt19937 random(64);
    TransformPanelModel& model = view->model();
    for (qsizetype end = 0; end < answer.size();) {
        const qsizetype piece = random() % 3 == 0 ? 200'000 : 1 + random() % 3000;
        end = std::min(answer.size(), end + piece);
        model.setResult(answer.first(end));
        Q_EMIT model.resultReplaced();
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->resultEditor()->text().size() == answer.size(); }, 30000));
    EXPECT_EQ(view->resultEditor()->text(), answer);
    // The document holds one line end for each CR LF, wherever the pieces split it.
    const QString shown = QString(answer).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(view->resultEditor()->document()->blockCount(),
              shown.count(QLatin1Char('\n')) + view->resultEditor()->softBreakCount() + 1);
    // A copy of the whole pane gives the text as given, its CR LFs among it.
    view->resultEditor()->selectAll();
    view->resultEditor()->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), answer);
    EXPECT_EQ(view->resultCountLabel()->text(), L10n::displayLocale().toString(wholeCount(answer)));
    EXPECT_EQ(model.result(), answer);

    // A key typed at the end is counted from the tally as it stood.
    view->resultEditor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(view->resultEditor(), QStringLiteral("x"));
    EXPECT_EQ(view->resultCountLabel()->text(), L10n::displayLocale().toString(wholeCount(answer) + 1));
}

TEST_F(TransformPanelViewTest, AKeyWhileALongAnswerIsStillBeingShownKeepsTheRestOfIt) {
    TransformPanelView* view =
        show(QStringLiteral("Text"), TransformDefinition::oneOff(QStringLiteral("Go")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 5000));
    const QString answer = QStringLiteral("lorem ipsum dolor sit amet ").repeated(40'000);
    TransformPanelModel& model = view->model();
    model.setResult(answer);
    Q_EMIT model.resultReplaced();
    ASSERT_LT(view->resultEditor()->text().size(), answer.size()) << "shown a stretch at a time";

    view->resultEditor()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(view->resultEditor(), QStringLiteral("x"));
    const QString edited = QLatin1Char('x') + answer;
    EXPECT_EQ(model.result(), edited);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->resultEditor()->text().size() == edited.size(); }, 30000));
    EXPECT_EQ(view->resultEditor()->text(), edited);
    EXPECT_EQ(view->resultCountLabel()->text(), L10n::displayLocale().toString(wholeCount(edited)));
}

TEST_F(TransformPanelViewTest, AnswerThatNeverEndsFailsAsTooLongAndKeepsNothing) {
    FakeModelServer::Answer endless;
    endless.endless = FakeModelServer::event(FakeModelServer::chunk(QString(4096, QLatin1Char('b'))));
    fake.enqueue(endless);
    // A smaller limit than the program's, for a shorter test.
    ModelAnswerLimits limits;
    limits.streamedTextUnits = 512 * 1024;
    server->setAnswerLimits(limits);
    TransformPanelView* view =
        show(QStringLiteral("Text"), TransformDefinition::builtIn(BuiltInTransform::summarize));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isGenerating(); }, 60000));
    EXPECT_EQ(view->model().errorMessage().value_or(QString()),
              QStringLiteral("The model server's answer was too long."));
    EXPECT_TRUE(view->model().result().isEmpty());
    EXPECT_TRUE(view->resultEditor()->text().isEmpty());
    EXPECT_FALSE(view->copyButton()->isEnabled());
    EXPECT_TRUE(copies.isEmpty());
}

TEST(LongLineTextEdit, LongLinesAreHeldInShortParagraphsTheTextDoesNotContain) {
    LongLineTextEdit editor;
    const qsizetype length = LongLineTextEdit::paragraphLength;
    QString emoji;
    for (int i = 0; i < 3000; ++i) {
        emoji += QString::fromUtf8("😀");
    }
    const QString words = QStringLiteral("word ").repeated(2000);
    const QString unbroken = QString(5 * length + 7, QLatin1Char('x'));
    const QString text = words + QStringLiteral("\nshort\n") + emoji + QLatin1Char('\n') + unbroken;

    // Shown as it grows, then as a whole, then with its middle changed.
    for (qsizetype end = 0; end < text.size(); end += 997) {
        editor.showText(text.left(end));
        ASSERT_EQ(editor.text(), text.left(end));
    }
    EXPECT_EQ(editor.showText(text), (text.size() - 1) / 997 * 997);
    EXPECT_EQ(editor.text(), text);
    EXPECT_GT(editor.softBreakCount(), 10);
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_LE(block.text().size(), length);
        EXPECT_FALSE(block.text().isEmpty() || block.text().back().isHighSurrogate());
    }
    const QString changed = QString(text).replace(words.size() - 3, 1, QStringLiteral("Y\nZ"));
    editor.showText(changed);
    EXPECT_EQ(editor.text(), changed);

    // A copy of a selection leaves the soft breaks out.
    editor.selectAll();
    editor.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), changed);

    // The user's edits: typing, and deleting a soft break, which joins its two parts.
    QTextCursor cursor(editor.document());
    cursor.insertText(QStringLiteral("A"));
    EXPECT_EQ(editor.text(), QStringLiteral("A") + changed);
    const qsizetype softBreaks = editor.softBreakCount();
    cursor.setPosition(editor.document()->findBlockByNumber(0).length() - 1);
    cursor.deleteChar();
    EXPECT_EQ(editor.softBreakCount(), softBreaks - 1);
    EXPECT_EQ(editor.text(), QStringLiteral("A") + changed);
    cursor.insertText(QStringLiteral("\n"));
    EXPECT_EQ(editor.text(),
              QStringLiteral("A") + QString(changed).insert(cursor.position() - 2, QLatin1Char('\n')));
}

TEST(LongLineTextEdit, EachEditReportsWhereItChangedTheText) {
    // The text the whole document gives (the way it was read before edits were followed)
    // is the oracle for the text kept up to date from each edit alone.
    LongLineTextEdit editor;
    const QString text = QStringLiteral("word ").repeated(1500) + QStringLiteral("\nكلمة ") +
                         QString::fromUtf8("漢字かな😀").repeated(900);
    editor.showText(text);
    ASSERT_GT(editor.softBreakCount(), 2);
    EXPECT_FALSE(editor.takeEdit()) << "a shown text is no edit";
    const auto wholeText = [&editor] {
        QString whole = editor.document()->toRawText();
        whole.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return whole;
    };
    const int firstBreak = editor.document()->findBlockByNumber(0).length() - 1;
    const struct {
        const char* name;
        int position;
        int length; // selected before typing
        QString typed;
    } edits[] = {
        {"a key at the start", 0, 0, QStringLiteral("A")},
        {"a key in the middle", 4000, 0, QStringLiteral("é")},
        {"a line feed", 3000, 0, QStringLiteral("\n")},
        {"a selection across a soft break replaced", firstBreak - 3, 6, QStringLiteral("xy")},
        {"a soft break deleted", firstBreak, 1, QString()},
        {"CJK and emoji typed at the end", -1, 0, QString::fromUtf8("字😀")},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        const QString before = editor.text();
        const qsizetype breaks = editor.softBreakCount();
        QTextCursor cursor(editor.document());
        const int position = edit.position < 0 ? editor.document()->characterCount() - 1 : edit.position;
        cursor.setPosition(position);
        cursor.setPosition(position + edit.length, QTextCursor::KeepAnchor);
        const QString selected = cursor.selectedText();
        cursor.insertText(edit.typed);
        const std::optional<LongLineTextEdit::Edit> reported = editor.takeEdit();
        ASSERT_TRUE(reported);
        EXPECT_EQ(reported->addedText, edit.typed);
        // The edit applied to the text before gives the text after.
        QString applied = before;
        applied.replace(reported->at, reported->removedText.size(), QString(edit.typed));
        EXPECT_EQ(editor.text(), applied);
        EXPECT_EQ(before.mid(reported->at, reported->removedText.size()), reported->removedText);
        EXPECT_EQ(wholeText().size(), editor.text().size() + editor.softBreakCount());
        EXPECT_EQ(reported->removedText.size(), selected.size() - (breaks - editor.softBreakCount()));
        EXPECT_FALSE(editor.takeEdit()) << "taken once";
    }
    // Two edits before anyone asked: neither is reported alone.
    QTextCursor cursor(editor.document());
    cursor.insertText(QStringLiteral("1"));
    cursor.insertText(QStringLiteral("2"));
    EXPECT_FALSE(editor.takeEdit());
    EXPECT_TRUE(editor.text().startsWith(QStringLiteral("12A")));
}

TEST(ResultCharacterTally, AnEditIsCountedAroundItAsTheWholeTextCounts) {
    const QString flags = QString::fromUtf8("🇫🇷🇩🇪🇯🇵");
    const QString family = QString::fromUtf8("👩‍👩‍👧");
    const QString base = QStringLiteral("lorem ipsum ").repeated(20) + QStringLiteral("e") + flags +
                         QStringLiteral("مرحبا بالعالم ") + family + QString::fromUtf8("한국어 漢字") +
                         QStringLiteral("one\r\ntwo\rthree") + QStringLiteral("dolor ").repeated(20);
    const qsizetype e = base.indexOf(flags) - 1;
    const qsizetype crlf = base.indexOf(QStringLiteral("\r\n"));
    const qsizetype loneCr = base.indexOf(QStringLiteral("\rthree"));
    const qsizetype familyAt = base.indexOf(family);
    const struct {
        const char* name;
        qsizetype at;
        qsizetype removed;
        QString added;
    } edits[] = {
        {"a letter typed at the start", 0, 0, QStringLiteral("x")},
        {"a letter typed at the end", base.size(), 0, QStringLiteral("x")},
        {"a combining accent joins the letter before", e + 1, 0, QString(QChar(0x0301))},
        {"half a flag taken away", e + 1, 2, QString()},
        {"a regional indicator added", e + 1, 0, flags.left(2)},
        {"a joiner taken out of a family", familyAt + 2, 1, QString()},
        {"a joiner put between two emoji", familyAt + 2, 0, QString(QChar(0x200D))},
        {"Arabic replaced by CJK", base.indexOf(QStringLiteral("مرحبا")), 5, QString::fromUtf8("漢字かな")},
        {"everything replaced", 0, base.size(), QStringLiteral("new")},
        {"a stretch deleted", 10, 200, QString()},
        {"a line feed typed", 50, 0, QStringLiteral("\n")},
        {"the LF of a CR LF taken away", crlf + 1, 1, QString()},
        {"a line feed typed after a lone CR", loneCr + 1, 0, QStringLiteral("\n")},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        ResultCharacterTally tally;
        ASSERT_EQ(tally.count(base, -1), wholeCount(base));
        const QString after = QString(base).replace(edit.at, edit.removed, edit.added);
        EXPECT_EQ(tally.countAfterEdit(after, edit.at, base.mid(edit.at, edit.removed), edit.added.size()),
                  wholeCount(after));
        // A second edit goes on from the first.
        const QString again = QString(after).insert(after.size() / 2, QStringLiteral("z"));
        EXPECT_EQ(tally.countAfterEdit(again, after.size() / 2, QString(), 1), wholeCount(again));
    }
    // An edit that does not fit the text is counted whole.
    ResultCharacterTally tally;
    tally.count(base, -1);
    EXPECT_EQ(tally.countAfterEdit(QStringLiteral("abc"), 2, QStringLiteral("x"), 5), 3);
}

TEST(ResultCharacterTally, AStreamedAnswerCountsAsTheWholeTextOnAnySplit) {
    // Pieces end anywhere: between a letter and its combining marks, inside an emoji
    // sequence or a flag, between CR and LF. Now and then a piece ends in something the next
    // one takes back (a snapshot whose end the model's text then changed).
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"combining marks", QString::fromUtf8("e\u0301\u0323 a\u0308o\u0302\u0300 n\u0303 ").repeated(40)},
        {"emoji sequences and flags",
         QString::fromUtf8("👩‍👩‍👧 👨🏽‍💻🏳️‍🌈🇫🇷🇩🇪🇯🇵🇺 ")
             .repeated(40)},
        {"CR LF and lone CR", QStringLiteral("ab\r\ncd\r\r\n\n\re").repeated(40)},
        {"Hangul jamo, Devanagari, Arabic",
         QString::fromUtf8("\u1100\u1161\u11A8 नमस्ते क्षि مرحبا ").repeated(40)},
        {"a long text, past the places kept for counting again",
         (QStringLiteral("lorem ipsum ").repeated(500) + QString::fromUtf8("e\u0301👩‍👧"))
             .repeated(4)},
    };
    const QString strays[] = {QString(QChar(0x0301)), QString(QChar(0x200D)), QString::fromUtf8("🇫"),
                              QStringLiteral("\r"), QStringLiteral(" ")};
    std::mt19937 random(1216);
    for (const auto& sample : texts) {
        SCOPED_TRACE(sample.name);
        const QStringView text(sample.text);
        const qsizetype longest = std::max<qsizetype>(9, text.size() / 40);
        for (int round = 0; round < 12; ++round) {
            ResultCharacterTally tally;
            QString counted;
            for (qsizetype end = 0; end < text.size();) {
                end =
                    std::min(text.size(), end + std::uniform_int_distribution<qsizetype>(1, longest)(random));
                QString snapshot = text.first(end).toString();
                if (end < text.size() && random() % 4 == 0) {
                    snapshot += strays[random() % std::size(strays)];
                }
                ASSERT_EQ(tally.count(snapshot, commonStart(counted, snapshot)), wholeCount(snapshot))
                    << "round " << round << ", " << end << " units";
                counted = snapshot;
            }
        }
        // A change well before the end, as a model that rewrites its answer makes.
        ResultCharacterTally tally;
        tally.count(text, -1);
        QString changed = text.toString();
        changed.insert(changed.size() * 2 / 3, QChar(0x0301));
        EXPECT_EQ(tally.count(changed, commonStart(text, changed)), wholeCount(changed));
    }
}

TEST(LongLineTextEdit, LineEndsAreShownOnceAndGivenBackAsGiven) {
    // CR LF, a lone CR and a line feed each end one line of the document; the text, a copy
    // of a selection and the user's edits keep them as given, also where a CR LF arrives
    // in two pieces and before a line long enough for soft breaks.
    const QString longLine = QStringLiteral("word ").repeated(1500);
    const QString text = QStringLiteral("one\r\ntwo\rthree\r\n\r\nfour\n") + longLine + QStringLiteral("\r\nend");
    const auto shownLines = [](const LongLineTextEdit& editor) {
        QString whole = editor.document()->toRawText();
        whole.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        return whole.split(QLatin1Char('\n'));
    };
    for (const qsizetype split : {qsizetype(0), text.indexOf(QStringLiteral("\r\n")) + 1,
                                  text.indexOf(QStringLiteral("\r\n\r\n")) + 1,
                                  text.lastIndexOf(QStringLiteral("\r\n")) + 1}) {
        SCOPED_TRACE(split);
        LongLineTextEdit editor;
        if (split > 0) {
            editor.showText(QStringView(text).first(split));
        }
        editor.showText(text);
        EXPECT_EQ(editor.text(), text);
        const QStringList lines = shownLines(editor);
        ASSERT_EQ(lines.size(), 7 + editor.softBreakCount());
        EXPECT_EQ(lines.mid(0, 6), (QStringList{QStringLiteral("one"), QStringLiteral("two"),
                                                QStringLiteral("three"), QString(), QStringLiteral("four"),
                                                lines.at(5)}));
        EXPECT_EQ(lines.last(), QStringLiteral("end"));
        editor.selectAll();
        editor.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), text);
    }

    // The user's edits around the line ends, one after another, each reported as the edit
    // of the text it makes.
    LongLineTextEdit editor;
    editor.showText(text);
    const struct {
        const char* name;
        int block;     // the edit starts at this line's start ...
        int shift;     // ... moved by this many positions (-1: the line end before it)
        int length;    // selected before typing
        QString typed;
        QString start; // of the text after the edit
    } edits[] = {
        {"a key at the start of the line after a CR LF", 1, 0, 0, QStringLiteral("X"),
         QStringLiteral("one\r\nXtwo\rthree\r\n\r\nfour\n")},
        {"a CR LF deleted joins its lines", 1, -1, 1, QString(),
         QStringLiteral("oneXtwo\rthree\r\n\r\nfour\n")},
        {"a lone CR replaced by a typed line feed", 1, -1, 1, QStringLiteral("\n"),
         QStringLiteral("oneXtwo\nthree\r\n\r\nfour\n")},
        {"a line feed typed on an empty CR LF line", 2, 0, 0, QStringLiteral("\n"),
         QStringLiteral("oneXtwo\nthree\r\n\n\r\nfour\n")},
        {"a selection across two line ends replaced", 1, 3, 4, QStringLiteral("Y"),
         QStringLiteral("oneXtwo\nthrY\r\nfour\n")},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.name);
        const QString before = editor.text();
        const int position = editor.document()->findBlockByNumber(edit.block).position() + edit.shift;
        QTextCursor cursor(editor.document());
        cursor.setPosition(position);
        cursor.setPosition(position + edit.length, QTextCursor::KeepAnchor);
        cursor.insertText(edit.typed);
        EXPECT_TRUE(editor.text().startsWith(edit.start)) << editor.text().left(40).toStdString();
        EXPECT_TRUE(editor.text().endsWith(longLine + QStringLiteral("\r\nend")));
        const std::optional<LongLineTextEdit::Edit> reported = editor.takeEdit();
        ASSERT_TRUE(reported);
        EXPECT_EQ(before.mid(reported->at, reported->removedText.size()), reported->removedText);
        EXPECT_EQ(QString(before).replace(reported->at, reported->removedText.size(), reported->addedText),
                  editor.text());
    }
    // A selection from a line's start across a CR LF is copied with it.
    QTextCursor cursor(editor.document());
    cursor.setPosition(editor.document()->findBlockByNumber(1).position());
    cursor.setPosition(editor.document()->findBlockByNumber(2).position() + 2, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    editor.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("thrY\r\nfo"));
}

TEST_F(TransformPanelViewTest, ArabicDisplayLanguageMirrorsThePanel) {
    UserDefaults::setValue(UserDefaults::displayLanguageKey, QStringLiteral("ar"));
    AppLocalizedRoot::displayLanguageDidChange();
    TransformPanelView* view =
        show(QStringLiteral("The committee will meet again next week to review the budget."),
             TransformDefinition::builtIn(BuiltInTransform::translate));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model().errorMessage().has_value(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->retryButton()->isVisible(); }, 5000));
    EXPECT_EQ(view->layoutDirection(), Qt::RightToLeft);

    // The source on the right, the result on the left, the arrow pointing from one to
    // the other; the title at the right of the header, the buttons at the left of the footer.
    EXPECT_GT(inView(view->sourceEditor(), view).left(), inView(view->resultEditor(), view).right());
    EXPECT_GT(inView(view->titleBlock(), view).left(), inView(view->headerPickers(), view).right());
    EXPECT_LT(inView(view->footerActions(), view).left(), inView(view->footerStatus(), view).left());
    EXPECT_GT(inView(view->sourcePicker(), view).left(), inView(view->targetPicker(), view).right());
    const QImage arrow = view->paneArrow()->pixmap().toImage();
    QImage pointingRight = SymbolIcons::icon(QStringLiteral("arrow.right")).pixmap(18, 18).toImage();
    pointingRight = pointingRight.convertToFormat(arrow.format());
    EXPECT_NE(arrow, pointingRight);
    EXPECT_EQ(arrow, pointingRight.mirrored(true, false));

    UserDefaults::remove(UserDefaults::displayLanguageKey);
    AppLocalizedRoot::displayLanguageDidChange();
    EXPECT_EQ(view->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(view->paneArrow()->pixmap().toImage().convertToFormat(pointingRight.format()), pointingRight);
}
