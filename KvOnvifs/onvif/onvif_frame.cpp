// The call frame of every ONVIF operation: SOAP contexts, namespace tables,
// WS-Security UsernameToken, WS-Addressing header, HTTPS trust.
#include "onvif_frame_internal.h"

#include "kv_tls.h"
#include "onvif/rtsp/digest_client.h"
#include "onvif_memory_replies.h"
#include "soap_request_header.h"
#include "wsaapi.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <strings.h>
#include <ctime>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr int kDefaultTimeoutSeconds = 5;
// The attempts of the authentication ladder: the plain request (or the
// answer to the kept challenge), the HTTP answer, the UsernameToken.
constexpr int kLadderAttempts = 3;
constexpr int kNonceBytes = 20;
constexpr int kCreatedBytes = 32;
constexpr int kMessageIdBytes = 100;
constexpr int kAddressingBytes = 1024;
constexpr size_t kCountedNonces = 4;
// How long a request waits for another one of its Digest nonce to be
// answered: longer than a quick camera takes, far shorter than a slow one.
constexpr std::chrono::milliseconds kNonceWait{500};

const char *const kSoapEnv = "http://www.w3.org/2003/05/soap-envelope";
const char *const kSoapEnv11 = "http://schemas.xmlsoap.org/soap/envelope/";
const char *const kSoapEnc = "http://www.w3.org/2003/05/soap-encoding";
const char *const kSoapEnc11 = "http://schemas.xmlsoap.org/soap/encoding/";
const char *const kXsi = "http://www.w3.org/2001/XMLSchema-instance";
const char *const kXsiAny = "http://www.w3.org/*/XMLSchema-instance";
const char *const kXsd = "http://www.w3.org/2001/XMLSchema";
const char *const kXsdAny = "http://www.w3.org/*/XMLSchema";
const char *const kWsa5 = "http://www.w3.org/2005/08/addressing";
const char *const kWsa4 = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
const char *const kWsu = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const char *const kWsse = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
const char *const kTt = "http://www.onvif.org/ver10/schema";
const char *const kTds = "http://www.onvif.org/ver10/device/wsdl";
const char *const kWsnt = "http://docs.oasis-open.org/wsn/b-2";

const Namespace kFullNamespaces[] = {
    {"SOAP-ENV", kSoapEnv, kSoapEnv11, nullptr},
    {"SOAP-ENC", kSoapEnc, kSoapEnc11, nullptr},
    {"xsi", kXsi, kXsiAny, nullptr},
    {"xsd", kXsd, kXsdAny, nullptr},
    {"wsa5", kWsa5, kWsa4, nullptr},
    {"wsa", kWsa5, kWsa4, nullptr},
    {"wsdd", "http://schemas.xmlsoap.org/ws/2005/04/discovery", nullptr, nullptr},
    {"chan", "http://schemas.microsoft.com/ws/2005/02/duplex", nullptr, nullptr},
    {"c14n", "http://www.w3.org/2001/10/xml-exc-c14n#", nullptr, nullptr},
    {"ds", "http://www.w3.org/2000/09/xmldsig#", nullptr, nullptr},
    {"saml1", "urn:oasis:names:tc:SAML:1.0:assertion", nullptr, nullptr},
    {"saml2", "urn:oasis:names:tc:SAML:2.0:assertion", nullptr, nullptr},
    {"wsu", kWsu, nullptr, nullptr},
    {"xenc", "http://www.w3.org/2001/04/xmlenc#", nullptr, nullptr},
    {"wsc", "http://docs.oasis-open.org/ws-sx/ws-secureconversation/200512", "http://schemas.xmlsoap.org/ws/2005/02/sc",
     nullptr},
    {"wsse", kWsse, "http://docs.oasis-open.org/wss/oasis-wss-wssecurity-secext-1.1.xsd", nullptr},
    {"xmime", "http://tempuri.org/xmime.xsd", nullptr, nullptr},
    {"xop", "http://www.w3.org/2004/08/xop/include", nullptr, nullptr},
    {"wsnt", kWsnt, nullptr, nullptr},
    {"tt", kTt, nullptr, nullptr},
    {"tns1", "http://www.onvif.org/ver10/topics", nullptr, nullptr},
    {"wsrfbf", "http://docs.oasis-open.org/wsrf/bf-2", nullptr, nullptr},
    {"wstop", "http://docs.oasis-open.org/wsn/t-1", nullptr, nullptr},
    {"wsrfr", "http://docs.oasis-open.org/wsrf/r-2", nullptr, nullptr},
    {"dn", "http://www.onvif.org/ver10/network/wsdl", nullptr, nullptr},
    {"tan", "http://www.onvif.org/ver20/analytics/wsdl", nullptr, nullptr},
    {"tds", kTds, nullptr, nullptr},
    {"tev", "http://www.onvif.org/ver10/events/wsdl", nullptr, nullptr},
    {"timg", "http://www.onvif.org/ver20/imaging/wsdl", nullptr, nullptr},
    {"tmd", "http://www.onvif.org/ver10/deviceIO/wsdl", nullptr, nullptr},
    {"tptz", "http://www.onvif.org/ver20/ptz/wsdl", nullptr, nullptr},
    {"tr2", "http://www.onvif.org/ver20/media/wsdl", nullptr, nullptr},
    {"trc", "http://www.onvif.org/ver10/recording/wsdl", nullptr, nullptr},
    {"trp", "http://www.onvif.org/ver10/replay/wsdl", nullptr, nullptr},
    {"trt", "http://www.onvif.org/ver10/media/wsdl", nullptr, nullptr},
    {"tse", "http://www.onvif.org/ver10/search/wsdl", nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const Namespace kReducedNamespaces[] = {
    {"SOAP-ENV", kSoapEnv, kSoapEnv11, nullptr},
    {"SOAP-ENC", kSoapEnc, kSoapEnc11, nullptr},
    {"tt", kTt, nullptr, nullptr},
    {"wsa", kWsa5, nullptr, nullptr},
    {"wsu", kWsu, nullptr, nullptr},
    {"wsse", kWsse, nullptr, nullptr},
    {"tds", kTds, nullptr, nullptr},
    {"wsnt", kWsnt, nullptr, nullptr},
    {"xsd", kXsd, kXsdAny, nullptr},
    {"xsi", kXsi, kXsiAny, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// Per-context data of the frame, in soap::user.
struct FrameData {
    NVC_Dev_s *dev = nullptr;
    int (*post)(soap *, const char *, const char *, int, const char *, const char *, ULONG64) = nullptr;
    int (*parseHeader)(soap *, const char *, const char *) = nullptr;
    // The HTTP header writer under the Digest plugin: what actually goes out.
    int (*postHeader)(soap *, const char *, const char *) = nullptr;
    // The Digest plugin's start of a request's send and of a reply's read.
    int (*digestInitSend)(soap *) = nullptr;
    int (*digestParse)(soap *) = nullptr;
    // The connection's opening under this frame's.
    SOAP_SOCKET (*open)(soap *, const char *, const char *, int) = nullptr;
    // The nonce this context's request answers while it is in flight
    // (NVC_Digest_Cache::inFlight); empty: none. pulls: the requests are pulls.
    std::string leased;
    bool pulls = false;
    // The kept challenge the request answers, and whether a try of this call
    // answered the kept one.
    NVC_Digest_Challenge keptAnswer;
    bool keptThisCall = false;
    // The Date header of the last reply, whichever read of the socket brought it.
    char date[64] = {};
    // The challenges of the last reply (WWW-Authenticate): the first Digest
    // one's nonce, and whether it called the nonce answered stale.
    bool digestChallenge = false;
    bool basicChallenge = false;
    bool challengeStale = false;
    std::string challengeNonce;
    // The next request answers the device's kept Digest challenge (its
    // Authorization header is made as the request goes out), and the nonce
    // it answered.
    bool answerKnown = false;
    std::string answeredNonce;
    std::string authorization;
    // Header elements written at the end of every request's SOAP header (the
    // reference parameters of a subscription); null: none.
    const char *echo = nullptr;
    // wsa:To of the next request when it is not the endpoint (a subscription's
    // address as the camera handed it out); empty: the endpoint.
    std::string to;
    // Action and wsa:To of the last request written: the counting pass of a
    // Digest answer (the plugin hashes the body before it is sent) runs before
    // the context knows its action again, and that answer is the same request.
    std::string sentAction;
    std::string sentTo;
    // The wsa:MessageID of the counted request: the request sent is the one
    // whose body the answer hashed (auth-int), byte for byte.
    std::string sentMessageId;
    bool counted = false;
};

// Ends an element of a request; the SOAP header's end gets the echoed
// reference parameters before it.
int endElementOut(soap *s, const char *tag)
{
    const auto *fd = static_cast<const FrameData *>(s->user);
    if (fd && fd->echo && *fd->echo && tag && strcmp(tag, "SOAP-ENV:Header") == 0 && soap_send(s, fd->echo))
        return s->error;
    return soap_element_end(s, tag);
}

void releaseNonce(FrameData *fd);

int keepDateHeader(soap *s, const char *key, const char *value)
{
    auto *fd = static_cast<FrameData *>(s->user);
    // The camera answers: it has checked the request's nonce count, so the
    // next request of that nonce may go (before the reply is read on, which
    // may make further calls).
    releaseNonce(fd);
    if (key && value && strcasecmp(key, "Date") == 0)
        nvc::copyText(fd->date, sizeof(fd->date), value);
    if (key && value && strcasecmp(key, "WWW-Authenticate") == 0) {
        const char *named = strncasecmp(value, "Digest ", 7) == 0
                                ? soap_http_header_attribute(s, value + 7, "algorithm")
                                : nullptr;
        const std::string algorithm = named ? named : "";
        if (strncasecmp(value, "Digest ", 7) == 0 && !digest_client::composes(algorithm)) {
            // A hash the client cannot make (SHA-512-256): a wrong answer
            // would be refused and read as a changed password, so such a
            // challenge is left to the other ones and the UsernameToken.
        } else if (strncasecmp(value, "Digest ", 7) == 0) {
            // The Digest plugin keeps a challenge only for a realm it does
            // not hold yet: a camera that challenges every request with a
            // new nonce must have that nonce answered.
            if (!fd->digestChallenge) {
                s->authrealm = nullptr;
                // Each lookup reuses the runtime's buffer: copied at once.
                const char *nonce = soap_http_header_attribute(s, value + 7, "nonce");
                fd->challengeNonce = nonce ? nonce : "";
                const char *stale = soap_http_header_attribute(s, value + 7, "stale");
                fd->challengeStale = stale && strcasecmp(stale, "true") == 0;
            }
            fd->digestChallenge = true;
        } else if (strncasecmp(value, "Basic", 5) == 0) {
            fd->basicChallenge = true;
        }
    }
    return fd->parseHeader(s, key, value);
}

// The Digest plugin begins a hash as a request starts to be sent (the body
// of an auth-int answer) and ends it when it writes the Authorization
// header, and begins one for a reply it reads; a begin over one not ended
// loses it. A request that never writes that header (a service address
// whose user part the runtime takes as credentials and whose rest is no
// HTTP URL, a send that fails before its header) or a reply left unread
// leaves its hash begun: it is ended before the plugin begins the next.
void endBegunDigest(soap *s)
{
    if (auto *da = static_cast<http_da_data *>(soap_lookup_plugin(s, http_da_id)))
        soap_smd_cleanup(s, &da->smd_data);
}

int digestInitSendAfterEnd(soap *s)
{
    endBegunDigest(s);
    const auto *fd = static_cast<const FrameData *>(s->user);
    return fd && fd->digestInitSend ? fd->digestInitSend(s) : SOAP_OK;
}

int digestParseAfterEnd(soap *s)
{
    endBegunDigest(s);
    const auto *fd = static_cast<const FrameData *>(s->user);
    return fd && fd->digestParse ? fd->digestParse(s) : SOAP_OK;
}

// A password in Basic form is readable by anyone on the path: it leaves
// only inside TLS.
int noBasicInClear(soap *s, const char *key, const char *value)
{
    auto *fd = static_cast<FrameData *>(s->user);
    if (key && value && strcasecmp(key, "Authorization") == 0 && strncasecmp(value, "Basic ", 6) == 0 && !s->ssl) {
        NVC_LOG("Basic credentials withheld on plain HTTP");
        return SOAP_OK;
    }
    return fd->postHeader(s, key, value);
}

// An unknown element is skipped, unless it is a header the camera marked
// mustUnderstand: a reply that carries one the client cannot honour must
// not be taken, as SOAP 1.2 has it. WS-Addressing and WS-Security
// headers are understood, under either of their table prefixes. The
// runtime refuses such a reply the same way without this hook; the hook
// names the header in the log.
int acceptUnknownElement(soap *s, const char *tag)
{
    if (!s->mustUnderstand)
        return SOAP_OK;
    for (const char *known : {"wsa5:", "wsa:", "wsse:", "wsu:"})
        if (tag && strncmp(tag, known, strlen(known)) == 0)
            return SOAP_OK;
    NVC_LOG("reply header %s marked mustUnderstand is not understood: reply refused", tag ? tag : "?");
    return soap_set_receiver_error(s, "MustUnderstand", tag ? tag : "", SOAP_MUSTUNDERSTAND);
}

// The system's trust store, loaded once for every call: loading it takes a
// good part of a second, which gSOAP would spend again on each call's
// context (it is told not to).
X509_STORE *systemTrustStore()
{
    static X509_STORE *store = [] {
        X509_STORE *s = X509_STORE_new();
        if (s)
            X509_STORE_set_default_paths(s);
        return s;
    }();
    return store;
}

bool trustedBySystem(SSL *ssl, const char *host)
{
    X509 *cert = SSL_get1_peer_certificate(ssl);
    if (!cert)
        return false;
    bool verified = false;
    X509_STORE *store = systemTrustStore();
    X509_STORE_CTX *check = store ? X509_STORE_CTX_new() : nullptr;
    if (check && X509_STORE_CTX_init(check, store, cert, SSL_get_peer_cert_chain(ssl)) == 1) {
        X509_STORE_CTX_set_purpose(check, X509_PURPOSE_SSL_SERVER);
        verified = X509_verify_cert(check) == 1;
    }
    X509_STORE_CTX_free(check);
    const bool match =
        verified && (X509_check_ip_asc(cert, host, 0) == 1 || X509_check_host(cert, host, 0, 0, nullptr) == 1);
    X509_free(cert);
    return match;
}

// The next nonce count of nonce (cache->mutex held): 1 for a nonce not
// answered lately (RFC 7616 3.4), else one above the last one drawn. The
// nonce used longest ago is forgotten first.
uint32_t takeCount(NVC_Digest_Cache *cache, const std::string &nonce)
{
    auto &counts = cache->counts;
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto &c) { return c.first == nonce; });
    std::pair<std::string, uint32_t> entry(nonce, 1);
    if (it != counts.end()) {
        entry = *it;
        counts.erase(it);
    } else if (counts.size() >= kCountedNonces) {
        counts.erase(counts.begin());
    }
    const uint32_t count = entry.second++;
    counts.push_back(std::move(entry));
    return count;
}

// The request in flight with nonce, or the end.
auto inFlightWith(NVC_Digest_Cache &cache, const std::string &nonce)
{
    return std::find_if(cache.inFlight.begin(), cache.inFlight.end(), [&](const auto &f) { return f.first == nonce; });
}

// The nonce is on its way with a request of another thread.
bool nonceInFlight(NVC_Digest_Cache &cache, const std::string &nonce)
{
    const auto self = std::this_thread::get_id();
    return std::any_of(cache.inFlight.begin(), cache.inFlight.end(),
                       [&](const auto &f) { return f.first == nonce && f.holder != self; });
}

bool pullInFlight(NVC_Digest_Cache &cache, const std::string &nonce)
{
    const auto it = inFlightWith(cache, nonce);
    return it != cache.inFlight.end() && it->second;
}

// The request of this context has come back (or never left): its nonce may
// go out again.
void releaseNonce(FrameData *fd)
{
    if (!fd || fd->leased.empty())
        return;
    NVC_Digest_Cache *cache = fd->dev ? fd->dev->digestCache : nullptr;
    if (cache) {
        std::lock_guard<std::mutex> lock(cache->mutex);
        // This thread's own hold of the nonce first: another thread's may
        // hold the same nonce beside it.
        const auto self = std::this_thread::get_id();
        auto it = std::find_if(cache->inFlight.begin(), cache->inFlight.end(),
                               [&](const auto &f) { return f.first == fd->leased && f.holder == self; });
        if (it == cache->inFlight.end())
            it = inFlightWith(*cache, fd->leased);
        if (it != cache->inFlight.end())
            cache->inFlight.erase(it);
    }
    fd->leased.clear();
    if (cache)
        cache->released.notify_all();
}

bool answerable(const NVC_Digest_Challenge &c)
{
    // An answer made with a hash other than the camera's would be refused,
    // and that refusal taken for a changed password: such a challenge is
    // answered by the Digest plugin after the camera's 401 instead.
    return digest_client::choose_qop(c.qop) != "auth-int" && digest_client::composes(c.algorithm);
}

// The Authorization header that answers the kept Digest challenge this
// request holds (POST to path), its nonce counted on (nc).
void answerKeptChallenge(soap *s, FrameData *fd, const char *path)
{
    NVC_Dev_s *dev = fd->dev;
    NVC_Digest_Cache *cache = dev ? dev->digestCache : nullptr;
    if (!cache)
        return;
    const NVC_Digest_Challenge &c = fd->keptAnswer;
    digest_client::material m;
    m["realm"] = c.realm;
    m["nonce"] = c.nonce;
    if (!c.opaque.empty())
        m["opaque"] = c.opaque;
    if (!c.algorithm.empty())
        m["algorithm"] = c.algorithm;
    m["qop"] = c.qop;
    {
        std::lock_guard<std::mutex> lock(cache->mutex);
        char nc[9];
        snprintf(nc, sizeof(nc), "%08x", takeCount(cache, c.nonce));
        m["nc"] = nc;
    }
    unsigned char bytes[8] = {};
    RAND_bytes(bytes, sizeof(bytes));
    static const char kHex[] = "0123456789abcdef";
    std::string cnonce;
    for (unsigned char b : bytes) {
        cnonce += kHex[b >> 4];
        cnonce += kHex[b & 15];
    }
    m["cnonce"] = cnonce;
    m["username"] = dev->userName;
    m["pwd"] = dev->password;
    fd->authorization = "Authorization: " + digest_client::compose_header(m, path ? path : "/", "POST");
    OPENSSL_cleanse(&m["pwd"][0], m["pwd"].size());
    s->http_extra_header = fd->authorization.c_str();
}

// Waits (lock held on cache->mutex) until every request of another thread
// that holds nonce has come back or was written kNonceWait ago (the camera
// checked its count as it arrived), or until cap; true when one of them is
// still on its way, so that the caller goes beside it. The wait for a
// request starts when it is written, not when it took its nonce: one whose
// connection is slow (a SYN sent again after a second) would otherwise reach
// the camera at the same time as the one that waited for it, and of two
// answers of one nonce at the camera at once either may be checked first.
bool waitUntilChecked(std::unique_lock<std::mutex> &lock, NVC_Digest_Cache *cache, const std::string &nonce,
                      std::chrono::steady_clock::time_point cap)
{
    const auto self = std::this_thread::get_id();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        bool onTheWay = false;
        bool unchecked = false;
        auto next = cap;
        for (const auto &f : cache->inFlight) {
            if (f.first != nonce || f.holder == self)
                continue;
            onTheWay = true;
            if (!f.written) {
                unchecked = true;
            } else if (now < f.writtenAt + kNonceWait) {
                unchecked = true;
                next = std::min(next, f.writtenAt + kNonceWait);
            }
        }
        if (!unchecked || now >= cap)
            return onTheWay;
        cache->released.wait_until(lock, next);
    }
}

// Says once per device record that its requests go beside one another.
void noteBeside(NVC_Digest_Cache *cache)
{
    if (cache->besideLogged)
        return;
    cache->besideLogged = true;
    NVC_LOG("a request answers a Digest nonce beside another one of it once the camera has had that one %lld ms",
            static_cast<long long>(kNonceWait.count()));
}

// A request that answers a Digest challenge holds its nonce from before its
// connection is made until the camera's answer arrives (NVC_Digest_Cache::inFlight),
// and draws its count as it is written: no other request of that nonce is
// on its way unchecked, so the counts reach the camera in the order they
// were drawn whatever connection or thread of the camera takes them. A
// request whose nonce is on its way waits until the camera has had the
// other one for a brief wait (waitUntilChecked: a camera checks a count as
// the request arrives, long before a slow answer comes back, and a pull it
// holds for seconds keeps nobody waiting past that), and then answers the
// nonce beside it with the next count. Its wait is bounded by its own
// time-out: a request of another thread that is never written (its
// connection failed) gives its nonce back at once, and one whose connection
// takes its whole time-out is waited for no longer than that. It never goes
// without an answer to draw a challenge of its own: each such request was
// one refusal more, on a loaded client at nearly every request, which a
// camera that locks an account after a few refusals counts.
void leaseNonce(soap *s, FrameData *fd)
{
    NVC_Digest_Cache *cache = fd && fd->dev ? fd->dev->digestCache : nullptr;
    if (!cache || !fd->leased.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    const auto cap = start + kNonceWait + std::chrono::seconds(s->connect_timeout > 0 ? s->connect_timeout : 1);
    std::unique_lock<std::mutex> lock(cache->mutex);
    std::string nonce;
    if (fd->answerKnown) {
        fd->answeredNonce.clear();
        bool beside = false;
        // The kept challenge may be replaced meanwhile: its nonce is waited for.
        for (std::string waited; cache->valid && waited != cache->kept.nonce;) {
            waited = cache->kept.nonce;
            beside = waitUntilChecked(lock, cache, waited, cap);
        }
        if (!cache->valid || !answerable(cache->kept)) {
            fd->answerKnown = false;
            return;
        }
        if (beside)
            noteBeside(cache);
        fd->keptAnswer = cache->kept;
        fd->keptThisCall = true;
        fd->answeredNonce = cache->kept.nonce;
        nonce = cache->kept.nonce;
    } else {
        const auto *da = static_cast<const http_da_data *>(soap_lookup_plugin(s, http_da_id));
        if (!(da && s->userid && s->passwd && s->authrealm && da->nonce))
            return;
        nonce = da->nonce;
        if (waitUntilChecked(lock, cache, nonce, cap))
            noteBeside(cache);
    }
    fd->leased = nonce;
    cache->inFlight.emplace_back(nonce, fd->pulls);
}

SOAP_SOCKET openWithNonce(soap *s, const char *endpoint, const char *host, int port)
{
    auto *fd = static_cast<FrameData *>(s->user);
    // A new connection is a new request: the last one on this context is over.
    releaseNonce(fd);
    if (fd)
        fd->answeredNonce.clear();
    leaseNonce(s, fd);
    return fd && fd->open ? fd->open(s, endpoint, host, port) : SOAP_INVALID_SOCKET;
}

// The request of this context is being written: the wait of another
// request of its nonce counts from now (waitUntilChecked).
void markWritten(FrameData *fd)
{
    NVC_Digest_Cache *cache = fd->dev->digestCache;
    {
        std::lock_guard<std::mutex> lock(cache->mutex);
        const auto self = std::this_thread::get_id();
        for (auto &f : cache->inFlight)
            if (f.first == fd->leased && f.holder == self && !f.written) {
                f.written = true;
                f.writtenAt = std::chrono::steady_clock::now();
                break;
            }
    }
    cache->released.notify_all();
}

void countDigestAnswer(soap *s, FrameData *fd, const char *path)
{
    leaseNonce(s, fd); // a request on a connection that was open already
    if (fd->leased.empty())
        return;
    if (fd->answerKnown) {
        answerKeptChallenge(s, fd, path);
    } else {
        NVC_Digest_Cache *cache = fd->dev->digestCache;
        auto *da = static_cast<http_da_data *>(soap_lookup_plugin(s, http_da_id));
        std::lock_guard<std::mutex> lock(cache->mutex);
        da->nc = takeCount(cache, da->nonce);
    }
    markWritten(fd);
}

// Runs after the TLS handshake and before the request: a certificate the
// system does not vouch for must be the one pinned for this device.
int checkedPost(soap *s, const char *endpoint, const char *host, int port, const char *path, const char *action,
                ULONG64 count)
{
    auto *fd = static_cast<FrameData *>(s->user);
    fd->date[0] = 0;
    fd->digestChallenge = false;
    fd->basicChallenge = false;
    fd->challengeStale = false;
    fd->challengeNonce.clear();
    if (s->ssl && !trustedBySystem(s->ssl, host)) {
        const std::string key = std::string(host) + ":" + std::to_string(port);
        std::string fp;
        switch (kvnet::check_peer_pin(s->ssl, key, fp)) {
        case kvnet::pin_result::match:
            break;
        case kvnet::pin_result::unpinned:
            kvnet::cert_pins()->put(key, fp);
            break;
        case kvnet::pin_result::mismatch:
        case kvnet::pin_result::no_certificate:
            NVC_LOG("device certificate of %s changed: refused", key.c_str());
            fd->dev->certificateChanged = 1;
            return soap_set_sender_error(s, "Device certificate changed", "certificate differs from the pinned one",
                                         SOAP_SSL_ERROR);
        }
    }
    countDigestAnswer(s, fd, path);
    return fd->post(s, endpoint, host, port, path, action, count);
}

void utcCreated(time_t t, char *out)
{
    tm u{};
    gmtime_r(&t, &u);
    snprintf(out, kCreatedBytes, "%d-%02d-%02dT%02d:%02d:%02dZ", u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour,
             u.tm_min, u.tm_sec);
}

char *dupLimited(soap *s, const char *text, size_t bytes)
{
    char *out = static_cast<char *>(soap_malloc(s, bytes));
    if (out)
        nvc::copyText(out, bytes, text);
    return out;
}

struct MemoryReplies {
    std::mutex mutex;
    std::vector<std::string> replies;
    size_t next = 0;
    size_t current = 0;
    size_t pos = 0;
};

MemoryReplies &memoryReplies()
{
    static MemoryReplies m;
    return m;
}

constexpr SOAP_SOCKET kMemorySocket = 1; // never a real descriptor: every socket hook is replaced

SOAP_SOCKET memoryOpen(soap *, const char *, const char *, int)
{
    MemoryReplies &m = memoryReplies();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.current = m.next < m.replies.size() ? m.next : m.replies.size() - 1;
    ++m.next;
    m.pos = 0;
    return kMemorySocket;
}

int memoryClose(soap *) { return SOAP_OK; }
int memoryCloseSocket(soap *, SOAP_SOCKET) { return SOAP_OK; }
int memorySend(soap *, const char *, size_t) { return SOAP_OK; }

size_t memoryReceive(soap *s, char *buf, size_t len, bool datagrams)
{
    MemoryReplies &m = memoryReplies();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.pos >= m.replies[m.current].size()) {
        if (!datagrams || m.current + 1 >= m.replies.size())
            return 0;
        ++m.current;
        m.pos = 0;
    }
    const std::string &r = m.replies[m.current];
    const size_t n = std::min(len, r.size() - m.pos);
    memcpy(buf, r.data() + m.pos, n);
    m.pos += n;
    (void)s;
    return n;
}

size_t memoryReceiveStream(soap *s, char *buf, size_t len) { return memoryReceive(s, buf, len, false); }
size_t memoryReceiveDatagrams(soap *s, char *buf, size_t len) { return memoryReceive(s, buf, len, true); }

} // namespace

namespace nvc {

void setMemoryReplies(std::vector<std::string> replies)
{
    MemoryReplies &m = memoryReplies();
    std::lock_guard<std::mutex> lock(m.mutex);
    m.replies = std::move(replies);
    m.next = 0;
    m.current = 0;
    m.pos = 0;
}

// Points a context at the memory replies when they are installed.
void useMemoryReplies(soap *s, bool datagrams)
{
    MemoryReplies &m = memoryReplies();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.replies.empty())
        return;
    s->fopen = memoryOpen;
    s->fclose = memoryClose;
    s->fclosesocket = memoryCloseSocket;
    s->fsend = memorySend;
    s->frecv = datagrams ? memoryReceiveDatagrams : memoryReceiveStream;
}

namespace {

// The runtime skips a DTD and drops the entities it declares: a reply that
// declares its own (an expansion bomb, an external entity naming a local
// file) would be taken with values silently missing. A SOAP message carries
// no DTD, so the reply is refused as it is read, before anything of it is
// parsed. Kept as a plugin so that every context kind (calls, discovery)
// holds its own state and chains the receive hooks it found.
const char kNoDtdId[] = "KV-NO-DTD";
constexpr char kDoctype[] = "<!DOCTYPE";
constexpr size_t kDoctypeLen = sizeof(kDoctype) - 1;

struct NoDtd {
    int (*prepareRecv)(soap *, const char *, size_t) = nullptr;
    int (*initRecv)(soap *) = nullptr;
    // The last bytes of the previous read: the declaration may straddle two.
    char tail[kDoctypeLen - 1] = {};
    size_t tailLen = 0;
};

NoDtd *noDtd(soap *s) { return static_cast<NoDtd *>(soap_lookup_plugin(s, kNoDtdId)); }

int noDtdInitRecv(soap *s)
{
    NoDtd *d = noDtd(s);
    if (!d)
        return SOAP_OK;
    d->tailLen = 0;
    return d->initRecv ? d->initRecv(s) : SOAP_OK;
}

int noDtdPrepareRecv(soap *s, const char *buf, size_t len)
{
    NoDtd *d = noDtd(s);
    if (!d)
        return SOAP_OK;
    char seam[2 * (kDoctypeLen - 1)];
    const size_t head = std::min(len, kDoctypeLen - 1);
    memcpy(seam, d->tail, d->tailLen);
    memcpy(seam + d->tailLen, buf, head);
    const size_t seamLen = d->tailLen + head;
    if (memmem(seam, seamLen, kDoctype, kDoctypeLen) || memmem(buf, len, kDoctype, kDoctypeLen))
        return soap_set_sender_error(s, "document type declaration in the reply",
                                     "a SOAP message carries no DTD: the reply is refused", SOAP_SYNTAX_ERROR);
    const size_t keep = std::min(seamLen, kDoctypeLen - 1);
    memmove(d->tail, seam + seamLen - keep, keep);
    d->tailLen = keep;
    return d->prepareRecv ? d->prepareRecv(s, buf, len) : SOAP_OK;
}

void noDtdDelete(soap *s, soap_plugin *p)
{
    auto *d = static_cast<NoDtd *>(p->data);
    if (s->fpreparerecv == noDtdPrepareRecv)
        s->fpreparerecv = d->prepareRecv;
    if (s->fprepareinitrecv == noDtdInitRecv)
        s->fprepareinitrecv = d->initRecv;
    delete d;
}

// A copied context reads its own replies: its own state, the same hooks.
int noDtdCopy(soap *, soap_plugin *dst, soap_plugin *src)
{
    auto *d = new (std::nothrow) NoDtd(*static_cast<const NoDtd *>(src->data));
    if (!d)
        return SOAP_EOM;
    d->tailLen = 0;
    dst->data = d;
    return SOAP_OK;
}

int noDtdPlugin(soap *s, soap_plugin *p, void *)
{
    auto *d = new (std::nothrow) NoDtd;
    if (!d)
        return SOAP_EOM;
    p->id = kNoDtdId;
    p->data = d;
    p->fcopy = noDtdCopy;
    p->fdelete = noDtdDelete;
    d->prepareRecv = s->fpreparerecv;
    d->initRecv = s->fprepareinitrecv;
    s->fpreparerecv = noDtdPrepareRecv;
    s->fprepareinitrecv = noDtdInitRecv;
    return SOAP_OK;
}

} // namespace

bool refuseDocumentTypes(soap *s) { return s && soap_register_plugin(s, noDtdPlugin) == SOAP_OK; }

bool isTrue(const char *b) { return b && (strcmp(b, "true") == 0 || strcmp(b, "1") == 0); }

char *durationText(soap *s, int ms)
{
    char text[32];
    if (ms % 1000 == 0)
        snprintf(text, sizeof(text), "PT%dS", ms / 1000);
    else
        snprintf(text, sizeof(text), "PT%d.%03dS", ms / 1000, ms % 1000);
    return soap_strdup(s, text);
}

bool serviceUrl(NVC_Dev_s *dev, const char *address, char *out, const char *fn, int line)
{
    if (!dev->services || !address || strnlen(address, 2) < 2) {
        printf("<%s>:(%d) Invaild parameter! dev_handle\n", fn, line);
        return false;
    }
    return endpointUrl(dev, address, out, kUrlBytes, fn, line);
}

bool endpointUrl(NVC_Dev_s *dev, const char *address, char *out, size_t outSize, const char *fn, int line)
{
    endPointText(address, out, outSize, dev);
    return callable(out, fn, line);
}

bool deviceServiceUrl(const NVC_Dev_s *dev, char *out, const char *fn, int line)
{
    nvc_device_service_url(dev, out);
    return callable(out, fn, line);
}

bool callable(const char *url, const char *fn, int line)
{
    // Without a scheme and a host the runtime would take the text for a
    // file (its standard output and input at that): nothing is sent.
    if (callableUrl(url))
        return true;
    printf("<%s>:(%d) no camera address to call (\"%.64s\")\n", fn, line, url ? url : "");
    fflush(stdout);
    return false;
}

namespace {

// What went wrong when the camera sent no fault text: the runtime's codes a
// broken or hostile reply ends in, read by whoever looks at the log.
const char *runtimeErrorText(int error)
{
    switch (error) {
    case SOAP_EOF: return "the connection ended before a whole reply came";
    case SOAP_TAG_MISMATCH: return "the reply is not the one the call expects (no SOAP reply or another element)";
    case SOAP_SYNTAX_ERROR: return "the reply is no well-formed XML";
    case SOAP_NO_TAG: return "the reply holds no XML element";
    case SOAP_NAMESPACE: return "the reply's namespaces are not those of the call";
    case SOAP_VERSIONMISMATCH: return "the reply is no SOAP envelope";
    case SOAP_REQUIRED: return "the reply lacks a required element";
    case SOAP_OCCURS: return "the reply repeats an element more often than allowed";
    case SOAP_LENGTH: return "a value of the reply is too long";
    case SOAP_UTF_ERROR: return "the reply is no valid UTF-8";
    case SOAP_LEVEL: return "the reply is nested too deep";
    case SOAP_END_TAG: return "an element of the reply does not end where it should";
    default: break;
    }
    if (error >= 100 && error < 600)
        return "the HTTP answer carries no SOAP reply";
    return "";
}

} // namespace

void logFault(soap *s, const char *fn, int line)
{
    const char *code = *soap_faultcode(s) ? *soap_faultcode(s) : "";
    const char *text = *soap_faultstring(s) ? *soap_faultstring(s) : "";
    if (!*code && !*text)
        text = runtimeErrorText(s->error);
    printf("<%s>:(%d) soap error: %d, %s, %s\n", fn, line, s->error, code, text);
    fflush(stdout);
}

uint8_t learnedAuth(const NVC_Dev_s *dev) { return dev ? __atomic_load_n(&dev->authLearned, __ATOMIC_ACQUIRE) : 0; }

void learnAuth(NVC_Dev_s *dev, uint8_t bits)
{
    if (dev)
        __atomic_fetch_or(&dev->authLearned, bits, __ATOMIC_ACQ_REL);
}

void prepareAttempt(NVC_Dev_s *dev, soap *s, bool security, bool known)
{
    // A reply's header (a fault's addressing, say) is read into the same
    // place as the request's: it must never go out again.
    s->header = nullptr;
    if (security)
        soap_wsse_add_UsernameTokenDigest(s, nullptr, dev->userName, dev->password, dev, false);
    auto *fd = static_cast<FrameData *>(s->user);
    if (fd) {
        fd->to.clear(); // the request names its own address again (addressTo)
        fd->answerKnown = known;
    }
    // The kept challenge's answer is made as the request goes out; nothing
    // of an earlier try stays.
    s->http_extra_header = nullptr;
}

void endAttempt(soap *s)
{
    releaseNonce(s ? static_cast<FrameData *>(s->user) : nullptr);
}

void pullsOn(soap *s)
{
    if (auto *fd = s ? static_cast<FrameData *>(s->user) : nullptr)
        fd->pulls = true;
}

void beginCall(soap *s)
{
    if (auto *fd = s ? static_cast<FrameData *>(s->user) : nullptr)
        fd->keptThisCall = false;
}

bool answersKnownChallenge(const NVC_Dev_s *dev)
{
    NVC_Digest_Cache *cache = dev ? dev->digestCache : nullptr;
    if (!cache || strpbrk(dev->userName, "\"\\\r\n"))
        return false;
    std::lock_guard<std::mutex> lock(cache->mutex);
    return cache->valid && answerable(cache->kept);
}

bool keptWithToken(soap *s)
{
    const auto *fd = s ? static_cast<const FrameData *>(s->user) : nullptr;
    NVC_Digest_Cache *cache = fd && fd->dev ? fd->dev->digestCache : nullptr;
    if (!cache)
        return false;
    if (fd->keptThisCall)
        return fd->keptAnswer.withToken;
    // A call that drew a challenge of its own answers as the kept one was.
    std::lock_guard<std::mutex> lock(cache->mutex);
    return cache->valid && cache->kept.withToken;
}

bool challengeStale(soap *s)
{
    const auto *fd = static_cast<const FrameData *>(s->user);
    return fd && fd->digestChallenge && fd->challengeStale;
}

std::string challengeNonce(soap *s)
{
    const auto *fd = static_cast<const FrameData *>(s->user);
    return fd && fd->digestChallenge ? fd->challengeNonce : std::string();
}

std::chrono::steady_clock::duration callTime(const soap *s)
{
    // The runtime's time-outs are seconds when positive, microseconds when negative.
    auto of = [](int t) {
        return std::chrono::microseconds(t > 0 ? int64_t(t) * 1000000 : -int64_t(t));
    };
    const std::chrono::microseconds longest = std::max({of(s->connect_timeout), of(s->send_timeout), of(s->recv_timeout)});
    return kLadderAttempts * longest;
}

bool challengeRenewed(soap *s)
{
    const auto *fd = static_cast<const FrameData *>(s->user);
    return fd && fd->digestChallenge && (fd->challengeStale || fd->challengeNonce != fd->answeredNonce);
}

// The nonce's count goes on from where the answers to it left it
// (NVC_Digest_Cache::counts): a nonce kept again is not counted from the
// start, which the camera would refuse as a replay.
void keepChallenge(NVC_Dev_s *dev, soap *, const http_da_info &info, bool withToken)
{
    NVC_Digest_Cache *cache = dev ? dev->digestCache : nullptr;
    if (!cache || !info.nonce || !info.authrealm)
        return;
    std::lock_guard<std::mutex> lock(cache->mutex);
    NVC_Digest_Challenge &c = cache->kept;
    c.realm = info.authrealm;
    c.nonce = info.nonce;
    c.opaque = info.opaque ? info.opaque : "";
    c.qop = info.qop ? info.qop : "";
    c.algorithm = info.alg ? info.alg : "";
    c.withToken = withToken;
    cache->valid = true;
}

void echoInHeader(soap *s, const char *headers)
{
    if (auto *fd = static_cast<FrameData *>(s->user))
        fd->echo = headers;
}

bool armChallenge(NVC_Dev_s *dev, soap *s, http_da_info &info, bool &armed)
{
    const auto *fd = static_cast<const FrameData *>(s->user);
    if (!fd || !(fd->digestChallenge || (fd->basicChallenge && s->ssl)))
        return false;
    http_da_info fresh{};
    http_da_save(s, &fresh, s->authrealm ? s->authrealm : "", dev->userName, dev->password);
    // The plugin answers auth-int whenever it is offered; auth is taken where
    // the camera offers both, as it needs no hash of the body.
    if (fresh.qop && digest_client::choose_qop(fresh.qop) == "auth") {
        free(fresh.qop);
        fresh.qop = soap_strdup(nullptr, "auth");
    }
    if (armed)
        http_da_release(s, &info);
    http_da_restore(s, &fresh);
    info = fresh;
    armed = true;
    return true;
}

int finalStatus(soap *s, int err, const char *fn, int line)
{
    if (err == SOAP_OK)
        return 0;
    logFault(s, fn, line);
    return IsNeedWsse(s) ? 401 : err;
}

} // namespace nvc

namespace {

// A context is some 160 KB, nearly all of it buffers, and every exchange makes
// one: a few ended contexts are kept and made ready again (soap_init1 after
// soap_done) instead of allocated and cleared afresh.
struct ContextPool {
    std::mutex mutex;
    std::vector<soap *> ended;
};
constexpr size_t kPooledContexts = 4;

// Never destroyed: contexts may end while the program exits.
ContextPool &contextPool()
{
    static ContextPool *pool = new ContextPool;
    return *pool;
}

soap *takeContext(soap_mode mode)
{
    ContextPool &pool = contextPool();
    soap *s = nullptr;
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (!pool.ended.empty()) {
            s = pool.ended.back();
            pool.ended.pop_back();
        }
    }
    if (!s)
        return soap_new1(mode);
    soap_init1(s, mode);
    return s;
}

void endContext(soap *s)
{
    ContextPool &pool = contextPool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        if (pool.ended.size() < kPooledContexts) {
            soap_done(s);
            pool.ended.push_back(s);
            return;
        }
    }
    soap_free(s);
}

} // namespace

soap *creat_soap(NVC_Dev_s *dev, int namespaceMode)
{
    if (!dev)
        return nullptr;
    soap *s = takeContext(SOAP_C_UTFSTRING);
    if (!s) {
        NVC_LOG("soap = NULL");
        return nullptr;
    }
    soap_set_mode(s, SOAP_C_UTFSTRING);
    // A request is written whole before it is sent (Content-Length from the
    // stored bytes, no counting pass): its header is made when the action
    // and the endpoint are known (addressRequest).
    s->omode = (s->omode & ~SOAP_IO) | SOAP_IO_STORE;
    const int timeout = dev->timeoutSeconds > 0 ? dev->timeoutSeconds : kDefaultTimeoutSeconds;
    s->recv_timeout = timeout;
    s->send_timeout = timeout;
    s->connect_timeout = timeout;
    s->connect_flags |= SO_LINGER;
    s->fshutdownsocket = nvc_fshutdownsocket;
    s->fignore = acceptUnknownElement;
    soap_set_namespaces(s, namespaceMode == kNvcNamespacesReduced ? kReducedNamespaces : kFullNamespaces);
    auto *fd = new FrameData;
    fd->dev = dev;
    fd->post = s->fpost;
    s->user = fd;
    s->fpost = checkedPost;
    if (dev->https == 1) {
        // The chain is verified after the handshake (checkedPost) so that a
        // self-signed camera can be pinned instead of failing outright.
        if (soap_ssl_client_context(s, SOAP_SSL_NO_AUTHENTICATION | SOAP_SSL_NO_DEFAULT_CA_PATH | SOAP_TLSv1, nullptr,
                                    nullptr, nullptr, nullptr, nullptr)) {
            nvc::logFault(s, __func__, __LINE__);
            destroy_soap(s);
            return nullptr;
        }
    }
    if (soap_register_plugin(s, http_da)) {
        soap_print_fault(s, stderr);
        destroy_soap(s);
        return nullptr;
    }
    if (!nvc::refuseDocumentTypes(s)) {
        soap_print_fault(s, stderr);
        destroy_soap(s);
        return nullptr;
    }
    fd->parseHeader = s->fparsehdr;
    s->fparsehdr = keepDateHeader;
    s->feltendout = endElementOut;
    if (auto *da = static_cast<http_da_data *>(soap_lookup_plugin(s, http_da_id))) {
        fd->postHeader = da->fposthdr;
        da->fposthdr = noBasicInClear;
    }
    fd->digestInitSend = s->fprepareinitsend;
    s->fprepareinitsend = digestInitSendAfterEnd;
    fd->digestParse = s->fparse;
    s->fparse = digestParseAfterEnd;
    fd->open = s->fopen;
    s->fopen = openWithNonce;
    nvc::useMemoryReplies(s, false);
    return s;
}

void destroy_soap(soap *s)
{
    if (!s)
        return;
    releaseNonce(static_cast<FrameData *>(s->user));
    delete static_cast<FrameData *>(s->user);
    s->user = nullptr;
    soap_destroy(s);
    soap_end(s);
    endContext(s);
}

int nvc_fshutdownsocket(soap *, int, int) { return -1; }

bool IsNeedWsse(soap *s)
{
    if (!s || !s->fault)
        return false;
    const char *sub = soap_fault_subcode(s);
    const char *str = soap_fault_string(s);
    return nvc::faultNeedsWsse(sub, str);
}

int soap_wsse_rand_nonce(char *buf, int len)
{
    if (!buf || len <= 0)
        return -1;
    return RAND_bytes(reinterpret_cast<unsigned char *>(buf), len) == 1 ? 0 : -1;
}

int soap_wsse_add_UsernameTokenDigest(soap *s, const char *, const char *userName, const char *password,
                                      NVC_Dev_s *dev, bool skipDeviceClock)
{
    if (!s || !userName || !password)
        return -1;
    if (!s->header) {
        s->header = static_cast<SOAP_ENV__Header *>(soap_malloc(s, sizeof(SOAP_ENV__Header)));
        if (!s->header) {
            s->error = SOAP_EOM;
            return 0;
        }
        soap_default_SOAP_ENV__Header(s, s->header);
    }
    if (!s->header->wsse__Security) {
        s->header->wsse__Security = soap_new__wsse__Security(s);
        if (!s->header->wsse__Security) {
            s->error = SOAP_EOM;
            return 0;
        }
    }
    _wsse__Security *sec = s->header->wsse__Security;

    char created[kCreatedBytes] = {};
    const auto *fd = static_cast<const FrameData *>(s->user);
    const std::string dateLine = std::string("Date: ") + (fd ? fd->date : "");
    const size_t inBuf = s->buflen < sizeof(s->buf) ? s->buflen : sizeof(s->buf);
    if (!nvc::createdFromHttpDate(dateLine.data(), dateLine.size(), created)
        && !nvc::createdFromHttpDate(s->buf, inBuf, created)) {
        KvNet_SysTemDateAndTime_s clock{};
        int64_t camera = -1;
        // The clock record keeps years from 2000 only: a camera whose clock
        // came up at 1970 (no backed-up clock after a power loss, before
        // NTP) would get a token 30 years ahead at every login. The token
        // takes the camera's time whole, and the workstation's when the
        // camera tells none that can be read: a record left unfilled would
        // date it 2000-00-00, which is no xs:dateTime.
        if (!skipDeviceClock && dev && nvc::readCameraClock(dev, &clock, &camera) == 0 && camera >= 0)
            utcCreated(time_t(camera), created);
        else
            utcCreated(time(nullptr), created);
    }

    unsigned char nonce[kNonceBytes];
    if (soap_wsse_rand_nonce(reinterpret_cast<char *>(nonce), kNonceBytes) != 0) {
        s->error = SOAP_SSL_ERROR;
        return -1;
    }
    unsigned char digest[SHA_DIGEST_LENGTH];
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    const bool hashed = md && EVP_DigestInit_ex(md, EVP_sha1(), nullptr) == 1
                        && EVP_DigestUpdate(md, nonce, kNonceBytes) == 1
                        && EVP_DigestUpdate(md, created, strlen(created)) == 1
                        && EVP_DigestUpdate(md, password, strlen(password)) == 1
                        && EVP_DigestFinal_ex(md, digest, nullptr) == 1;
    EVP_MD_CTX_free(md);
    if (!hashed) {
        s->error = SOAP_EOM;
        return 0;
    }

    _wsse__UsernameToken *tok = soap_new__wsse__UsernameToken(s);
    wsse__Password *pw = soap_new_wsse__Password(s);
    wsse__EncodedString *enc = soap_new_wsse__EncodedString(s);
    _wsu__Timestamp *ts = soap_new__wsu__Timestamp(s);
    if (!tok || !pw || !enc || !ts) {
        s->error = SOAP_EOM;
        return 0;
    }
    tok->wsu__Id = soap_strdup(s, "Username");
    tok->Username = soap_strdup(s, userName);
    pw->Type = soap_strdup(
        s, "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest");
    pw->__item = soap_s2base64(s, digest, nullptr, SHA_DIGEST_LENGTH);
    tok->Password = pw;
    enc->EncodingType = soap_strdup(
        s, "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary");
    enc->__item = soap_s2base64(s, nonce, nullptr, kNonceBytes);
    tok->Nonce = enc;
    tok->wsu__Created = soap_strdup(s, created);
    ts->Created = soap_strdup(s, created);
    sec->UsernameToken = tok;
    sec->wsu__Timestamp = ts;
    OPENSSL_cleanse(digest, sizeof(digest));
    return 0;
}

namespace {

wsa__EndpointReferenceType *anonymousReplyTo(soap *s)
{
    auto *replyTo = static_cast<wsa__EndpointReferenceType *>(soap_malloc(s, sizeof(wsa__EndpointReferenceType)));
    if (!replyTo)
        return nullptr;
    soap_default_wsa__EndpointReferenceType(s, replyTo);
    replyTo->Address = soap_strdup(s, "http://www.w3.org/2005/08/addressing/anonymous");
    return replyTo;
}

// Fills the SOAP header of s with the WS-Addressing 1.0 elements, after
// clearing it; security, when given, is kept as its WS-Security element.
int fillAddressing(soap *s, const char *to, const char *action, const char *messageId, _wsse__Security *security)
{
    if (!s->header) {
        s->header = static_cast<SOAP_ENV__Header *>(soap_malloc(s, sizeof(SOAP_ENV__Header)));
        if (!s->header)
            return SOAP_EOM;
    }
    soap_default_SOAP_ENV__Header(s, s->header);
    s->header->wsse__Security = security;
    if (messageId && !(s->header->wsa__MessageID = dupLimited(s, messageId, kMessageIdBytes)))
        return SOAP_EOM;
    if (action && !(s->header->wsa__Action = dupLimited(s, action, kAddressingBytes)))
        return SOAP_EOM;
    if (to && strncmp(to, "http", 4) == 0 && !(s->header->wsa__To = dupLimited(s, to, kAddressingBytes)))
        return SOAP_EOM;
    s->header->wsa__ReplyTo = anonymousReplyTo(s);
    return s->header->wsa__ReplyTo ? SOAP_OK : SOAP_EOM;
}

// The WS-Addressing header of every request of a frame context, made as the
// header is written: only then does the context know the request's action
// (the WSDL's, which the stubs pass on) and endpoint. wsa:Action that action,
// a fresh wsa:MessageID, wsa:To the endpoint (or the address a subscription
// was handed out at) and the anonymous wsa:ReplyTo of a request that waits
// for its reply. What a reply's header left in the same place is dropped;
// the WS-Security element (prepareAttempt) stays. Every request carries the
// header, not only the event calls: a camera that requires it (WS-Addressing
// lets a service fault a request without Action, MessageID or To) refuses
// every other call, so it would never log in. Each request names its own
// operation's action: an events action on the device-service capability
// request would name an operation it is not, which such a camera refuses.
int addressRequest(soap *s)
{
    if (!s || s->fpost != checkedPost)
        return SOAP_OK;
    auto *fd = static_cast<FrameData *>(s->user);
    const bool counting = (s->mode & SOAP_IO_LENGTH) != 0;
    std::string action, to, messageId;
    if (counting) {
        action = fd->sentAction;
        to = fd->sentTo;
        fd->counted = true;
        fd->sentMessageId = soap_wsa_rand_uuid(s);
        messageId = fd->sentMessageId;
    } else if (s->action) {
        action = s->action;
        // A subscription handed out as a path alone (or without a scheme) is
        // addressed by the URL it is called at.
        to = strncasecmp(fd->to.c_str(), "http", 4) == 0 ? fd->to : s->endpoint;
        if (fd->counted && (fd->sentAction != action || fd->sentTo != to))
            NVC_LOG("a Digest answer counted for %s is sent as %s", fd->sentAction.c_str(), action.c_str());
        // One identifier per request, drawn in the counting pass when there
        // is one: a Digest answer with auth-int hashed the counted body.
        messageId = fd->counted && !fd->sentMessageId.empty() ? fd->sentMessageId : soap_wsa_rand_uuid(s);
        fd->sentAction = action;
        fd->sentTo = to;
        fd->sentMessageId.clear();
        fd->counted = false;
    }
    if (action.empty())
        return SOAP_OK;
    _wsse__Security *security = s->header ? s->header->wsse__Security : nullptr;
    return fillAddressing(s, to.c_str(), action.c_str(), messageId.c_str(), security);
}

// Installed once for the whole process: the header writer of the SOAP
// binding calls it for every request.
const bool kAddressingInstalled = [] {
    kv_soap_request_header = addressRequest;
    return true;
}();

} // namespace

int create_soap_header(soap *s, const char *to, const char *action, const char *messageId)
{
    if (!s)
        return -1;
    return fillAddressing(s, to, action, messageId, nullptr);
}

namespace nvc {

void addressTo(soap *s, const char *to)
{
    if (auto *fd = s ? static_cast<FrameData *>(s->user) : nullptr)
        fd->to = to ? to : "";
}

} // namespace nvc
