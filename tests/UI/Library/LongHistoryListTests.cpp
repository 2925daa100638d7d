// The library list over a history of 50,000 copies in several scripts: what a search
// keystroke lists, keeps selected and draws must be what a list worked out from scratch
// gives: the ranking of a search of its own, the selection's place found by a scan, and
// rows measured and drawn by a row painter that has laid out nothing yet.
#include "Application/AppModelHarness.h"
#include "Clipboard/ClipboardContent.h"
#include "Persistence/AppPaths.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/SettingsStore.h"
#include "UI/CorvaloGlassSearchField.h"
#include "UI/Library/HistoryPanelView.h"
#include "UI/Library/LibraryDetailFrame.h"
#include "UI/Library/LibraryImageCache.h"
#include "UI/Library/LibraryListModel.h"
#include "UI/Library/LibraryListView.h"
#include "UI/Library/LibraryRowDelegate.h"
#include "UI/Library/LibrarySearch.h"

#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvalo {
namespace {

constexpr qsizetype historySize = 50'000;

// Latin, Arabic, Hebrew, Chinese and Japanese copies, some long enough to wrap, some
// mixing scripts; every fiftieth carries a name.
QString copiedText(qsizetype index) {
    const qsizetype team = index % 17;
    switch (index % 6) {
    case 0:
        return QStringLiteral("Copied line %1: the quarterly report for team %2 is ready.")
            .arg(index)
            .arg(team);
    case 1:
        return QStringLiteral("تقرير المبيعات الفصلي رقم %1 للفريق %2 جاهز قبل الاجتماع يوم الخميس")
            .arg(index)
            .arg(team);
    case 2:
        return QStringLiteral("דוח רבעוני מספר %1 עבור הצוות %2 מוכן לפני הפגישה").arg(index).arg(team);
    case 3:
        return QStringLiteral("第%1季度销售报告已发送给团队%2，请在周四之前审阅。").arg(index).arg(team);
    case 4:
        return QStringLiteral("四半期レポート%1をチーム%2に送りました。木曜日までに確認してください。")
            .arg(index)
            .arg(team);
    default:
        return QStringLiteral("Meeting notes %1 — ملاحظات الاجتماع للفريق %2 — the report is attached below, "
                              "with every figure the team asked for and the open questions from Thursday.")
            .arg(index)
            .arg(team);
    }
}

QList<ClipboardEntry> longHistory() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<ClipboardEntry> history; // newest first, as the file holds it
    history.reserve(historySize);
    for (qsizetype index = 0; index < historySize; ++index) {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.kind = ClipboardEntryKind::text;
        entry.text = copiedText(index);
        entry.contentHash = ClipboardContent::hash(entry.text->toUtf8());
        entry.storageBytes = entry.text->toUtf8().size();
        entry.createdAt = now.addSecs(-60 * (index + 1));
        entry.sourceApplicationName = QStringLiteral("Editor");
        if (index % 50 == 0) {
            entry.name = QStringLiteral("Named %1").arg(index);
        }
        history.append(entry);
    }
    return history;
}

QList<QUuid> idsOf(const QList<LibraryItem>& items) {
    QList<QUuid> ids;
    ids.reserve(items.size());
    for (const LibraryItem& item : items) {
        ids.append(item.id());
    }
    return ids;
}

class LongHistoryListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        harness = new testing::AppModelHarness(std::nullopt, [](const testing::TemporaryHome&) {
            {
                SettingsStore settings;
                AppSettings limits = settings.settings();
                limits.clipboardLimit = historySize;
                limits.clipboardRetentionDays = 365;
                settings.setSettings(limits);
            }
            const QDir root(*AppPaths::root());
            ASSERT_TRUE(RecordListFile<ClipboardEntry>(root.filePath(QStringLiteral("clipboard.json")))
                            .save(longHistory()));
        });
        view = new HistoryPanelView(*harness->model);
        view->resize(860, 560);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
        settle();
        // One "now" for every row painter, so that two drawings of a row can be compared
        // however long the searches take.
        now = QDateTime::currentDateTimeUtc();
        rowDelegate()->setClock([] { return now; });
    }
    static void TearDownTestSuite() {
        delete view;
        view = nullptr;
        delete harness;
        harness = nullptr;
    }

    static void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
        }
    }
    static LibraryListView* listView() { return view->listView(); }
    static LibraryListModel* listModel() { return view->listModel(); }
    static const LibraryListState& list() { return view->controller().listState(); }
    static LibraryRowDelegate* rowDelegate() {
        return qobject_cast<LibraryRowDelegate*>(listView()->itemDelegate());
    }
    static QLineEdit* field() { return view->searchField()->lineEdit(); }
    // Letter by letter, in any script, as a keyboard layout of it would send them.
    static void type(const QString& text) {
        for (const QChar letter : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(letter));
            QCoreApplication::sendEvent(field(), &press);
            QCoreApplication::sendEvent(field(), &release);
            settle();
        }
    }

    // The rows on screen: each placed right below the one before, as high as a row painter
    // that has measured nothing before finds it, and drawn as it draws it.
    static void expectRowsOnScreenAsWorkedOutAfresh(const char* context) {
        LibraryImageCache images;
        LibraryRowDelegate fresh(images);
        fresh.setClock([] { return now; });
        QStyleOptionViewItem option;
        option.initFrom(listView());
        option.font = listView()->font();
        option.widget = listView();
        const int first = listView()->indexAt(QPoint(0, 0)).row();
        ASSERT_GE(first, 0) << context;
        int shown = 0;
        for (int row = first; row < listModel()->rowCount(); ++row) {
            const QModelIndex index = listModel()->index(row);
            const QRect rect = listView()->visualRect(index);
            if (rect.top() >= listView()->viewport()->height()) {
                break;
            }
            ++shown;
            SCOPED_TRACE(::testing::Message() << context << ", row " << row);
            EXPECT_EQ(rect.height(), fresh.rowHeight(option, listModel()->contentAt(row)));
            if (row > first) {
                EXPECT_EQ(rect.top(), listView()->visualRect(listModel()->index(row - 1)).bottom() + 1);
            }
            option.rect = QRect(QPoint(0, 0), rect.size());
            const auto drawn = [&](const LibraryRowDelegate& delegate) {
                QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                QPainter painter(&image);
                delegate.paint(&painter, option, index);
                return image;
            };
            // Twice by the list's own painter: the second time from what it kept.
            const QImage firstDrawing = drawn(*rowDelegate());
            EXPECT_TRUE(firstDrawing == drawn(fresh)) << "drawn unlike a fresh row painter draws it";
            EXPECT_TRUE(drawn(*rowDelegate()) == firstDrawing) << "drawn unlike the first time";
        }
        EXPECT_GT(shown, 3) << context;
    }

    static testing::AppModelHarness* harness;
    static HistoryPanelView* view;
    static QDateTime now;
};

testing::AppModelHarness* LongHistoryListTest::harness = nullptr;
HistoryPanelView* LongHistoryListTest::view = nullptr;
QDateTime LongHistoryListTest::now;

TEST_F(LongHistoryListTest, TypingKeepsTheSelectionListsTheRankingAndDrawsTheRowsAsWorkedOutAfresh) {
    ASSERT_EQ(list().defaultItems().size(), historySize);
    ASSERT_NE(rowDelegate(), nullptr);

    struct Search {
        QString query;
        // Where the kept item is in the search's own ranking, as a share of its length.
        double keptAt;
    };
    const QList<Search> searches{
        {QStringLiteral("quarterly"), 0.9},     {QStringLiteral("تقرير"), 0.75},
        {QStringLiteral("דוח"), 0.5},           {QStringLiteral("报告"), 0.95},
        {QStringLiteral("レポート"), 0.3},      {QStringLiteral("report team"), 0.99},
        {QStringLiteral("ملاحظات notes"), 0.6}, {QStringLiteral("named 4"), 0.0},
    };
    for (const Search& search : searches) {
        const std::string context = search.query.toStdString();
        SCOPED_TRACE(context);
        LibrarySearch own;
        own.setItems(list().defaultItems());
        const QList<LibraryItem> ranking = own.filteredItems(LibraryQuery(search.query), list().scope());
        ASSERT_GT(ranking.size(), 10);
        const qsizetype keptPlace = qsizetype(search.keptAt * double(ranking.size() - 1));
        const QUuid kept = ranking.at(keptPlace).id();
        view->controller().rowClicked(kept);
        settle();

        type(search.query);

        EXPECT_EQ(idsOf(list().filteredItems()), idsOf(ranking));
        ASSERT_EQ(list().selectedID(), kept);
        ASSERT_TRUE(view->detailFrame()->item().has_value());
        EXPECT_EQ(view->detailFrame()->item()->id(), kept);
        // The selected row is the kept item's, found by a scan of the list, and on screen.
        const QList<QUuid> listed = idsOf(list().filteredItems());
        const int place = int(listed.indexOf(kept));
        ASSERT_EQ(listModel()->selectedRow(), place);
        EXPECT_GE(listModel()->rowCount(), place + 1);
        EXPECT_TRUE(
            listView()->viewport()->rect().intersects(listView()->visualRect(listModel()->index(place))));
        // A page of rows around it laid out, not the rows above it.
        EXPECT_LT(listView()->laidOutRowCount(), 60);
        expectRowsOnScreenAsWorkedOutAfresh(context.c_str());

        // One key back: the selection stays where the shorter query ranks it.
        QTest::keyClick(field(), Qt::Key_Backspace);
        settle();
        ASSERT_EQ(list().selectedID(), kept);
        EXPECT_EQ(listModel()->selectedRow(), int(idsOf(list().filteredItems()).indexOf(kept)));
        expectRowsOnScreenAsWorkedOutAfresh(context.c_str());

        // Emptied, the whole library is listed again from its newest row.
        field()->clear();
        settle();
        ASSERT_EQ(list().filteredItems().size(), historySize);
        EXPECT_EQ(listModel()->selectedRow(), 0);
        expectRowsOnScreenAsWorkedOutAfresh(context.c_str());
    }
}

} // namespace
} // namespace corvalo
