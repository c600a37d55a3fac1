/*
 * Registers existing C++ classes with QML's type system through small gadget structs that hold no
 * data and no functions. QML_FOREIGN points each registration at the real class, so that class's
 * own header needs no QML macros. The object classes are named but uncreatable: views receive
 * pointers to them from C++ and can read their properties and call their invokables. The last
 * three entries are value types, which follow other rules. A class added here needs its full
 * header included above, because the registration uses its meta-object and a forward declaration
 * is not enough.
 */
#pragma once

#include "controls/imageloaderwithcache.h"
#include "download/paneldownloader.h"
#include "lesson/canvasworker.h"
#include "lesson/lumtamirovideoplayer.h"
#include "lesson/viewswf.h"
#include "movie/movie.h"
#include "player/lessonpreview.h"
#include "player/lessonresume.h"
#include "player/paneltamirovideo.h"
#include "screens/downloadedquestionmodel.h"
#include "screens/questionlistmodel.h"
#include "screens/sourcelistmodel.h"
#include "search/qorautocomplete.h"
#include "solution/lumimageloader.h"
#include "solution/lumswf.h"
#include "solution/nativevideo.h"
#include "solution/panelads.h"
#include "solution/panelswf.h"
#include "solution/pictureviewer.h"
#include "solution/solutionlesson.h"
#include "theme/cutout.h"
#include "theme/textformat.h"
#include "theme/texture.h"

#include <QtQml/qqmlregistration.h>

// The C++ types that the views meet, named so that QML properties and qmllint carry their real
// types; QML never creates them.

struct ImageLoaderWithCacheForeign
{
    // The same four macros serve each object type in this header: the gadget carries the
    // registration, QML_FOREIGN names the class, QML_NAMED_ELEMENT sets the name views write, and
    // the QML_UNCREATABLE text is the error reported when a view tries to instantiate the type.
    Q_GADGET
    QML_FOREIGN(ImageLoaderWithCache)
    QML_NAMED_ELEMENT(ImageLoaderWithCache)
    QML_UNCREATABLE("made by its controller")
};

struct PictureViewerForeign
{
    Q_GADGET
    QML_FOREIGN(PictureViewer)
    QML_NAMED_ELEMENT(PictureViewer)
    QML_UNCREATABLE("made by its controller")
};

struct LumImageLoaderForeign
{
    Q_GADGET
    QML_FOREIGN(LumImageLoader)
    QML_NAMED_ELEMENT(LumImageLoader)
    QML_UNCREATABLE("made by its controller")
};

struct LumSWFForeign
{
    Q_GADGET
    QML_FOREIGN(LumSWF)
    QML_NAMED_ELEMENT(LumSWF)
    QML_UNCREATABLE("made by its controller")
};

struct NativeVideoForeign
{
    Q_GADGET
    QML_FOREIGN(NativeVideo)
    QML_NAMED_ELEMENT(NativeVideo)
    QML_UNCREATABLE("made by its controller")
};

struct PanelADSForeign
{
    Q_GADGET
    QML_FOREIGN(PanelADS)
    QML_NAMED_ELEMENT(PanelADS)
    QML_UNCREATABLE("made by its controller")
};

struct PanelSWFForeign
{
    Q_GADGET
    QML_FOREIGN(PanelSWF)
    QML_NAMED_ELEMENT(PanelSWF)
    QML_UNCREATABLE("made by its controller")
};

struct SolutionLessonForeign
{
    Q_GADGET
    QML_FOREIGN(SolutionLesson)
    QML_NAMED_ELEMENT(SolutionLesson)
    QML_UNCREATABLE("made by its controller")
};

struct LessonResumeForeign
{
    Q_GADGET
    QML_FOREIGN(LessonResume)
    QML_NAMED_ELEMENT(LessonResume)
    QML_UNCREATABLE("made by its controller")
};

struct DownloadedQuestionModelForeign
{
    Q_GADGET
    QML_FOREIGN(DownloadedQuestionModel)
    QML_NAMED_ELEMENT(DownloadedQuestionModel)
    QML_UNCREATABLE("made by its controller")
};

struct QuestionListModelForeign
{
    Q_GADGET
    QML_FOREIGN(QuestionListModel)
    QML_NAMED_ELEMENT(QuestionListModel)
    QML_UNCREATABLE("made by its controller")
};

struct SourceListModelForeign
{
    Q_GADGET
    QML_FOREIGN(SourceListModel)
    QML_NAMED_ELEMENT(SourceListModel)
    QML_UNCREATABLE("made by its controller")
};

struct QORAutoCompleteForeign
{
    Q_GADGET
    QML_FOREIGN(QORAutoComplete)
    QML_NAMED_ELEMENT(QORAutoComplete)
    QML_UNCREATABLE("made by its controller")
};

struct CanvasWorkerForeign
{
    Q_GADGET
    QML_FOREIGN(CanvasWorker)
    QML_NAMED_ELEMENT(CanvasWorker)
    QML_UNCREATABLE("made by its controller")
};

// LessonPreviewItem's preview property has this type, so the engine must know it to check what a
// view assigns there.
struct LessonPreviewForeign
{
    Q_GADGET
    QML_FOREIGN(LessonPreview)
    QML_NAMED_ELEMENT(LessonPreview)
    QML_UNCREATABLE("made by its controller")
};

struct ViewSWFForeign
{
    Q_GADGET
    QML_FOREIGN(ViewSWF)
    QML_NAMED_ELEMENT(ViewSWF)
    QML_UNCREATABLE("made by its controller")
};

struct LumTamiroVideoPlayerForeign
{
    Q_GADGET
    QML_FOREIGN(LumTamiroVideoPlayer)
    QML_NAMED_ELEMENT(LumTamiroVideoPlayer)
    QML_UNCREATABLE("made by its controller")
};

// MovieLayerItem::setMovie() takes a pointer to this type.
struct MovieForeign
{
    Q_GADGET
    QML_FOREIGN(Movie)
    QML_NAMED_ELEMENT(Movie)
    QML_UNCREATABLE("made by its controller")
};

// LessonPlayerBinding exposes its panel as a plain QObject pointer; this name lets a view state or
// cast to the real type.
struct PanelTamiroVideoForeign
{
    Q_GADGET
    QML_FOREIGN(PanelTamiroVideo)
    QML_NAMED_ELEMENT(PanelTamiroVideo)
    QML_UNCREATABLE("made by its controller")
};

struct PanelDownloaderForeign
{
    Q_GADGET
    QML_FOREIGN(PanelDownloader)
    QML_NAMED_ELEMENT(PanelDownloader)
    QML_UNCREATABLE("made by its controller")
};

// A value type rather than an object: QML handles it by copy, it has no identity or owner, and its
// QML name must begin with a lower-case letter, hence cutout for Cutout. The same holds for the
// two types below.
struct CutoutForeign
{
    Q_GADGET
    QML_FOREIGN(Cutout)
    QML_VALUE_TYPE(cutout)
};

struct TextFormatForeign
{
    Q_GADGET
    QML_FOREIGN(TextFormat)
    QML_VALUE_TYPE(textFormat)
};

struct TextureForeign
{
    Q_GADGET
    QML_FOREIGN(Texture)
    QML_VALUE_TYPE(texture)
};
