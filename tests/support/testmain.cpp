#include <gtest/gtest.h>

// The picture layer's tests run without Qt Widgets; the window's tests answer
// dialogs from scripts whose mismatches fail the test.
#ifdef SLEEVO_TEST_WIDGETS
#include <QApplication>
#include <QTemporaryDir>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#ifdef SLEEVO_TEST_SCRIPTED_DIALOGS
#include "support/scripteddialogs.h"
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef SLEEVO_TEST_WIDGETS
    // What the window keeps between starts stays with this run.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
#endif
    TestApplication app(argc, argv);
    TestApplication::setApplicationName(QStringLiteral("Sleevo"));
    ::testing::InitGoogleTest(&argc, argv);
#ifdef SLEEVO_TEST_SCRIPTED_DIALOGS
    sleevo::test::setScriptFailureHandler([](const std::string &what) { ADD_FAILURE() << what; });
#endif
    return RUN_ALL_TESTS();
}
