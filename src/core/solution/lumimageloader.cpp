/*
 * Starts the load limit for a usable address; an empty or invalid one fails through a queued call,
 * after the constructor has returned, so its creator can connect first.
 */
#include "solution/lumimageloader.h"

LumImageLoader::LumImageLoader(const QUrl &address, qreal contentScale, QObject *parent)
    : PictureViewer(address, contentScale, parent)
{
    if (!address.isValid() || address.isEmpty())
        QMetaObject::invokeMethod(
            this, [this] { imageFailed(); }, Qt::QueuedConnection);
    else
        startLoadLimit();
}
