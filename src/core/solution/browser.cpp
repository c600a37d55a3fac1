#include "solution/browser.h"

#include "config/logger.h"

#include <QDesktopServices>

void DesktopBrowser::openUrl(const QUrl &url)
{
    // Only web addresses leave the app: a file: or custom-scheme address from a reply is no link.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) {
        Logger::log(this, "not opened:", url.toString());
        return;
    }
    QDesktopServices::openUrl(url);
}
