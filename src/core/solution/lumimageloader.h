#pragma once

#include "solution/pictureviewer.h"

// The image viewer: the picture area shows the image at the address through the toolkit's image
// display; its view reports the display's "loaded" and "ioError".
class LumImageLoader : public PictureViewer
{
    Q_OBJECT
public:
    LumImageLoader(const QUrl &address, qreal contentScale, QObject *parent = nullptr);

    Q_INVOKABLE void imageLoaded() { setReady(); }
    Q_INVOKABLE void imageFailed() { setFailed(QStringLiteral("image display error")); }
};
