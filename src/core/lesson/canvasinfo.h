#pragma once

#include <QPointF>
#include <QStringList>

// The canvas description: the text of the document's info element split at "|", read by
// position. Readers apply the defaults of missing or unreadable fields.
class CanvasInfo
{
public:
    CanvasInfo() = default;
    explicit CanvasInfo(const QStringList &fields)
        : m_fields(fields)
    {}

    const QStringList &fields() const { return m_fields; }
    QString field(int i) const { return m_fields.value(i); }

    double width() const;  // NaN when unreadable
    double height() const; // NaN when unreadable
    // Whether width and height give a canvas that can be drawn (finite, positive, bounded).
    bool hasUsableSize() const;
    // Scale of the first background movie; 1 when missing or unreadable.
    double movieScale() const;
    // Offset of every background movie: fields 3 and 4 when both are set, else (0, 0).
    QPointF movieOffset() const;
    // Position of the first movie in a list of movieCount entries: field 5 when it names an
    // entry of the list, else 0.
    int firstMovie(int movieCount) const;

    // Largest side accepted, in canvas units.
    static constexpr double maxSide = 100000;

private:
    QStringList m_fields;
};
