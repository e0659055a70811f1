#include "AlarmSim.h"

#include "media_pack.h"

#include <cstring>

namespace devsim {

namespace {
constexpr std::uint16_t main_report_subscribe = 71;
constexpr std::uint16_t main_param_subscribe = 282;
constexpr std::uint16_t main_param_json = 283;
constexpr std::uint16_t alarm_main_heartbeat = 32;
constexpr std::size_t report_head_offset = 32;
} // namespace

AlarmDevice::AlarmDevice(DeviceSim &sim) : sim_(sim)
{
    sim_.on(main_report_subscribe, [this](const Received &msg, Link &) {
        ++report_requests_;
        const std::uint16_t ack = report_ack_;
        Action a = Action::answer(msg, ack);
        a.block_flag = true;
        if (ack == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            report_links_.push_back(msg.connection);
        }
        return a;
    });
    sim_.on(main_param_subscribe, [this](const Received &msg, Link &) {
        ++param_requests_;
        const std::uint16_t ack = param_ack_;
        if (ack == 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            param_links_.push_back(msg.connection);
        }
        return Action::answer(msg, ack);
    });
    sim_.on(main_param_json, [this](const Received &msg, Link &) {
        const std::string answer = answer_ai(msg.connection, std::string(msg.payload.begin(), msg.payload.end()));
        if (answer.empty())
            return Action::silence();
        kvnet::MsgHeadWrap h;
        h.main = main_param_json;
        return Action::reply(kvnet::make_message(h, std::vector<std::uint8_t>(answer.begin(), answer.end())));
    });
    sim_.on(alarm_main_heartbeat, [this](const Received &msg, Link &) {
        if (!echo_heartbeats_)
            return Action::silence();
        return Action::answer(msg, 0);
    });
}

std::vector<int> AlarmDevice::report_links() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return report_links_;
}

std::vector<int> AlarmDevice::param_links() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return param_links_;
}

std::vector<std::uint8_t> AlarmDevice::report_frame(std::uint8_t type, std::uint32_t number, const std::uint8_t head8[8],
                                                    const std::vector<std::uint8_t> &data)
{
    std::vector<std::uint8_t> f(kvnet::frame_head_size + data.size(), 0);
    std::memcpy(f.data(), "KvFm", 4);
    f[4] = type;
    f[5] = 1;
    kvnet::put_u32(f.data() + kvnet::frame_head_number_offset, number);
    kvnet::put_u32(f.data() + kvnet::frame_head_length_offset, static_cast<std::uint32_t>(data.size()));
    std::memcpy(f.data() + report_head_offset, head8, 8);
    if (!data.empty())
        std::memcpy(f.data() + kvnet::frame_head_size, data.data(), data.size());
    return f;
}

bool AlarmDevice::push_json(int link, const std::string &text)
{
    return push_message(link, main_param_json, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool AlarmDevice::push_message(int link, std::uint16_t main, const std::vector<std::uint8_t> &payload)
{
    kvnet::MsgHeadWrap h;
    h.main = main;
    return sim_.send(link, kvnet::make_message(h, payload));
}

bool AlarmDevice::push_face_report(int link, std::uint32_t number, const std::vector<std::uint8_t> &block)
{
    // Report type 0: the binary block the wrapper turns into "FaceInfo".
    const std::uint8_t head8[8] = {0, 2, 0, 0, 0, 0, 0, 0};
    return sim_.send_frame(link, report_frame('I', number, head8, block));
}

bool AlarmDevice::push_alarm_record(DeviceSim &sim, int link, std::uint16_t kind,
                                    const std::vector<std::uint8_t> &record)
{
    constexpr std::uint16_t main_alarm_report = 890;
    kvnet::MsgHeadWrap h;
    h.main = main_alarm_report;
    h.sub = kind;
    return sim.send(link, kvnet::make_message(h, record));
}

} // namespace devsim
