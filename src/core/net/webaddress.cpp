/*
 * Parses strictly and returns an empty URL at the first failed check; isWeb and filter both ask
 * from, so the three agree.
 */
#include "net/webaddress.h"

namespace WebAddress {

QUrl from(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    // "http:/a" has the right scheme but no host.
    if (url.host().isEmpty())
        return {};
    return url;
}

bool isWeb(const QString &address)
{
    return !from(address).isEmpty();
}

QString filter(const QString &address)
{
    return isWeb(address) ? address : QString();
}

} // namespace WebAddress
