/*
 * Declares the interface texts as shared constants, whose wording is defined in one source file.
 * Callers can show most of them directly, while those with a numbered placeholder must be filled
 * first. A new text needs both a declaration here and a definition there, or its use fails at link
 * time.
 */
#pragma once

#include <QString>

// Every fixed text of the user interface, shown exactly as written here; never case-converted.
class Texts
{
public:
    static const QString ALERT_CONNECTION;
    static const QString ALERT_ERROR;
    static const QString ALERT_PUSH_DENIED;
    static const QString BUTTON_CLOSE;
    static const QString BUTTON_YES;
    static const QString BUTTON_NO;
    static const QString BUTTON_FULL;
    static const QString BUTTON_QR;
    static const QString BUTTON_QR_TEXT;
    static const QString BUTTON_PREVIOUS;
    static const QString BUTTON_NEXT;
    static const QString STEP_PREVIOUS;
    static const QString STEP_NEXT;
    static const QString RESUME_NOTICE;
    static const QString RESUME_RESTART;
    static const QString BUTTON_DOWNLOAD_ALL;
    static const QString BUTTON_DELETE_ALL;
    static const QString BUTTON_DOWNLOADED;
    static const QString BUTTON_OFFLINE;
    static const QString BUTTON_SEND;
    static const QString BUTTON_WATCH;
    static const QString BUTTON_CODE_ACCESS;
    static const QString BUTTON_CODE_CLEAR;
    // Invites the user to scan or to type the code; QR_TITLE_2 mentions typing only.
    static const QString QR_TITLE;
    static const QString QR_TITLE_2;
    static const QString ACCESS_CODE_TITLE;
    static const QString OR;
    static const QString PROMPT_QR;
    static const QString ALERT_EMPTY_TEXT;
    static const QString AUTO_COMPLETE_LIST;
    static const QString PERMISSION_QR;
    static const QString PERMISSION_DB;
    static const QString CLEAR_ALL;
    static const QString DOWNLOAD_WATCH;
    static const QString LOADING;
    // Needs fill() before display.
    static const QString ALERT_EMPTY_QUESTION;
    static const QString DOWNLOAD_INFO_LABEL_1;
    static const QString DOWNLOAD_INFO_LABEL_2;
    static const QString DOWNLOAD_INFO_LABEL_3;
    static const QString DOWNLOAD_INFO_LABEL_4;
    static const QString DOWNLOAD_INFO_LABEL_5;
    static const QString DOWNLOAD_INFO_LABEL_6;
    static const QString DOWNLOAD_INFO_LABEL_7;
    static const QString DOWNLOAD_COMPLETE;
    // The three delete questions widen in scope: one downloaded item, the items of the list, then
    // all downloaded content and stored data.
    static const QString DOWNLOAD_DELETE;
    static const QString DOWNLOAD_DELETE_ALL;
    static const QString DOWNLOAD_CLEAR_ALL;
    static const QString DOWNLOAD_TYPE_ALERT;
    // Takes one name. DOWNLOAD_FAILED_SOME takes a list already joined by the caller, since fill()
    // inserts a single value.
    static const QString DOWNLOAD_FAILED_ONE;
    static const QString DOWNLOAD_FAILED_SOME;
    static const QString DOWNLOAD_PANEL_TITLE;
    static const QString DOWNLOAD_DETAIL;
    static const QString DOWNLOAD_WAITING;
    static const QString DOWNLOAD_BYTES_LEFT;
    // Has two placeholders, of which fill() replaces only the first.
    static const QString DOWNLOADED_SIZES;
    static const QString DOWNLOADED_EMPTY_ALERT;
    // Mentions that downloaded content can be used offline; OFFLINE_MODE_1 only asks to check the
    // connection.
    static const QString OFFLINE_MODE_0;
    static const QString OFFLINE_MODE_1;
    static const QString ALERT_AVAILABLE_SPACE;
    static const QString SHARE_OFFLINE;
    static const QString SHARE_WATCH;
    static const QString TITLE_COMMENT;
    static const QString PROMPT_MAIL;
    static const QString PROMPT_NAME;
    static const QString PROMPT_COMMENT;
    // The desktop's scan view after a chosen image held no QR code.
    static const QString SCAN_NO_CODE;
    // A shared question whose link the content service does not know.
    static const QString DEEP_LINK_MISSING;

    // The text with "{0}" replaced by value.
    static QString fill(const QString &text, const QString &value);
};
