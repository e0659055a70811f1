#pragma once
// What the ONVIF call functions share inside the layer: the generated SOAP
// declarations, a context that is destroyed on every path, and the
// authentication ladder (plain request, or the answer to the camera's kept
// Digest challenge; HTTP Digest after a 401; WS-Security UsernameToken when
// still refused or when the fault asks for it).
#include "onvif_client.h"
#include "onvif_text.h"

#include "soapH.h"
#include "httpda.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Diagnostic line with the function and the line; never a credential.
#define NVC_LOG(...)                                                                                               \
    do {                                                                                                           \
        printf("<%s>:(%d) ", __func__, __LINE__);                                                                  \
        printf(__VA_ARGS__);                                                                                       \
        printf("\n");                                                                                              \
        fflush(stdout);                                                                                            \
    } while (0)

// A Digest challenge of the camera whose answer it accepted (RFC 7616): its
// nonce serves later requests, counted by nc, until the camera refuses it.
struct NVC_Digest_Challenge {
    std::string realm;
    std::string nonce;
    std::string opaque;
    std::string qop; // as offered
    std::string algorithm;
    // The answer was taken beside a UsernameToken: a refusal of it alone may
    // be for the missing token, not the password.
    bool withToken = false;
};

// The Digest state of one device record, shared by its threads.
struct NVC_Digest_Cache {
    std::mutex mutex;
    // The challenge last answered and accepted. A request answers it once no
    // other request has its nonce on the way unchecked: one that finds it on
    // the way (a slow camera's answer, a pull the camera holds for seconds)
    // goes beside it once the camera has had the other one for a brief wait.
    bool valid = false;
    NVC_Digest_Challenge kept;
    // A request has gone beside another of its nonce: said once in the log.
    bool besideLogged = false;
    // The next nonce count of each nonce answered lately (kept or not), the
    // one used last at the end: every answer to a nonce counts on from the
    // one before it, whichever thread or attempt made it; a nonce not among
    // them starts at 1.
    std::vector<std::pair<std::string, uint32_t>> counts;
    // The nonces of the requests in flight, each with whether its request is
    // a pull: each held from before its connection is made until the camera's
    // answer arrives. Two requests of one nonce on two connections would
    // reach a camera that serves each connection on its own thread in either
    // order, and one that wants each count above the last would refuse the
    // lower one as a replay.
    // A request holds its nonce on the thread that sends it: a request of
    // that same thread never waits for it, since the holder cannot go on
    // before the waiter returns (a reply read without a header line keeps
    // its nonce until its call ends).
    struct InFlight {
        InFlight(std::string nonce, bool pull) : first(std::move(nonce)), second(pull) {}
        std::string first; // the nonce
        bool second;       // the request is a pull
        std::thread::id holder = std::this_thread::get_id();
        // When the request was written on its connection (none yet: it is
        // still being connected); the camera checks its count as it arrives.
        bool written = false;
        std::chrono::steady_clock::time_point writtenAt;
    };
    std::vector<InFlight> inFlight;
    std::condition_variable released; // a nonce in flight came back
};

namespace nvc {

constexpr size_t kUrlBytes = 256;
constexpr int kMaxListed = 1023; // profiles, services: larger answers are ignored

// One SOAP context for the length of a scope.
class Soap {
public:
    Soap(NVC_Dev_s *dev, int namespaceMode = kNvcNamespacesFull) : m_s(creat_soap(dev, namespaceMode)) {}
    ~Soap() { destroy_soap(m_s); }
    Soap(const Soap &) = delete;
    Soap &operator=(const Soap &) = delete;
    soap *get() const { return m_s; }
    explicit operator bool() const { return m_s != nullptr; }

private:
    soap *m_s;
};

// The device entry's service URL, or false (logged) when the table or the
// address is missing or too short.
bool serviceUrl(NVC_Dev_s *dev, const char *address, char *out, const char *fn, int line);
// The URL of an address the camera handed out (a subscription's) into a
// field of outSize bytes, or false (logged) when it gives none the runtime
// can call.
bool endpointUrl(NVC_Dev_s *dev, const char *address, char *out, size_t outSize, const char *fn, int line);
// The device-service URL of the record, or false (logged) when the record
// names no host.
bool deviceServiceUrl(const NVC_Dev_s *dev, char *out, const char *fn, int line);
// True for a URL with an http or https scheme and a host; else false, logged.
bool callable(const char *url, const char *fn, int line);

// Logs a failed exchange: function, line, error, fault code and text.
void logFault(soap *s, const char *fn, int line);

// The status rule after the last attempt: 401 when the fault asks for
// credentials, else the runtime's error code; 0 on success.
int finalStatus(soap *s, int err, const char *fn, int line);

// What the calls of a camera found (NVC_Dev_s::authLearned): an HTTP Digest
// answer was accepted, so later requests answer the challenge kept in
// NVC_Dev_s::digestCache at once.
constexpr uint8_t kAuthDigest = 8;

uint8_t learnedAuth(const NVC_Dev_s *dev);
void learnAuth(NVC_Dev_s *dev, uint8_t bits);

// NVC_Get_SystemDateAndTime, also giving the camera's UTC time in seconds
// since 1970 (-1 when the reply holds no whole, plausible one): the record
// keeps years from 2000 only.
int readCameraClock(NVC_Dev_s *dev, KvNet_SysTemDateAndTime_s *out, int64_t *utcSeconds);

// Readies s for one more try of the same request: drops the header the last
// reply left, adds the UsernameToken when security is set, and with known has
// the request answer the device's kept Digest challenge (answersKnownChallenge)
// as it goes out.
void prepareAttempt(NVC_Dev_s *dev, soap *s, bool security, bool known = false);
// Ends a try on s: its nonce is no longer in flight (NVC_Digest_Cache::inFlight),
// also when the request failed before it was sent.
void endAttempt(soap *s);
// Begins the ladder of one call on s.
void beginCall(soap *s);
// The requests of s are pulls that the camera holds until it has events or
// their time-out has passed: no other request waits for their nonce.
void pullsOn(soap *s);

// True when the device keeps a Digest challenge a request can answer before
// it is sent: not one that offers auth-int alone, whose answer hashes the
// body the runtime writes after the header.
bool answersKnownChallenge(const NVC_Dev_s *dev);
// True when the kept challenge this call on s answered (the kept one, when
// the call drew a challenge of its own) had been taken beside a UsernameToken.
bool keptWithToken(soap *s);
// After a 401 to the answer of the kept challenge: true when the camera
// calls that nonce stale or challenges with another one (it ran out), false
// when it refused the answer to its current challenge.
bool challengeRenewed(soap *s);
// True when the last reply's Digest challenge calls the nonce answered stale.
bool challengeStale(soap *s);
// The nonce of the last reply's Digest challenge (empty without one).
std::string challengeNonce(soap *s);
// How long one call on s may take: each attempt of the ladder within the
// context's longest time-out.
std::chrono::steady_clock::duration callTime(const soap *s);
// Keeps the challenge whose answer the camera just accepted (armed on s
// from info), withToken when a UsernameToken went with it.
void keepChallenge(NVC_Dev_s *dev, soap *s, const http_da_info &info, bool withToken);

// wsa:To of the next request on s is to (a subscription's address as the
// camera handed it out) instead of the endpoint; every request carries the
// WS-Addressing header of its action (onvif_frame.cpp addressRequest).
void addressTo(soap *s, const char *to);

// Every later request on s ends its SOAP header with headers (literal XML,
// kept by the caller while s sends; null: nothing).
void echoInHeader(soap *s, const char *headers);

// Arms HTTP authentication for the challenge of the last reply (a 401):
// Digest always, Basic only on TLS, never a password in clear. info holds
// the armed data (released first when armed is set); false when the reply
// carried no challenge the client may answer.
bool armChallenge(NVC_Dev_s *dev, soap *s, http_da_info &info, bool &armed);

// Runs send() on s with the authentication ladder: the plain request (or the
// answer to the kept challenge); the answer to an HTTP challenge;
// WS-Security. send() issues one request and returns the runtime's code.
template <class Send>
int ladder(NVC_Dev_s *dev, soap *s, const char *fn, int line, Send send)
{
    const uint8_t known = learnedAuth(dev);
    bool security = false;
    http_da_info info{};
    bool armed = false;
    // A camera that took a Digest answer in this session gets the answer to
    // its challenge with the request, not after a refusal: every call (the
    // push renewals every few seconds) would otherwise cost a refused
    // request, and cameras lock an account after a few.
    const bool answerKnown = (known & kAuthDigest) != 0 && answersKnownChallenge(dev);
    bool kept = answerKnown; // the next try answers the kept challenge
    beginCall(s);
    auto attempt = [&] {
        prepareAttempt(dev, s, security, kept);
        const int e = send();
        endAttempt(s);
        return e;
    };
    // The answer to the last reply's challenge replaces the kept one.
    auto arm = [&] {
        if (!armChallenge(dev, s, info, armed))
            return false;
        kept = false;
        return true;
    };
    const auto deadline = std::chrono::steady_clock::now() + callTime(s);
    int err = attempt();
    // A 401 to the answer of the camera's current challenge refuses the
    // credentials (RFC 7616 3.3); one whose nonce ran out is answered anew.
    // An answer that waited while another request held its nonce may find
    // the nonce run out by then: the camera calls it stale, which refuses
    // nothing, and its new challenge is answered once more.
    // Fault change: a third attempt was the last, so a camera whose nonces
    // went stale three times in a row was taken as refusing the password.
    // A stale nonce is answered with the new one however often the camera
    // asks, within the call's time, and each time with a nonce not answered
    // yet (the same nonce called stale again would only be refused again).
    auto againWhileStale = [&] {
        while (err == 401 && challengeStale(s) && std::chrono::steady_clock::now() < deadline) {
            const std::string answered = info.nonce ? info.nonce : "";
            if (challengeNonce(s) == answered || !arm())
                break;
            err = attempt();
        }
    };
    bool digestRefused = false;
    if (answerKnown && err == 401) {
        if (challengeRenewed(s) && arm()) {
            err = attempt();
            againWhileStale();
        }
        digestRefused = err == 401;
    } else if (err == 401 && arm()) {
        err = attempt();
        againWhileStale();
        digestRefused = err == 401 && (known & kAuthDigest) != 0;
    }
    // Still stale when the call's time is up: the credentials were not refused.
    auto staleToTheEnd = [&] { return err == 401 && challengeStale(s); };
    if (staleToTheEnd())
        digestRefused = false;
    // A camera that took the Digest answer alone learns nothing more from the
    // token once that answer is refused: the password changed. One that took
    // it beside the token may have refused it for the token alone.
    const bool refusedForGood = digestRefused && !keptWithToken(s);
    if (!refusedForGood && !staleToTheEnd() && err != SOAP_OK && !security && (err == 401 || IsNeedWsse(s))) {
        // A camera may ask for both: the HTTP answer stays with the token,
        // answering the latest challenge when the camera sent a new one. The
        // token alone would be refused by such a camera with the right
        // password, so it would never log in.
        security = true;
        if (err == 401 && !kept)
            arm();
        err = attempt();
        againWhileStale();
    }
    if (err == SOAP_OK && armed) {
        keepChallenge(dev, s, info, security);
        learnAuth(dev, kAuthDigest);
    }
    const bool stale = staleToTheEnd();
    if (armed)
        http_da_release(s, &info);
    if (stale) {
        logFault(s, fn, line);
        return kNvcNonceStale;
    }
    return finalStatus(s, err, fn, line);
}

// One request to a service address of the table on a fresh context, with the
// ladder; -1 (logged) without the address or a context. send(s, url) issues it.
template <class Send>
int callService(NVC_Dev_s *dev, const char *address, const char *fn, int line, Send send)
{
    char url[kUrlBytes];
    if (!serviceUrl(dev, address, url, fn, line))
        return -1;
    Soap ctx(dev);
    if (!ctx)
        return -1;
    soap *s = ctx.get();
    return ladder(dev, s, fn, line, [&] { return send(s, url); });
}

// One request that names a profile token (a field of kNvcTokenBytes, whole)
// to a service address of the table, as callService; take(resp) reads a
// successful reply.
// call(s, url, &req, &resp) issues it.
template <class Req, class Resp, class Call, class Take>
int callWithProfileToken(NVC_Dev_s *dev, const char *address, const char *profileToken, const char *fn, int line,
                         Call call, Take take)
{
    return callService(dev, address, fn, line, [&](soap *s, const char *url) {
        char token[kNvcTokenBytes];
        copyWhole(token, sizeof(token), profileToken, "profile token");
        Req req{};
        Resp resp{};
        req.ProfileToken = token;
        const int e = call(s, url, &req, &resp);
        if (e == SOAP_OK)
            take(resp);
        return e;
    });
}

bool isTrue(const char *xsdBoolean);
// Milliseconds as an xsd:duration text ("PT5S", "PT1.500S") on the context.
char *durationText(soap *s, int ms);
// Installs the memory replies of onvif_memory_replies.h on a context.
void useMemoryReplies(soap *s, bool datagrams);
// Refuses, on a context, every reply that holds a document type declaration
// (a SOAP message carries none): false when the check cannot be installed.
bool refuseDocumentTypes(soap *s);
// Copies a reply text into a fixed field when present.
inline void copyIf(char *dst, size_t size, const char *src)
{
    if (src)
        copyText(dst, size, src);
}

} // namespace nvc
