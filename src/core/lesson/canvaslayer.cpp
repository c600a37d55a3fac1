#include "canvaslayer.h"

#include <algorithm>

void CanvasLayer::add(ShapePtr shape)
{
    m_shapes.push_back(std::move(shape));
    ++m_structure;
}

bool CanvasLayer::removeFirstNamed(const QString &name)
{
    const auto it =
        std::find_if(m_shapes.begin(), m_shapes.end(), [&](const ShapePtr &s) { return s->name() == name; });
    if (it == m_shapes.end())
        return false;
    m_shapes.erase(it);
    ++m_structure;
    return true;
}

void CanvasLayer::removeItems()
{
    if (m_shapes.empty())
        return;
    m_shapes.clear();
    ++m_structure;
}
