/*
 * Connects QML singleton names to objects that already exist in the engine's Composition. When a
 * view first uses such a name, the engine calls the matching struct's create(), which passes a
 * pointer to a Composition getter to fromComposition(); that finds the engine's Composition, calls
 * the getter and returns the object. The structs have no state of their own and are only carriers
 * for the registration macros. The Composition therefore has to be reachable from the engine
 * before the first view that uses a singleton is loaded, and its objects must live as long as QML
 * uses them.
 */
#pragma once

#include "composition.h"
#include "device/desktopscannerextension.h"
#include "overlays/overlays.h"
#include "screens/main.h"
#include "screens/screencode.h"
#include "screens/screencomment.h"
#include "screens/screendownloadedlist.h"
#include "screens/screendownloadedquestionlist.h"
#include "screens/screendownloadinfo.h"
#include "screens/screenlist.h"
#include "screens/screenqr.h"
#include "screens/screenquestionlist.h"
#include "screens/screensolution.h"
#include "serverbridge.h"
#include "solution/startadvertisement.h"
#include "textsbridge.h"
#include "theme/qortheme.h"

#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>

// The services that the views reach as singletons. Each create() hands QML the instance that the
// composition root of this engine built; QML never makes its own.
namespace QmlSingletons {
// Shared body of the create() functions. T is deduced from the getter, so a struct whose create()
// returns another type than its getter gives fails to compile unless the pointers convert. The
// getter must be a const member of Composition without parameters.
template <typename T> T *fromComposition(QQmlEngine *engine, T *(Composition::*service)() const)
{
    Composition *composition = Composition::of(engine);
    // An engine without a Composition yields null instead of a crash here, and a getter may itself
    // return null; either way the singleton has no object behind it in QML.
    T *object = composition ? (composition->*service)() : nullptr;
    // Without this the engine would take the object returned by create() as its own and delete it
    // on shutdown, although C++ code still owns it. The call is skipped for null.
    if (object)
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}
} // namespace QmlSingletons

struct QORThemeSingleton
{
    // QML_SINGLETON on a foreign registration makes the engine look for a static create() in this
    // struct, so the registered class needs neither a default constructor nor a factory.
    Q_GADGET
    QML_FOREIGN(QORTheme)
    QML_NAMED_ELEMENT(QORTheme)
    QML_SINGLETON
public:
    // Called once per engine, which keeps the result for later uses, so an object replaced in the
    // Composition afterwards would not reach the views. The second parameter is the same engine
    // and stays unused.
    static QORTheme *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::theme);
    }
};

// Views write QORMain for the class Main.
struct QORMainSingleton
{
    Q_GADGET
    QML_FOREIGN(Main)
    QML_NAMED_ELEMENT(QORMain)
    QML_SINGLETON
public:
    static Main *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::main);
    }
};

struct QOROverlaysSingleton
{
    Q_GADGET
    QML_FOREIGN(Overlays)
    QML_NAMED_ELEMENT(QOROverlays)
    QML_SINGLETON
public:
    static Overlays *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::overlays);
    }
};

// Views see ServerValues under the name Server. The C++ class Server is a different one: it holds
// the static values that ServerValues reads.
struct ServerSingleton
{
    Q_GADGET
    QML_FOREIGN(ServerValues)
    QML_NAMED_ELEMENT(Server)
    QML_SINGLETON
public:
    static ServerValues *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::server);
    }
};

struct QORTextsSingleton
{
    Q_GADGET
    QML_FOREIGN(TextsBridge)
    QML_NAMED_ELEMENT(QORTexts)
    QML_SINGLETON
public:
    static TextsBridge *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::texts);
    }
};

// The QML name adds Controller to the class name, so views write ScreenListController for
// ScreenList; the other Screen classes below follow the same pattern.
struct ScreenListControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenList)
    QML_NAMED_ELEMENT(ScreenListController)
    QML_SINGLETON
public:
    static ScreenList *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::screenList);
    }
};

struct ScreenQuestionListControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenQuestionList)
    QML_NAMED_ELEMENT(ScreenQuestionListController)
    QML_SINGLETON
public:
    static ScreenQuestionList *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::questionList);
    }
};

struct ScreenQRControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenQR)
    QML_NAMED_ELEMENT(ScreenQRController)
    QML_SINGLETON
public:
    static ScreenQR *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::screenQR);
    }
};

// Views write QORScanView, which names the scanner's role and not the desktop class behind it.
struct QORScanViewSingleton
{
    Q_GADGET
    QML_FOREIGN(DesktopScannerExtension)
    QML_NAMED_ELEMENT(QORScanView)
    QML_SINGLETON
public:
    static DesktopScannerExtension *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::scanView);
    }
};

struct ScreenDownloadedListControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenDownloadedList)
    QML_NAMED_ELEMENT(ScreenDownloadedListController)
    QML_SINGLETON
public:
    static ScreenDownloadedList *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::downloadedList);
    }
};

struct ScreenDownloadedQuestionListControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenDownloadedQuestionList)
    QML_NAMED_ELEMENT(ScreenDownloadedQuestionListController)
    QML_SINGLETON
public:
    static ScreenDownloadedQuestionList *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::downloadedQuestionList);
    }
};

struct ScreenDownloadInfoControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenDownloadInfo)
    QML_NAMED_ELEMENT(ScreenDownloadInfoController)
    QML_SINGLETON
public:
    static ScreenDownloadInfo *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::downloadInfo);
    }
};

struct ScreenCodeControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenCode)
    QML_NAMED_ELEMENT(ScreenCodeController)
    QML_SINGLETON
public:
    static ScreenCode *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::codeScreen);
    }
};

struct ScreenCommentControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenComment)
    QML_NAMED_ELEMENT(ScreenCommentController)
    QML_SINGLETON
public:
    static ScreenComment *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::commentScreen);
    }
};

struct ScreenSolutionControllerSingleton
{
    Q_GADGET
    QML_FOREIGN(ScreenSolution)
    QML_NAMED_ELEMENT(ScreenSolutionController)
    QML_SINGLETON
public:
    static ScreenSolution *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::solution);
    }
};

struct StartAdvertisementSingleton
{
    Q_GADGET
    QML_FOREIGN(StartAdvertisement)
    QML_NAMED_ELEMENT(StartAdvertisement)
    QML_SINGLETON
public:
    static StartAdvertisement *create(QQmlEngine *engine, QJSEngine *)
    {
        return QmlSingletons::fromComposition(engine, &Composition::startAdvertisement);
    }
};
