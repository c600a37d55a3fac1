#include "canvaslayer.h"

#include <QHash>

void CanvasLayer::add(ShapePtr shape)
{
    m_nameHashes.push_back(qHash(shape->name()));
    m_shapes.push_back(std::move(shape));
    ++m_structure;
}

bool CanvasLayer::removeFirstNamed(const QString &name)
{
    const size_t hash = qHash(name);
    for (size_t i = 0; i < m_nameHashes.size(); ++i) {
        if (m_nameHashes[i] != hash || m_shapes[i]->name() != name)
            continue;
        m_shapes.erase(m_shapes.begin() + qsizetype(i));
        m_nameHashes.erase(m_nameHashes.begin() + qsizetype(i));
        ++m_structure;
        return true;
    }
    return false;
}

void CanvasLayer::removeItems()
{
    if (m_shapes.empty())
        return;
    m_shapes.clear();
    m_nameHashes.clear();
    ++m_structure;
}
