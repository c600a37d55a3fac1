#include "shapestore.h"

#include "canvasshape.h"

std::optional<ShapeStore::Entry> ShapeStore::find(quint64 key) const
{
    std::lock_guard lock(m_lock);
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend())
        return std::nullopt;
    return *it;
}

void ShapeStore::insert(quint64 key, Entry entry)
{
    std::lock_guard lock(m_lock);
    m_entries.insert(key, std::move(entry));
}

qsizetype ShapeStore::size() const
{
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

void ShapeStore::setFlatness(double canvasUnits)
{
    if (m_flatness.exchange(canvasUnits) == canvasUnits)
        return;
    // Shapes of another flatness would never be asked for again. They go outside the lock: the
    // last owner of a shape frees it.
    QHash<quint64, Entry> dropped;
    {
        std::lock_guard lock(m_lock);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->flatness != canvasUnits) {
                dropped.insert(it.key(), std::move(*it));
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }
}
