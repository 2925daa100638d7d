#include "Platform/AllocatorTunables.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace corvalo;

namespace {

struct PeerRun {
    QString tunables;
    QString marker;
    QString cache;
};

// The peer, started as the program is, with the user's GLIBC_TUNABLES (absent: none).
PeerRun runPeer(const std::optional<QString>& userTunables) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    environment.remove(QString::fromLatin1(AllocatorTunables::userTunablesVariable));
    if (userTunables) {
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), *userTunables);
    }
    QProcess peer;
    peer.setProcessEnvironment(environment);
    peer.start(QStringLiteral(CORVALO_ALLOCATOR_TUNABLES_PEER), {});
    EXPECT_TRUE(peer.waitForFinished(10'000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().constData();
    PeerRun run;
    for (const QByteArray& line : peer.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QStringLiteral("tunables="))) {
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
        const PeerRun run = runPeer(testCase.userTunables);
        EXPECT_EQ(run.tunables, testCase.tunablesAfterStart);
        EXPECT_EQ(run.marker, QStringLiteral("(none)"));
        EXPECT_EQ(run.cache, testCase.cache);
    }
}

TEST(AllocatorTunablesTest, TheMarkerKeepsAbsentEmptyAndSetTunablesApart) {
    const std::optional<QByteArray> values[] = {std::nullopt, QByteArray(""),
                                                QByteArray("glibc.malloc.check=0")};
    for (const std::optional<QByteArray>& value : values) {
        EXPECT_EQ(AllocatorTunables::userTunablesFromMarker(AllocatorTunables::userTunablesMarker(value)),
                  value);
    }
    EXPECT_EQ(AllocatorTunables::combined(std::nullopt), QByteArray(AllocatorTunables::programTunables));
    EXPECT_EQ(AllocatorTunables::combined(QByteArray("")), QByteArray(AllocatorTunables::programTunables));
}
