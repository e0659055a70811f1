#pragma once
// A recording stand-in for the ONVIF device adapter. With params.on it also
// answers the JSON settings groups of the device session the way the adapter
// does: queries {"type", "flag"} get {"data": {...}} of the stored group,
// saves {"type", ...} update it; failures, bad replies and a log of every
// request can be set per group.
#include "kvOtherVendors.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <map>
#include <set>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

struct FakeOnvifParams {
    bool on = false;
    // "data" of each group by type; the flag that the adapter expects for it.
    std::map<std::string, std::string> groups{
        {"NetworkParam", R"({"NetMask":"255.255.255.0","IPAddr":"192.168.1.64","EnableDHCP":0,"NetworkMode":1,)"
                         R"("dns1":"192.168.1.1","GateWay":"192.168.1.1","WebPort":80,"Port":554})"},
        {"GeneralParam", R"({"TimeZone":"CST+8:00","DateTimeType":0,"DaylightSavings":0,"SyncTime":0,"Year":2024,)"
                         R"("Month":3,"Day":5,"Hour":7,"Minute":4,"Second":9,"HostMode":0,"NTPServer":"pool.ntp.org"})"},
        {"BaseParam", R"({"DeviceName":"Camera","SoftwareVer":"V1.2","HardwareVer":"H3","SerialNumberEX":"SN1",)"
                      R"("IpAddr":"192.168.1.64","WebPort":80,"MacAddr":"00:11:22:33:44:55"})"},
        {"LiveParam", R"({"ChnName":"Door","DateMode":3,"TimeMode":1,"ShowDateTimeFlag":1,"ShowChnNameFlag":1,)"
                      R"("DateTimePosX":10,"DateTimePosY":20,"ChnNamePosX":352,"ChnNamePosY":288})"},
        {"Upgrade", R"({"UploadDelay":0,"ExpectedDownTime":60,"url":""})"},
        {"PTZPreset", R"({"list":[]})"},
    };
    std::map<std::string, int> flags{{"NetworkParam", 1}, {"GeneralParam", 1}, {"BaseParam", 0},
                                     {"LiveParam", 0},    {"Upgrade", 0},      {"PTZPreset", 0}};
    // Groups and commands whose query or save fails (-1).
    std::set<std::string> failing;
    // A whole reply text sent instead of {"data": ...} (bad replies).
    std::map<std::string, std::string> rawReplies;
    std::string serviceReply = R"({"FirmwareUpgrade":true,"SupportOSD":true})";
    int serviceResult = 0;
    // Every query and save request text, in order.
    std::vector<std::string> queries;
    std::vector<std::string> saves;

    static QJsonObject object(const std::string &text)
    {
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    }
    static int copyOut(const std::string &text, char *buf, int size)
    {
        if (!buf || size <= 0 || int(text.size()) + 1 > size)
            return -6;
        std::memcpy(buf, text.c_str(), text.size() + 1);
        return 0;
    }
    int query(const char *json, char *buf, int size)
    {
        queries.emplace_back(json ? json : "");
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""));
        if (!doc.isObject())
            return -3;
        const std::string type = doc.object().value(QStringLiteral("type")).toString().toStdString();
        const int flag = doc.object().value(QStringLiteral("flag")).toInt(-1);
        if (failing.count(type) || !groups.count(type) || flags[type] != flag)
            return -1;
        if (rawReplies.count(type))
            return copyOut(rawReplies[type], buf, size);
        QJsonObject reply;
        reply.insert(QStringLiteral("data"), object(groups[type]));
        return copyOut(QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString(), buf, size);
    }
    int save(const char *json)
    {
        saves.emplace_back(json ? json : "");
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json ? json : ""));
        if (!doc.isObject())
            return -3;
        QJsonObject request = doc.object();
        const std::string type = request.take(QStringLiteral("type")).toString().toStdString();
        if (failing.count(type))
            return -1;
        if (type == "Restore" || type == "Reboot")
            return 0;
        if (type != "LiveParam" && type != "NetworkParam")
            return -1;
        QJsonObject stored = object(groups[type]);
        for (auto it = request.constBegin(); it != request.constEnd(); ++it)
            stored.insert(it.key(), it.value());
        groups[type] = QJsonDocument(stored).toJson(QJsonDocument::Compact).toStdString();
        return 0;
    }
    // The last save of that type as an object (empty when none).
    QJsonObject lastSave(const std::string &type) const
    {
        for (auto it = saves.rbegin(); it != saves.rend(); ++it) {
            const QJsonObject o = object(*it);
            if (o.value(QStringLiteral("type")).toString().toStdString() == type)
                return o;
        }
        return QJsonObject();
    }
};

class FakeOnvif : public KvOnvifBackend {
public:
    std::vector<std::string> calls;
    // Guards `calls`; count them through callCount from a test thread.
    mutable std::mutex callsMutex;
    int callCount(const char *name) const
    {
        const std::lock_guard<std::mutex> lock(callsMutex);
        return int(std::count(calls.begin(), calls.end(), name));
    }
    std::string reply;
    FakeOnvifParams params;
    int channels = 1;
    int type = 4;
    int device = 0;
    int session = 0;

    int searchDeviceStart(const char *, kv_status_callback, void *) override { return note("searchDeviceStart", 0); }
    int searchDeviceStop() override { return note("searchDeviceStop", 0); }
    void *addDevice() override { note("addDevice", 0); return &device; }
    void deleteDevice(void *) override { note("deleteDevice", 0); }
    int login(void *, device_login_param *) override { return note("login", 0); }
    int logout(void *) override { return note("logout", 0); }
    std::string loginReply(void *) override { note("loginReply", 0); return reply; }
    int deviceType(void *) override { return note("deviceType", type); }
    int channelCount(void *) override { return note("channelCount", channels); }
    void *startPreview(void *, _preview_param_ *) override { note("startPreview", 0); return &session; }
    void *sessionDevice(void *ses) override { return ses == &session ? &device : nullptr; }
    int stopPreview(void *, void *) override { return note("stopPreview", 0); }
    int openSound(void *) override { return note("openSound", 0); }
    int closeSound(void *) override { return note("closeSound", 0); }
    int setVolume(void *, int) override { return note("setVolume", -1); }
    int startRecord(void *, const char *) override { return note("startRecord", 0); }
    int stopRecord(void *, record_ex_param *) override { return note("stopRecord", 0); }
    int capturePicture(void *, const char *) override { return note("capturePicture", 0); }
    int switchStreamType(void *, const char *) override { return note("switchStreamType", 0); }
    int adjustRenderFrameRect(void *, const kv_rect *) override { return note("adjustRenderFrameRect", 0); }
    int setColor(void *, const kv_color *) override { return note("setColor", 0); }
    int drawRect(void *, const kv_rect *, int) override { return note("drawRect", 0); }
    int seekByTime(void *, const char *) override { return note("seekByTime", 0); }
    int setPlayMode(void *, const char *) override { return note("setPlayMode", 0); }
    int capturePictureFromDevice(void *, const char *) override { return note("capturePictureFromDevice", 0); }
    int ptzOperation(void *, const char *) override { return note("ptzOperation", 0); }
    int queryParam(void *, const char *json, char *buf, int size) override
    {
        return note("queryParam", params.on ? params.query(json, buf, size) : 0);
    }
    int setParam(void *, const char *json, const char *) override
    {
        return note("setParam", params.on ? params.save(json) : 0);
    }
    int servicePages(void *, char *buf, int size) override
    {
        if (!params.on)
            return note("servicePages", 0);
        if (params.serviceResult != 0)
            return note("servicePages", params.serviceResult);
        return note("servicePages", FakeOnvifParams::copyOut(params.serviceReply, buf, size));
    }
    int devicePages(void *, char *, int) override { return note("devicePages", 0); }
    int alarmSubscribe(void *, int) override { return note("alarmSubscribe", 0); }
    void localTimeZone(char *buf, int size) override
    {
        note("localTimeZone", 0);
        std::snprintf(buf, size_t(size), "UTC+08:00");
    }

private:
    int note(const char *name, int result)
    {
        // A logged-out session is destroyed on the device worker thread
        // while the test thread may already log in again.
        const std::lock_guard<std::mutex> lock(callsMutex);
        calls.emplace_back(name);
        return result;
    }
};
