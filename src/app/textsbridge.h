#pragma once

#include <QObject>
#include <QString>

// Texts' constants for the views, by name: QORTexts.get("BUTTON_CLOSE").
class TextsBridge : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // The text of a constant of Texts; empty (and a warning) for a name that is none.
    Q_INVOKABLE QString get(const QString &name) const;
};
