#pragma once

#include "theme/cutout.h"
#include "theme/textformat.h"
#include "theme/texture.h"

#include <QColor>
#include <QHash>
#include <QMarginsF>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <functional>
#include <optional>

// The app's look: the Quicksand fonts, sizes, colours and control sizes, text formats, the
// images of the installation's "textures/<scale>/" folder by name, the icons by name, the stage size
// and the display cut-out's safe insets. load() must complete before the app starts.
class QORTheme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int VAL_SPACE_0 MEMBER m_space0 CONSTANT)
    Q_PROPERTY(int VAL_SPACE_1 MEMBER m_space1 CONSTANT)
    Q_PROPERTY(int VAL_SPACE_2 MEMBER m_space2 CONSTANT)
    Q_PROPERTY(int VAL_SPACE_3 MEMBER m_space3 CONSTANT)
    Q_PROPERTY(int VAL_SPACE_4 MEMBER m_space4 CONSTANT)
    Q_PROPERTY(QString FONT_SIZE_XSMALL MEMBER m_xsmall CONSTANT)
    Q_PROPERTY(QString FONT_SIZE_SMALL MEMBER m_small CONSTANT)
    Q_PROPERTY(QString FONT_SIZE_REGULAR MEMBER m_regular CONSTANT)
    Q_PROPERTY(QString FONT_SIZE_LARGE MEMBER m_large CONSTANT)
    Q_PROPERTY(QString FONT_SIZE_XLARGE MEMBER m_xlarge CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER m_family CONSTANT)
    Q_PROPERTY(QString iconFontFamily MEMBER m_iconFamily CONSTANT)

    Q_PROPERTY(QColor black MEMBER m_black CONSTANT)
    Q_PROPERTY(QColor blackLight MEMBER m_blackLight CONSTANT)
    Q_PROPERTY(QColor blackDark MEMBER m_blackDark CONSTANT)
    Q_PROPERTY(QColor blackDisabled MEMBER m_blackDisabled CONSTANT)
    Q_PROPERTY(QColor white MEMBER m_white CONSTANT)
    Q_PROPERTY(QColor whiteLight MEMBER m_whiteLight CONSTANT)
    Q_PROPERTY(QColor whiteDark MEMBER m_whiteDark CONSTANT)
    Q_PROPERTY(QColor whiteDisabled MEMBER m_whiteDisabled CONSTANT)
    Q_PROPERTY(QColor primary MEMBER m_primary CONSTANT)
    Q_PROPERTY(QColor primaryLight MEMBER m_primaryLight CONSTANT)
    Q_PROPERTY(QColor primaryDark MEMBER m_primaryDark CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER m_secondary CONSTANT)
    Q_PROPERTY(QColor secondaryLight MEMBER m_secondaryLight CONSTANT)
    Q_PROPERTY(QColor secondaryDark MEMBER m_secondaryDark CONSTANT)

    Q_PROPERTY(int minTouchSize MEMBER m_minTouch CONSTANT)
    Q_PROPERTY(int controlHeight MEMBER m_controlHeight CONSTANT)
    Q_PROPERTY(int textFieldWidth MEMBER m_textFieldWidth CONSTANT)
    Q_PROPERTY(int gutter MEMBER m_gutter CONSTANT)
    Q_PROPERTY(int smallGutter MEMBER m_smallGutter CONSTANT)
    Q_PROPERTY(int smallControlGutter MEMBER m_smallControlGutter CONSTANT)
    Q_PROPERTY(int popUpMaxSize MEMBER m_popUpMaxSize CONSTANT)
    Q_PROPERTY(int calloutPadding MEMBER m_calloutPadding CONSTANT)
    Q_PROPERTY(int calculateExtraOSStatusBarPadding READ calculateExtraOSStatusBarPadding CONSTANT)

    Q_PROPERTY(qreal contentScale READ contentScale NOTIFY scaleChanged)
    Q_PROPERTY(QString scaleText READ scaleText NOTIFY scaleChanged)
    Q_PROPERTY(QRectF stageSize READ stageSize NOTIFY stageSizeChanged)
    Q_PROPERTY(Cutout cutout READ cutout NOTIFY cutoutChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    // The publisher's colour (COLOR), and the bottom of the entry screens' band below it.
    Q_PROPERTY(QColor brand READ brand NOTIFY brandChanged)
    Q_PROPERTY(QColor brandBandBottom READ brandBandBottom NOTIFY brandChanged)

public:
    // The cut-out's insets in device pixels, or nothing where the device reports none.
    using CutoutSource = std::function<std::optional<QMarginsF>()>;
    // Device pixels per point of the window the insets belong to.
    using PixelRatioSource = std::function<qreal()>;

    static inline const QStringList TEXTURE_NAMES = {
        QStringLiteral("logo"),         QStringLiteral("tamiro"),     QStringLiteral("bg-intro-button"),
        QStringLiteral("bg-container"), QStringLiteral("bg-line-up"), QStringLiteral("bg-line-down")};

    // installDir: the installation folder. The content scale factor is ContentScale's, read at each use.
    // The cut-out's points come from the pixel ratio, the application's where none is given.
    explicit QORTheme(const QString &installDir, CutoutSource cutoutSource = {}, QObject *parent = nullptr);
    void setPixelRatioSource(PixelRatioSource source) { m_pixelRatioSource = std::move(source); }

    // Loads the fonts and checks the texture folder; raises loadComplete() or loadError() afterwards,
    // never from inside the call.
    Q_INVOKABLE void load();
    bool isLoaded() const { return m_loaded; }

    // A size name outside the five leaves the font size unset.
    Q_INVOKABLE TextFormat createTextFormat(const QColor &color = QColor(0x42, 0x42, 0x42),
                                            const QString &size = QStringLiteral("regular"),
                                            int horizontalAlignment = Qt::AlignLeft,
                                            int verticalAlignment = Qt::AlignTop, bool bold = false) const;
    // Points of a size name, or 0.
    Q_INVOKABLE int fontSize(const QString &sizeName) const;

    // The image name@scale.png; with a scale modifier s it shows 1/s as large.
    Q_INVOKABLE Texture getTexture(const QString &name, qreal scaleModifier = 1) const;
    // The icon font's glyph for an icon name ("arrow-back", "qr", "tempo2"...), or empty.
    Q_INVOKABLE QString iconGlyph(const QString &name) const;
    Q_INVOKABLE QString tempoLabel(const QString &name) const;

    // The entry screens' band: the colour at the top, the colour minus 3500 on the packed 24-bit value
    // at the bottom.
    Q_INVOKABLE QColor packedColor(quint32 packed) const;
    QColor brand() const;
    QColor brandBandBottom() const;
    // The configuration has been read: the publisher's colour may have changed.
    void refreshBrand() { Q_EMIT brandChanged(); }
    Q_INVOKABLE QColor bandBottomColor(quint32 packed) const { return packedColor(bandBottom(packed)); }
    static quint32 bandBottom(quint32 packed) { return (packed - 3500u) & 0xFFFFFFu; }

    qreal contentScale() const;
    QString scaleText() const;
    // Tells bindings that the content scale factor was set anew (the window moved to its screen).
    Q_INVOKABLE void refreshScale() { Q_EMIT scaleChanged(); }
    QString textureDir() const;
    int calculateExtraOSStatusBarPadding() const { return 0; }

    QRectF stageSize() const { return m_stage; }
    Q_INVOKABLE void setStageSize(qreal width, qreal height);
    // Read afresh at each use.
    Cutout cutout() const;
    // Tells bindings to read the cut-out again (orientation changes).
    Q_INVOKABLE void refreshCutout() { Q_EMIT cutoutChanged(); }

Q_SIGNALS:
    void loadComplete();
    void loadError(const QString &message);
    void loadedChanged();
    void stageSizeChanged();
    void cutoutChanged();
    void scaleChanged();
    void brandChanged();

private:
    QString m_installDir;
    CutoutSource m_cutoutSource;
    PixelRatioSource m_pixelRatioSource;
    QRectF m_stage;
    bool m_loaded = false;
    mutable QHash<QString, QSize> m_sizes;

    int m_space0 = 4, m_space1 = 8, m_space2 = 14, m_space3 = 22, m_space4 = 30;
    QString m_xsmall = QStringLiteral("xsmall"), m_small = QStringLiteral("small"),
            m_regular = QStringLiteral("regular"), m_large = QStringLiteral("large"),
            m_xlarge = QStringLiteral("xlarge");
    QString m_family = QStringLiteral("Quicksand");
    QString m_iconFamily = QStringLiteral("Material Icons");
    QColor m_black{0x424242}, m_blackLight{0x6D6D6D}, m_blackDark{0x1B1B1B}, m_blackDisabled{0x616161};
    QColor m_white{0xFAFAFA}, m_whiteLight{0xFFFFFF}, m_whiteDark{0xE0E0E0}, m_whiteDisabled{0xBDBDBD};
    QColor m_primary{0xD8737F}, m_primaryLight{0xD88892}, m_primaryDark{0xD85D6C};
    QColor m_secondary{0x475C7A}, m_secondaryLight{0x567094}, m_secondaryDark{0x384961};
    int m_minTouch = 50, m_controlHeight = 34, m_textFieldWidth = 162, m_gutter = 18, m_smallGutter = 14,
        m_smallControlGutter = 12, m_popUpMaxSize = 276, m_calloutPadding = 14;
};
