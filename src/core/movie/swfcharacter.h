#pragma once

#include <QHash>
#include <memory>

// A definition of the movie's dictionary that display objects refer to by id: a shape, a shape
// tween, a bitmap, a font, a static text, a text field or a sprite.
class SwfCharacter
{
public:
    enum class Kind { Shape, MorphShape, Bitmap, Font, Text, EditText, Sprite };
    explicit SwfCharacter(Kind kind)
        : m_kind(kind)
    {}
    virtual ~SwfCharacter() = default;
    SwfCharacter(const SwfCharacter &) = delete;
    SwfCharacter &operator=(const SwfCharacter &) = delete;

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

using SwfDictionary = QHash<int, std::shared_ptr<SwfCharacter>>;
