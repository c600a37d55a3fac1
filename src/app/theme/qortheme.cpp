/*
 * Serves the look of the app to QML: fonts, text formats, images, icons, colours and safe insets.
 * load() registers the fonts and probes the required images through getTexture(), then reports the
 * outcome by signal. Image paths and sizes follow the current content scale, and colours and
 * insets are computed at each read, so bindings only notice a change once the matching refresh
 * method has emitted its signal.
 */
#include "theme/qortheme.h"

#include "config/contentscale.h"
#include "config/logger.h"
#include "config/server.h"
#include "theme/icontable.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QTimer>
#include <cmath>

QORTheme::QORTheme(const QString &installDir, CutoutSource cutoutSource, QObject *parent)
    : QObject(parent)
    , m_installDir(installDir)
    , m_cutoutSource(std::move(cutoutSource))
{}

qreal QORTheme::contentScale() const
{
    return ContentScale::factor();
}

QString QORTheme::scaleText() const
{
    return ContentScale::text();
}

QString QORTheme::textureDir() const
{
    return QDir(m_installDir).absoluteFilePath(QStringLiteral("textures/") + scaleText());
}

void QORTheme::load()
{
    QString error;
    static const char *fonts[] = {":/qor/fonts/Quicksand-Regular.ttf", ":/qor/fonts/Quicksand-Bold.ttf",
                                  ":/qor/fonts/MaterialIcons-Regular.ttf"};
    for (const char *font : fonts) {
        const QString file = QString::fromLatin1(font);
        // Only the first failure is kept; once there is one, the remaining fonts and images are
        // skipped.
        if (error.isEmpty() && QFontDatabase::addApplicationFont(file) < 0)
            error = QStringLiteral("font %1 could not be loaded").arg(file);
    }
    for (const QString &name : TEXTURE_NAMES) {
        if (!error.isEmpty())
            break;
        // The probe also fills the size cache for the current scale.
        const Texture t = getTexture(name);
        if (!t.valid())
            error = QStringLiteral("image %1@%2.png is missing from %3").arg(name, scaleText(), textureDir());
    }
    // A zero timer reports from the event loop, so handlers connected right after load() still
    // hear the result. With this as context, nothing fires once the theme is destroyed.
    QTimer::singleShot(0, this, [this, error] {
        if (!error.isEmpty()) {
            Logger::log(this, "load error", error);
            Q_EMIT loadError(error);
            return;
        }
        // Set before the signals, so that their handlers already read loaded as true.
        m_loaded = true;
        Q_EMIT loadedChanged();
        Q_EMIT loadComplete();
    });
}

TextFormat QORTheme::createTextFormat(const QColor &color, const QString &size, int horizontalAlignment,
                                      int verticalAlignment, bool bold) const
{
    TextFormat format;
    format.font = QFont(m_family);
    format.font.setBold(bold);
    format.font.setCapitalization(QFont::MixedCase);
    format.size = fontSize(size);
    // QFont takes only pixel sizes above 0; for an unknown size name the font keeps its default
    // size.
    if (format.size > 0)
        format.font.setPixelSize(format.size);
    format.color = color;
    format.horizontalAlignment = horizontalAlignment;
    format.verticalAlignment = verticalAlignment;
    return format;
}

int QORTheme::fontSize(const QString &sizeName) const
{
    // Points of the stage are Qt Quick's logical pixels.
    if (sizeName == m_xsmall)
        return 10;
    if (sizeName == m_small)
        return 12;
    if (sizeName == m_regular)
        return 14;
    if (sizeName == m_large)
        return 16;
    if (sizeName == m_xlarge)
        return 20;
    return 0;
}

Texture QORTheme::getTexture(const QString &name, qreal scaleModifier) const
{
    Texture t;
    // Names are the theme's own; anything with a path in it is not an image of the theme.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.startsWith(QLatin1Char('.')))
        return t;
    const QString file =
        QDir(textureDir()).absoluteFilePath(name + QLatin1Char('@') + scaleText() + QStringLiteral(".png"));
    // Keyed by the full path, which contains the scale, so a new scale gets entries of its own.
    // Missing files are cached too, as an invalid size: a file added later is not noticed.
    auto it = m_sizes.constFind(file);
    if (it == m_sizes.constEnd()) {
        const QSize size = QFileInfo::exists(file) ? QImageReader(file).size() : QSize();
        it = m_sizes.insert(file, size);
    }
    if (!it->isValid() || it->isEmpty())
        return t;
    // An image 300 pixels wide at content scale 3 shows 100 points wide, or 50 with a modifier of
    // 2. A modifier that is zero, negative or not finite counts as 1.
    const qreal s = (std::isfinite(scaleModifier) && scaleModifier > 0 ? scaleModifier : 1) * contentScale();
    t.source = QUrl::fromLocalFile(file);
    t.width = it->width() / s;
    t.height = it->height() / s;
    return t;
}

QString QORTheme::iconGlyph(const QString &name) const
{
    return IconTable::glyph(name);
}

QString QORTheme::tempoLabel(const QString &name) const
{
    return IconTable::tempoLabel(name);
}

QColor QORTheme::packedColor(quint32 packed) const
{
    // Drops whatever is in the top byte and makes the colour opaque: 0x00D8737F becomes
    // 0xFFD8737F.
    return QColor::fromRgb(QRgb(0xFF000000u | (packed & 0xFFFFFFu)));
}

QColor QORTheme::brand() const
{
    return packedColor(Server::COLOR);
}

QColor QORTheme::brandBandBottom() const
{
    // The subtraction runs over the whole packed number, so it borrows across channels: 0xFFFFFF
    // gives 0xFFF253.
    return bandBottomColor(Server::COLOR);
}

void QORTheme::setStageSize(qreal width, qreal height)
{
    const QRectF stage(0, 0, width, height);
    if (stage == m_stage)
        return;
    m_stage = stage;
    Q_EMIT stageSizeChanged();
}

Cutout QORTheme::cutout() const
{
    Cutout c;
    const std::optional<QMarginsF> insets = m_cutoutSource ? m_cutoutSource() : std::nullopt;
    if (!insets)
        return c;
    // The window's own ratio: the texture scale is snapped (3 on a 2.625 screen) and would give
    // insets too small by the difference.
    const qreal ratio = m_pixelRatioSource ? m_pixelRatioSource() : qGuiApp->devicePixelRatio();
    // With a ratio of 2.625, 84 pixels give real 84 and zero and plain 32. An inset of 0 or less
    // gives real and zero 0 and plain not-a-number. A ratio that is not positive leaves pixels
    // undivided.
    auto fill = [ratio](qreal px, qreal &plain, qreal &zero, qreal &real) {
        real = px > 0 ? px : 0;
        zero = ratio > 0 ? real / ratio : real;
        plain = real > 0 ? zero : Cutout::nan;
    };
    fill(insets->top(), c.top, c.topZero, c.topReal);
    fill(insets->right(), c.right, c.rightZero, c.rightReal);
    fill(insets->bottom(), c.bottom, c.bottomZero, c.bottomReal);
    fill(insets->left(), c.left, c.leftZero, c.leftReal);
    return c;
}
