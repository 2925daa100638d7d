// Copies the histories cannot keep, on a real full disk and a real read-only folder: each
// one is said, as a toast and in the log; a list that cannot be saved keeps the copy in
// memory as its notice says, and saves it once there is room; an image folder that cannot
// be written is named when the program starts.
#include "AppModelHarness.h"
#include "RecordingPanelCoordinator.h"

#include "Capture/ScreenshotStore.h"
#include "Clipboard/ClipboardContent.h"
#include "Persistence/RecordListFile.h"
#include "Persistence/SettingsStore.h"
#include "support/SmallFileSystems.h"
#include "support/StoreFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <unistd.h>

namespace corvalo {
namespace {

using testing::AppModelHarness;
using testing::ReadOnlyFolder;
using testing::RecordingPanelCoordinator;
using testing::SmallFileSystem;
using testing::TemporaryHome;

// A PNG of noise, which does not compress: about 3 bytes a pixel.
QByteArray noisePNG(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, random.generate() | 0xff000000u);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString systemMessage(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// What the program writes to standard error (its log) while this lives.
class LogLines {
public:
    LogLines() {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~LogLines() { restore(); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList lines() {
        std::fflush(stderr);
        return QString::fromUtf8(testing::readFile(m_file.fileName())).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

class UnkeptCopies : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    // Starts the program's model in a fresh home; `beforeLaunch` prepares the data folder
    // (its mounts included).
    void start(const std::function<void(const TemporaryHome&)>& beforeLaunch) {
        harness = std::make_unique<AppModelHarness>(std::nullopt, beforeLaunch);
        model().setPanelCoordinator(&panels);
        model().start();
        model().clipboardStore().waitForSaves();
    }
    // The model first, then what was mounted under its home, then the home.
    void stop() {
        if (harness) {
            harness->model.reset();
        }
        readOnly.reset();
        disk.reset();
        harness.reset();
        panels.toasts.clear();
    }
    // Fails when the mount failed; skips the test when the machine allows no mount at all.
    template <typename M> void expectMounted(const std::optional<M>& mount) {
        ASSERT_TRUE(mount);
        if (mount->notPermitted()) {
            GTEST_SKIP() << "no mount namespace here (" << mount->error().toStdString()
                         << "): run the suite through ctest, as root or with unprivileged user namespaces";
        }
        ASSERT_TRUE(mount->mounted()) << mount->error().toStdString();
    }

    AppModel& model() { return *harness->model; }
    ClipboardStore& store() { return model().clipboardStore(); }
    QString dataFolder() const { return harness->home.dataFolder(); }
    QString clipboardFolder() const { return QDir(dataFolder()).filePath(QStringLiteral("Clipboard")); }

    void copyImage(const QByteArray& png) {
        harness->pasteboard.simulateCopy({{QStringLiteral("public.png"), png}});
        model().clipboardController().poll();
    }
    void copyText(const QString& text) { harness->copyFromAnotherApplication(text); }

    QStringList toastMessages() const {
        QStringList messages;
        for (const auto& toast : panels.toasts) {
            messages.append(toast.message);
        }
        return messages;
    }
    // The records of clipboard.json on disk, newest first, by id.
    QList<QUuid> savedIDs() {
        store().waitForSaves();
        QList<QUuid> ids;
        const auto entries =
            RecordListFile<ClipboardEntry>(QDir(dataFolder()).filePath(QStringLiteral("clipboard.json")))
                .readStrict();
        if (entries) {
            for (const ClipboardEntry& entry : *entries) {
                ids.append(entry.id);
            }
        }
        return ids;
    }
    QList<QUuid> idsInMemory() {
        QList<QUuid> ids;
        for (const ClipboardEntry& entry : store().entries()) {
            ids.append(entry.id);
        }
        return ids;
    }
    QStringList imageFiles() const { return QDir(clipboardFolder()).entryList(QDir::Files | QDir::Hidden); }

    // Each toast is a log line too, word for word.
    void expectEveryToastLogged() {
        for (const QString& message : toastMessages()) {
            EXPECT_TRUE(log.lines().contains(QStringLiteral("corvalo: ") + message)) << message.toStdString();
        }
    }

    LogLines log;
    RecordingPanelCoordinator panels;
    std::optional<SmallFileSystem> disk;
    std::optional<ReadOnlyFolder> readOnly;
    std::unique_ptr<AppModelHarness> harness;
};

// An image with no room for its file: said, not kept; a text copied next is still saved.
TEST_F(UnkeptCopies, AnImageWithoutRoomForItsFileIsSaidAndTheHistoryGoesOn) {
    start([this](const TemporaryHome& home) { disk.emplace(home.dataFolder(), 512 * 1024); });
    ASSERT_NO_FATAL_FAILURE(expectMounted(disk));
    if (IsSkipped()) {
        return;
    }
    copyText(QStringLiteral("a text before"));

    copyImage(noisePNG(500, 400, 1)); // about 600 KB
    EXPECT_EQ(
        toastMessages().value(0),
        QStringLiteral("The copied image was not kept in the history (~/.local/share/org.corvalo.Corvalo/"
                       "Clipboard: %1).")
            .arg(systemMessage(ENOSPC)));
    ASSERT_EQ(store().entries().size(), 1);
    EXPECT_EQ(store().entries().first().kind, ClipboardEntryKind::text);
    EXPECT_TRUE(imageFiles().isEmpty()) << imageFiles().join(u' ').toStdString();

    copyText(QStringLiteral("a text after"));
    EXPECT_EQ(savedIDs(), idsInMemory());
    EXPECT_EQ(store().entries().size(), 2);
    EXPECT_EQ(panels.toasts.size(), 1) << "the texts were kept without a word";
}

// Room for the image's file, none for the list that names it: the copy stays in memory
// with its file, as the notice of the failed save says, and the next save once there is
// room again writes it.
TEST_F(UnkeptCopies, AnImageWhoseListCannotBeSavedIsKeptAndSavedOnceThereIsRoom) {
    QList<ClipboardEntry> history;
    start([&](const TemporaryHome& home) {
        disk.emplace(home.dataFolder(), 1024 * 1024);
        if (!disk->mounted()) {
            return;
        }
        // A history whose list takes far more than the image.
        for (int i = 0; i < 300; ++i) {
            ClipboardEntry entry;
            entry.id = QUuid::createUuid();
            entry.kind = ClipboardEntryKind::text;
            const QString text = QStringLiteral("older copy %1 ").arg(i).repeated(30);
            entry.contentHash = ClipboardContent::hash(text.toUtf8());
            entry.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 - i);
            entry.text = text;
            entry.storageBytes = text.toUtf8().size();
            history.append(entry);
        }
        ASSERT_TRUE(
            RecordListFile<ClipboardEntry>(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json")))
                .save(history));
    });
    ASSERT_NO_FATAL_FAILURE(expectMounted(disk));
    if (IsSkipped()) {
        return;
    }
    const QList<QUuid> savedBefore = savedIDs();
    ASSERT_EQ(savedBefore.size(), 300);

    const QByteArray png = noisePNG(60, 60, 2); // about 11 KB; the list is over 100 KB
    const qint64 pageBytes = 4096;
    const qint64 room = (png.size() + pageBytes - 1) / pageBytes * pageBytes + 2 * pageBytes;
    const QString fillerOnDisk = QDir(dataFolder()).filePath(QStringLiteral("filler"));
    ASSERT_TRUE(
        testing::writeFile(fillerOnDisk, QByteArray(SmallFileSystem::freeBytes(dataFolder()) - room, 'f')));

    copyImage(png);
    store().waitForSaves();
    ASSERT_EQ(toastMessages().size(), 1);
    EXPECT_TRUE(
        toastMessages().first().startsWith(QStringLiteral("The clipboard history could not be saved (")))
        << toastMessages().first().toStdString();
    EXPECT_TRUE(toastMessages().first().contains(systemMessage(ENOSPC)))
        << toastMessages().first().toStdString();
    EXPECT_TRUE(toastMessages().first().endsWith(QStringLiteral("It is kept until Corvalo quits.")));
    // Kept, as said: the record in the history, its file in the folder.
    ASSERT_EQ(store().entries().first().kind, ClipboardEntryKind::image);
    const ClipboardEntry image = store().entries().first();
    EXPECT_EQ(imageFiles(), QStringList{*image.imageFilename});
    EXPECT_EQ(testing::readFile(QDir(clipboardFolder()).filePath(*image.imageFilename)), png);
    EXPECT_EQ(savedIDs(), savedBefore) << "the file keeps its last saved list";

    ASSERT_TRUE(QFile::remove(fillerOnDisk));
    copyText(QStringLiteral("copied once there is room again"));
    const QList<QUuid> saved = savedIDs();
    EXPECT_EQ(saved, idsInMemory());
    EXPECT_EQ(saved.mid(0, 2).last(), image.id);
    EXPECT_EQ(imageFiles(), QStringList{*image.imageFilename});
}

// A copy larger than the budget is said too, in the display language's words.
TEST_F(UnkeptCopies, ACopyOverTheBudgetIsSaid) {
    start({});
    AppSettings settings = model().settingsStore().settings();
    settings.storageBudgetBytes = 1024;
    model().settingsStore().setSettings(settings);

    copyText(QString(2048, u'x'));
    EXPECT_EQ(toastMessages(),
              QStringList{QStringLiteral("This copy was not kept in the history: it is larger than "
                                         "the history storage budget.")});
    EXPECT_TRUE(store().entries().isEmpty());
    copyText(QStringLiteral("small"));
    EXPECT_EQ(panels.toasts.size(), 1);
}

// A read-only image folder (a read-only mount) is named at start; every image copied
// while it stays so is said, and the rest of the history is saved as ever.
TEST_F(UnkeptCopies, AnImageFolderThatCannotBeWrittenIsNamedAtStart) {
    const struct {
        const char* folder;
        const char* notice;
    } cases[] = {
        {"Clipboard",
         "~/.local/share/org.corvalo.Corvalo/Clipboard cannot be written (%1), so copied images are "
         "not kept."},
        {"Screenshots",
         "~/.local/share/org.corvalo.Corvalo/Screenshots cannot be written (%1), so screenshots "
         "are not kept."},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.folder);
        const QString name = QString::fromLatin1(testCase.folder);
        start([&](const TemporaryHome& home) {
            const QString folder = QDir(home.dataFolder()).filePath(name);
            ASSERT_TRUE(QDir().mkpath(folder));
            readOnly.emplace(folder);
        });
        ASSERT_NO_FATAL_FAILURE(expectMounted(readOnly));
        if (IsSkipped()) {
            return;
        }
        ASSERT_EQ(toastMessages().size(), 1);
        EXPECT_EQ(toastMessages().first(), QString::fromUtf8(testCase.notice).arg(systemMessage(EROFS)));

        copyImage(noisePNG(20, 20, 3));
        copyText(QStringLiteral("a text"));
        EXPECT_EQ(savedIDs(), idsInMemory());
        if (name == QStringLiteral("Clipboard")) {
            EXPECT_EQ(toastMessages().value(1),
                      QStringLiteral("The copied image was not kept in the history (~/.local/share/"
                                     "org.corvalo.Corvalo/Clipboard: %1).")
                          .arg(systemMessage(EROFS)));
            EXPECT_EQ(store().entries().size(), 1);
        } else {
            EXPECT_EQ(toastMessages().size(), 1) << "the image was kept";
            EXPECT_EQ(store().entries().size(), 2);
            // A screenshot cannot be kept: said with the reason, in the log too.
            const QByteArray png = noisePNG(20, 20, 4);
            const auto shown = model().presentScreenshot(
                ScreenshotCapturePayload(QImage::fromData(png), png, QRect(0, 0, 20, 20)));
            ASSERT_FALSE(shown);
            EXPECT_EQ(shown.error(), QStringLiteral("The screenshot could not be saved (~/.local/share/"
                                                    "org.corvalo.Corvalo/Screenshots: %1).")
                                         .arg(systemMessage(EROFS)));
            EXPECT_TRUE(log.lines().contains(QStringLiteral("corvalo: ") + shown.error()));
            EXPECT_TRUE(model().screenshotStore().entries().isEmpty());
        }
        expectEveryToastLogged();
        stop();
    }
}

// A run whose clipboard list cannot be written (something else stands at its name) says
// so at start, and says every image it cannot keep: no file would ever name its PNG.
// Texts are listed for the run.
TEST_F(UnkeptCopies, AnImageCopiedInARunThatDoesNotSaveIsSaid) {
    start([](const TemporaryHome& home) {
        ASSERT_TRUE(QDir().mkpath(QDir(home.dataFolder()).filePath(QStringLiteral("clipboard.json"))));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels.toasts.isEmpty(); }, 10000));
    EXPECT_TRUE(toastMessages().first().startsWith(QStringLiteral("Copies are not saved in this run: ")))
        << toastMessages().first().toStdString();

    copyImage(noisePNG(20, 20, 5));
    copyText(QStringLiteral("a text"));
    EXPECT_EQ(toastMessages().mid(1),
              QStringList{QStringLiteral(
                  "The copied image was not kept in the history: copies are not saved in this run.")});
    ASSERT_EQ(store().entries().size(), 1);
    EXPECT_EQ(store().entries().first().kind, ClipboardEntryKind::text);
    EXPECT_TRUE(imageFiles().isEmpty()) << imageFiles().join(u' ').toStdString();
    expectEveryToastLogged();
}

// Room for the screenshot's PNG, none for the list that names it: the screenshot stays in
// memory with its PNG, as the notice of the failed save says, and the list is saved at
// quit once there is room.
TEST_F(UnkeptCopies, AScreenshotWhoseListCannotBeSavedIsKeptAndSavedAtQuit) {
    const QString listName = QStringLiteral("screenshots.json");
    start([&](const TemporaryHome& home) {
        disk.emplace(home.dataFolder(), 1024 * 1024);
        if (!disk->mounted()) {
            return;
        }
        // A list that takes far more than the screenshot: recognised text counts for nothing.
        QList<ScreenshotEntry> history;
        for (int i = 0; i < 20; ++i) {
            ScreenshotEntry entry;
            entry.id = QUuid::createUuid();
            entry.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 - i);
            entry.imageFilename = ScreenshotEntry::imageFilenameFor(entry.id);
            entry.pixelWidth = entry.pixelHeight = 10;
            entry.recognizedText = QStringLiteral("recognised words %1 ").arg(i).repeated(300);
            history.append(entry);
        }
        ASSERT_TRUE(
            RecordListFile<ScreenshotEntry>(QDir(home.dataFolder()).filePath(listName)).save(history));
    });
    ASSERT_NO_FATAL_FAILURE(expectMounted(disk));
    if (IsSkipped()) {
        return;
    }
    const auto savedIDs = [&] {
        QList<QUuid> ids;
        const auto entries =
            RecordListFile<ScreenshotEntry>(QDir(dataFolder()).filePath(listName)).readStrict();
        if (entries) {
            for (const ScreenshotEntry& entry : *entries) {
                ids.append(entry.id);
            }
        }
        return ids;
    };
    const QList<QUuid> savedBefore = savedIDs();
    ASSERT_EQ(savedBefore.size(), 20);

    const QByteArray png = noisePNG(60, 60, 6);
    const qint64 pageBytes = 4096;
    const qint64 room = (png.size() + pageBytes - 1) / pageBytes * pageBytes + 2 * pageBytes;
    const QString fillerOnDisk = QDir(dataFolder()).filePath(QStringLiteral("filler"));
    ASSERT_TRUE(
        testing::writeFile(fillerOnDisk, QByteArray(SmallFileSystem::freeBytes(dataFolder()) - room, 'f')));

    const auto shown =
        model().presentScreenshot(ScreenshotCapturePayload(QImage::fromData(png), png, QRect(0, 0, 60, 60)));
    ASSERT_TRUE(shown);
    ASSERT_EQ(toastMessages().size(), 1);
    EXPECT_TRUE(
        toastMessages().first().startsWith(QStringLiteral("The screenshot history could not be saved (")))
        << toastMessages().first().toStdString();
    EXPECT_TRUE(toastMessages().first().endsWith(QStringLiteral("It is kept until Corvalo quits.")));
    EXPECT_TRUE(toastMessages().first().contains(systemMessage(ENOSPC)))
        << toastMessages().first().toStdString();
    expectEveryToastLogged();
    const ScreenshotEntry screenshot = model().screenshotStore().entries().first();
    EXPECT_EQ(testing::readFile(
                  QDir(dataFolder()).filePath(QStringLiteral("Screenshots/") + screenshot.imageFilename)),
              png);
    EXPECT_EQ(savedIDs(), savedBefore) << "the file keeps its last saved list";

    ASSERT_TRUE(QFile::remove(fillerOnDisk));
    harness->model.reset(); // quits
    EXPECT_EQ(savedIDs().value(0), screenshot.id);
    EXPECT_EQ(savedIDs().size(), 21);
}

// Something kept aside beside a history that cannot be read at all may name any image: the
// start says, once, that no image of that history is deleted meanwhile, and why.
TEST_F(UnkeptCopies, AKeptCopyThatCannotBeReadIsSaidOnceAtStart) {
    start([](const TemporaryHome& home) {
        ASSERT_TRUE(
            QDir().mkpath(QDir(home.dataFolder())
                              .filePath(QStringLiteral("screenshots.unreadable-2026-01-01-000000.json"))));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panels.toasts.isEmpty(); }, 10000));
    copyText(QStringLiteral("a text"));
    ASSERT_EQ(toastMessages().size(), 1) << toastMessages().join(u'|').toStdString();
    EXPECT_TRUE(toastMessages().first().startsWith(QStringLiteral(
        "No image is deleted from a history while what is kept aside beside it cannot be read: "
        "~/.local/share/org.corvalo.Corvalo/screenshots.unreadable-2026-01-01-000000.json")))
        << toastMessages().first().toStdString();
    expectEveryToastLogged();
}

} // namespace
} // namespace corvalo
