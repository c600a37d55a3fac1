#pragma once

#include "canvasshape.h"

#include <memory>
#include <vector>

// An ordered container of shapes, bottom to top. structureRevision() changes whenever a shape
// comes, goes or finishes, so a renderer sees at a glance whether its cache still matches.
class CanvasLayer
{
public:
    using ShapePtr = std::shared_ptr<CanvasShape>;

    const std::vector<ShapePtr> &shapes() const { return m_shapes; }
    bool isEmpty() const { return m_shapes.empty(); }

    void add(ShapePtr shape);
    // Removes the lowest shape of that name; false when none bears it.
    bool removeFirstNamed(const QString &name);
    void removeItems();
    // Puts now in the place of was (a shape of the same content); false when was is not here.
    bool replace(const ShapePtr &was, ShapePtr now);
    // A shape of this layer finished (its content is final).
    void noteFinished() { ++m_structure; }

    quint64 structureRevision() const { return m_structure; }

private:
    std::vector<ShapePtr> m_shapes;
    // qHash of each shape's name, beside it: a delete looks a name up among thousands of shapes
    // without visiting each of them.
    std::vector<size_t> m_nameHashes;
    quint64 m_structure = 0;
};
