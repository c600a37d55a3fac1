// libFuzzer target for the service's replies: the JSON reader, every reply reader and every record,
// with the question record's round trip through the app's own form.
#include "fuzzapp.h"
#include "net/jsonvalues.h"
#include "net/records.h"
#include "net/replies.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QJsonValue> value = JsonValues::parse(fuzzBytes(data, size));
    if (!value)
        return 0;
    const QJsonValue &v = *value;
    (void)Replies::sourceList(v);
    (void)Replies::contentList(v);
    (void)Replies::qrRead(v);
    (void)Replies::checkUpdate(v);
    (void)Replies::checkAds(v);
    (void)Replies::comment(v);
    (void)Replies::banner(v);
    (void)readRecords<SourceRecord>(v);
    (void)readRecords<AdRecord>(v);
    if (const auto source = SourceRecord::fromJson(v)) {
        (void)source->idText();
        (void)source->toJson();
    }
    if (const auto q = Replies::getQuestion(v)) {
        // A reply never marks a lesson as stored.
        if (q->status || q->local)
            std::abort();
        (void)q->movieAddresses();
        (void)q->idText();
        const auto back = QuestionRecord::fromAppJson(q->toJson());
        if (!back || back->nm != q->nm || back->swf != q->swf)
            std::abort();
    }
    for (const QJsonValue &entry : v.toArray()) {
        (void)JsonValues::truthy(entry);
        (void)JsonValues::number(entry);
        (void)JsonValues::text(entry);
        (void)JsonValues::sameId(entry, v);
    }
    return 0;
}
