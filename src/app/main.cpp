#include "screens/main.h"
#include "composition.h"
#include "config/installfolder.h"
#include "config/qoros.h"
#include "config/server.h"
#include "device/deeplink.h"
#include "selftest.h"
#include "windowsizememory.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QSettings>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(QORPlugin)

int main(int argc, char *argv[])
{
    const bool selfTest = SelfTest::requested(argc, argv);
    if (selfTest)
        SelfTest::prepareEnvironment();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("qor"));
    QGuiApplication::setOrganizationName(QStringLiteral("qor"));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    // One instance per installation: a later start hands its link to the running one and ends.
    // The self-test runs on its own, whatever else runs.
    DeepLink deepLink;
    if (!selfTest && deepLink.init(DeepLink::instanceName(InstallFolder::path()),
                                   QCoreApplication::arguments().mid(1)) == DeepLink::Start::HandedOver)
        return 0;

    Composition::Options options;
    options.deepLink = &deepLink;
    Composition composition(options);
    if (!composition.load())
        return 1;
    if (selfTest)
        return SelfTest::run(composition);
    // The desktop window opens at the size it last had; a phone's window is the whole screen.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qor"), Server::APP);
    std::unique_ptr<WindowSizeMemory> sizeMemory;
    if (QOROs::os().isEmpty()) {
        sizeMemory = std::make_unique<WindowSizeMemory>(composition.window(), &settings);
        sizeMemory->restore();
    }
    return app.exec();
}
