#pragma once

#include <QTranslator>

// The few texts of Qt Quick's own dialogs that Qt's Turkish catalogue lacks (Qt 6.4): the file
// dialog's field labels and the message dialog's details button.
class QuickDialogTexts : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
