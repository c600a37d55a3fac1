#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The publisher's settings and every address of its content service. One build serves one
// publisher: the main controller reads publisher.json once and hands it to setPublisher(); from
// then on the values do not change. Until then they hold placeholder defaults that no request uses.
// Written only by setPublisher() and resetDefaults().
class Server
{
public:
    // Feature switches.
    static bool STATUS_QR;
    static bool STATUS_QR_APP;
    static QString STATUS_CODE_APP; // "none", "filter" or "filter-single"
    static bool STATUS_SHARE;
    static bool STATUS_DOWNLOAD;
    static bool STATUS_PUSH;
    static bool STATUS_COMMENT;
    static bool STATUS_CLOSE_BUTTON;

    // Other settings.
    static quint32 COLOR;
    static QString APP;
    static QString PUBLISHER;
    static QString SHARE_PREFIX;
    static QString BASE; // with "&os=..." and "&s=..." once the file is read
    static QString SECOND_PLUMORA_APP_PREFIX;
    static QString SECOND_PLUMORA_APP_BUNDLE;
    static QString SECOND_PLUMORA_APP_BUTTON;
    static QString FOLDER;

    // The key with which the content service scrambles lesson documents ("NN|NN|L|L") and the host
    // of the share pages; optional keys of publisher.json, defaults from the bundled defaults.
    static QString DOCUMENT_KEY;
    static QString SHARE_HOST;

    // Service addresses, each BASE followed by its action.
    static QString LIST;
    static QString QUESTION;
    static QString QR;
    static QString CHECK_UPDATE;
    static QString GET_QUESTION;
    static QString UPDATE_FCM;
    static QString LOG;
    static QString CHECK_ADS;
    static QString COMMENT;
    static QString BANNER;

    // Share pages; "{0}" in SHARE stands for the question id.
    static QString SHARE;
    static QString SECOND_PLUMORA_APP;

    // Takes every value from the parsed publisher.json, with the operating-system name of QOROs
    // and the current content scale factor in BASE. The file is part of the build and should hold
    // every key with its documented type; what it lacks is reported, not fatal: a missing or
    // unusable text keeps its placeholder, a number or flag where a text belongs is taken in its
    // text form, a missing flag is off. Returns one line per such problem (also logged). A file
    // whose JSON is no object is no configuration at all: the caller treats it as a failed read.
    static QStringList setPublisher(const QJsonObject &config);

    // The same with the operating-system name and scale text given.
    static QStringList setPublisher(const QJsonObject &config, const QString &os, const QString &scaleText);

    // Back to the placeholder values (start of the run; tests).
    static void resetDefaults();

    // The defaults of the optional settings, as bundled with the app.
    static QString defaultDocumentKey();
    static QString defaultShareHost();

    // COLOR's rule: "0x" and hexadecimal digits, or decimal digits, as an unsigned 32-bit number;
    // anything else gives 0.
    static quint32 colorFromText(const QString &text);

    // SHARE with the question id in place of "{0}".
    static QString shareAddress(const QString &questionId);

private:
    static void composeAddresses();
};
