// Event service: pull-point subscription, PullMessages on a context the
// caller keeps, and the end of a subscription.
#include "onvif_dom.h"
#include "onvif_frame_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>

namespace {

// A PullMessages shorter than this would give up before the device's first
// byte could arrive: shorter time-outs are raised to it. The client asks
// for 5 s, so no caller meets the difference.
constexpr int kMinPullTimeoutMs = 1000;
// The device answers a PullMessages once its Timeout has passed without
// messages: the reply is awaited that long and this much more, so that an
// empty pull is not taken for a failed exchange, nor the messages the device
// sends at the end of the wait dropped unread.
constexpr int kPullReplyMarginSeconds = 5;

// The life a reply granted: TerminationTime less CurrentTime, both on the
// device's clock; 0 when either is missing or the difference is not positive.
int32_t grantedSeconds(const char *current, const char *termination)
{
    int64_t now = 0, end = 0;
    if (!nvc::dateTimeSeconds(current, &now) || !nvc::dateTimeSeconds(termination, &end) || end <= now)
        return 0;
    return end - now > INT32_MAX ? INT32_MAX : int32_t(end - now);
}

bool hasSubscription(const NVC_Dev_s *dev)
{
    return dev && strnlen(dev->subscriptionAddress, 2) >= 2;
}

bool hasEventService(const NVC_Dev_s *dev)
{
    return dev && dev->services && dev->services->events && strnlen(dev->services->events->address, 2) >= 2;
}

// Runs body(s, endpoint) on a fresh context addressed to a subscription
// address (the endpoint derived from it as for any service); -1 without a context.
template <class Body>
int onSubscription(NVC_Dev_s *dev, const char *address, int namespaceMode, Body body)
{
    char url[kNvcUriBytes];
    if (!nvc::endpointUrl(dev, address, url, sizeof(url), __func__, __LINE__))
        return -1;
    nvc::Soap ctx(dev, namespaceMode);
    if (!ctx)
        return -1;
    return body(ctx.get(), url);
}

// The reference parameters of a subscription reply, kept for the requests to
// the subscription; a camera that names its subscriptions by them refuses
// any request without them.
void keepReference(NVC_Dev_s *dev, const soap_dom_element *parameters)
{
    if (!nvc::dom::echoedReferenceParameters(parameters, dev->referenceHeaders, sizeof(dev->referenceHeaders)))
        NVC_LOG("reference parameters of the subscription too long or not well-formed: not echoed");
}

// The reference parameters are read as element trees, never as typed
// content (which an element with an id attribute would otherwise become).
void readReferencesAsTrees(soap *s) { soap_set_imode(s, SOAP_DOM_TREE); }

// Addresses a request to the current subscription: wsa:To its address as
// the camera handed it out, and its reference parameters.
void toSubscription(NVC_Dev_s *dev, soap *s, const char *address)
{
    nvc::addressTo(s, address);
    nvc::echoInHeader(s, dev->referenceHeaders);
}

// "PT<n>S" for seconds above 0, else null (the element is left out).
char *terminationText(soap *s, int seconds)
{
    if (seconds <= 0)
        return nullptr;
    char text[16];
    snprintf(text, sizeof(text), "PT%dS", seconds);
    return soap_strdup(s, text);
}

// One PullMessages exchange on s; the reply's messages, last first, go to
// deliver(topic, message XML).
template <class Deliver>
int pullMessages(NVC_Dev_s *dev, soap *s, const char *endpoint, int timeoutMs, int limit, const char *fn, int line,
                 Deliver deliver)
{
    if (timeoutMs < kMinPullTimeoutMs)
        timeoutMs = kMinPullTimeoutMs;
    soap_free_temp(s); // the previous exchange's reply
    dev->subscriptionLeft = 0;
    s->recv_timeout = timeoutMs / 1000 + kPullReplyMarginSeconds;
    nvc::pullsOn(s);
    _tev__PullMessages req{};
    _tev__PullMessagesResponse resp{};
    req.Timeout = nvc::durationText(s, timeoutMs);
    req.MessageLimit = limit;
    const int rc = nvc::ladder(dev, s, fn, line, [&] {
        toSubscription(dev, s, dev->subscriptionAddress);
        return soap_call___tev__PullMessages(s, endpoint, nullptr, &req, &resp);
    });
    if (rc != 0)
        return rc;
    // A camera may keep the termination time it gave at the creation (a pull
    // does not extend it): the caller renews before it by what is left.
    dev->subscriptionLeft = grantedSeconds(resp.CurrentTime, resp.TerminationTime);
    for (int i = resp.__sizeNotificationMessage - 1; i >= 0 && resp.wsnt__NotificationMessage; --i) {
        const wsnt__NotificationMessageHolderType &m = resp.wsnt__NotificationMessage[i];
        if (!m.Message || !m.Topic || !m.Topic->__item || !*m.Topic->__item)
            continue;
        deliver(m.Topic->__item, m.Message);
    }
    return 0;
}

} // namespace

int NVC_Event_PullPointSubscription(void *handle, int seconds)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!hasEventService(dev)) {
        NVC_LOG("no event service");
        return -1;
    }
    bool refused = false;
    const int rc =
        nvc::callService(dev, dev->services->events->address, __func__, __LINE__, [&](soap *s, const char *url) {
            _tev__CreatePullPointSubscription req{};
            _tev__CreatePullPointSubscriptionResponse resp{};
            dev->referenceHeaders[0] = 0;
            readReferencesAsTrees(s);
            req.InitialTerminationTime = terminationText(s, seconds);
            const int e = soap_call___tev__CreatePullPointSubscription(s, url, nullptr, &req, &resp);
            if (e == SOAP_OK && resp.SubscriptionReference && resp.SubscriptionReference->Address) {
                // A cut address would pull from another path: one that does
                // not fit leaves no subscription (the camera's ends by itself).
                refused = !nvc::copyWhole(dev->subscriptionAddress, sizeof(dev->subscriptionAddress),
                                          resp.SubscriptionReference->Address, "pull point address");
                keepReference(dev, resp.SubscriptionReference->ReferenceParameters);
                dev->subscriptionSeconds = grantedSeconds(resp.wsnt__CurrentTime, resp.wsnt__TerminationTime);
                dev->subscriptionLeft = dev->subscriptionSeconds;
            }
            return e;
        });
    return rc == 0 && refused ? kNvcAddressTooLong : rc;
}

namespace {

enum class Reference { stored, none, tooLong };

// The subscription address of a Subscribe reply: its Address, else the part
// of its first other child's text from the first "http" up to the next '<'.
Reference subscriptionFrom(const wsnt__SubscriptionReferenceType *ref, char *out, size_t size)
{
    if (!ref)
        return Reference::none;
    // Whole or not at all: a cut address would renew or end another path.
    std::string address;
    if (ref->wsa5__Address && *ref->wsa5__Address)
        address = ref->wsa5__Address;
    else if (ref->__size < 1 || !ref->__any || !ref->__any[0] || !nvc::addressInLiteral(ref->__any[0], address))
        return Reference::none;
    return nvc::copyWhole(out, size, address.c_str(), "subscription address") ? Reference::stored
                                                                                : Reference::tooLong;
}

} // namespace

int NVC_Event_SubscribeProcess(void *handle, const KvNet_EvnetInfo_s *info)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!info || !hasEventService(dev)) {
        NVC_LOG("missing argument or event service");
        return -1;
    }
    Reference stored = Reference::none;
    const int rc =
        nvc::callService(dev, dev->services->events->address, __func__, __LINE__, [&](soap *s, const char *url) {
            char consumer[256];
            snprintf(consumer, sizeof(consumer), "http://%.16s:%d/%.95s", info->localIp, info->localPort,
                     info->consumerPath[0] ? info->consumerPath : "onvif_notify_server");
            wsa5__EndpointReferenceType to{};
            to.Address = consumer;
            _wsnt__Subscribe req{};
            _wsnt__SubscribeResponse resp{};
            dev->referenceHeaders[0] = 0;
            readReferencesAsTrees(s);
            req.ConsumerReference = &to;
            req.InitialTerminationTime = terminationText(s, info->terminationSeconds);
            const int e = soap_call___wsnt__Subscribe(s, url, nullptr, &req, &resp);
            // A reply that broke off after its reference still names what the
            // camera made: kept, so that it can be ended.
            if (e == SOAP_OK || (resp.SubscriptionReference && resp.SubscriptionReference->wsa5__Address)) {
                stored = subscriptionFrom(resp.SubscriptionReference, dev->subscriptionAddress,
                                          sizeof(dev->subscriptionAddress));
                if (stored == Reference::stored) {
                    dev->subscriptionSeconds = grantedSeconds(resp.CurrentTime, resp.TerminationTime);
                    dev->subscriptionLeft = dev->subscriptionSeconds;
                    keepReference(dev, resp.SubscriptionReference->wsa5__ReferenceParameters);
                }
            }
            return e;
        });
    if (rc == 0 && stored == Reference::tooLong)
        return kNvcAddressTooLong;
    if (rc == 0 && stored != Reference::stored) {
        NVC_LOG("the reply names no subscription address");
        return -1;
    }
    return rc;
}

// The capability question of either service's form, ask(s, url), at the
// event service address. Both outputs are required; without an event service
// both become false.
namespace {

template <class Ask>
int askEventCapabilities(void *handle, bool *subscriptionPolicy, bool *pullPoint, const char *fn, int line, Ask ask)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!subscriptionPolicy || !pullPoint)
        return -1;
    if (!hasEventService(dev)) {
        *subscriptionPolicy = *pullPoint = false;
        NVC_LOG("%s: no event service", fn);
        return -1;
    }
    return nvc::callService(dev, dev->services->events->address, fn, line, ask);
}

} // namespace

int NVC_Event_GetCap(void *handle, bool *subscriptionPolicy, bool *pullPoint)
{
    if (subscriptionPolicy && pullPoint)
        *subscriptionPolicy = *pullPoint = false;
    auto ask = [&](soap *s, const char *url) {
        _tev__GetServiceCapabilities req{};
        _tev__GetServiceCapabilitiesResponse resp{};
        const int e = soap_call___tev__GetServiceCapabilities(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.Capabilities) {
            *subscriptionPolicy = nvc::isTrue(resp.Capabilities->WSSubscriptionPolicySupport);
            *pullPoint = nvc::isTrue(resp.Capabilities->WSPullPointSupport);
        }
        return e;
    };
    return askEventCapabilities(handle, subscriptionPolicy, pullPoint, __func__, __LINE__, ask);
}

int NVC_Get_Event_Properties(void *handle)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!hasEventService(dev)) {
        NVC_LOG("no event service");
        return -1;
    }
    return nvc::callService(dev, dev->services->events->address, __func__, __LINE__, [](soap *s, const char *url) {
        _tev__GetEventProperties req{};
        _tev__GetEventPropertiesResponse resp{};
        return soap_call___tev__GetEventProperties(s, url, nullptr, &req, &resp);
    });
}

// Only shows that the device answers: the reply is not read, and on a
// failure the outputs keep what the caller set.
int NVC_Event_GetCap_tds(void *handle, bool *subscriptionPolicy, bool *pullPoint)
{
    auto ask = [&](soap *s, const char *url) {
        _tds__GetServiceCapabilities req{};
        _tds__GetServiceCapabilitiesResponse resp{};
        const int e = soap_call___tds__GetServiceCapabilities(s, url, nullptr, &req, &resp);
        if (e == SOAP_OK && resp.Capabilities)
            *subscriptionPolicy = *pullPoint = false;
        return e;
    };
    return askEventCapabilities(handle, subscriptionPolicy, pullPoint, __func__, __LINE__, ask);
}

int NVC_Event_SetSynchronizationPoint(void *handle)
{
    const char *const fn = __func__; // lambdas have their own
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!dev || !dev->services || !dev->services->events || !hasSubscription(dev)) {
        NVC_LOG("no event service or subscription");
        return -1;
    }
    return onSubscription(dev, dev->subscriptionAddress, kNvcNamespacesFull, [&](soap *s, const char *url) {
        return nvc::ladder(dev, s, fn, __LINE__, [&] {
            _tev__SetSynchronizationPoint req{};
            _tev__SetSynchronizationPointResponse resp{};
            toSubscription(dev, s, dev->subscriptionAddress);
            return soap_call___tev__SetSynchronizationPoint(s, url, nullptr, &req, &resp);
        });
    });
}

int NVC_Event_Renew(void *handle, uint64_t seconds)
{
    const char *const fn = __func__; // lambdas have their own
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!hasSubscription(dev)) {
        NVC_LOG("no subscription");
        return -1;
    }
    char termination[32];
    snprintf(termination, sizeof(termination), "PT%lluS", static_cast<unsigned long long>(seconds));
    return onSubscription(dev, dev->subscriptionAddress, kNvcNamespacesReduced, [&](soap *s, const char *url) {
        return nvc::ladder(dev, s, fn, __LINE__, [&] {
            _wsnt__Renew req{};
            _wsnt__RenewResponse resp{};
            req.TerminationTime = termination;
            toSubscription(dev, s, dev->subscriptionAddress);
            return soap_call___wsnt__Renew(s, url, nullptr, &req, &resp);
        });
    });
}

int NVC_Event_UnSubscribe(void *handle)
{
    const char *const fn = __func__; // lambdas have their own
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!hasSubscription(dev)) {
        NVC_LOG("no subscription");
        return -1;
    }
    char to[sizeof(dev->subscriptionAddress)];
    memcpy(to, dev->subscriptionAddress, sizeof(to));
    std::string reference(dev->referenceHeaders);
    // The subscription is over for this record whatever the device answers.
    memset(dev->subscriptionAddress, 0, sizeof(dev->subscriptionAddress));
    memset(dev->referenceHeaders, 0, sizeof(dev->referenceHeaders));
    dev->subscriptionSeconds = 0;
    dev->subscriptionLeft = 0;
    return onSubscription(dev, to, kNvcNamespacesReduced, [&](soap *s, const char *url) {
        return nvc::ladder(dev, s, fn, __LINE__, [&] {
            _wsnt__Unsubscribe req{};
            _wsnt__UnsubscribeResponse resp{};
            nvc::addressTo(s, to);
            nvc::echoInHeader(s, reference.c_str());
            return soap_call___wsnt__Unsubscribe(s, url, nullptr, &req, &resp);
        });
    });
}

int NVC_Event_PullMsg_CreateSoap(void *handle, soap **context, char **endpoint)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!context || !endpoint || !hasEventService(dev) || !hasSubscription(dev)) {
        NVC_LOG("missing argument, event service or subscription");
        return -1;
    }
    auto *text = static_cast<char *>(calloc(1, kNvcUriBytes));
    if (!text)
        return -1;
    if (!nvc::endpointUrl(dev, dev->subscriptionAddress, text, kNvcUriBytes, __func__, __LINE__)) {
        free(text);
        return -1;
    }
    soap *s = creat_soap(dev, kNvcNamespacesFull);
    if (!s) {
        free(text);
        return -1;
    }
    // A logout shuts the socket of a pull in progress down: a send then must
    // fail, not raise SIGPIPE.
    s->socket_flags |= MSG_NOSIGNAL;
    *context = s;
    *endpoint = text;
    return 0;
}

int NVC_Event_PullMsg_Method(void *handle, soap *context, const char *endpoint, int timeoutMs, int messageLimit,
                             NVC_PullMsgCallback callback, void *user)
{
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!dev || !context || !endpoint || !hasSubscription(dev)) {
        NVC_LOG("missing argument or subscription");
        return -1;
    }
    const int rc = pullMessages(dev, context, endpoint, timeoutMs, messageLimit, __func__, __LINE__,
                                [&](const char *topic, const char *message) {
                                    if (callback)
                                        callback(topic, message, user);
                                });
    if (rc != 0 && callback)
        callback(nullptr, nullptr, user);
    return rc;
}

int NVC_Event_PullMsg_DestroySoap(soap **context, char **endpoint)
{
    if (endpoint && *endpoint) {
        free(*endpoint);
        *endpoint = nullptr;
    }
    if (context && *context) {
        destroy_soap(*context);
        *context = nullptr;
    }
    return 0;
}

int NVC_Event_PullMsg(void *handle, int timeoutMs, int messageLimit, NVC_PullMsgTextCallback callback, void *user)
{
    const char *const fn = __func__; // lambdas have their own
    auto *dev = static_cast<NVC_Dev_s *>(handle);
    if (!hasSubscription(dev)) {
        NVC_LOG("no subscription");
        return -1;
    }
    std::string joined;
    return onSubscription(dev, dev->subscriptionAddress, kNvcNamespacesFull, [&](soap *s, const char *url) {
        return pullMessages(dev, s, url, timeoutMs, messageLimit, fn, __LINE__,
                            [&](const char *topic, const char *message) {
                                if (!callback)
                                    return;
                                joined.assign(topic).append(message);
                                callback(joined.c_str(), int(joined.size()), nullptr, 0, user);
                            });
    });
}
