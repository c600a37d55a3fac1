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

bool CanvasLayer::replace(const ShapePtr &was, ShapePtr now)
{
    // Nearly always the top one.
    const auto it = std::find(m_shapes.rbegin(), m_shapes.rend(), was);
    if (it == m_shapes.rend())
        return false;
    *it = std::move(now);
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
