/*
 * Folds text so that Turkish letters and letter case make no difference in a search. trtoen()
 * swaps the Turkish letters and keeps the case, while searchKey() does the same swap and
 * lower-cases in one pass; searchMatch() looks for one such key inside another.
 */
#include "search/trtoen.h"

namespace {

char16_t foldTurkish(char16_t c)
{
    switch (c) {
    case u'\u0131':
        return u'i';
    case u'\u015F':
        return u's';
    case u'\u00E7':
        return u'c';
    case u'\u00FC':
        return u'u';
    case u'\u00F6':
        return u'o';
    case u'\u011F':
        return u'g';
    case u'\u0130':
        return u'I';
    case u'\u015E':
        return u'S';
    case u'\u00C7':
        return u'C';
    case u'\u00DC':
        return u'U';
    case u'\u00D6':
        return u'O';
    case u'\u011E':
        return u'G';
    default:
        return c;
    }
}

} // namespace

QString trtoen(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = QChar(foldTurkish(c.unicode()));
    return out;
}

QString searchKey(const QString &text)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = foldTurkish(text.at(i).unicode());
        if (c < 0x80) {
            out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c));
            continue;
        }
        // Characters above U+FFFF take two UTF-16 units and must be joined before lower-casing; a
        // lone surrogate goes on to the last line of the loop.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, text.at(i + 1).unicode());
            const char32_t lower = QChar::toLower(cp);
            const QChar pair[2] = {QChar(QChar::highSurrogate(lower)), QChar(QChar::lowSurrogate(lower))};
            out.append(pair, 2);
            ++i;
            continue;
        }
        // QChar::toLower is the simple one-to-one mapping; İ never gets here, it was folded to I.
        out.append(QChar(QChar::toLower(char32_t(c))));
    }
    return out;
}

bool searchMatch(const QString &candidate, const QString &typed)
{
    // An empty typed text matches every candidate.
    return searchKey(candidate).contains(searchKey(typed));
}
