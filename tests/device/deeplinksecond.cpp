#include "device/deeplink.h"

#include <QCoreApplication>

// A later start of the app, as far as deep links go: "deeplink-second NAME [ARGUMENT...]" hands its
// arguments to the instance listening on NAME. Exit code 0: handed over; 3: it became the instance.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    const QString name = arguments.takeFirst();
    DeepLink deepLink;
    return deepLink.init(name, arguments) == DeepLink::Start::HandedOver ? 0 : 3;
}
