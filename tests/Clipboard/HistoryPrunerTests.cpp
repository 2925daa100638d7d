#include "Clipboard/HistoryPruner.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <limits>

namespace corvalo {
namespace {

constexpr qint64 day = 86400;
constexpr qint64 unlimited = std::numeric_limits<qint64>::max();

struct Item {
    QString label;
    qint64 ageSeconds; // before "now"
    qint64 bytes;
    bool exempt = false;
};

struct PruneCase {
    const char* description;
    QList<Item> items; // in list order
    qint64 maxCount;
    std::optional<qint64> retentionDays; // none: a retention that could not be read
    qint64 byteBudget;
    QStringList kept;
    QStringList removed;
};

QStringList labels(const QList<Item>& items) {
    QStringList result;
    for (const Item& item : items) {
        result.append(item.label);
    }
    return result;
}

PruneResult<Item> prune(const PruneCase& test) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    return HistoryPruner::retained(
        test.items, now, test.maxCount, HistoryPruner::maximumAge(test.retentionDays, 365), test.byteBudget,
        [&](const Item& item) { return now.addSecs(-item.ageSeconds).toMSecsSinceEpoch(); },
        [](const Item& item) { return item.bytes; }, [](const Item& item) { return item.exempt; });
}

class HistoryPrunerCases : public ::testing::TestWithParam<PruneCase> {};

TEST_P(HistoryPrunerCases, KeepsAndRemovesTheExpectedItems) {
    const PruneCase& test = GetParam();
    const PruneResult<Item> result = prune(test);
    EXPECT_EQ(labels(result.kept), test.kept) << test.description;
    EXPECT_EQ(labels(result.removed), test.removed) << test.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Limits, HistoryPrunerCases, ::testing::Values(
    PruneCase{"a count limit keeps the newest plain items",
              {{"a", 1, 1}, {"b", 2, 1}, {"c", 3, 1}, {"d", 4, 1}, {"e", 5, 1}}, 3, 90, unlimited,
              {"a", "b", "c"}, {"d", "e"}},
    PruneCase{"named items do not count towards the limit",
              {{"p1", 1, 1}, {"n1", 2, 1, true}, {"p2", 3, 1}, {"n2", 4, 1, true}, {"p3", 5, 1},
               {"n3", 6, 1, true}, {"p4", 7, 1}, {"n4", 8, 1, true}, {"p5", 9, 1}, {"n5", 10, 1, true}},
              3, 90, unlimited,
              {"p1", "n1", "p2", "n2", "p3", "n3", "n4", "n5"}, {"p4", "p5"}},
    PruneCase{"the age cutoff is inclusive and exempt items ignore it",
              {{"edge", 7 * day, 1}, {"old", 7 * day + 1, 1}, {"named", 400 * day, 1, true}}, 10, 7, unlimited,
              {"edge", "named"}, {"old"}},
    PruneCase{"the newest item is kept even when it alone exceeds the budget",
              {{"big", 1, 150}, {"s1", 2, 10}, {"s2", 3, 10}}, 10, 90, 100,
              {"big"}, {"s1", "s2"}},
    PruneCase{"once an item does not fit, no older item is kept however small",
              {{"a", 1, 10}, {"b", 2, 95}, {"c", 3, 5}}, 10, 90, 100,
              {"a"}, {"b", "c"}},
    PruneCase{"a named item that does not fit exhausts the budget for everything older",
              {{"plain", 1, 60}, {"named", 2, 50, true}, {"tiny", 3, 1}}, 10, 90, 100,
              {"plain"}, {"named", "tiny"}},
    PruneCase{"the budget goes to exempt items before newer plain ones",
              {{"p1", 1, 10}, {"p2", 2, 60}, {"named", 3, 40, true}}, 10, 90, 100,
              {"p1", "named"}, {"p2"}},
    PruneCase{"a limit of zero keeps only exempt items, not even the newest plain one",
              {{"p1", 1, 1}, {"n1", 2, 1, true}, {"p2", 3, 1}}, 0, 90, unlimited,
              {"n1"}, {"p1", "p2"}},
    PruneCase{"with a limit of zero, the newest exempt item is kept even when it alone exceeds the budget",
              {{"p1", 1, 1}, {"n1", 2, 50, true}, {"n2", 3, 1, true}}, 0, 90, 10,
              {"n1"}, {"p1", "n2"}},
    PruneCase{"a size below zero counts as nothing, not as room for older items",
              {{"a", 1, 60}, {"negative", 2, -100}, {"b", 3, 50}}, 10, 90, 100,
              {"a", "negative"}, {"b"}},
    PruneCase{"the newest item's size below zero counts as nothing",
              {{"negative", 1, -100}, {"a", 2, 60}, {"b", 3, 50}}, 10, 90, 100,
              {"negative", "a"}, {"b"}},
    PruneCase{"a negative budget keeps only the newest",
              {{"a", 1, 1}, {"b", 2, 1, true}}, 10, 90, -1,
              {"a"}, {"b"}},
    PruneCase{"expired items come first among the removed, in input order",
              {{"old1", 200 * day, 1}, {"new", 1, 1}, {"old2", 100 * day, 1}, {"over", 2, 1}}, 1, 90, unlimited,
              {"new"}, {"old1", "old2", "over"}},
    PruneCase{"an out-of-order list comes back newest first, equal dates in input order",
              {{"c", 30, 1}, {"a", 10, 1}, {"b1", 20, 1}, {"b2", 20, 1}}, 10, 90, unlimited,
              {"a", "b1", "b2", "c"}, {}},
    PruneCase{"an empty history stays empty", {}, 10, 90, unlimited, {}, {}},
    PruneCase{"without a retention nothing is too old",
              {{"new", 10, 1}, {"ancient", 4000 * 86400LL, 1}}, unlimited, std::nullopt, unlimited,
              {"new", "ancient"}, {}}));
// clang-format on

TEST(HistoryPruner, ClampsRetentionToItsRange) {
    EXPECT_EQ(HistoryPruner::maximumAge(0, 365), 1 * 86400.0);
    EXPECT_EQ(HistoryPruner::maximumAge(-5, 365), 1 * 86400.0);
    EXPECT_EQ(HistoryPruner::maximumAge(400, 365), 365 * 86400.0);
    EXPECT_EQ(HistoryPruner::maximumAge(365, 90), 90 * 86400.0);
    EXPECT_EQ(HistoryPruner::maximumAge(30, 90), 30 * 86400.0);
}

// A count below one leaves the decision to the full pass: no count of items to drop is
// worked out from it.
TEST(HistoryPruner, TheQuickDecisionRefusesACountBelowOne) {
    HistoryPruner::Summary history;
    history.count = 3;
    history.newestFirst = true;
    history.totalBytes = 3;
    const auto never = [](qsizetype) { return false; };
    const auto recent = [](qsizetype) { return std::numeric_limits<qint64>::max(); };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    EXPECT_EQ(HistoryPruner::droppedOldest(history, now, 2, 86400.0, 10, never, recent),
              std::optional<QList<qsizetype>>(QList<qsizetype>{2}));
    EXPECT_EQ(HistoryPruner::droppedOldest(history, now, std::numeric_limits<qint64>::min(), 86400.0, 10,
                                           never, recent),
              std::nullopt);
}

TEST(HistoryPruner, SumsThatOverflowDoNotFit) {
    const PruneCase test{"", {{"a", 1, unlimited}, {"b", 2, 1, true}}, 10, 90, unlimited, {}, {}};
    const PruneResult<Item> result = prune(test);
    EXPECT_EQ(labels(result.kept), QStringList{"a"});
    EXPECT_EQ(labels(result.removed), QStringList{"b"});
}

} // namespace
} // namespace corvalo
