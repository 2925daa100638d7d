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
                         : 4000;
    std::mt19937_64 random(61);
    // By the writer and the kind of the first damage; a second one comes with half the files.
    std::array<std::array<DamageTally, allDamageKinds>, 2> tallies{};
    // The program's records by their layout.
    std::array<DamageTally, layouts> byLayout{};
    QByteArray choices(48, '\0');
    for (int run = 0; run < runs; ++run) {
        for (char& byte : choices) {
            byte = char(random());
        }
        const Writer writer = run % 2 == 0 ? Writer::program : Writer::generator;
        const auto layout = Layout(run / 2 % layouts);
        const DamagedHistory history = damagedHistory(choices, writer, allDamageKinds, layout);
        const DamageTally tally = readDamagedHistory(history);
        tallies[std::size_t(writer)][std::size_t(history.damages.first())] += tally;
        if (writer == Writer::program) {
            byLayout[std::size_t(layout)] += tally;
        }
        SCOPED_TRACE("choices " + choices.toHex().toStdString() + " written by " + writerName(writer) + ", " +
                     layoutName(layout));
        EXPECT_EQ(tally.undamagedMisread, 0);
        EXPECT_EQ(tally.innerObjectsHandedOn, 0);
        EXPECT_EQ(tally.intactRecordsLost, 0);
        if (!history.oneLine) {
            EXPECT_EQ(tally.damagedInnerObjectsHandedOn, 0);
        }
    }
    for (std::size_t layout = 0; layout < layouts; ++layout) {
        const DamageTally& tally = byLayout[layout];
        EXPECT_GT(tally.intactRecords, 0) << layoutName(Layout(layout));
        std::printf("the program, %-15s %5lld files, %6lld intact records: %lld lost, %lld inner objects and "
                    "%lld of damaged records handed on\n",
                    layoutName(Layout(layout)), qlonglong(tally.files), qlonglong(tally.intactRecords),
                    qlonglong(tally.intactRecordsLost), qlonglong(tally.innerObjectsHandedOn),
                    qlonglong(tally.damagedInnerObjectsHandedOn));
    }
    for (const Writer writer : {Writer::program, Writer::generator}) {
        for (std::size_t kind = 0; kind < allDamageKinds; ++kind) {
            const DamageTally& tally = tallies[std::size_t(writer)][kind];
            EXPECT_GT(tally.intactRecords, 0) << writerName(writer) << ", " << damageName(Damage(kind));
            std::printf("%-13s %-18s %5lld files, %6lld intact records: %lld lost, %lld inner objects and "
                        "%lld of damaged records handed on, %lld records read whole, %lld undamaged misread, "
                        "%lld still valid JSON\n",
                        writerName(writer), damageName(Damage(kind)), qlonglong(tally.files),
                        qlonglong(tally.intactRecords), qlonglong(tally.intactRecordsLost),
                        qlonglong(tally.innerObjectsHandedOn), qlonglong(tally.damagedInnerObjectsHandedOn),
                        qlonglong(tally.recordsHandedOn), qlonglong(tally.undamagedMisread),
                        qlonglong(tally.stillValid));
        }
    }
}

// Histories in which earlier readers lost intact records (found by seeded runs of 100,000):
// every record the damage left alone is read, and nothing inside one alone.
TEST(DamagedHistoryTest, KeepsTheRecordsEarlierReadersLost) {
    struct Case {
        const char* name;
        const char* choices;
    };
    const Case cases[] = {
        {"two damages on one line: a range duplicated",
         "cfaeacea9d342ca1abfa51a98e52e8579fd1b54105b08359456fdb111e8c3e9db0db4e9f4da6c0fc00e6b27cc8540833"},
        {"two damages on one line: a range deleted",
         "e943f6e3942e4fe422887164a715bac5b27eb001a52a64b3f9aa7ddc3f1cb176b892ef421fedee8f54bce1c5229d7a85"},
        {"two damages on one line: brackets inserted",
         "9f26c14b1921d45f02884bf9282f8a0de2764464ab304097e6fc379bfe7267bc943fc60fbf982ea9d81528096d3b900e"},
        {"two damages on one line: a range zeroed",
         "6db7be54f9773aca9e7347170e0fa31cbab36d03ed5e99a7da29e37f6ed2053d665e2930a3844b18887f0a139857820d"},
        {"two damages on one line: cut short",
         "df1fc338d7f80a188a9956bf6f0fa7b515802888f4bc7faaaff98d1e0e0305971ce3144067837c622dc2e44224c99854"},
        {"one damage on one line: a range duplicated",
         "d347642d4ed0b7cc19350e1acede9ca2b70eadf9412ab9607c9fee9fc8936c77b00837af4f6308b2a9749671ede81a33"},
        {"one damage on one line: a range deleted",
         "d5db915b8847b32daa7410441cd4ab72c6ee4d387ad9cf6f62aa60dbd3f490c07e0753853cafd2979618f07cdea7a91f"},
        {"one damage in the program's layout: brackets inserted",
         "02b36bbb3c6dd7f4f4c994dfb5f1ea1e975030bccb3633f0190e97956c5e2dd1e82321bbbd1260b7da6004c32cf69ce0"},
        {"one damage in the program's layout: a range deleted",
         "e2bd73072fd232d10570dc5129e499d2a2e91044dc1a1a208081e503c3d7b4e6e383c8e236194224436a580296a4217d"},
        {"one damage in the program's layout: a range duplicated",
         "602074f4b6d2e71b3c4fa13a4e568836b393bb94ab79288fa2565d2f12423f3477a6bbae626942751692be43f9b6b442"},
        {"one damage in the program's layout: a range zeroed",
         "b8f925671816c836310b3bb1de5aeea0a63259d8997dc8e3c82a01926bb2531e167d5186586cba163ac1313912b98f0f"},
        {"two damages in the program's layout: brackets inserted",
         "34eca2f135ef140e4f891d42a3c440c486737f6d9b5fe75de184c74f285d9832c8a92488b30318d26f649958a8a55f1e"},
        {"two damages in the program's layout: a range duplicated",
         "9cf699f8dbd1c9937aa471d6804bc5e93f60f750200ed8448b6ab6b6adff412922296f37b273636c99180578b3ffa441"},
        {"two damages in the program's layout: a range deleted",
         "aade2f1f842aeea7e58afe2f6d03177b26ac7707705057006b80ac95175caf51e550f990bd9f717b41b995a7f331f98b"},
        // Where too few records were found to tell their shape, and what a broken record
        // held outnumbered them.
        {"the first record lost its text's end, the one record after it, in the program's layout",
         "c220e54f62a2d000684add01a9f496c7a56c0d5fcb0cfbab580080cd063cbabd6dde85bee3dcfd6afb56a3ffcf473523"},
        {"zeros took a text's end and the line break after it, in the program's layout",
         "02f65adca2cab4d1f8e4eddc64c08064f1710f7ca54ef66c9fb78073461bc00875ede6849bedd95e81ba52ade931c662"},
        {"zeros took a text's end, on one line",
         "314d6ed389da5e1e8a3bd891766895b130b27f2a5e336712b18ef1933cdf3af15ae7206929c67e318132e75177474d05"},
        {"a duplicated range swallowed the records after it, on one line",
         "6b61d4e8e710cd9942401c267bbe1c4ebc1c1b949ba989ba90916e89a38633a5f3cfe0e75c9f76ea19625759293d8804"},
        {"brackets inserted after a text, in the program's layout",
         "12c6ba811e23a911b154629ae145c5c7ba243a5c417132762ca9536ac2c0a1fb8fe29980aebca27dc02929785fd85947"},
        {"the first record's barcodes outnumber the records it swallowed, a later one broken too",
         "1e97e55f5d789d9937a1b3fb23ab7e1d9c91d5e537a19167c88d1818f8427f8c64f54cd287b219fe3e36874d1a6954ae"},
        {"records stand in the first record's barcode list, a later one broken too",
         "cfd8cb91592562f5e76ee173de4d62d1fd90070860b17abfc3c6393c0961ff9d562e40596a390358b4dd8352f13b65b8"},
        {"records stand in a file list that the next damage ends",
         "dd6bf09d6d7d474b610c18445327874bdab7791625897db94a2cf8414b44c250ed0303be408d070ca687ab7de5820bd1"},
        {"records stand in an entity list, a later record's file list zeroed",
         "a5bbf73be49001685540262d75bbea7edd81e675eb360e3303498d4ee03a9f679340559032ddf136ea908bbc67cf50ae"},
        {"records stand in a file list to the end, in the program's layout",
         "0a9dc5f6f9cfe6d00d68408d397d90ffa59b21b48ccc9fc22112d3f87f88aa33c84781ef5709fc06d9a9887015157b75"},
        {"a backslash before a lost range took the next record's brace",
         "cb5ba28f81491e06a452799cd317964786b563974facf588c4ce3b5472cb51facff850f2eefdcbb89a890eac5019cd31"},
        {"zeros took a path's end and a later deletion closed the records' list again",
         "f50cdeb3b8bdab75d98403875d3b5786d0d51af2863f0c11352b80983ff52d6454dde6f9fc98868c391fb82ae7547bef"},
        {"the first record lost its opening brace, in the program's layout",
         "94438406bad1b03900caf7398870b2464fd03a1dca934595768946549a31609c29aae5204bf72a9b05311b61152d5c51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DamagedHistory history =
            damagedHistory(QByteArray::fromHex(c.choices), Writer::generator, earliestDamageKinds);
        const DamageTally tally = readDamagedHistory(history);
        EXPECT_GT(tally.intactRecords, 0);
        EXPECT_EQ(tally.intactRecordsLost, 0);
        EXPECT_EQ(tally.innerObjectsHandedOn, 0);
    }
}

// Histories found by comparing readers on seeded runs of 100,000, in which a reader of ours
// lost a record that an earlier reader kept (or every reader lost), or handed on an object of
// a damaged record in the program's layout: the record is handed on as it was written, and
// in that layout nothing of a damaged one is.
TEST(DamagedHistoryTest, KeepsTheRecordsAnEarlierReaderKept) {
    struct Case {
        const char* name;
        Writer writer;
        const char* choices;
        const char* kept; // the id of the record; empty: every intact record
    };
    const Case cases[] = {
        {"cut to a record, brackets inserted: the damaged span holds many objects before the record",
         Writer::program,
         "5f1f909820564ad00f0a5cce20aa4e9d7fcf692766322874b0a6285579caddd85a88e861d72d27ffb4aac36c52e2e9be",
         ""},
        {"cut to a record, brackets inserted, a record after the damage", Writer::program,
         "a826bc44925751667337e7edfe047ea0ef6b4a1b25763c1b111e692c488d9a232aaccd627c5449bf0c61e59320b40915",
         ""},
        {"cut to a record, brackets inserted, in a longer history", Writer::program,
         "8992cb4844244eb29f99f734b7522e88f3d5905fec1e87d31691c1bf5d1ae512ed61a87630858a43e6fa42937b4a2d30",
         ""},
        {"cut to a record's opening line, which kept two spaces of the line before", Writer::generator,
         "22e602becc9a59144f3be32faf7c1cb2450a74871153a9e6944dd036c8c744ee8682cbd3bd7445fc173d0d4a213983cd",
         ""},
        {"a deletion left a barcode's brace at the records' indentation inside a record still whole",
         Writer::generator,
         "bc3ef82ef77df1bfc3aa013f9a6d7f3d31ace52a7d06acabaf41c96544e43c7a133673595cba12e219c6860cf9d03959",
         "R14"},
        {"on one line, a record swallowed by the first outnumbered by the barcodes after the next damage",
         Writer::generator,
         "21416b59b8c68ece19dbaafbbb29f3592fd40210adaf2759018eb474ebbe29970711d27805c8ae66e42882b374c669d2",
         "R1"},
        {"on one line, a record swallowed by the first, then barcodes found whole outnumbering it",
         Writer::generator,
         "8721bef304e1847707eed12852d8dc5e338ecf68d22a275010c946e7040663207f7141c905003b90491592512f95ec02",
         "R1"},
        {"on one line, a record swallowed by a text that the cut left ending in a colon", Writer::generator,
         "fbe9470adbd38c3a4723120585fa49026f58cbadafc5f3a7d9723232b332bd7158aaf8cc1e54093e30fb15f0083975f2",
         "R2"},
        {"a cut left a blank line and a barcode's closing line after a record's last member", Writer::program,
         "7effa946d25c404212a2fe16f462efd520d12a37fc9e211edc28eb05b2fe418079b1838d499b90697ebb5691986c8972",
         "31323333-3633-3136-3030-787878787878"},
        {"a deletion moved a barcode's closing line to the records' indentation inside a record",
         Writer::generator,
         "0a1419105bdc784a267df3456af2ea65863c4b123b42d9cf587f430cac9ca97b0f27e8c77fc06b3ef74aec0a2d72e5ad",
         "R6"},
        {"a cut joined a record's opening line to the text before it and a fragment put its closing "
         "brace at the line's start",
         Writer::program,
         "4a6afdd35ce2fbbe69983c109cdfe436060d70ead78680c07df248f206c344dfb068bceffa8de9c7369494f63b1a1a99",
         "31373630-3535-3436-3933-787878787878"},
        {"a duplicated range opened a barcode at the records' indentation before its first member",
         Writer::generator,
         "68b9039d51ca212000a0abeb1dadc6c1e0c065697c93f27e5c594b163987c243ced5be947a143c3b1f0ec677df93e07c",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DamagedHistory history = damagedHistory(QByteArray::fromHex(c.choices), c.writer);
        const DamageTally tally = readDamagedHistory(history);
        EXPECT_GT(tally.intactRecords, 0);
        EXPECT_EQ(tally.intactRecordsLost, 0);
        if (!history.oneLine) {
            EXPECT_EQ(tally.damagedInnerObjectsHandedOn, 0);
        }
        if (*c.kept != '\0') {
            EXPECT_TRUE(recordsHandedOnWhole(history, readWithTheProgramsReader(history.damaged))
                            .contains(QString::fromLatin1(c.kept)));
        }
    }
}
