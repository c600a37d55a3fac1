/*
 * Derives the operating-system and manufacturer texts from one installed extension pointer, which
 * is borrowed and not deleted here.
 */
#include "qoros.h"

#include "device/appextension.h"

#include <QSysInfo>

#pragma push_macro("ANDROID")
#undef ANDROID

namespace {
const AppExtension *s_extension = nullptr;
}

const QString QOROs::ANDROID = QStringLiteral("android");
const QString QOROs::IOS = QStringLiteral("ios");

QString QOROs::os()
{
    return osFor(s_extension);
}

QString QOROs::manufacturer()
{
    return s_extension ? s_extension->manufacturer() : QSysInfo::prettyProductName();
}

QString QOROs::osFor(const AppExtension *extension)
{
    if (!extension || !extension->isSupported())
        return QString();
    // A supported extension whose name lacks "android" counts as iOS: "Android Linux" gives
    // "android", "Linux" gives "ios".
    return extension->osName().toLower().contains(QLatin1String("android")) ? ANDROID : IOS;
}

void QOROs::setExtension(const AppExtension *extension)
{
    s_extension = extension;
}

const AppExtension *QOROs::extension()
{
    return s_extension;
}

#pragma pop_macro("ANDROID")
