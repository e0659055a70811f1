#pragma once
// A recording stand-in for the ONVIF device adapter.
#include "kvOtherVendors.h"

#include <string>
#include <vector>

class FakeOnvif : public KvOnvifBackend {
public:
    std::vector<std::string> calls;
    std::string reply;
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
    int queryParam(void *, const char *, char *, int) override { return note("queryParam", 0); }
    int setParam(void *, const char *, const char *) override { return note("setParam", 0); }
    int servicePages(void *, char *, int) override { return note("servicePages", 0); }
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
        calls.emplace_back(name);
        return result;
    }
};
