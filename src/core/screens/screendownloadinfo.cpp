/*
 * Supplies the fixed content of the download help as a list of maps that a view can draw without
 * knowing the texts. Three small helpers build the maps, items() puts them in reading order, and
 * close() just emits complete().
 */
#include "screens/screendownloadinfo.h"

#include "config/texts.h"

#include <QVariantMap>

namespace {
QVariantMap text(const QString &t)
{
    return {{QStringLiteral("kind"), QStringLiteral("text")}, {QStringLiteral("text"), t}};
}
QVariantMap row(const QString &icon)
{
    return {{QStringLiteral("kind"), QStringLiteral("row")}, {QStringLiteral("icon"), icon}};
}
QVariantMap button(const QString &label, const QString &icon)
{
    return {{QStringLiteral("kind"), QStringLiteral("button")},
            {QStringLiteral("label"), label},
            {QStringLiteral("icon"), icon}};
}
} // namespace

ScreenDownloadInfo::ScreenDownloadInfo(QObject *parent)
    : QObject(parent)
{}

QString ScreenDownloadInfo::title() const
{
    return Texts::DOWNLOAD_WATCH;
}

QVariantList ScreenDownloadInfo::items() const
{
    // The position in this list decides the place in the column, not the number in a constant's
    // name: DOWNLOAD_INFO_LABEL_3 stands between the two buttons, after DOWNLOAD_INFO_LABEL_6.
    return {
        text(Texts::DOWNLOAD_INFO_LABEL_1),
        text(Texts::DOWNLOAD_INFO_LABEL_2),
        row(QStringLiteral("download-cloud")),
        text(Texts::DOWNLOAD_INFO_LABEL_4),
        row(QStringLiteral("delete")),
        text(Texts::DOWNLOAD_INFO_LABEL_5),
        row(QStringLiteral("play-circle")),
        text(Texts::DOWNLOAD_INFO_LABEL_6),
        button(Texts::BUTTON_DOWNLOAD_ALL, QStringLiteral("download-cloud")),
        text(Texts::DOWNLOAD_INFO_LABEL_3),
        button(Texts::BUTTON_DELETE_ALL, QStringLiteral("delete")),
        text(Texts::DOWNLOAD_INFO_LABEL_7),
    };
}

void ScreenDownloadInfo::close()
{
    Q_EMIT complete();
}
