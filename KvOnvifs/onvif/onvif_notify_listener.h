#pragma once
// A small HTTP listener for the Notify messages that devices push to the
// consumer address of a push subscription
// ("http://<local ip>:<port>/onvif_notify_server"). It reads one request per
// connection, hands every complete request that carries a notification
// message to a callback (on the listener's service thread), answers
// "200 OK" with an empty body and closes the connection normally. Malformed
// requests are answered 400 without a callback. A connection that has not
// delivered its request within the idle limit is closed.
//
// The adapter does not start this listener (its alarm intake has its own);
// it is for callers that want push notifications without the adapter.
#include <cstdint>
#include <memory>
#include <string>

// (whole request text as received, NUL-terminated; its length; the sender's
// address text (IPv6 with a "%" scope where the peer has one); the sender's
// port; user). The texts live only during the call, which must not block
// for long: other connections wait meanwhile.
typedef void (*NVC_NotifyCallback)(const char *request, int length, const char *senderAddress, int senderPort,
                                   void *user);

struct threadpar {
    void *user;
    NVC_NotifyCallback callback;
};

// Starts a listener on localAddress (IPv4 or IPv6 text) and port; returns 0
// at once (the listener starts on its service thread and retries every 10 s
// while the address cannot be bound), or -1 when one is already started for
// that address and port by these functions.
int NVC_Rec_AlarmMsg_ThreadBody(NVC_NotifyCallback callback, void *user, uint16_t port, const char *localAddress);
int recvAlarmMsg(const threadpar &par, const char *localAddress, uint16_t port);
// Stops the listener started for that address and port: it accepts no more,
// its open connections close, and no callback runs after the return (unless
// called from a callback, where the stop takes effect when it returns).
// 0, or -1 when none was started.
int NVC_Rec_AlarmMsg_Stop(uint16_t port, const char *localAddress);

namespace event_server {

struct Limits {
    int idle_ms = 5000;     // a connection's time to deliver its request
    int restart_ms = 10000; // the delay before a failed start is tried again
};

class EventServer {
public:
    // A listener, not yet started. Port 0 lets the system choose (see port()).
    static std::shared_ptr<EventServer> create(const threadpar &par, const std::string &address, uint16_t port,
                                               Limits limits = {});
    virtual ~EventServer() = default;
    virtual void start() = 0;
    // Idempotent; see NVC_Rec_AlarmMsg_Stop.
    virtual void stop() = 0;
    virtual bool listening() const = 0;
    // The bound port once listening, else 0.
    virtual uint16_t port() const = 0;
    // What an address change should do to a running listener is not settled: -1.
    int onvif_check_ip_change(const char *oldAddress, const char *newAddress);
};

} // namespace event_server
