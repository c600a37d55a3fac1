#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

// The logic of a list's search field: the typed text, the suggestion source (the names of the
// list's rows, in list order) and the suggestions shown in the pop-up under the field. The list
// below the field is never filtered; a screen listens to popupClosed() and opens the row whose name
// equals the text.
class QORAutoComplete : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QStringList suggestions READ suggestions NOTIFY suggestionsChanged)
    Q_PROPERTY(bool popupOpen READ popupOpen NOTIFY popupOpenChanged)
    Q_PROPERTY(QString prompt READ prompt CONSTANT)
public:
    static constexpr int MINIMUM_LENGTH = 2; // UTF-16 units
    static constexpr int DELAY_MS = 250;     // after the last change

    explicit QORAutoComplete(QObject *parent = nullptr);

    QString text() const { return m_text; }
    // A change of the text: below the minimum length the pop-up goes at once, otherwise the
    // suggestions are computed DELAY_MS after the last change.
    void setText(const QString &text);

    QStringList suggestions() const { return m_suggestions; }
    bool popupOpen() const { return m_popupOpen; }
    QString prompt() const;

    // Replaces the suggestion source; an empty list leaves the field without suggestions.
    void setSource(const QStringList &names);
    void clearSource() { setSource({}); }
    const QStringList &source() const { return m_source; }

    // Runs the pending suggestion pass now (what the delay timer does when it fires).
    Q_INVOKABLE void suggestNow();
    // Matching entries of the source for a typed text, in source order.
    QStringList match(const QString &typed) const;

    // The user picked the suggestion at index: its text goes into the field and the pop-up closes.
    Q_INVOKABLE void pick(int index);
    // The user dismissed the pop-up without picking.
    Q_INVOKABLE void dismiss();

    bool suggestionPending() const { return m_timer.isActive(); }

Q_SIGNALS:
    void textChanged();
    void suggestionsChanged();
    void popupOpenChanged();
    // The pop-up closed by a pick or a dismissal; the screen then opens the row named by text().
    void popupClosed();

private:
    void showSuggestions(const QStringList &list);
    void setPopupOpen(bool open);

    QString m_text;
    QStringList m_source;
    QStringList m_keys; // folded source, computed once per source
    QStringList m_suggestions;
    bool m_popupOpen = false;
    QTimer m_timer;
};
