// The real program with its image folder on a read-only mount: the start names the
// folder, every image copied is said in the log as it is dropped, and texts are saved
// as ever.
#include "CorvaloProcess.h"
#include "SeriesClipboardOwner.h"

#include "Models/ClipboardEntry.h"
#include "Persistence/RecordListFile.h"
#include "support/SmallFileSystems.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace corvalo {
namespace {

using testing::waitFor;

TEST(CorvaloUnkeptCopies, ImagesCopiedIntoAReadOnlyImageFolderAreSaidAndTextsAreSaved) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"))
        << "needs an X display with a window manager: scripts/test-desktop.sh x11-wm ...";
    testing::TemporaryHome home;
    ASSERT_TRUE(testing::skipTheTutorial(home.dataFolder()));
    const QString images = QDir(home.dataFolder()).filePath(QStringLiteral("Clipboard"));
    ASSERT_TRUE(QDir().mkpath(images));
    const testing::ReadOnlyFolder readOnly(images);
    if (readOnly.notPermitted()) {
        GTEST_SKIP() << "no mount namespace here (" << readOnly.error().toStdString()
                     << "): run the suite through ctest, as root or with unprivileged user namespaces";
    }
    ASSERT_TRUE(readOnly.mounted()) << readOnly.error().toStdString();
    testing::SeriesClipboardOwner owner(QStringLiteral(CORVALO_CLIPBOARD_PEER));
    ASSERT_TRUE(owner.waitForLine("ready", 10000));

    QProcess corvalo;
    ASSERT_TRUE(testing::startLogged(corvalo, home.path(), QStringLiteral("run")));
    QByteArray log;
    const QByteArray readOnlyReason = std::strerror(EROFS);
    EXPECT_TRUE(testing::waitForErrorOutput(
        corvalo, log,
        "corvalo: ~/.local/share/org.corvalo.Corvalo/Clipboard cannot be written (" + readOnlyReason +
            "), so copied images are not kept.\n",
        30000))
        << log.toStdString();

    ASSERT_TRUE(owner.copy("image 11", 1));
    EXPECT_TRUE(testing::waitForErrorOutput(corvalo, log,
                                            "corvalo: The copied image was not kept in the history "
                                            "(~/.local/share/org.corvalo.Corvalo/Clipboard: " +
                                                readOnlyReason + ").\n",
                                            20000))
        << log.toStdString();
    ASSERT_TRUE(owner.copy("text kept all the same", 2));
    const QString history = QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json"));
    const bool saved = waitFor(
        [&] {
            const auto entries = RecordListFile<ClipboardEntry>(history).readStrict();
            return entries && entries->size() == 1 &&
                   entries->first().text == QStringLiteral("kept all the same");
        },
        20000);
    EXPECT_TRUE(saved);

    corvalo.terminate();
    ASSERT_TRUE(corvalo.waitForFinished(20000));
    EXPECT_EQ(corvalo.exitCode(), 0);
}

} // namespace
} // namespace corvalo
