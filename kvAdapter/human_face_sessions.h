#pragma once
// The face recognition sessions: the face alarm report (kind 2), which
// subscribes to the device's face and object snapshots and turns each binary
// report into JSON texts, and the face parameter session (kind 3), a JSON
// message channel to the device.
#include "base_instance.h"
#include "kv_sdk_wrapper.h"

#include "KvNetAlarm.h"

#include <atomic>

class human_face_alarm_report : public base_instance {
public:
    human_face_alarm_report(CKvDevice *owner, const char *deviceName);
    ~human_face_alarm_report() override;

    // Keeps the caller's callbacks and subscribes; true when the network SDK
    // returned a handle (the session is then active).
    bool start(void *netConnection, const human_face_alarm_report_param &param);
    int stop() override;

    static void KvNetAlarmRequestInfoDataCallbackFun(const char *data, int length, const KvReportHeadOut *head,
                                                     void *session);
    static void KvNetAlarmRequestStatusCallbackFun(void *code, void *session);

    // One report as the network SDK hands it over (also used by tests).
    void on_report(const char *data, int length, const KvReportHeadOut *head);
    void on_status(std::uintptr_t code);

private:
    void *netConnection_ = nullptr;
    void *request_ = nullptr;
    std::atomic<kv_face_data_callback> dataCallback_{nullptr};
    std::atomic<kv_status_callback> statusCallback_{nullptr};
    std::atomic<void *> user_{nullptr};
};

class human_face_remote_param : public base_instance {
public:
    human_face_remote_param(CKvDevice *owner, const char *deviceName);
    ~human_face_remote_param() override;

    bool start(void *netConnection, const human_face_param &param);
    int stop() override;
    int send_human_face_param(const char *data, int length) override;

    static void KvNetAlarmParamInfoDataCallbackFun(const char *text, int length, void *session);
    static void KvNetAlarmRequestStatusCallbackFun(void *code, void *session);

    void on_data(const char *text, int length);
    void on_status(std::uintptr_t code);

private:
    void *netConnection_ = nullptr;
    void *request_ = nullptr;
    std::atomic<kv_face_op_data_callback> dataCallback_{nullptr};
    std::atomic<kv_status_callback> statusCallback_{nullptr};
    std::atomic<void *> user_{nullptr};
};
