#include "Platform/AllocatorTunables.h"
#include "support/SanitizerAllocator.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace corvalo;

namespace {

struct PeerRun {
    int exitCode = -1;
    int starts = 0;
    QString tunables;
    QString marker;
    QString cache;
};

struct PeerStart {
    std::optional<QString> userTunables;     // GLIBC_TUNABLES, absent: none
    std::optional<QString> userRestartValue; // the restart marker's variable, set by the user
    QStringList launcher;                    // what runs the peer, empty: the system itself
};

// The peer, started as the program is.
PeerRun runPeer(const PeerStart& start) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    environment.remove(QString::fromLatin1(AllocatorTunables::restartVariable));
    if (start.userTunables) {
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), *start.userTunables);
    }
    if (start.userRestartValue) {
        environment.insert(QString::fromLatin1(AllocatorTunables::restartVariable), *start.userRestartValue);
    }
    QProcess peer;
    peer.setProcessEnvironment(environment);
    const QString program = QStringLiteral(CORVALO_ALLOCATOR_TUNABLES_PEER);
    if (start.launcher.isEmpty()) {
        peer.start(program, {});
    } else {
        peer.start(start.launcher.first(), start.launcher.mid(1) << program);
    }
    EXPECT_TRUE(peer.waitForFinished(60'000));
    PeerRun run;
    run.exitCode = peer.exitCode();
    EXPECT_EQ(run.exitCode, 0) << peer.readAllStandardError().constData();
    for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text == QStringLiteral("started")) {
            ++run.starts;
        } else if (text.startsWith(QStringLiteral("tunables="))) {
            run.tunables = text.mid(9);
        } else if (text.startsWith(QStringLiteral("marker="))) {
            run.marker = text.mid(7);
        } else if (text.startsWith(QStringLiteral("cache="))) {
            run.cache = text.mid(6);
        }
    }
    return run;
}

} // namespace

// The program restarts itself once with the per-thread caches off, then hands the
// programs it starts the environment it was given; a user's own setting wins.
TEST(AllocatorTunablesTest, RunsWithoutPerThreadCachesAndRestoresTheUsersTunables) {
    struct Case {
        std::optional<QString> userTunables;
        QString tunablesAfterStart;
        QString cache;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("(none)"), QStringLiteral("off")},
        {QString(), QString(), QStringLiteral("off")},
        {QStringLiteral("glibc.malloc.check=0"), QStringLiteral("glibc.malloc.check=0"),
         QStringLiteral("off")},
        {QStringLiteral("glibc.malloc.tcache_count=7"), QStringLiteral("glibc.malloc.tcache_count=7"),
         QStringLiteral("on")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.userTunables.value_or(QStringLiteral("(none)")).toStdString());
        const PeerRun run = runPeer({testCase.userTunables, std::nullopt, {}});
        EXPECT_EQ(run.starts, 2);
        EXPECT_EQ(run.tunables, testCase.tunablesAfterStart);
        EXPECT_EQ(run.marker, QStringLiteral("(none)"));
        if (!corvalo::testing::sanitizerAllocator) {
            EXPECT_EQ(run.cache, testCase.cache);
        }
    }
}

// A variable of the marker's name that the user set (or that another process left) is
// never taken for the program's own: the program still restarts once, and the programs it
// starts see the user's value.
TEST(AllocatorTunablesTest, AUsersVariableOfTheMarkersNameIsTheUsers) {
    const QString stale = QString::fromLatin1(AllocatorTunables::restartMarker(AllocatorTunables::Restart{
        QByteArray("1.1"), QByteArray("glibc.malloc.tcache_count=7"), std::nullopt}));
    const QString values[] = {QString(), QStringLiteral("1"), QStringLiteral("=glibc.malloc.check=0"), stale};
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        const PeerRun run = runPeer({std::nullopt, value, {}});
        EXPECT_EQ(run.starts, 2);
        EXPECT_EQ(run.tunables, QStringLiteral("(none)"));
        EXPECT_EQ(run.marker, value);
        if (!corvalo::testing::sanitizerAllocator) {
            EXPECT_EQ(run.cache, QStringLiteral("off"));
        }
    }
}

// Started by the dynamic loader, or inside valgrind, the running file is not the
// program's: it starts once and runs on as it is, in the tool that started it.
TEST(AllocatorTunablesTest, StartsOnceUnderTheDynamicLoaderAndUnderValgrind) {
    const QString loader = QStringLiteral("/lib64/ld-linux-x86-64.so.2");
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    if (!QFileInfo::exists(loader) || valgrind.isEmpty()) {
        GTEST_SKIP() << "needs the x86-64 dynamic loader and valgrind (scripts/install-deps.sh)";
    }
    QList<QStringList> launchers{{loader}};
    if (!corvalo::testing::sanitizerAllocator) {
        launchers.append({valgrind, QStringLiteral("--tool=none"), QStringLiteral("-q")});
    }
    for (const QStringList& launcher : launchers) {
        SCOPED_TRACE(launcher.join(QLatin1Char(' ')).toStdString());
        const PeerRun run = runPeer({QStringLiteral("glibc.malloc.check=0"), std::nullopt, launcher});
        EXPECT_EQ(run.starts, 1);
        EXPECT_EQ(run.tunables, QStringLiteral("glibc.malloc.check=0"));
        EXPECT_EQ(run.marker, QStringLiteral("(none)"));
    }
}

TEST(AllocatorTunablesTest, TheMarkerKeepsAbsentEmptyAndSetValuesApart) {
    const std::optional<QByteArray> values[] = {
        std::nullopt, QByteArray(""), QByteArray("glibc.malloc.check=0"), QByteArray("a b:c=d - =")};
    for (const std::optional<QByteArray>& tunables : values) {
        for (const std::optional<QByteArray>& own : values) {
            const AllocatorTunables::Restart restart{QByteArray("4242.987654"), tunables, own};
            EXPECT_EQ(AllocatorTunables::restartFromMarker(AllocatorTunables::restartMarker(restart)),
                      restart);
        }
    }
    for (const char* malformed : {"", "1", "1.2 - ", "1.2 -", " - -", "1.2 =zz -", "1.2 x -", "1.2 - - -"}) {
        EXPECT_FALSE(AllocatorTunables::restartFromMarker(QByteArray(malformed))) << malformed;
    }
    EXPECT_EQ(AllocatorTunables::combined(std::nullopt), QByteArray(AllocatorTunables::programTunables));
    EXPECT_EQ(AllocatorTunables::combined(QByteArray("")), QByteArray(AllocatorTunables::programTunables));
}

TEST(AllocatorTunablesTest, TheTokenNamesThisProcessAndTheProgramFileIsItsOwn) {
    const std::optional<QByteArray> token = AllocatorTunables::processToken();
    ASSERT_TRUE(token);
    EXPECT_TRUE(token->startsWith(QByteArray::number(::getpid()) + '.'));
    EXPECT_EQ(AllocatorTunables::processToken(), token);
    // The tests' own program runs as itself.
    const std::optional<QByteArray> file = AllocatorTunables::runningProgramFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(*file)).canonicalFilePath(),
              QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
}
