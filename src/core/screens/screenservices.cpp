/*
 * An injected function wins when set; otherwise the device's network status or the "code" store
 * entry answers.
 */
#include "screens/screenservices.h"

#include "device/network.h"
#include "store/localstore.h"
#include "store/storenames.h"

bool ScreenServices::isConnected() const
{
    return connected ? connected() : Network::status();
}

QString ScreenServices::storedCode() const
{
    if (catalogueCode)
        return catalogueCode();
    return LocalStore(StoreNames::code()).text(QStringLiteral("code"));
}
