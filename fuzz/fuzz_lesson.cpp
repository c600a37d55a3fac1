// libFuzzer target for the lesson document: descrambling (first byte even) or the XML alone (odd),
// parsing, and the canvas drawn as seeks to a few times leave it.
#include "fuzzapp.h"
#include "lesson/canvasrenderer.h"
#include "lesson/lessondocument.h"
#include "lesson/lessonreplay.h"
#include "lesson/viewswf.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(fuzzBytes(data + 1, size - 1));
    LessonDocument doc = (data[0] & 1) ? LessonDocument::fromXml(text, 1.5)
                                       : LessonDocument::fromTransport(text, QStringLiteral("13|29|K|M"));
    if (!doc.isValid())
        return 0;
    for (const double at : {0.0, 2.5, 60.0, 1e12}) {
        ViewSWF canvas({}, doc.info, doc.mobile);
        LessonReplay::drawBefore(canvas, doc.actions, at);
        CanvasRenderer renderer(&canvas, 0.25);
        renderer.render();
    }
    return 0;
}
