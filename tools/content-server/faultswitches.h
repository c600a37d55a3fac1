#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>
#include <optional>

// A fault the server plays instead of, or before, a normal reply. Tests switch them on to see how
// the app copes with a broken service.
struct FaultRule
{
    enum Kind {
        None,    // no fault (only the delay, if any)
        Garbage, // a body of "{": no JSON
        Drop,    // the connection closes after the reply's headers, before any byte of the body
        Delay,   // the normal reply, after delayMs
        Short,   // the full Content-Length announced, half the body sent, then the connection closes
        Cut,     // files: the body up to the first cut point inside the reply, then the connection closes
        Stall,   // files: the body up to the first cut point inside the reply (else half), then silence
        Change,  // files: the file's bytes and validators change before the request is answered
    };

    QString target; // "*" (every request), an action ("content_list", "log") or a path prefix ("/files/")
    Kind kind = None;
    int delayMs = 0;    // waited before the fault or reply; with Delay it is the whole fault
    int remaining = -1; // requests it still applies to; -1 for no limit
    // Cut and Stall: points as percentages of the whole file, read as byte offsets (30 is 30 % in).
    QList<double> points;

    static bool kindFromName(const QString &name, Kind *kind);
    static QString kindName(Kind kind);
    // "TARGET=KIND[:MS[:TIMES[:AT]]]", the form of the --fault option, e.g. "content_list=garbage",
    // "*=delay:800", "/files/lessons/=short", "source_list=drop:0:1" (the first request only),
    // "/files/big.bin=cut:0:-1:30,60,90".
    static bool parse(const QString &text, FaultRule *rule, QString *error);
    // "30,60,90": percentages between 0 and 100.
    static bool parsePoints(const QString &text, QList<double> *points);
    // The first point that falls inside a reply of length bytes from firstByte of the file, and
    // the body bytes sent before it.
    struct CutAt
    {
        double point = 0;
        qint64 bytes = 0;
    };
    static std::optional<CutAt> cutInside(const QList<double> &points, qint64 fileSize, qint64 firstByte,
                                          qint64 length);
};

// The faults in force, keyed by target; a new rule for a target replaces the old one.
class FaultSwitches
{
public:
    void set(const FaultRule &rule);
    void clear();
    // The rule for a request to the given action (empty for files) and path, with a limited
    // rule counted down. The most specific target wins: action, then the longest path prefix,
    // then "*".
    FaultRule take(const QString &action, const QString &path);
    // A cut point cuts one reply only: it is taken out of the target's rule.
    void usePoint(const QString &target, double point);
    QJsonArray describe() const;

private:
    QList<FaultRule> m_rules;
};
