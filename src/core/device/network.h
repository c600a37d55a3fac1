#pragma once

#include <QObject>
#include <functional>
#include <optional>

// Whether the network is reachable, read afresh at each call: a network that comes back needs no
// event before the next request goes out. Where no reachability backend loads, the network counts
// as reachable. A content service on this machine (a loopback host in Server::BASE) needs no
// network, so it stays reachable whatever the backend says; desktop backends also report
// "disconnected" for hosts whose only connectivity they count as local.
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

    // Whether the address names this machine (127.0.0.0/8, ::1, "localhost").
    static bool isLoopback(const QString &address);

private:
    using QObject::QObject;
    Probe m_probe;
};
