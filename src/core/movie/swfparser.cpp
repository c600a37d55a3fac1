/*
 * Turns the tags of a movie into a main timeline, whose frames hold display list commands, and a
 * dictionary of the characters those commands name by id. parse() sets the budgets and starts
 * parseTags(), which calls itself for a sprite's own tags, readPlace() for placements and
 * defineCharacter() for definitions. The budgets are members, so the main timeline and the sprites
 * draw on the same totals. checkSpriteCycles() comes last and looks for endless nesting. Errors go
 * through fail() and end the parse with false.
 */
#include "swfparser.h"

#include "swfbitmap.h"
#include "swfedittext.h"
#include "swffile.h"
#include "swffont.h"
#include "swflimits.h"
#include "swfmorphshape.h"
#include "swfreader.h"
#include "swfshape.h"
#include "swfsprite.h"
#include "swftext.h"

#include <QHash>
#include <QSet>

namespace {
enum Tag {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    JpegTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineBitsLossless = 20,
    DefineBitsJpeg2 = 21,
    DefineShape2 = 22,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineBitsJpeg3 = 35,
    DefineBitsLossless2 = 36,
    DefineSprite = 39,
    FrameLabel = 43,
    DefineFont2 = 48,
    PlaceObject3 = 70,
    DefineFont3 = 75,
    DefineShape4 = 83,
    DefineBitsJpeg4 = 90,
    DefineButton = 7,
    DefineButton2 = 34,
    DefineEditText = 37,
    DefineMorphShape = 46,
    DefineMorphShape2 = 84,
};

// True when the action list holds a stop. Only the top level counts: stops inside function
// bodies or branches cannot be told apart without running the script, so those are not honoured.
bool hasStopAction(SwfReader r)
{
    // Codes from 0x80 up carry a 16-bit length and that many bytes of data; lower codes are a
    // single byte. Stepping over the data whole keeps a 0x07 inside it from being taken for a
    // stop.
    while (r.ok() && !r.atEnd()) {
        const int code = r.u8();
        if (code == 0)
            break;
        if (code == 0x07)
            return true;
        if (code >= 0x80)
            r.skip(r.u16());
    }
    return false;
}

// Keeps a blur and steps over the other filters by their exact size, because the fields behind the
// list, such as the blend mode, are found just by reading on. With several blurs the last one
// wins.
void readFilters(SwfReader &r, SwfPlaceCommand &c)
{
    const int count = r.u8();
    for (int i = 0; i < count && r.ok(); ++i) {
        const int id = r.u8();
        switch (id) {
        case 0:
            r.skip(23);
            break;
        case 1:
            c.hasBlur = true;
            c.blurX = r.fixed16();
            c.blurY = r.fixed16();
            // The pass count sits in the upper five bits: 0x18 gives 3. A count of 0 is raised to
            // 1.
            c.blurPasses = qMax(1, int(r.u8() >> 3));
            break;
        case 2:
            r.skip(15);
            break;
        case 3:
            r.skip(27);
            break;
        case 4:
        case 7: {
            // The size depends on the entry count: n = 2 skips 2 * 5 + 19 = 29 bytes.
            const int n = r.u8();
            r.skip(n * 5 + 19);
            break;
        }
        case 5: {
            const int mx = r.u8(), my = r.u8();
            r.skip(8 + 4 * mx * my + 5);
            break;
        }
        case 6:
            r.skip(80);
            break;
        default:
            // An unknown filter has no known size, so nothing behind it can be located and the
            // rest is given up.
            r.skip(r.remaining());
            break;
        }
    }
}
} // namespace

// Keeps the first reason given. Errors surface from the inside out, so a bad placement in sprite 7
// reports "PlaceObject truncated" and the later "sprite 7 is broken" is dropped. The result is
// false either way, so callers can return it directly.
bool SwfParser::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

bool SwfParser::parse(const SwfFile &file)
{
    m_version = file.version();
    m_pixelBudget = SwfLimits::maxTotalBitmapPixels;
    m_edgeBudget = SwfLimits::maxEdges;
    m_commandBudget = SwfLimits::maxCommands;
    m_frameBudget = SwfLimits::maxFrames;
    SwfReader r(file.tags());
    r.setLegacyText(m_version <= 5);
    if (!parseTags(r, m_timeline, 0))
        return false;
    // Needs the finished dictionary, as a sprite may place an id that is defined further on in the
    // file.
    return checkSpriteCycles();
}

// Reads tags up to End or the end of r. Commands gather in frame until a ShowFrame moves them to
// the timeline, so their place in the stream decides their frame. parse() passes a spriteId of 0
// for the main timeline, which is where the background colour and the definitions are taken.
bool SwfParser::parseTags(SwfReader &r, SwfTimeline &timeline, int spriteId)
{
    SwfTimeline::Frame frame;
    bool ended = false;
    while (!r.atEnd()) {
        const uint16_t head = r.u16();
        // The code sits above a six-bit length: 0x0243 is code 9 with 3 bytes. A length of 0x3f
        // says that the real one follows in 32 bits.
        const int code = head >> 6;
        qsizetype length = head & 0x3f;
        if (length == 0x3f)
            length = qsizetype(r.u32());
        if (!r.ok())
            return fail(QStringLiteral("tag header truncated"));
        if (length > r.remaining())
            return fail(
                QStringLiteral("tag %1 of %2 bytes runs past the end of the file").arg(code).arg(length));
        // The handlers below work on this tag's bytes alone, so what they leave unread does not
        // shift the start of the next tag.
        SwfReader body = r.sub(length);
        if (code == End) {
            ended = true;
            break;
        }
        switch (code) {
        case ShowFrame:
            timeline.frames.append(frame);
            frame = SwfTimeline::Frame();
            // The first limit holds for this timeline, the second for the whole file, so that many
            // short sprites cannot add up without bound.
            if (timeline.frames.size() > 65535 || --m_frameBudget < 0)
                return fail(QStringLiteral("timelines have too many frames"));
            break;
        case PlaceObject:
        case PlaceObject2:
        case PlaceObject3: {
            SwfPlaceCommand c;
            if (!readPlace(code, body, c))
                return fail(QStringLiteral("PlaceObject truncated"));
            if (--m_commandBudget < 0)
                return fail(
                    QStringLiteral("timelines have more than %1 commands").arg(SwfLimits::maxCommands));
            frame.commands.append(c);
            break;
        }
        case RemoveObject:
        case RemoveObject2: {
            SwfPlaceCommand c;
            c.kind = SwfPlaceCommand::Kind::Remove;
            if (code == RemoveObject)
                body.u16();
            c.depth = body.u16();
            if (!body.ok())
                return fail(QStringLiteral("RemoveObject truncated"));
            if (--m_commandBudget < 0)
                return fail(
                    QStringLiteral("timelines have more than %1 commands").arg(SwfLimits::maxCommands));
            frame.commands.append(c);
            break;
        }
        case DoAction:
            // The flag is set but not cleared here, so one stop among several DoAction tags is
            // enough to stop the frame.
            if (hasStopAction(body))
                frame.stop = true;
            break;
        case FrameLabel:
            frame.label = body.string();
            break;
        case SetBackgroundColor:
            // The first colour set is the stage's; players ignore later ones.
            if (spriteId == 0 && !m_backgroundSet) {
                m_background = body.rgb();
                m_backgroundSet = true;
            }
            break;
        case DefineSprite: {
            if (spriteId != 0)
                return fail(QStringLiteral("sprite %1 defines a sprite inside itself").arg(spriteId));
            const int id = body.u16();
            body.u16(); // frame count as declared; the ShowFrame tags decide
            auto sprite = std::make_shared<SwfSprite>();
            if (!body.ok() || !parseTags(body, sprite->timeline, id))
                return fail(QStringLiteral("sprite %1 is broken").arg(id));
            m_dictionary.insert(id, sprite);
            break;
        }
        default:
            if (spriteId == 0 && !defineCharacter(code, body))
                return false;
            break;
        }
    }
    // Tags after the last ShowFrame still make a frame.
    if (!frame.commands.isEmpty() || frame.stop)
        timeline.frames.append(frame);
    // A missing End is accepted once some frame has been read, and a sprite may be empty. A main
    // timeline with neither End nor a frame counts as cut off.
    if (!ended && spriteId == 0 && timeline.frames.isEmpty())
        return fail(QStringLiteral("SWF file truncated: no frame"));
    return true;
}

// Fields have no offsets, so they must be read in this order, and those without a use here are
// still read to reach the next. Flags tell which are present: 0x06 places a character with a
// matrix, 0x05 gives what is at the depth a new matrix. Truncation is checked at the end, so c
// must be dropped on false.
bool SwfParser::readPlace(int code, SwfReader &body, SwfPlaceCommand &c)
{
    if (code == PlaceObject) {
        c.characterId = body.u16();
        c.depth = body.u16();
        c.hasMatrix = true;
        c.matrix = body.matrix();
        // This tag has no flag for a colour transform; bytes left after the matrix are the sign of
        // one.
        if (body.remaining() > 0) {
            c.hasColorTransform = true;
            c.colorTransform = body.colorTransform(false);
        }
        return body.ok();
    }
    const int flags = body.u8();
    const int flags2 = code == PlaceObject3 ? body.u8() : 0;
    c.depth = body.u16();
    c.move = flags & 0x01;
    const bool hasCharacter = flags & 0x02;
    if (flags2 & 0x08 || ((flags2 & 0x10) && hasCharacter))
        body.string(); // class name
    if (hasCharacter)
        c.characterId = body.u16();
    if (flags & 0x04) {
        c.hasMatrix = true;
        c.matrix = body.matrix();
    }
    if (flags & 0x08) {
        c.hasColorTransform = true;
        c.colorTransform = body.colorTransform(true);
    }
    if (flags & 0x10)
        c.ratio = body.u16();
    if (flags & 0x20)
        body.string(); // instance name
    if (flags & 0x40)
        c.clipDepth = body.u16();
    if (flags2 & 0x01)
        readFilters(body, c);
    if (flags2 & 0x02)
        c.blendMode = body.u8();
    if (flags2 & 0x04)
        body.u8(); // cache as bitmap
    if (flags2 & 0x20)
        c.visible = body.u8();
    return body.ok();
}

// Adds the character a tag defines to the dictionary, or stores the shared JPEG tables. An
// unlisted code returns true, so the load goes on without it; false means that fail() was given a
// reason.
bool SwfParser::defineCharacter(int code, SwfReader &body)
{
    QString error;
    switch (code) {
    case DefineShape:
    case DefineShape2:
    case DefineShape3:
    case DefineShape4: {
        const int id = body.u16();
        const int version = code == DefineShape ? 1 : code == DefineShape2 ? 2 : code == DefineShape3 ? 3 : 4;
        auto shape = std::make_shared<SwfShape>();
        // The edge budget is shared with morph shapes and fonts. After a failed read, a negative
        // value tells the limit apart from a truncated shape.
        if (!shape->read(body, version, &m_edgeBudget))
            return fail(m_edgeBudget < 0
                            ? QStringLiteral("shapes exceed the limit of %1 edges").arg(SwfLimits::maxEdges)
                            : QStringLiteral("shape %1 truncated").arg(id));
        m_dictionary.insert(id, shape);
        return true;
    }
    case DefineMorphShape:
    case DefineMorphShape2: {
        const int id = body.u16();
        auto morph = std::make_shared<SwfMorphShape>();
        if (!morph->read(body, code == DefineMorphShape ? 1 : 2, &m_edgeBudget))
            return fail(m_edgeBudget < 0
                            ? QStringLiteral("shapes exceed the limit of %1 edges").arg(SwfLimits::maxEdges)
                            : QStringLiteral("morph shape %1 truncated").arg(id));
        m_dictionary.insert(id, morph);
        return true;
    }
    case DefineEditText: {
        const int id = body.u16();
        auto field = std::make_shared<SwfEditText>();
        // The dictionary is passed as it stands now, so the field can find just the characters
        // defined before it.
        if (!field->read(body, m_dictionary))
            return fail(QStringLiteral("text field %1 truncated").arg(id));
        m_dictionary.insert(id, field);
        return true;
    }
    case DefineButton:
    case DefineButton2: {
        // A button shows its "up" state until pointed at; movies here take no input, so that
        // state is all it ever shows: a one-frame sprite of those characters.
        const int id = body.u16();
        if (code == DefineButton2) {
            body.u8();
            body.u16();
        }
        auto button = std::make_shared<SwfSprite>();
        SwfTimeline::Frame frame;
        // A flag byte of 0 ends the records. Those of the other states are parsed as well, since
        // the next record starts where they end. Bit 0x01 marks the up state: flags of 0x03 are
        // kept, 0x08 is read and dropped.
        while (body.ok()) {
            const int flags = body.u8();
            if (flags == 0)
                break;
            SwfPlaceCommand c;
            c.characterId = body.u16();
            c.depth = body.u16();
            c.hasMatrix = true;
            c.matrix = body.matrix();
            if (code == DefineButton2) {
                c.hasColorTransform = true;
                c.colorTransform = body.colorTransform(true);
                if (flags & 0x10)
                    readFilters(body, c);
                if (flags & 0x20)
                    c.blendMode = body.u8();
            }
            if (--m_commandBudget < 0)
                return fail(
                    QStringLiteral("timelines have more than %1 commands").arg(SwfLimits::maxCommands));
            if (flags & 0x01)
                frame.commands.append(c);
        }
        if (!body.ok())
            return fail(QStringLiteral("button %1 truncated").arg(id));
        button->timeline.frames.append(frame);
        m_dictionary.insert(id, button);
        return true;
    }
    case JpegTables:
        // Kept for later DefineBits tags, whose image data comes without its decoding tables.
        // DefineBitsJpeg2 data brings its own, so none are passed for it.
        m_jpegTables = body.bytes(body.remaining());
        return true;
    case DefineBits:
    case DefineBitsJpeg2: {
        const int id = body.u16();
        const QByteArray data = body.bytes(body.remaining());
        auto bitmap = SwfBitmap::fromJpeg(code == DefineBits ? m_jpegTables : QByteArray(), data,
                                          m_pixelBudget, &error);
        if (!bitmap)
            return fail(QStringLiteral("bitmap %1: %2").arg(id).arg(error));
        m_dictionary.insert(id, bitmap);
        return true;
    }
    case DefineBitsJpeg3:
    case DefineBitsJpeg4: {
        const int id = body.u16();
        // Equals the length of the JPEG data, which starts after the header fields; hence the
        // deblocking value is read before the comparison. With 100 bytes left and an offset of 80,
        // the JPEG gets 80 and the alpha 20.
        const qsizetype alphaOffset = qsizetype(body.u32());
        if (code == DefineBitsJpeg4)
            body.u16(); // deblocking
        if (!body.ok() || alphaOffset > body.remaining())
            return fail(QStringLiteral("bitmap %1 truncated").arg(id));
        const QByteArray data = body.bytes(alphaOffset);
        const QByteArray alpha = body.bytes(body.remaining());
        auto bitmap = SwfBitmap::fromJpegWithAlpha(data, alpha, m_pixelBudget, &error);
        if (!bitmap)
            return fail(QStringLiteral("bitmap %1: %2").arg(id).arg(error));
        m_dictionary.insert(id, bitmap);
        return true;
    }
    case DefineBitsLossless:
    case DefineBitsLossless2: {
        const int id = body.u16();
        auto bitmap = SwfBitmap::fromLossless(body, code == DefineBitsLossless2, m_pixelBudget, &error);
        if (!bitmap)
            return fail(QStringLiteral("bitmap %1: %2").arg(id).arg(error));
        m_dictionary.insert(id, bitmap);
        return true;
    }
    case DefineFont:
    case DefineFont2:
    case DefineFont3: {
        const int id = body.u16();
        auto font = std::make_shared<SwfFont>();
        if (!font->read(body, code == DefineFont ? 1 : code == DefineFont2 ? 2 : 3, &error, &m_edgeBudget))
            return fail(QStringLiteral("font %1: %2").arg(id).arg(error));
        m_dictionary.insert(id, font);
        return true;
    }
    case DefineText:
    case DefineText2: {
        const int id = body.u16();
        auto text = std::make_shared<SwfText>();
        if (!text->read(body, code == DefineText ? 1 : 2, m_dictionary))
            return fail(QStringLiteral("text %1 truncated").arg(id));
        m_dictionary.insert(id, text);
        return true;
    }
    default:
        return true;
    }
}

// If sprite 3 places 5 and 5 places 3, the walk marks both with 1, meets 3 again and fails. If 3
// and 4 both place 5, the second visit finds 5 at 2 and returns at once, so shared sprites are not
// walked twice.
bool SwfParser::checkSpriteCycles()
{
    // Depth-first walk over "sprite places character"; a sprite met again on its own path
    // contains itself and would nest without end.
    QHash<int, int> state; // 1 on the path, 2 done
    std::function<bool(int, int)> visit = [&](int id, int level) -> bool {
        const auto it = m_dictionary.constFind(id);
        // Placing an id that was not defined is no error, and characters other than sprites end
        // the path.
        if (it == m_dictionary.constEnd() || (*it)->kind() != SwfCharacter::Kind::Sprite)
            return true;
        const int s = state.value(id);
        if (s == 1)
            return fail(QStringLiteral("sprite %1 contains itself").arg(id));
        if (s == 2)
            return true;
        // Tested before the children are visited, so a long chain of sprites cannot drive this
        // recursion deep.
        if (level > SwfLimits::maxSpriteNesting)
            return fail(
                QStringLiteral("sprites nest deeper than %1 levels").arg(SwfLimits::maxSpriteNesting));
        state[id] = 1;
        const auto *sprite = static_cast<const SwfSprite *>(it->get());
        for (int child : sprite->timeline.placedCharacters()) {
            if (!visit(child, level + 1))
                return false;
        }
        state[id] = 2;
        return true;
    };
    for (int id : m_timeline.placedCharacters()) {
        if (!visit(id, 1))
            return false;
    }
    // Sprites the main timeline does not reach are checked too, so a cycle among them also fails
    // the load.
    for (auto it = m_dictionary.constBegin(); it != m_dictionary.constEnd(); ++it) {
        if (!visit(it.key(), 1))
            return false;
    }
    return true;
}
