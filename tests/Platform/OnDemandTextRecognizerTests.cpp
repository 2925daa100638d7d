// The program's own road to the text recognition engine: the module it loads the first
// time an image is read. This executable links no part of the engine.
#include "Platform/OnDemandTextRecognizer.h"
#include "Platform/TextRecognitionModule.h"

#include "support/RecognitionImages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

#include <optional>
#include <thread>

#include <gtest/gtest.h>

namespace corvalo {
namespace {

using corvalo::testing::screenFont;
using corvalo::testing::textImage;

const QString moduleName = QLatin1String(textRecognitionModuleFileName);
const QString engineLibrary = QStringLiteral("libtesseract.so");

// Whether a file whose name contains `name` is mapped into this process.
bool isMapped(const QString& name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read /proc/self/maps";
        return false;
    }
    return QString::fromLocal8Bit(maps.readAll()).contains(QLatin1Char('/') + name);
}

// The warnings logged while it is alive; recognitions log from worker threads.
class WarningLines {
public:
    WarningLines() { m_previous = qInstallMessageHandler(&WarningLines::take); }
    ~WarningLines() { qInstallMessageHandler(m_previous); }
    static QStringList taken() {
        const QMutexLocker locked(&mutex());
        return std::exchange(lines(), {});
    }

private:
    static QMutex& mutex() {
        static QMutex guard;
        return guard;
    }
    static QStringList& lines() {
        static QStringList heard;
        return heard;
    }
    static void take(QtMsgType, const QMessageLogContext&, const QString& message) {
        const QMutexLocker locked(&mutex());
        lines().append(message);
    }
    QtMessageHandler m_previous = nullptr;
};

TEST(OnDemandTextRecognizer, TheEngineIsMappedOnlyOnceAnImageIsReadAndComesFromBesideTheProgram) {
    ASSERT_FALSE(isMapped(engineLibrary)) << "this executable must not link the engine";
    EXPECT_EQ(OnDemandTextRecognizer::defaultModulePath(),
              QDir(QCoreApplication::applicationDirPath()).filePath(moduleName));

    // The settings window's questions and the idle timer's release load nothing.
    OnDemandTextRecognizer recognizer;
    EXPECT_TRUE(recognizer.installedLanguageIdentifiers().contains(QStringLiteral("en-US")));
    EXPECT_EQ(recognizer.missingLanguagePackages({QStringLiteral("en-US"), QStringLiteral("tlh")}),
              (QList<std::pair<QString, QString>>{}));
    recognizer.releaseIdleEngines();
    EXPECT_FALSE(isMapped(engineLibrary));
    EXPECT_FALSE(isMapped(moduleName));

    // Two first recognitions at once: one loads the module, the other waits for it.
    const QString line = QStringLiteral("The quick brown fox jumps over the lazy dog.");
    const QImage image = textImage({line}, screenFont(16), 520, 70, 20, 40);
    std::optional<Expected<OCRResult, OCRError>> reads[2];
    std::thread first([&] {
        reads[0] = recognizer.recognize(image, {{QStringLiteral("en-US")}, std::nullopt});
    });
    std::thread second([&] {
        reads[1] = recognizer.recognize(image, {{QStringLiteral("en-US")}, std::nullopt});
    });
    first.join();
    second.join();
    for (const auto& read : reads) {
        ASSERT_TRUE(read && read->ok()) << (read && !read->ok() ? read->error().detail.toStdString() : "");
        EXPECT_EQ((*read)->text, line);
    }
    EXPECT_TRUE(isMapped(engineLibrary));
    EXPECT_TRUE(isMapped(moduleName));
    recognizer.releaseIdleEngines();
}

TEST(OnDemandTextRecognizer, AModuleThatDoesNotLoadFailsEachRecognitionWithItsPathAndTheReason) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notALibrary = folder.filePath(QStringLiteral("not-a-library.so"));
    QFile text(notALibrary);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("not a library\n") > 0);
    text.close();
    // A real library that is no recognition module: Qt's own, already loaded.
    Dl_info qtCore{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&qVersion), &qtCore), 0);
    // A module in the current folder is never taken for a bare name.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QFile::link(OnDemandTextRecognizer::defaultModulePath(), folder.filePath(moduleName)));
    ASSERT_TRUE(QDir::setCurrent(folder.path()));

    const struct {
        QString modulePath;
        QString reason; // part of what the error and the log say after the path
    } cases[] = {
        {folder.filePath(QStringLiteral("missing/") + moduleName),
         QString::fromLocal8Bit(std::strerror(ENOENT))},
        {notALibrary, QString()},
        {QString::fromLocal8Bit(qtCore.dli_fname), QString::fromLatin1(createTextRecognizerSymbol)},
        {moduleName, QStringLiteral("not absolute")},
    };
    const QImage image = textImage({QStringLiteral("Never read")}, screenFont(20), 300, 70);
    for (const auto& [modulePath, reason] : cases) {
        SCOPED_TRACE(modulePath.toStdString());
        WarningLines log;
        OnDemandTextRecognizer recognizer(modulePath);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto read = recognizer.recognize(image, {{QStringLiteral("en-US")}, std::nullopt});
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().code, OCRError::Code::engineUnavailable);
            // The path that was tried, once, then the loader's own words.
            const QString& detail = read.error().detail;
            EXPECT_TRUE(detail.startsWith(modulePath + QStringLiteral(": "))) << detail.toStdString();
            EXPECT_EQ(detail.count(modulePath), 1) << detail.toStdString();
            EXPECT_GT(detail.size(), modulePath.size() + 2) << "a reason follows the path";
            EXPECT_TRUE(detail.contains(reason)) << detail.toStdString();
            const QStringList lines = WarningLines::taken();
            ASSERT_EQ(lines.size(), 1) << lines.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(lines.first().contains(detail)) << lines.first().toStdString();
            EXPECT_FALSE(lines.first().contains(QStringLiteral("lib") + moduleName))
                << "no name that was not asked for";
        }
        // The rest of the program carries on without the engine.
        EXPECT_TRUE(recognizer.installedLanguageIdentifiers().contains(QStringLiteral("en-US")));
        recognizer.releaseIdleEngines();
    }
    ASSERT_TRUE(QDir::setCurrent(current));
}

TEST(OnDemandTextRecognizer, AModuleThatAppearsLaterIsLoadedByTheNextRecognition) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString modulePath = folder.filePath(moduleName);
    OnDemandTextRecognizer recognizer(modulePath);
    const QString line = QStringLiteral("Back again");
    const QImage image = textImage({line}, screenFont(20), 300, 70);
    WarningLines log;
    const auto missing = recognizer.recognize(image, {{QStringLiteral("en-US")}, std::nullopt});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, OCRError::Code::engineUnavailable);
    WarningLines::taken();

    ASSERT_TRUE(QFile::link(OnDemandTextRecognizer::defaultModulePath(), modulePath));
    const auto read = recognizer.recognize(image, {{QStringLiteral("en-US")}, std::nullopt});
    ASSERT_TRUE(read.ok()) << read.error().detail.toStdString();
    EXPECT_EQ(read->text, line);
    EXPECT_EQ(WarningLines::taken(), QStringList());
    recognizer.releaseIdleEngines();
}

// The program looks beside itself first, then in its installed library folder; after a
// failure a module put beside it is used by the next recognition, without a restart.
TEST(OnDemandTextRecognizer, AModulePutBesideTheProgramAfterAFailureIsUsedByTheNextRecognition) {
    const QStringList defaults = OnDemandTextRecognizer::defaultModulePaths();
    ASSERT_EQ(defaults.size(), 2);
    EXPECT_EQ(defaults.first(), QDir(QCoreApplication::applicationDirPath()).filePath(moduleName));

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir root(folder.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("lib/corvalo")));
    const QString beside = root.filePath(QStringLiteral("bin/") + moduleName);
    const QString installed = root.filePath(QStringLiteral("lib/corvalo/") + moduleName);
    // A broken module in the library folder: the first recognition tries that one.
    QFile broken(installed);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("not a library\n") > 0);
    broken.close();
    OnDemandTextRecognizer recognizer(QStringList{beside, installed});
    const QString line = QStringLiteral("Found beside");
    const QImage image = textImage({line}, screenFont(20), 300, 70);
    WarningLines log;
    const auto failed = recognizer.recognize(image, {{QStringLiteral("en-US")}, std::nullopt});
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().detail.startsWith(installed + QStringLiteral(": ")))
        << failed.error().detail.toStdString();
    WarningLines::taken();

    ASSERT_TRUE(QFile::link(OnDemandTextRecognizer::defaultModulePath(), beside));
    const auto read = recognizer.recognize(image, {{QStringLiteral("en-US")}, std::nullopt});
    ASSERT_TRUE(read.ok()) << read.error().detail.toStdString();
    EXPECT_EQ(read->text, line);
    EXPECT_EQ(WarningLines::taken(), QStringList());
    recognizer.releaseIdleEngines();
}

} // namespace
} // namespace corvalo
