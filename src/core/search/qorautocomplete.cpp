/*
 * Turns typing into a delayed substring search over the source names. setText() restarts a
 * single-shot timer, whose timeout runs suggestNow(), which hands the result of match() to
 * showSuggestions(). The suggestions and the pop-up's state are updated there together, so the
 * pop-up is open when there is something to suggest and closed otherwise.
 */
#include "search/qorautocomplete.h"

#include "config/texts.h"
#include "search/trtoen.h"

QORAutoComplete::QORAutoComplete(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DELAY_MS);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QORAutoComplete::suggestNow);
}

QString QORAutoComplete::prompt() const
{
    return Texts::AUTO_COMPLETE_LIST;
}

void QORAutoComplete::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    if (m_text.size() < MINIMUM_LENGTH) {
        m_timer.stop();
        showSuggestions({});
        return;
    }
    m_timer.start();
}

void QORAutoComplete::setSource(const QStringList &names)
{
    m_source = names;
    // m_keys runs parallel to m_source: match() finds an index in the keys and takes the name at
    // the same index.
    m_keys.clear();
    m_keys.reserve(names.size());
    for (const QString &name : names)
        m_keys.append(searchKey(name));
    m_timer.stop();
    showSuggestions({});
}

QStringList QORAutoComplete::match(const QString &typed) const
{
    QStringList out;
    const QString key = searchKey(typed);
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        // Both sides are folded: a typed "IŞ" becomes "is" and is found in "kis", the key of
        // "Kış".
        if (m_keys.at(i).contains(key))
            out.append(m_source.at(i));
    }
    return out;
}

void QORAutoComplete::suggestNow()
{
    m_timer.stop();
    if (m_text.size() < MINIMUM_LENGTH) {
        showSuggestions({});
        return;
    }
    showSuggestions(match(m_text));
}

void QORAutoComplete::pick(int index)
{
    if (index < 0 || index >= m_suggestions.size())
        return;
    const QString chosen = m_suggestions.at(index);
    m_timer.stop();
    // Set here and not through setText(), which would start the timer and open the pop-up again
    // for the picked name.
    if (chosen != m_text) {
        m_text = chosen;
        Q_EMIT textChanged();
    }
    showSuggestions({});
    Q_EMIT popupClosed();
}

void QORAutoComplete::dismiss()
{
    if (!m_popupOpen)
        return;
    showSuggestions({});
    Q_EMIT popupClosed();
}

void QORAutoComplete::showSuggestions(const QStringList &list)
{
    if (list != m_suggestions) {
        m_suggestions = list;
        Q_EMIT suggestionsChanged();
    }
    setPopupOpen(!m_suggestions.isEmpty());
}

void QORAutoComplete::setPopupOpen(bool open)
{
    if (open == m_popupOpen)
        return;
    m_popupOpen = open;
    Q_EMIT popupOpenChanged();
}
