#pragma once
// The GUI side of one ONVIF device's connection: logs the device in through
// the adapter, turns the adapter's status codes and alarm reports into the
// JSON texts the GUI gets from the line's own devices, builds the login reply
// from the device information, and bridges the parameter pages' requests.
//
// The GUI's callbacks are called with no lock held, so a callback may log any
// ONVIF device in or out (another one, or its own from a thread that is not
// the adapter's); logout waits until the callbacks of its connection that are
// running on other threads have returned.
#include "KvOnvif.h"
#include "kv_sdk_wrapper.h"

#include <cstdint>
#include <string>

struct onvif_connection_delivery;

class onvif_connection {
public:
    onvif_connection();
    ~onvif_connection();
    onvif_connection(const onvif_connection &) = delete;
    onvif_connection &operator=(const onvif_connection &) = delete;

    // 0 a handle was obtained, -1 none, -3 the login JSON is not an object.
    int login(const device_login_param *param);
    // Always 0.
    int logout();
    std::string get_login_rsp() const;
    // The adapter's device handle (null while logged out).
    void *handle() const;
    // The device information as delivered at the last success.
    LoginRsp login_rsp() const;

    // Parameter pages: 0, -1 not available or refused, -3 bad request, -6 reply too long.
    int query_param(const char *json, char *buf, int size);
    // 0, -1 refused, -3 bad request (also an address that is not four numbers of 0..255).
    int set_param(const char *json, const char *unused);

    // The adapter's callbacks (user = the connection).
    static void connect_callback_fun(uint32_t code, void *user);
    static void alarm_callback_fun(uint16_t kind, void *data, uint32_t length, void *user);
    static void param_callback(const void *answer, void *user);

    // Status text of a connection status code; null for codes without one.
    static const char *status_text(int64_t code);
    // The login reply of a device information record.
    static std::string login_reply_json(const LoginRsp &rsp);
    // The device type header written at success, by channel count.
    static void write_type_header(LoginRsp &rsp);
    // Dotted decimal text of count bytes.
    static std::string byteToQString(const uint8_t *bytes, int count);
    // Four bytes from a dotted text: false (nothing stored) unless it is
    // one to four decimal parts of 0..255.
    static bool QStringTobyte(const std::string &text, uint8_t out[4]);

private:
    friend struct onvif_connection_delivery;

    // The device information fetched at success, with the rights set.
    void InitDeviceAndChannelInfo();
    // The per-connection steps of the adapter's callbacks, within a delivery
    // (the GUI's callbacks as they were when it began).
    void connect_callback_process(int64_t code, const onvif_connection_delivery &d);
    void process_alarm_to_json(uint16_t kind, const void *data, uint32_t length, const onvif_connection_delivery &d);
    void process_channel_status(uint16_t kind, const void *data, uint32_t length, const onvif_connection_delivery &d);
    void forget_param_query();
    void fill_param(uint32_t message, const void *answer);

    void *handle_ = nullptr;
    LoginRsp rsp_{};
    bool logged_in_ = false;
    kv_status_callback status_cb_ = nullptr;
    kv_alarm_json_callback alarm_cb_ = nullptr;
    void *user_ = nullptr;
    std::string param_reply_;
};
