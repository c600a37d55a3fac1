/*
 * Keeps shapes and their name hashes in step, index for index, and raises the revision on each
 * actual change.
 */
#include "canvaslayer.h"

#include <QHash>
#include <algorithm>

void CanvasLayer::add(ShapePtr shape)
{
    // Read before the move below leaves shape null.
    m_nameHashes.push_back(qHash(shape->name()));
    m_shapes.push_back(std::move(shape));
    ++m_structure;
}

bool CanvasLayer::removeFirstNamed(const QString &name)
{
    const size_t hash = qHash(name);
    for (size_t i = 0; i < m_nameHashes.size(); ++i) {
        // Different names can share a hash, so the name decides.
        if (m_nameHashes[i] != hash || m_shapes[i]->name() != name)
            continue;
        m_shapes.erase(m_shapes.begin() + qsizetype(i));
        m_nameHashes.erase(m_nameHashes.begin() + qsizetype(i));
        ++m_structure;
        return true;
    }
    return false;
}

bool CanvasLayer::replace(const ShapePtr &was, ShapePtr now)
{
    // Nearly always the top one.
    const auto it = std::find(m_shapes.rbegin(), m_shapes.rend(), was);
    if (it == m_shapes.rend())
        return false;
    // Turns the reverse position into an index: the top of 5 shapes is 5 from rend, so 4.
    m_nameHashes[size_t(std::distance(it, m_shapes.rend()) - 1)] = qHash(now->name());
    *it = std::move(now);
    ++m_structure;
    return true;
}

void CanvasLayer::removeItems()
{
    // Clearing an empty layer keeps the revision, so a cache still matches.
    if (m_shapes.empty())
        return;
    m_shapes.clear();
    m_nameHashes.clear();
    ++m_structure;
}
