#pragma once

#include <QString>

// Names and keys of the app's local stores.
namespace StoreNames {
inline QString deviceId()
{
    return QStringLiteral("soDeviceID");
} // key "id": the device identity
inline QString fcm()
{
    return QStringLiteral("fcm");
} // key "fcm": accepted push token
inline QString code()
{
    return QStringLiteral("_soCode");
} // key "code": catalogue code
} // namespace StoreNames
