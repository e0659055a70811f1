#include "param_router.h"

#include "CKvDevice.h"
#include "kv_wrapper_json.h"
#include "pages/AlarmInputs.h"
#include "pages/AlarmLinkage.h"
#include "pages/AlarmMotion.h"
#include "pages/CaptureReport.h"
#include "pages/ChannelPages.h"
#include "pages/DeviceWide.h"
#include "pages/Devlog.h"
#include "pages/CloudPushPages.h"
#include "pages/FilePages.h"
#include "pages/IPFilter.h"
#include "pages/JsonPage.h"
#include "pages/NetBase.h"
#include "pages/NetServicePages.h"
#include "pages/SchedulePages.h"
#include "pages/EmailPlan.h"
#include "pages/EncodePages.h"
#include "pages/IPCSet.h"
#include "pages/RecPlan.h"
#include "pages/RecordPages.h"
#include "pages/DetectionRules.h"
#include "pages/EPlatform.h"
#include "pages/ImageControl.h"
#include "pages/RulePages.h"
#include "pages/SingleChannelPages.h"
#include "pages/SystemPages.h"

#include <cstring>
#include <exception>

namespace {

constexpr int result_ok = 0;
constexpr int result_failed = -1;
constexpr int result_invalid_json = -3;
constexpr int result_null_device = -4;
constexpr int result_no_room = -6;
constexpr int result_no_page = -11;
constexpr int result_no_right = -18;

constexpr int page_saved = 1;
constexpr int page_no_right = 2;

// Query types.
constexpr uint32_t query_one_last = 254;
constexpr uint32_t query_one_ex_first = 300;
constexpr uint32_t query_one_ex_last = 554;
constexpr uint32_t query_with_data = 900;
constexpr uint32_t query_current = 1000;
constexpr uint32_t query_all2 = 1100;
constexpr uint32_t query_defaults = 1200;
constexpr uint32_t query_get_all = 1300;
// Set types.
constexpr uint32_t set_one_last = 254;
constexpr uint32_t set_password = 800;
constexpr uint32_t set_ex = 801;
constexpr uint32_t set_all = 2000;

// A request of the router: "message" and "type" numbers, "data" a text or absent.
bool parse_request(const char *text, int &message, uint32_t &type, std::string &data)
{
    Json::Value req;
    if (!kvwrap::parse_object(text, req))
        return false;
    const Json::Value &m = req["message"];
    const Json::Value &t = req["type"];
    const Json::Value &d = req["data"];
    if (!m.isIntegral() || !t.isIntegral())
        return false;
    if (!d.isNull() && !d.isString())
        return false;
    message = m.isInt64() ? int(m.asInt64()) : int(m.asUInt64());
    type = t.isInt64() ? uint32_t(t.asInt64()) : uint32_t(t.asUInt64());
    data = d.isString() ? d.asString() : std::string();
    return true;
}

// Numbers whose page class does not exist yet have no page and answer like
// unknown numbers.
#define KV_PAGE(number, name) {number, #name, param_router::factory()}
#define KV_BUILT_PAGE(number, name) {number, #name, [] { return std::unique_ptr<CParamBase>(new name()); }}

} // namespace

const std::vector<param_router::page_row> &param_page_table()
{
    static const std::vector<param_router::page_row> table = {
        KV_BUILT_PAGE(429, JsonPage), KV_BUILT_PAGE(502, CSysInfBase), KV_BUILT_PAGE(503, SysInfHdd),
        KV_BUILT_PAGE(504, SysParamSerial), KV_BUILT_PAGE(505, SysParamUSer), KV_BUILT_PAGE(508, VideoSet),
        KV_BUILT_PAGE(509, VideoCover), KV_BUILT_PAGE(510, SysParamPTZ), KV_BUILT_PAGE(511, NetBase),
        KV_BUILT_PAGE(512, NetDNS), KV_BUILT_PAGE(514, NetEmail), KV_BUILT_PAGE(516, AlarmMotion),
        KV_BUILT_PAGE(517, AlarmAbnormity), KV_BUILT_PAGE(518, AlarmIO), KV_BUILT_PAGE(519, RecConfig),
        KV_BUILT_PAGE(520, RecPlan), KV_BUILT_PAGE(521, Defaultparam), KV_BUILT_PAGE(522, IntelligentPlan),
        KV_BUILT_PAGE(524, SysParamDst), KV_BUILT_PAGE(525, CSysMaintain), KV_BUILT_PAGE(529, PlatformSet),
        KV_BUILT_PAGE(530, IPCSet), KV_BUILT_PAGE(547, IPFilter), KV_BUILT_PAGE(548, RTSP), KV_BUILT_PAGE(549, FTP),
        KV_BUILT_PAGE(556, AutoUpgrade), KV_BUILT_PAGE(558, CSystemID), KV_BUILT_PAGE(563, NormalCloSto),
        KV_BUILT_PAGE(564, NormalCloStoEm), KV_BUILT_PAGE(566, PerimeterLine), KV_BUILT_PAGE(568, GoodsLostLegacy),
        KV_BUILT_PAGE(570, MainEncode), KV_BUILT_PAGE(571, SubEncode), KV_BUILT_PAGE(572, MobileEncode),
        KV_BUILT_PAGE(573, ChLive), KV_BUILT_PAGE(578, EmailPlan), KV_BUILT_PAGE(581, VoiceCtrl),
        KV_BUILT_PAGE(582, AlarmBlock), KV_BUILT_PAGE(585, RecPlanSmart), KV_BUILT_PAGE(587, ImgCtrl),
        KV_BUILT_PAGE(589, ProManage), KV_BUILT_PAGE(591, VideoRoi), KV_BUILT_PAGE(592, LensShade),
        KV_BUILT_PAGE(596, KvPush), KV_BUILT_PAGE(597, AnalogCh), KV_BUILT_PAGE(598, CaptureSet),
        KV_BUILT_PAGE(599, CaptureJh), KV_BUILT_PAGE(601, ZeroChannel), KV_BUILT_PAGE(701, ChnInfo),
        KV_BUILT_PAGE(702, RecInfo), KV_BUILT_PAGE(703, PerimeterZone), KV_BUILT_PAGE(705, HumanDetection),
        KV_BUILT_PAGE(706, FaceDetection), KV_BUILT_PAGE(707, PeopleCrossCounting), KV_BUILT_PAGE(708, ShowIntell),
        KV_BUILT_PAGE(709, EPlatform), KV_BUILT_PAGE(711, FishEye), KV_BUILT_PAGE(713, SwitchSet),
        KV_BUILT_PAGE(714, UserAF), KV_BUILT_PAGE(715, LiveParam), KV_BUILT_PAGE(716, AlarmPlan),
        KV_BUILT_PAGE(717, TolvaWifi), KV_BUILT_PAGE(722, GB28181), KV_BUILT_PAGE(723, AlarmPIR),
        KV_BUILT_PAGE(724, TypeMeterRecognition), KV_BUILT_PAGE(725, IntrusionDetection),
        KV_BUILT_PAGE(726, RedMantleDetection), KV_BUILT_PAGE(728, KvPushSubscription), KV_BUILT_PAGE(804, HttpSet),
        KV_BUILT_PAGE(805, TolvaCloSto), KV_BUILT_PAGE(807, VideoOutput), KV_BUILT_PAGE(808, AlarmNewIO),
        KV_BUILT_PAGE(809, NetFilter), KV_BUILT_PAGE(810, OVRAReport), KV_BUILT_PAGE(813, NewNetEmail),
        KV_BUILT_PAGE(814, AlarmPtz), KV_BUILT_PAGE(815, AlarmEncode), KV_BUILT_PAGE(817, DovraneFD),
        KV_BUILT_PAGE(818, IOAlarmManage), KV_BUILT_PAGE(819, IEEEX), KV_BUILT_PAGE(822, SSL),
        KV_BUILT_PAGE(823, SendCertificate), KV_BUILT_PAGE(825, SNMP), KV_BUILT_PAGE(826, IntelligentNewUser),
        KV_BUILT_PAGE(827, SXHTTPS), KV_BUILT_PAGE(838, FloodLight), KV_BUILT_PAGE(861, SoundAlarm),
        KV_BUILT_PAGE(863, IPFilterList), KV_BUILT_PAGE(866, FtpPlan), KV_BUILT_PAGE(868, PtzSchedule),
        KV_BUILT_PAGE(872, NetVPN), KV_BUILT_PAGE(160608, Devlog), KV_BUILT_PAGE(160825, RecPlanIPC),
        KV_BUILT_PAGE(161121, CGetSetParam),
    };
    return table;
}

param_router::param_router(std::vector<page_row> table) : table_(std::move(table)) {}

param_router::~param_router() = default;

void param_router::fill()
{
    if (filled_.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(fill_mutex_);
    if (filled_.load(std::memory_order_relaxed))
        return;
    {
        std::lock_guard<std::mutex> map_lock(map_mutex_);
        for (const page_row &row : table_)
            if (row.make)
                factories_.emplace(row.message, row.make); // a number already present keeps its first class
    }
    filled_.store(true, std::memory_order_release);
}

void param_router::clear()
{
    std::map<std::pair<const CKvDevice *, int>, std::shared_ptr<page>> gone;
    std::lock_guard<std::mutex> lock(map_mutex_);
    factories_.clear();
    gone.swap(pages_);
}

void param_router::forget(const CKvDevice *device)
{
    std::vector<std::shared_ptr<page>> mine;
    {
        std::lock_guard<std::mutex> lock(map_mutex_);
        for (auto it = pages_.begin(); it != pages_.end();) {
            if (it->first.first == device) {
                mine.push_back(std::move(it->second));
                it = pages_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::shared_ptr<page> &p : mine) {
        std::lock_guard<std::mutex> lock(p->mutex);
        p->object->forget(device);
    }
}

std::shared_ptr<param_router::page> param_router::find(const CKvDevice *device, int message)
{
    std::lock_guard<std::mutex> lock(map_mutex_);
    std::shared_ptr<page> &slot = pages_[{device, message}];
    if (!slot) {
        auto f = factories_.find(message);
        std::unique_ptr<CParamBase> object = f == factories_.end() ? nullptr : f->second();
        if (!object) {
            pages_.erase({device, message});
            return nullptr;
        }
        slot = std::make_shared<page>();
        slot->object = std::move(object);
    }
    return slot;
}

template <class Op>
int param_router::on_page(CKvDevice *device, const char *request, Op &&op)
{
    fill();
    if (!device)
        return result_null_device;
    int message = 0;
    uint32_t type = 0;
    std::string data;
    if (!parse_request(request, message, type, data))
        return result_invalid_json;
    const std::shared_ptr<page> p = find(device, message);
    if (!p)
        return result_no_page;
    std::lock_guard<std::mutex> lock(p->mutex);
    CParamBase &pg = *p->object;
    pg.m_device = device;
    try {
        return op(pg, type, data);
    } catch (const std::exception &) {
        // A page that meets what it cannot handle (jsoncpp throws on many
        // conversions) fails the call; it never ends the program.
        return result_failed;
    }
}

int param_router::query(CKvDevice *device, const char *request, char *buffer, int size)
{
    return on_page(device, request, [&](CParamBase &pg, uint32_t type, const std::string &data) {
        std::string answer = param_answer_err;
        if (type <= query_one_last)
            answer = pg.QueryOne(int(type));
        else if (type >= query_one_ex_first && type <= query_one_ex_last)
            answer = pg.QueryOneEx(int(type));
        else if (type == query_with_data)
            answer = pg.QueryAll(data);
        else if (type == query_current)
            answer = pg.QueryAll(false);
        else if (type == query_all2)
            answer = pg.QueryAll2();
        else if (type == query_defaults)
            answer = pg.QueryAll(true);
        else if (type == query_get_all)
            answer = pg.GetAll();
        if (answer == param_answer_err)
            return result_failed;
        if (answer == param_answer_no_right)
            return result_no_right;
        if (answer.empty() || !buffer || size <= 0 || answer.size() >= std::size_t(size))
            return result_no_room;
        std::memcpy(buffer, answer.data(), answer.size());
        buffer[answer.size()] = '\0';
        return result_ok;
    });
}

int param_router::set(CKvDevice *device, const char *request, const char *data)
{
    return on_page(device, request, [&](CParamBase &pg, uint32_t type, const std::string &) {
        const std::string text = data ? data : "";
        int answer = 0;
        if (type <= set_one_last)
            answer = pg.SaveOne(int(type), text);
        else if (type == set_password)
            answer = pg.ModifyPassword(text);
        else if (type == set_ex)
            answer = pg.SaveEx(text);
        else if (type == set_all)
            answer = pg.SaveAll(text);
        else
            return result_failed;
        if (answer == page_saved)
            return result_ok;
        return answer == page_no_right ? result_no_right : result_failed;
    });
}

param_router &param_router::global()
{
    static param_router router(param_page_table());
    return router;
}

void init_global_param_page() { param_router::global().fill(); }

void uninit_global_param_page() { param_router::global().clear(); }

extern "C" {

int kv_query_param(void *dev, const char *json, char *buf, int size)
{
    return param_router::global().query(CKvDevice::get_device(dev), json, buf, size);
}

int kv_set_param(void *dev, const char *json, const char *param)
{
    return param_router::global().set(CKvDevice::get_device(dev), json, param);
}

} // extern "C"
