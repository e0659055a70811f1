// Analytics (cell motion and tamper detectors: rules and modules) and the
// first relay output. Rules and modules are read as element trees; the
// setters send the camera's own rule or module back with only the record's
// values changed (onvif_dom.h).
#include "onvif_dom.h"
#include "onvif_packbits.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace nvc::dom;

namespace {

const char *const kTan = "http://www.onvif.org/ver20/analytics/wsdl";

constexpr int kRulesMax = 1023;  // larger rule lists are not read
constexpr int kItemsMax = 4096;  // module items examined
constexpr int kFieldPoints = 4;

enum class MotionItem { None, MinCount, AlarmOnDelay, AlarmOffDelay, ActiveCells };

bool contains(const char *text, const char *keyword)
{
    return text && nvc::findNoCase(text, strlen(text), keyword) != nullptr;
}

// The first keyword a motion rule item's name contains decides.
MotionItem motionItem(const char *name)
{
    static const struct {
        const char *keyword;
        MotionItem item;
    } kItems[] = {{"MinCount", MotionItem::MinCount},
                  {"AlarmOnDelay", MotionItem::AlarmOnDelay},
                  {"AlarmOffDelay", MotionItem::AlarmOffDelay},
                  {"ActiveCells", MotionItem::ActiveCells}};
    for (const auto &k : kItems)
        if (contains(name, k.keyword))
            return k.item;
    return MotionItem::None;
}

long decimal(const char *text) { return text ? strtol(text, nullptr, 10) : 0; }

const soap_dom_element *parameters(const soap_dom_element *config) { return child(config, "Parameters"); }

// The content of an element item (its one child element), or null.
const soap_dom_element *content(const soap_dom_element *item) { return item ? item->elts : nullptr; }

// Up to four polygon points of a Field content into points, in document
// order; reading stops at a point without both coordinates.
void readPoints(const soap_dom_element *field, float (&points)[4][2])
{
    int n = 0;
    auto walk = [&](const soap_dom_element *e, auto &self) -> bool {
        for (; e && n < kFieldPoints; e = e->next) {
            if (strcmp(localOf(e), "Point") == 0) {
                float x = 0, y = 0;
                if (!attrFloat(e, "x", &x) || !attrFloat(e, "y", &y))
                    return false;
                points[n][0] = x;
                points[n][1] = y;
                ++n;
            } else if (!self(e->elts, self)) {
                return false;
            }
        }
        return true;
    };
    walk(field, walk);
}

bool readPair(const soap_dom_element *e, float *x, float *y)
{
    float a = 0, b = 0;
    if (!attrFloat(e, "x", &a) || !attrFloat(e, "y", &b))
        return false;
    *x = a;
    *y = b;
    return true;
}

template <class Each>
void eachItem(const soap_dom_element *params, const char *local, Each each)
{
    int n = 0;
    for (const soap_dom_element *c = params ? params->elts : nullptr; c && n < kItemsMax; c = c->next)
        if (named(c, local)) {
            ++n;
            if (!each(c))
                return;
        }
}

void readMotionRule(const soap_dom_element *rule, t_Motion_alarm_s *m)
{
    eachItem(parameters(rule), "SimpleItem", [&](const soap_dom_element *item) {
        const char *value = attr(item, "Value");
        const MotionItem which = motionItem(attr(item, "Name"));
        if (!value)
            return true;
        switch (which) {
        case MotionItem::MinCount: m->minCount = int8_t(decimal(value)); break;
        case MotionItem::AlarmOnDelay: m->alarmOnDelay = int32_t(decimal(value)); break;
        case MotionItem::AlarmOffDelay: m->alarmOffDelay = int32_t(decimal(value)); break;
        case MotionItem::ActiveCells: nvc::decodeActiveCells(value, m->activeCells); break;
        case MotionItem::None: break;
        }
        return true;
    });
}

// The first element item named ...Field... with content.
const soap_dom_element *fieldItem(const soap_dom_element *config)
{
    const soap_dom_element *found = nullptr;
    eachItem(parameters(config), "ElementItem", [&](const soap_dom_element *item) {
        if (contains(attr(item, "Name"), "Field") && content(item))
            found = item;
        return !found;
    });
    return found;
}

void readRule(const soap_dom_element *rule, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper)
{
    const char *type = attr(rule, "Type");
    if (motion && contains(type, "CellMotionDetector")) {
        readMotionRule(rule, motion);
    } else if (tamper && contains(type, "TamperDetector")) {
        tamper->enabled = 1;
        if (const soap_dom_element *field = fieldItem(rule))
            readPoints(content(field), tamper->rulePoints);
    }
}

int firstSensitivity(const soap_dom_element *module, long *out)
{
    bool found = false;
    eachItem(parameters(module), "SimpleItem", [&](const soap_dom_element *item) {
        if (contains(attr(item, "Name"), "Sensitivity") && attr(item, "Value")) {
            *out = decimal(attr(item, "Value"));
            found = true;
        }
        return !found;
    });
    return found;
}

// One module of the reply; true when it is a tamper module that was asked for.
bool readModule(const soap_dom_element *module, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper)
{
    const char *type = attr(module, "Type");
    long sensitivity = 0;
    if (motion && contains(type, "CellMotionEngine")) {
        eachItem(parameters(module), "ElementItem", [&](const soap_dom_element *item) {
            long v = 0;
            if (const soap_dom_element *c = content(item)) {
                if (toInt(attr(findWithAttr(c, "Columns"), "Columns"), &v))
                    motion->columns = uint32_t(v);
                if (toInt(attr(findWithAttr(c, "Rows"), "Rows"), &v))
                    motion->rows = uint32_t(v);
            }
            return true;
        });
        if (firstSensitivity(module, &sensitivity))
            motion->sensitivity = uint8_t(sensitivity);
        return false;
    }
    if (!tamper || !contains(type, "TamperEngine"))
        return false;
    eachItem(parameters(module), "ElementItem", [&](const soap_dom_element *item) {
        const char *name = attr(item, "Name");
        const soap_dom_element *c = content(item);
        if (!c)
            return true;
        if (contains(name, "Field")) {
            readPoints(c, tamper->enginePoints);
        } else if (contains(name, "Transformation")) {
            const soap_dom_element *translate = findElement(c, "Translate");
            if (!translate || readPair(translate, &tamper->translateX, &tamper->translateY))
                if (const soap_dom_element *scale = findElement(c, "Scale"))
                    readPair(scale, &tamper->scaleX, &tamper->scaleY);
        }
        return true;
    });
    if (firstSensitivity(module, &sensitivity))
        tamper->sensitivity = int32_t(sensitivity);
    return true;
}

// Checks of an analytics call; the URL and the analytics configuration token.
bool analyticsCall(NVC_Dev_s *dev, char *url, char (&token)[kNvcTokenBytes], const char *fn, int line)
{
    if (!dev || !dev->profiles || dev->profileCount <= 0) {
        printf("<%s>:(%d) no suche dev or profiles\n", fn, line);
        return false;
    }
    const char *address = dev->services && dev->services->analytics ? dev->services->analytics->address : nullptr;
    if (!nvc::serviceUrl(dev, address, url, fn, line))
        return false;
    // The profile's token, taken whole when the profiles were read.
    nvc::copyWhole(token, sizeof(token), dev->profiles[0].vacToken, "analytics configuration token");
    return true;
}

// One analytics request on a fresh context after the checks: call(s, url, token).
template <class Call>
int analyticsOnce(NVC_Dev_s *dev, const char *fn, int line, Call call)
{
    char url[nvc::kUrlBytes];
    char token[kNvcTokenBytes];
    if (!analyticsCall(dev, url, token, fn, line))
        return -1;
    return callOnce(dev, fn, line, [&](soap *s) { return call(s, url, token); });
}

int getRules(soap *s, const char *url, char *token, _tan__GetRulesResponse *resp)
{
    _tan__GetRules req{};
    req.ConfigurationToken = token;
    *resp = _tan__GetRulesResponse{};
    return soap_call___tan__GetRules(s, url, nullptr, &req, resp);
}

int getModules(soap *s, const char *url, char *token, _tan__GetAnalyticsModulesResponse *resp)
{
    _tan__GetAnalyticsModules req{};
    req.ConfigurationToken = token;
    *resp = _tan__GetAnalyticsModulesResponse{};
    return soap_call___tan__GetAnalyticsModules(s, url, nullptr, &req, resp);
}

// The polygon of a Field content set to exactly the four points: the
// camera's Polygon changed in place, or the whole content made new.
void writeField(soap_dom_element *item, const float (&points)[4][2])
{
    soap_dom_element *polygon = findElement(item->elts, "Polygon");
    if (!polygon) {
        item->elts = nullptr;
        soap_dom_element *config = appendChild(item, "PolygonConfiguration", kTt);
        polygon = config ? appendChild(config, "Polygon", kTt) : nullptr;
        if (!polygon)
            return;
    }
    int i = 0;
    for (soap_dom_element **link = &polygon->elts; *link;) {
        soap_dom_element *p = *link;
        if (strcmp(localOf(p), "Point") != 0) {
            link = &p->next;
        } else if (i >= kFieldPoints) {
            *link = p->next;
        } else {
            setAttrFloat(p, "x", double(points[i][0]));
            setAttrFloat(p, "y", double(points[i][1]));
            ++i;
            link = &p->next;
        }
    }
    for (; i < kFieldPoints; ++i)
        if (soap_dom_element *p = appendChild(polygon, "Point", polygon->nstr ? polygon->nstr : kTt)) {
            setAttrFloat(p, "x", double(points[i][0]));
            setAttrFloat(p, "y", double(points[i][1]));
        }
}

// The record's values into the camera's motion rule: numbers of 0 or less
// and a grid that cannot be sent keep the camera's values.
void writeMotionRule(soap_dom_element *rule, const t_Motion_alarm_s &m)
{
    const std::string cells = nvc::encodeActiveCells(m.activeCells, m.columns, m.rows);
    eachItem(parameters(rule), "SimpleItem", [&](const soap_dom_element *c) {
        soap_dom_element *item = const_cast<soap_dom_element *>(c);
        long v = 0;
        switch (motionItem(attr(item, "Name"))) {
        case MotionItem::MinCount: v = m.minCount; break;
        case MotionItem::AlarmOnDelay: v = m.alarmOnDelay; break;
        case MotionItem::AlarmOffDelay: v = m.alarmOffDelay; break;
        case MotionItem::ActiveCells:
            if (!cells.empty())
                setAttr(item, "Value", cells.c_str());
            return true;
        case MotionItem::None: return true;
        }
        if (v > 0)
            setAttrInt(item, "Value", v);
        return true;
    });
}

} // namespace

int NVC_Get_SupportedRules(NVC_Dev_s *dev, std::list<std::string> *topics)
{
    if (!topics)
        return -1;
    return analyticsOnce(dev, __func__, __LINE__, [&](soap *s, const char *url, char *token) {
        _tan__GetSupportedRules req{};
        req.ConfigurationToken = token;
        _tan__GetSupportedRulesResponse resp{};
        const int e = soap_call___tan__GetSupportedRules(s, url, nullptr, &req, &resp);
        for (const soap_dom_element *d = e == SOAP_OK && resp.SupportedRules ? resp.SupportedRules->elts : nullptr;
             d; d = d->next) {
            if (!named(d, "RuleDescription"))
                continue;
            for (const soap_dom_element *msg = d->elts; msg; msg = msg->next)
                if (named(msg, "Messages"))
                    if (const char *topic = childText(msg, "ParentTopic"))
                        topics->emplace_back(topic);
        }
        return e;
    });
}

int NVC_Get_Rules(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper)
{
    return analyticsOnce(dev, __func__, __LINE__, [&](soap *s, const char *url, char *token) {
        _tan__GetRulesResponse resp{};
        const int e = getRules(s, url, token, &resp);
        if (e == SOAP_OK && resp.__sizeRule >= 1 && resp.__sizeRule <= kRulesMax)
            for (int i = 0; i < resp.__sizeRule; ++i)
                readRule(&resp.Rule[i], motion, tamper);
        return e;
    });
}

int NVC_Get_Motion_Cover_Param(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper)
{
    if (NVC_Get_Rules(dev, motion, tamper) != 0)
        return -1;
    bool tamperModule = false;
    const int r = analyticsOnce(dev, __func__, __LINE__, [&](soap *s, const char *url, char *token) {
        _tan__GetAnalyticsModulesResponse resp{};
        const int e = getModules(s, url, token, &resp);
        for (int i = 0; e == SOAP_OK && i < resp.__sizeAnalyticsModule; ++i)
            tamperModule = readModule(&resp.AnalyticsModule[i], motion, tamper) || tamperModule;
        return e;
    });
    if (tamper && !tamperModule)
        tamper->enabled = 0;
    return r;
}

int NVC_Modify_Rules(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper)
{
    char url[nvc::kUrlBytes];
    char token[kNvcTokenBytes];
    if (!analyticsCall(dev, url, token, __func__, __LINE__))
        return -1;
    bool isMotion = false;
    return readModifyWrite(
        dev, __func__, __LINE__, "tt:Config",
        [&](soap *s, soap_dom_element **out) {
            _tan__GetRulesResponse resp{};
            const int e = getRules(s, url, token, &resp);
            *out = nullptr;
            for (int i = 0; e == SOAP_OK && i < resp.__sizeRule && i < kRulesMax && !*out; ++i) {
                const char *type = attr(&resp.Rule[i], "Type");
                if (motion && contains(type, "CellMotionDetector")) {
                    *out = &resp.Rule[i];
                    isMotion = true;
                } else if (tamper && contains(type, "TamperDetector")) {
                    *out = &resp.Rule[i];
                }
            }
            return e;
        },
        [&](soap_dom_element *rule) {
            if (isMotion)
                writeMotionRule(rule, *motion);
            else if (const soap_dom_element *field = fieldItem(rule))
                writeField(const_cast<soap_dom_element *>(field), tamper->rulePoints);
            rename(rule, kTan, "Rule");
        },
        [&](soap *s, soap_dom_element *rule) {
            _tan__ModifyRules req{};
            req.ConfigurationToken = token;
            req.__sizeRule = 1;
            req.Rule = rule;
            _tan__ModifyRulesResponse resp{};
            return soap_call___tan__ModifyRules(s, url, nullptr, &req, &resp);
        });
}

int NVC_Modify_Motion_Cover_Param(NVC_Dev_s *dev, t_Motion_alarm_s *motion, t_VideoCover_Alarm_s *tamper)
{
    if (NVC_Modify_Rules(dev, motion, tamper) != 0)
        return -1;
    char url[nvc::kUrlBytes];
    char token[kNvcTokenBytes];
    if (!analyticsCall(dev, url, token, __func__, __LINE__))
        return -1;
    long sensitivity = 0;
    const int r = readModifyWrite(
        dev, __func__, __LINE__, "tt:Config",
        [&](soap *s, soap_dom_element **out) {
            _tan__GetAnalyticsModulesResponse resp{};
            const int e = getModules(s, url, token, &resp);
            *out = nullptr;
            for (int i = 0; e == SOAP_OK && i < resp.__sizeAnalyticsModule && !*out; ++i) {
                const char *type = attr(&resp.AnalyticsModule[i], "Type");
                if (motion && contains(type, "CellMotionEngine")) {
                    *out = &resp.AnalyticsModule[i];
                    sensitivity = motion->sensitivity;
                } else if (tamper && contains(type, "TamperEngine")) {
                    *out = &resp.AnalyticsModule[i];
                    sensitivity = tamper->sensitivity;
                }
            }
            return e;
        },
        [&](soap_dom_element *module) {
            eachItem(parameters(module), "SimpleItem", [&](const soap_dom_element *item) {
                if (contains(attr(item, "Name"), "Sensitivity"))
                    setAttrInt(const_cast<soap_dom_element *>(item), "Value", sensitivity);
                return true;
            });
            rename(module, kTan, "AnalyticsModule");
        },
        [&](soap *s, soap_dom_element *module) {
            _tan__ModifyAnalyticsModules req{};
            req.ConfigurationToken = token;
            req.__sizeAnalyticsModule = 1;
            req.AnalyticsModule = module;
            _tan__ModifyAnalyticsModulesResponse resp{};
            return soap_call___tan__ModifyAnalyticsModules(s, url, nullptr, &req, &resp);
        });
    if (r == 0)
        NVC_LOG("analytics module modified");
    return r;
}

// ---- relay outputs --------------------------------------------------------------

namespace {

bool relayCall(NVC_Dev_s *dev, char *url, const char *fn, int line)
{
    if (!dev || !dev->profiles) {
        printf("<%s>:(%d) no suche dev or profiles\n", fn, line);
        return false;
    }
    const char *address = dev->services && dev->services->device ? dev->services->device->address : nullptr;
    return nvc::serviceUrl(dev, address, url, fn, line);
}

// GetRelayOutputs on s: the first relay output's token into token (when it
// has one) and its settings into relay (when given).
int readRelay(soap *s, const char *url, char (&token)[kNvcTokenBytes], KvNet_RelayOutputs_s *relay)
{
    _tds__GetRelayOutputs req{};
    _tds__GetRelayOutputsResponse resp{};
    const int e = soap_call___tds__GetRelayOutputs(s, url, nullptr, &req, &resp);
    if (e != SOAP_OK || resp.__sizeRelayOutputs < 1)
        return e;
    const soap_dom_element *out = &resp.RelayOutputs[0];
    // A relay token that does not fit is none: a setter would switch another relay.
    nvc::copyWhole(token, sizeof(token), attr(out, "token"), "relay output token");
    const soap_dom_element *props = child(out, "Properties");
    if (!relay || !props)
        return e;
    if (const char *mode = childText(props, "Mode"))
        relay->mode = strcmp(mode, "Bistable") == 0 ? 1 : 0;
    if (const char *idle = childText(props, "IdleState"))
        relay->idleState = strcmp(idle, "open") == 0 ? 1 : 0;
    const int64_t ms = nvc::durationMs(childText(props, "DelayTime"));
    if (ms >= 0)
        relay->delayTime = ms;
    return e;
}

} // namespace

int NVC_Get_RelayOutputs(NVC_Dev_s *dev, KvNet_RelayOutputs_s *relay)
{
    char url[nvc::kUrlBytes];
    if (!relay || !relayCall(dev, url, __func__, __LINE__))
        return -1;
    char token[kNvcTokenBytes] = "";
    const int r = callOnce(dev, __func__, __LINE__, [&](soap *s) { return readRelay(s, url, token, relay); });
    if (r == 0 && token[0])
        nvc::copyWhole(dev->relayToken, sizeof(dev->relayToken), token, "relay output token");
    return r;
}

int NVC_Set_RelayOutputSettings(NVC_Dev_s *dev, KvNet_RelayOutputs_s *relay)
{
    char url[nvc::kUrlBytes];
    if (!relay || !relayCall(dev, url, __func__, __LINE__))
        return -1;
    // The camera's relay outputs are read first (a camera that cannot answer
    // gets no set); the token is the one NVC_Get_RelayOutputs kept, empty
    // before any read.
    const int r = callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tds__GetRelayOutputs req{};
        _tds__GetRelayOutputsResponse resp{};
        return soap_call___tds__GetRelayOutputs(s, url, nullptr, &req, &resp);
    });
    if (r != 0)
        return r;
    char tok[kNvcTokenBytes];
    nvc::copyWhole(tok, sizeof(tok), dev->relayToken, "relay output token");
    char delay[40];
    nvc::durationText(relay->delayTime, delay, sizeof(delay));
    const KvNet_RelayOutputs_s in = *relay;
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        tt__RelayOutputSettings props{};
        props.Mode = const_cast<char *>(in.mode ? "Bistable" : "Monostable");
        props.DelayTime = delay;
        props.IdleState = const_cast<char *>(in.idleState ? "open" : "closed");
        _tds__SetRelayOutputSettings req{};
        req.RelayOutputToken = tok;
        req.Properties = &props;
        _tds__SetRelayOutputSettingsResponse resp{};
        return soap_call___tds__SetRelayOutputSettings(s, url, nullptr, &req, &resp);
    });
}

int NVC_Set_RelayOutputState(NVC_Dev_s *dev, uint8_t state)
{
    char url[nvc::kUrlBytes];
    if (!relayCall(dev, url, __func__, __LINE__))
        return -1;
    // Nothing in the client sets a relay state, and a value that is neither
    // names no LogicalState a camera takes: it is refused before any request.
    if (state > 1) {
        NVC_LOG("relay state %u is neither active (0) nor inactive (1)", unsigned(state));
        return -1;
    }
    char tok[kNvcTokenBytes];
    nvc::copyWhole(tok, sizeof(tok), dev->relayToken, "relay output token");
    return callOnce(dev, __func__, __LINE__, [&](soap *s) {
        _tds__SetRelayOutputState req{};
        req.RelayOutputToken = tok;
        req.LogicalState = const_cast<char *>(state == 0 ? "active" : "inactive");
        _tds__SetRelayOutputStateResponse resp{};
        return soap_call___tds__SetRelayOutputState(s, url, nullptr, &req, &resp);
    });
}
