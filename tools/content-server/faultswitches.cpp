/*
 * Reads fault rules from text, keeps one rule per target and picks the rule for a request. A rule
 * enters the list through set() and comes back as a copy from take(), which counts a limited rule
 * down in the stored list. For a reply that is to break off part way, cutInside() turns the rule's
 * percentages into a byte count, and usePoint() then takes the spent point out of the stored rule.
 */
#include "faultswitches.h"

#include <QJsonObject>
#include <QVariantList>
#include <algorithm>

namespace {
struct KindName
{
    FaultRule::Kind kind;
    const char *name;
};
constexpr KindName kindNames[] = {{FaultRule::None, "none"},   {FaultRule::Garbage, "garbage"},
                                  {FaultRule::Drop, "drop"},   {FaultRule::Delay, "delay"},
                                  {FaultRule::Short, "short"}, {FaultRule::Cut, "cut"},
                                  {FaultRule::Stall, "stall"}, {FaultRule::Change, "change"}};
} // namespace

bool FaultRule::kindFromName(const QString &name, Kind *kind)
{
    for (const auto &k : kindNames) {
        if (name == QLatin1String(k.name)) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

QString FaultRule::kindName(Kind kind)
{
    for (const auto &k : kindNames) {
        if (k.kind == kind)
            return QLatin1String(k.name);
    }
    return {};
}

bool FaultRule::parse(const QString &text, FaultRule *rule, QString *error)
{
    // Only the first '=' splits, and colons count only after it:
    // "/files/big.bin=cut:0:-1:30,60,90" gives eq 14 and the parts cut, 0, -1 and 30,60,90.
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const QStringList parts = text.mid(eq + 1).split(QLatin1Char(':'));
    if (eq <= 0 || parts.size() > 4) {
        *error = QStringLiteral("fault \"%1\": expected TARGET=KIND[:MS[:TIMES[:AT]]]").arg(text);
        return false;
    }
    FaultRule r;
    r.target = text.left(eq);
    if (!kindFromName(parts[0], &r.kind)) {
        *error = QStringLiteral("fault \"%1\": unknown kind (none, garbage, drop, delay, short, cut, stall, "
                                "change)")
                     .arg(text);
        return false;
    }
    bool ok = true;
    if (parts.size() > 1)
        r.delayMs = parts[1].toInt(&ok);
    if (!ok || r.delayMs < 0) {
        *error = QStringLiteral("fault \"%1\": the delay is no number of milliseconds").arg(text);
        return false;
    }
    if (parts.size() > 2)
        r.remaining = parts[2].toInt(&ok);
    // Zero is refused because take() counts down positive numbers alone, so a stored 0 would apply
    // without end.
    if (!ok || r.remaining == 0 || r.remaining < -1) {
        *error = QStringLiteral("fault \"%1\": the count is no number of requests").arg(text);
        return false;
    }
    if (parts.size() > 3 && !parsePoints(parts[3], &r.points)) {
        *error = QStringLiteral("fault \"%1\": the cut points are no percentages").arg(text);
        return false;
    }
    *rule = r;
    return true;
}

bool FaultRule::parsePoints(const QString &text, QList<double> *points)
{
    QList<double> out;
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double p = part.trimmed().toDouble(&ok);
        if (!ok || p < 0 || p > 100)
            return false;
        out.append(p);
    }
    // cutInside() returns the first match in list order, so sorting makes that the lowest offset.
    std::sort(out.begin(), out.end());
    *points = out;
    return true;
}

std::optional<FaultRule::CutAt> FaultRule::cutInside(const QList<double> &points, qint64 fileSize,
                                                     qint64 firstByte, qint64 length)
{
    for (double p : points) {
        const qint64 at = qint64(double(fileSize) * p / 100.0);
        // Both bounds are strict, so at least one byte is sent and one held back. With a file of
        // 1000 bytes, a reply of 500 bytes from byte 300 and points 30 and 60, offset 300 is
        // skipped and 600 gives 300 bytes.
        if (at > firstByte && at < firstByte + length)
            return CutAt{p, at - firstByte};
    }
    return std::nullopt;
}

void FaultSwitches::usePoint(const QString &target, double point)
{
    for (FaultRule &r : m_rules) {
        if (r.target == target)
            r.points.removeOne(point);
    }
}

void FaultSwitches::set(const FaultRule &rule)
{
    // The old rule goes even when the new one is not stored, so kind none without a delay switches
    // a target off.
    m_rules.removeIf([&](const FaultRule &r) { return r.target == rule.target; });
    if (rule.kind != FaultRule::None || rule.delayMs > 0)
        m_rules.append(rule);
}

void FaultSwitches::clear()
{
    m_rules.clear();
}

FaultRule FaultSwitches::take(const QString &action, const QString &path)
{
    qsizetype best = -1;
    qsizetype bestScore = -1;
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const QString &t = m_rules[i].target;
        qsizetype score = -1;
        // For /files/lessons/a.png the target "*" scores 0, "/files/" 8 and "/files/lessons/" 16;
        // an action's 1048576 stays above them.
        if (t == QLatin1String("*"))
            score = 0;
        else if (t.startsWith(QLatin1Char('/')) && path.startsWith(t))
            score = 1 + t.size();
        else if (!action.isEmpty() && t == action)
            score = 1 << 20;
        if (score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    if (best < 0)
        return {};
    FaultRule rule = m_rules[best];
    // The caller's copy is made before the count drops, so a rule with remaining 1 is still
    // returned once and then removed; -1 is left alone.
    if (rule.remaining > 0 && --m_rules[best].remaining == 0)
        m_rules.removeAt(best);
    return rule;
}

QJsonArray FaultSwitches::describe() const
{
    QJsonArray out;
    for (const auto &r : m_rules) {
        QVariantList points;
        for (double p : r.points)
            points.append(p);
        out.append(QJsonObject{{QStringLiteral("target"), r.target},
                               {QStringLiteral("kind"), FaultRule::kindName(r.kind)},
                               {QStringLiteral("ms"), r.delayMs},
                               {QStringLiteral("times"), r.remaining},
                               {QStringLiteral("at"), QJsonArray::fromVariantList(points)}});
    }
    return out;
}
