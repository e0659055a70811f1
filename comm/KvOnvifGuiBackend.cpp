#include "KvOnvifGuiBackend.h"

#include "CONVIFDevice.h"
#include "onvif_gui_calls.h"

#include <cstring>
#include <mutex>
#include <set>

namespace {

constexpr int kTypeShift = 8;
constexpr int kTimeZoneBytes = 16;

class KvOnvifGuiBackendImpl final : public KvOnvifBackend {
public:
    int searchDeviceStart(const char *json, kv_status_callback cb, void *user) override
    {
        return CONVIFDevice::search_device_start(json, cb, user);
    }
    int searchDeviceStop() override { return CONVIFDevice::search_device_stop(); }

    void *addDevice() override
    {
        auto *dev = CONVIFDevice::add_device(new CONVIFDevice);
        std::lock_guard<std::mutex> lock(mutex_);
        devices_.insert(dev);
        return dev;
    }
    void deleteDevice(void *dev) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!devices_.erase(static_cast<CONVIFDevice *>(dev)))
                return;
        }
        delete static_cast<CONVIFDevice *>(dev);
    }
    int login(void *dev, device_login_param *param) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->login(param) : -13;
    }
    int logout(void *dev) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->logout() : -13;
    }
    std::string loginReply(void *dev) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->get_login_rsp() : std::string();
    }
    int deviceType(void *dev) override
    {
        CONVIFDevice *d = device(dev);
        return d ? int(d->connection().login_rsp().HighType >> kTypeShift) : -1;
    }
    int channelCount(void *dev) override
    {
        CONVIFDevice *d = device(dev);
        return d ? int(d->connection().login_rsp().ChannelNum) : -1;
    }
    void *startPreview(void *dev, _preview_param_ *param) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->start_preview(param) : nullptr;
    }
    void *sessionDevice(void *ses) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (CONVIFDevice *d : devices_) {
            if (d->has_session(ses))
                return d;
        }
        return nullptr;
    }
    int stopPreview(void *dev, void *ses) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->stop_preview(static_cast<onvif_base_instance *>(ses)) : -13;
    }

    int openSound(void *ses) override { return withSession(ses, [](onvif_base_instance &s) { return s.open_sound(); }); }
    int closeSound(void *ses) override { return withSession(ses, [](onvif_base_instance &s) { return s.close_sound(); }); }
    int setVolume(void *ses, int volume) override
    {
        return withSession(ses, [volume](onvif_base_instance &s) { return s.set_volume(volume); });
    }
    int startRecord(void *ses, const char *json) override
    {
        return withSession(ses, [json](onvif_base_instance &s) { return s.start_record(json); });
    }
    int stopRecord(void *ses, record_ex_param *param) override
    {
        return withSession(ses, [param](onvif_base_instance &s) { return s.stop_record(param); });
    }
    int capturePicture(void *ses, const char *json) override
    {
        return withSession(ses, [json](onvif_base_instance &s) { return s.capture_picture(json); });
    }
    int switchStreamType(void *ses, const char *json) override
    {
        return withSession(ses, [json](onvif_base_instance &s) { return s.switch_stream_type(json); });
    }
    int adjustRenderFrameRect(void *ses, const kv_rect *rect) override
    {
        return withSession(ses, [rect](onvif_base_instance &s) { return s.adjust_render_frame_rect(rect); });
    }
    int setColor(void *ses, const kv_color *color) override
    {
        return withSession(ses, [color](onvif_base_instance &s) { return s.set_color(color); });
    }
    int drawRect(void *ses, const kv_rect *rect, int lineWidth) override
    {
        return withSession(ses, [rect, lineWidth](onvif_base_instance &s) { return s.draw_rect(rect, lineWidth); });
    }
    // ONVIF live sessions have no play position.
    int seekByTime(void *, const char *) override { return -1; }
    int setPlayMode(void *ses, const char *json) override
    {
        return withSession(ses, [json](onvif_base_instance &s) { return s.set_play_mode(json); });
    }

    int capturePictureFromDevice(void *dev, const char *json) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->capture_picture_from_device(json) : -13;
    }
    int ptzOperation(void *dev, const char *json) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->ptz_operation(json) : -13;
    }
    int queryParam(void *dev, const char *json, char *buf, int size) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->query_param(json, buf, size) : -13;
    }
    int setParam(void *dev, const char *json, const char *param) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->set_param(json, param) : -13;
    }
    int servicePages(void *dev, char *buf, int size) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->get_service_pages(buf, size) : -13;
    }
    int devicePages(void *dev, char *buf, int size) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->get_device_pages(buf, size) : -13;
    }
    int alarmSubscribe(void *dev, int on) override
    {
        CONVIFDevice *d = device(dev);
        return d ? d->alarm_subcribe(on) : -13;
    }
    void localTimeZone(char *buf, int size) override
    {
        if (!buf || size <= 0)
            return;
        char zone[kTimeZoneBytes] = {};
        onvif_gui_calls::current().local_time_zone(zone);
        std::strncpy(buf, zone, std::size_t(size) - 1);
        buf[size - 1] = 0;
    }

private:
    CONVIFDevice *device(void *dev)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto *d = static_cast<CONVIFDevice *>(dev);
        return devices_.count(d) ? CONVIFDevice::get_device(d, false) : nullptr;
    }
    template <class Fn>
    int withSession(void *ses, Fn &&fn)
    {
        if (!sessionDevice(ses))
            return -1;
        return fn(*static_cast<onvif_base_instance *>(ses));
    }

    std::mutex mutex_;
    std::set<CONVIFDevice *> devices_;
};

} // namespace

namespace kvonvifgui {

KvOnvifBackend &backend()
{
    static KvOnvifGuiBackendImpl instance;
    return instance;
}

} // namespace kvonvifgui
