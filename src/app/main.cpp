#include "screens/main.h"
#include "composition.h"
#include "selftest.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>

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

    Composition composition({});
    if (!composition.load())
        return 1;
    if (selfTest)
        return SelfTest::run(composition);
    return app.exec();
}
