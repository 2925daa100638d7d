// The damaged-history check of the fuzz target, on a few thousand seeded random histories
// in every test run: random damage to a history, laid out as the program writes it or on
// one line, costs only the records it touched. CORVALO_DAMAGED_HISTORIES sets how many
// (a longer run, by hand).
#include "DamagedHistory.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace corvalo::fuzz;

TEST(DamagedHistoryTest, RandomDamageCostsOnlyTheRecordsItTouched) {
    const int runs = qEnvironmentVariableIsSet("CORVALO_DAMAGED_HISTORIES")
                         ? qEnvironmentVariableIntValue("CORVALO_DAMAGED_HISTORIES")
                         : 3000;
    std::mt19937_64 random(61);
    // By the kind of the first damage; a second one comes with half the files.
    std::array<DamageTally, damageKinds> tallies{};
    QByteArray choices(48, '\0');
    for (int run = 0; run < runs; ++run) {
        for (char& byte : choices) {
            byte = char(random());
        }
        const DamagedHistory history = damagedHistory(choices);
        const DamageTally tally = readDamagedHistory(history);
        tallies[std::size_t(history.damages.first())] += tally;
        SCOPED_TRACE("choices " + choices.toHex().toStdString());
        EXPECT_EQ(tally.undamagedMisread, 0);
        EXPECT_EQ(tally.innerObjectsHandedOn, 0);
        // A second damage can still hide records here and there (the fuzz target finds
        // them); one damage, not.
        if (history.damages.size() == 1) {
            EXPECT_EQ(tally.intactRecordsLost, 0);
        }
    }
    for (std::size_t kind = 0; kind < damageKinds; ++kind) {
        const DamageTally& tally = tallies[kind];
        std::printf("%-18s %6lld files, %7lld intact records: %lld lost, %lld inner objects handed on, "
                    "%lld undamaged misread, %lld still valid JSON\n",
                    damageName(Damage(kind)), qlonglong(tally.files), qlonglong(tally.intactRecords),
                    qlonglong(tally.intactRecordsLost), qlonglong(tally.innerObjectsHandedOn),
                    qlonglong(tally.undamagedMisread), qlonglong(tally.stillValid));
    }
}
