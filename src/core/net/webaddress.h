#pragma once

#include <QString>
#include <QUrl>

// The one rule for addresses that come from outside (replies, records, documents): only an
// absolute http or https address with a host is handed to the network, the browser or an image
// display. Anything else (file:, qrc:, a custom scheme, a relative or broken address) counts as
// missing.
namespace WebAddress {

// The address as a URL, or an empty URL when it is no web address.
QUrl from(const QString &address);
bool isWeb(const QString &address);
// The address unchanged when it is a web address, else an empty text.
QString filter(const QString &address);

} // namespace WebAddress
