/*
 * Looks up the app's texts by the name of their constant, so that QML can reach static C++ strings
 * it could not name itself. One table, shared by all instances, maps each name to the address of
 * its string, and a lookup follows that address. The object holds no state of its own.
 */
#include "textsbridge.h"

#include "config/texts.h"

#include <QDebug>
#include <QHash>

// The match is exact and case-sensitive: "BUTTON_CLOSE" finds its text, "button_close" does not.
// This is a plain invokable with no change signal, so a QML binding that calls it is not evaluated
// again merely because a text has changed.
QString TextsBridge::get(const QString &name) const
{
    // Built on the first call and kept for the life of the program. The values are pointers to the
    // static members, not copies of the strings, so a text assigned after the table was built is
    // still returned with its current value. A constant of Texts can be reached by name only if it
    // has a line here; adding, renaming or removing one means changing this table too, with the
    // key spelled as the views ask for it.
    static const QHash<QString, const QString *> table = {
        {QStringLiteral("ALERT_CONNECTION"), &Texts::ALERT_CONNECTION},
        {QStringLiteral("ALERT_ERROR"), &Texts::ALERT_ERROR},
        {QStringLiteral("ALERT_PUSH_DENIED"), &Texts::ALERT_PUSH_DENIED},
        {QStringLiteral("BUTTON_CLOSE"), &Texts::BUTTON_CLOSE},
        {QStringLiteral("BUTTON_YES"), &Texts::BUTTON_YES},
        {QStringLiteral("BUTTON_NO"), &Texts::BUTTON_NO},
        {QStringLiteral("BUTTON_FULL"), &Texts::BUTTON_FULL},
        {QStringLiteral("BUTTON_QR"), &Texts::BUTTON_QR},
        {QStringLiteral("BUTTON_QR_TEXT"), &Texts::BUTTON_QR_TEXT},
        {QStringLiteral("BUTTON_PREVIOUS"), &Texts::BUTTON_PREVIOUS},
        {QStringLiteral("BUTTON_NEXT"), &Texts::BUTTON_NEXT},
        {QStringLiteral("STEP_PREVIOUS"), &Texts::STEP_PREVIOUS},
        {QStringLiteral("STEP_NEXT"), &Texts::STEP_NEXT},
        {QStringLiteral("BUTTON_DOWNLOAD_ALL"), &Texts::BUTTON_DOWNLOAD_ALL},
        {QStringLiteral("BUTTON_DELETE_ALL"), &Texts::BUTTON_DELETE_ALL},
        {QStringLiteral("BUTTON_DOWNLOADED"), &Texts::BUTTON_DOWNLOADED},
        {QStringLiteral("BUTTON_OFFLINE"), &Texts::BUTTON_OFFLINE},
        {QStringLiteral("BUTTON_SEND"), &Texts::BUTTON_SEND},
        {QStringLiteral("BUTTON_WATCH"), &Texts::BUTTON_WATCH},
        {QStringLiteral("BUTTON_CODE_ACCESS"), &Texts::BUTTON_CODE_ACCESS},
        {QStringLiteral("BUTTON_CODE_CLEAR"), &Texts::BUTTON_CODE_CLEAR},
        {QStringLiteral("QR_TITLE"), &Texts::QR_TITLE},
        {QStringLiteral("QR_TITLE_2"), &Texts::QR_TITLE_2},
        {QStringLiteral("ACCESS_CODE_TITLE"), &Texts::ACCESS_CODE_TITLE},
        {QStringLiteral("OR"), &Texts::OR},
        {QStringLiteral("PROMPT_QR"), &Texts::PROMPT_QR},
        {QStringLiteral("ALERT_EMPTY_TEXT"), &Texts::ALERT_EMPTY_TEXT},
        {QStringLiteral("AUTO_COMPLETE_LIST"), &Texts::AUTO_COMPLETE_LIST},
        {QStringLiteral("PERMISSION_QR"), &Texts::PERMISSION_QR},
        {QStringLiteral("PERMISSION_DB"), &Texts::PERMISSION_DB},
        {QStringLiteral("CLEAR_ALL"), &Texts::CLEAR_ALL},
        {QStringLiteral("DOWNLOAD_WATCH"), &Texts::DOWNLOAD_WATCH},
        {QStringLiteral("LOADING"), &Texts::LOADING},
        {QStringLiteral("ALERT_EMPTY_QUESTION"), &Texts::ALERT_EMPTY_QUESTION},
        {QStringLiteral("DOWNLOAD_INFO_LABEL_1"), &Texts::DOWNLOAD_INFO_LABEL_1},
        {QStringLiteral("DOWNLOAD_INFO_LABEL_2"), &Texts::DOWNLOAD_INFO_LABEL_2},
        {QStringLiteral("DOWNLOAD_INFO_LABEL_3"), &Texts::DOWNLOAD_INFO_LABEL_3},
        {QStringLiteral("DOWNLOAD_INFO_LABEL_4"), &Texts::DOWNLOAD_INFO_LABEL_4},
        {QStringLiteral("DOWNLOAD_INFO_LABEL_5"), &Texts::DOWNLOAD_INFO_LABEL_5},
        {QStringLiteral("DOWNLOAD_INFO_LABEL_6"), &Texts::DOWNLOAD_INFO_LABEL_6},
        {QStringLiteral("DOWNLOAD_INFO_LABEL_7"), &Texts::DOWNLOAD_INFO_LABEL_7},
        {QStringLiteral("DOWNLOAD_COMPLETE"), &Texts::DOWNLOAD_COMPLETE},
        {QStringLiteral("DOWNLOAD_DELETE"), &Texts::DOWNLOAD_DELETE},
        {QStringLiteral("DOWNLOAD_DELETE_ALL"), &Texts::DOWNLOAD_DELETE_ALL},
        {QStringLiteral("DOWNLOAD_CLEAR_ALL"), &Texts::DOWNLOAD_CLEAR_ALL},
        {QStringLiteral("DOWNLOAD_TYPE_ALERT"), &Texts::DOWNLOAD_TYPE_ALERT},
        {QStringLiteral("DOWNLOAD_PANEL_TITLE"), &Texts::DOWNLOAD_PANEL_TITLE},
        {QStringLiteral("DOWNLOAD_DETAIL"), &Texts::DOWNLOAD_DETAIL},
        {QStringLiteral("DOWNLOADED_EMPTY_ALERT"), &Texts::DOWNLOADED_EMPTY_ALERT},
        {QStringLiteral("OFFLINE_MODE_0"), &Texts::OFFLINE_MODE_0},
        {QStringLiteral("OFFLINE_MODE_1"), &Texts::OFFLINE_MODE_1},
        {QStringLiteral("ALERT_AVAILABLE_SPACE"), &Texts::ALERT_AVAILABLE_SPACE},
        {QStringLiteral("SHARE_OFFLINE"), &Texts::SHARE_OFFLINE},
        {QStringLiteral("SHARE_WATCH"), &Texts::SHARE_WATCH},
        {QStringLiteral("TITLE_COMMENT"), &Texts::TITLE_COMMENT},
        {QStringLiteral("PROMPT_MAIL"), &Texts::PROMPT_MAIL},
        {QStringLiteral("PROMPT_NAME"), &Texts::PROMPT_NAME},
        {QStringLiteral("PROMPT_COMMENT"), &Texts::PROMPT_COMMENT},
    };
    // value() gives a null pointer for a name that is not in the table. The test is on the pointer
    // and not on the text, so a known constant whose text is empty is returned as it is, without a
    // warning.
    if (const QString *text = table.value(name))
        return *text;
    // An unknown name does not stop the view: the caller gets a null QString, which shows as
    // nothing, and the log holds the name that was asked for.
    qWarning("TextsBridge: no text named %s", qUtf8Printable(name));
    return {};
}
