#pragma once
// The GUI's object for one ONVIF device: the vendor dispatch routes every
// call for an ONVIF device to it, and it forwards each to its connection,
// its PTZ control, its snapshot object or one of its live sessions.
#include "onvif_connection.h"
#include "onvif_preview.h"
#include "onvif_ptz_control_impl.h"

#include <map>
#include <mutex>
#include <string>

class CONVIFDevice {
public:
    CONVIFDevice();
    ~CONVIFDevice();
    CONVIFDevice(const CONVIFDevice &) = delete;
    CONVIFDevice &operator=(const CONVIFDevice &) = delete;

    static CONVIFDevice *add_device(CONVIFDevice *dev) { return dev; }
    static CONVIFDevice *get_device(void *handle, bool) { return static_cast<CONVIFDevice *>(handle); }

    int login(const device_login_param *param);
    int logout();
    std::string get_login_rsp() const { return connection_.get_login_rsp(); }
    onvif_connection &connection() { return connection_; }
    const onvif_connection &connection() const { return connection_; }

    // The session, or null when it did not start.
    onvif_base_instance *start_preview(const _preview_param_ *param);
    int stop_preview(onvif_base_instance *session) { return stop_session(session); }
    int stop_session(onvif_base_instance *session);
    // True when the session was started here and not yet stopped.
    bool has_session(const void *session) const;
    std::size_t session_count() const;

    int ptz_operation(const char *json) { return ptz_(json, connection_.handle()); }
    int capture_picture_from_device(const char *json) { return capture_(json, connection_.handle()); }
    int query_param(const char *json, char *buf, int size) { return connection_.query_param(json, buf, size); }
    int set_param(const char *json, const char *data) { return connection_.set_param(json, data); }
    int get_device_pages(char *buf, int size);
    int get_service_pages(char *buf, int size);
    int alarm_subcribe(int enable);

    static int search_device_start(const char *json, kv_status_callback cb, void *user);
    static int search_device_stop();

private:
    mutable std::mutex session_mutex_;
    std::map<onvif_base_instance *, onvif_base_instance *> sessions_;
    onvif_connection connection_;
    onvif_ptz_control_impl ptz_;
    onvif_capture_from_device capture_;
};
