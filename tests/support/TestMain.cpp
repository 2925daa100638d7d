// The entry point of every test executable: a Qt application object (widgets or
// core only) and a temporary home for the whole run, so nothing touches the real
// user's folders even before a test sets up its own. The machine's language does not
// decide a test either: each runs in the C locale, and a test of another language
// starts a program of its own in that language.
#include "Persistence/BackgroundWork.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#ifdef CORVALO_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qputenv("LC_ALL", "C.UTF-8");
    qunsetenv("LANGUAGE");
    corvalo::testing::TemporaryHome home;
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no application object, and so no display: the test
    // runner lists every suite before it brings up the desktop a suite needs.
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    TestApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    corvalo::finishBackgroundWork(std::chrono::seconds(30));
    return result;
}
