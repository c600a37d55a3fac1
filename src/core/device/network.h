#pragma once

#include <QObject>
#include <functional>
#include <optional>

// Whether the network is reachable, read afresh at each call: a network that comes back needs no
// event before the next request goes out. Where no reachability backend loads, the network counts
// as reachable.
class Network : public QObject
{
    Q_OBJECT
public:
    // Answers true/false, or nothing when it cannot tell.
    using Probe = std::function<std::optional<bool>()>;

    static Network *instance();

    // Loads the platform's reachability backend. A probe replaces it (tests, other platforms).
    static void init(Probe probe = {});
    static bool status();

private:
    using QObject::QObject;
    Probe m_probe;
};
