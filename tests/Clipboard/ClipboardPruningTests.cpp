// The quick prune decision against the full pass, over histories near each limit: when
// the quick one answers, the full pass must drop exactly those records and keep the rest
// in order.
#include "Clipboard/ClipboardPruning.h"

#include <gtest/gtest.h>

#include <numeric>

namespace corvalo {
namespace {

constexpr qint64 day = 86400;
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

struct Record {
    qint64 ageSeconds;
    qint64 bytes; // -1: not known
    bool marked = false;
};

using Positions = QList<qsizetype>;

struct QuickCase {
    const char* description;
    QList<Record> records; // in list order
    qint64 limit;
    qint64 retentionDays;
    qint64 budgetOverSum;                  // the budget, relative to the sum of the records' sizes
    std::optional<QList<qsizetype>> quick; // the positions that go
};

QList<ClipboardEntry> entries(const QList<Record>& records) {
    QList<ClipboardEntry> result;
    for (const Record& record : records) {
        ClipboardEntry entry;
        entry.id = QUuid::createUuid();
        entry.text = QStringLiteral("copy %1").arg(result.size());
        entry.createdAt = now.addSecs(-record.ageSeconds);
        entry.storageBytes = record.bytes;
        if (record.marked) {
            entry.name = QStringLiteral("kept");
        }
        result.append(entry);
    }
    return result;
}

AppSettings settingsFor(const QuickCase& test, const ClipboardPruning::List& list) {
    qint64 sum = 0;
    for (qsizetype index = 0; index < list.size(); ++index) {
        sum += std::max<qint64>(0, list.total(index).value_or(0));
    }
    AppSettings settings;
    settings.clipboardLimit = test.limit;
    settings.clipboardRetentionDays = test.retentionDays;
    settings.storageBudgetBytes = std::max<qint64>(1, sum + test.budgetOverSum);
    return settings;
}

// The same records reached by the changes a history goes through, each kept counter
// updated on the way.
QList<ClipboardPruning::List> waysTo(const QList<ClipboardEntry>& records) {
    QList<ClipboardPruning::List> lists;
    lists.append(ClipboardPruning::List(records));

    ClipboardPruning::List prepended;
    for (qsizetype index = records.size() - 1; index >= 0; --index) {
        prepended.prepend(records.at(index));
    }
    lists.append(prepended);

    if (records.size() >= 2) {
        // A marked record that came and went in the middle, one replaced by it and back,
        // and one moved to the top and back.
        QList<ClipboardEntry> withStranger = records;
        ClipboardEntry stranger = records.constFirst();
        stranger.createdAt = now.addSecs(60); // newer than all
        stranger.name = QStringLiteral("stranger");
        withStranger.insert(1, stranger);
        ClipboardPruning::List changed(withStranger);
        changed.removeAt(1);
        changed.replace(records.size() - 1, stranger);
        changed.replace(records.size() - 1, records.constLast());
        changed.move(records.size() - 1, 0);
        changed.move(0, records.size() - 1);
        lists.append(changed);
        // And one dropped from the top by position.
        changed.prepend(stranger);
        changed.keep([&] {
            QList<qsizetype> rest(records.size());
            std::iota(rest.begin(), rest.end(), 1);
            return rest;
        }());
        lists.append(changed);
    }
    return lists;
}

class ClipboardPruningCases : public ::testing::TestWithParam<QuickCase> {};

TEST_P(ClipboardPruningCases, QuickDecisionMatchesTheFullPass) {
    const QuickCase& test = GetParam();
    const QList<ClipboardEntry> records = entries(test.records);
    for (const ClipboardPruning::List& list : waysTo(records)) {
        ASSERT_EQ(list.size(), records.size());
        const AppSettings settings = settingsFor(test, list);
        const std::optional<QList<qsizetype>> quick = ClipboardPruning::droppedOldest(list, now, settings);
        EXPECT_EQ(quick, test.quick) << test.description;

        const ClipboardPruning::Decision full = ClipboardPruning::decide(list, now, settings);
        if (!quick) {
            continue;
        }
        QList<qsizetype> kept;
        for (qsizetype index = 0; index < records.size(); ++index) {
            if (!quick->contains(index)) {
                kept.append(index);
            }
        }
        QList<qsizetype> fullRemoved = full.pass.removed;
        std::sort(fullRemoved.begin(), fullRemoved.end());
        EXPECT_TRUE(full.unsized.isEmpty()) << test.description;
        EXPECT_EQ(full.pass.kept, kept) << test.description;
        EXPECT_EQ(fullRemoved, *quick) << test.description;
    }
}

const QList<Record> six = {{10, 100}, {20, 100}, {30, 100}, {40, 100}, {50, 100}, {60, 100}};

QList<Record> with(QList<Record> records, qsizetype index, Record record) {
    records[index] = record;
    return records;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(NearEachLimit, ClipboardPruningCases, ::testing::Values(
    QuickCase{"an empty history", {}, 5, 90, 0, Positions{}},
    QuickCase{"a count below the limit", six, 7, 90, 0, Positions{}},
    QuickCase{"a count at the limit", six, 6, 90, 0, Positions{}},
    QuickCase{"one over the limit: the oldest goes", six, 5, 90, 0, Positions{5}},
    QuickCase{"three over the limit", six, 3, 90, 0, Positions{3, 4, 5}},
    QuickCase{"a marked record escapes the count", with(six, 2, {30, 100, true}), 5, 90, 0, Positions{}},
    QuickCase{"marked oldest records: plain ones before them go",
              with(with(six, 5, {60, 100, true}), 4, {50, 100, true}), 2, 90, 0, Positions{2, 3}},
    QuickCase{"a marked record among the plain ones going",
              with(six, 4, {50, 100, true}), 3, 90, 0, Positions{3, 5}},
    QuickCase{"only marked records, over the count", {{10, 100, true}, {20, 100, true}}, 1, 90, 0,
              Positions{}},
    QuickCase{"only marked records, over the budget", {{10, 100, true}, {20, 100, true}}, 1, 90, -1,
              std::nullopt},
    QuickCase{"sizes adding up to the budget", six, 10, 90, 0, Positions{}},
    QuickCase{"sizes one byte over the budget", six, 10, 90, -1, std::nullopt},
    QuickCase{"over the budget and the count", six, 5, 90, -1, std::nullopt},
    QuickCase{"a record of unknown size", with(six, 3, {40, -1}), 10, 90, 0, std::nullopt},
    QuickCase{"the oldest record right at the age limit", with(six, 5, {day, 100}), 10, 1, 0, Positions{}},
    QuickCase{"the oldest record a second past the age limit", with(six, 5, {day + 1, 100}), 10, 1, 0,
              std::nullopt},
    QuickCase{"past the age limit and over the count", with(six, 5, {day + 1, 100}), 5, 1, 0, std::nullopt},
    QuickCase{"a marked record past the age limit stays", with(six, 5, {day + 1, 100, true}), 10, 1, 0,
              Positions{}},
    QuickCase{"a plain record past the age limit behind a marked one",
              with(with(six, 5, {day + 2, 100, true}), 4, {day + 1, 100}), 10, 1, 0, std::nullopt},
    QuickCase{"records out of order (the clock went back)", with(six, 1, {5, 100}), 10, 90, 0,
              std::nullopt},
    QuickCase{"records out of order over the limit", with(six, 4, {15, 100}), 5, 90, 0, std::nullopt},
    QuickCase{"records copied in the same millisecond", with(six, 1, {10, 100}), 5, 90, 0, Positions{5}}
));
// clang-format on

} // namespace
} // namespace corvalo
