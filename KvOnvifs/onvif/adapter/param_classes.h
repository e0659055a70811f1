#pragma once
// Parameter classes of the ONVIF device session: get_param_class picks the
// class of a line parameter message number; the class answers one request
// with ONVIF calls on the device record and is destroyed after it.
//
//   303 reboot (set)              510 presets (query; set only reads them)
//   331 firmware upgrade (query)  511 network (query into a buffer, set)
//   502 system information (query) 521 factory default (set)
//   573 overlays (query, set)
//   505 508 516 524 570 571 587: every operation answers false.
#include "KvOnvif.h"

#include <cstdint>
#include <memory>

namespace kv_onvifs {

class device;

class param_base {
public:
    explicit param_base(std::weak_ptr<device> dev) : device_(std::move(dev)) {}
    virtual ~param_base() = default;
    param_base(const param_base &) = delete;
    param_base &operator=(const param_base &) = delete;

    virtual bool QueryParam(const KvNetQueryParamParam *param);
    virtual bool QueryParamEx(KvNetQueryParamParamEx *param);
    virtual bool SetParam(const KvNetSetParamParam *param);

protected:
    // Runs fn(NVC_Dev_s &) on the open device record under the device mutex
    // (so that the record cannot be closed under the call); false when the
    // device is gone or has no record open.
    template <class Fn> bool on_record(Fn &&fn);
    std::shared_ptr<device> device_ref() const { return device_.lock(); }

private:
    std::weak_ptr<device> device_;
};

class param_reboot : public param_base {
public:
    using param_base::param_base;
    bool SetParam(const KvNetSetParamParam *param) override;
};

class param_firmware_upgrade : public param_base {
public:
    using param_base::param_base;
    bool QueryParam(const KvNetQueryParamParam *param) override;
};

class param_system_info : public param_base {
public:
    using param_base::param_base;
    bool QueryParam(const KvNetQueryParamParam *param) override;
};

class param_ptz : public param_base {
public:
    using param_base::param_base;
    bool QueryParam(const KvNetQueryParamParam *param) override;
    // Reads the presets of the channel in item_count; changes nothing.
    bool SetParam(const KvNetSetParamParam *param) override;
};

class param_network : public param_base {
public:
    using param_base::param_base;
    bool QueryParamEx(KvNetQueryParamParamEx *param) override;
    bool SetParam(const KvNetSetParamParam *param) override;
};

class param_default : public param_base {
public:
    using param_base::param_base;
    bool SetParam(const KvNetSetParamParam *param) override;
};

class param_live : public param_base {
public:
    using param_base::param_base;
    bool QueryParam(const KvNetQueryParamParam *param) override;
    bool SetParam(const KvNetSetParamParam *param) override;
};

// Groups not offered for ONVIF devices: every operation answers false.
class param_user : public param_base {
public:
    using param_base::param_base;
};
class param_color : public param_base {
public:
    using param_base::param_base;
};
class param_motion : public param_base {
public:
    using param_base::param_base;
};
class param_general : public param_base {
public:
    using param_base::param_base;
};
class param_main_stream : public param_base {
public:
    using param_base::param_base;
};
class param_sub_stream : public param_base {
public:
    using param_base::param_base;
};
class param_image_control : public param_base {
public:
    using param_base::param_base;
};
class param_load_default : public param_base {
public:
    using param_base::param_base;
};
class param_maintain : public param_base {
public:
    using param_base::param_base;
};

// A new class object for a message number, or null for a number without one.
std::unique_ptr<param_base> get_param_class(uint32_t message, std::weak_ptr<device> dev);

} // namespace kv_onvifs
