#pragma once

#include "net/qorrequest.h"

#include <QJsonArray>

// The requests of the app to its content service, each on its address of Server with its own
// parameters. Build them after Server::setPublisher has run.
namespace Requests {

// Children of a catalogue node ("-1": the top). The stored catalogue code goes along only when a
// catalogue-code mode is configured.
QORRequest sourceList(const QString &id, const QString &storedCode);
// Questions of a leaf source.
QORRequest contentList(const QString &id);
// A scanned or typed code.
QORRequest qrRead(const QString &qr);
// Which downloaded lessons are outdated: one object per stored row; of its columns only id, swf,
// video and audio are sent.
QORRequest checkUpdate(const QJsonArray &rows);
// One question, for a deep link.
QORRequest getQuestion(const QString &id);
// The push token with the device identity and the operating-system name.
QORRequest updateFcm(const QString &fcm, const QString &deviceId, const QString &os);
// The view log of a solution; os is "Mobil/" and the platform's manufacturer text.
QORRequest viewLog(const QString &id, const QString &manufacturer);
// Start advertisement and version notice.
QORRequest checkAds();
// A comment on a question.
QORRequest comment(const QString &id, const QString &name, const QString &eposta, const QString &comment);
// The banner of the source list.
QORRequest banner();

} // namespace Requests
