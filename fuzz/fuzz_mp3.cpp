// libFuzzer target for the narration's MP3 source: open, then reads at several positions.
#include "audio/mp3source.h"
#include "fuzzapp.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzApp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::shared_ptr<Mp3Source> source = Mp3Source::load(fuzzBytes(data, size));
    if (!source)
        return 0;
    constexpr int frames = 2048;
    // Two floats are reserved for each frame, so 2048 frames need 4096.
    std::vector<float> out(frames * 2);
    const qint64 length = source->length();
    // The positions jump back and forth, touch the end and pass it, then return to the start. With
    // a length of zero, length - 1 also tries a negative position.
    for (const qint64 at :
         {qint64(0), length / 3, qint64(1234), length - 1, length / 2, length, length + 4410, qint64(0)}) {
        const int got = source->read(at, out.data(), frames);
        // A count outside 0 to 2048 aborts, which libFuzzer records as a crash.
        if (got < 0 || got > frames)
            std::abort();
    }
    return 0;
}
