#pragma once

#include <QGuiApplication>
#include <QQuickStyle>
#include <QTest>

// How the whole-app UI suites start: under xvfb-run (DISPLAY set) the real X server draws,
// elsewhere the offscreen platform ctest sets; the app's own style. With singleThreaded, scene
// and animations share one thread, so a stepped clock moves the transitions.
template <typename Suite> int runAppSuite(int argc, char *argv[], bool singleThreaded = false)
{
    if (qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (singleThreaded)
        qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Suite test;
    return QTest::qExec(&test, argc, argv);
}
