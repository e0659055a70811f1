#include "DemoRecorder.h"

#include "AlarmSim.h"
#include "KvNetMsg.h"
#include "media_login.h"

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <map>

namespace devsim {

namespace {

// The alarm push of a recorder reached over the media port.
constexpr std::uint16_t kind_http_alarm = 65502;
// A client takes the abilities once it knows the device: the first pushes
// come soon after the login, then one a minute, as a recorder repeats its
// status.
const std::chrono::milliseconds first_pushes[] = {std::chrono::milliseconds(500), std::chrono::seconds(2),
                                                 std::chrono::seconds(5)};
constexpr std::chrono::seconds push_period(60);

bool refuse(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

DemoRecorder::DemoRecorder(DeviceSim &sim, std::uint32_t channels)
    : sim_(sim), channels_(channels), params_(sim), pusher_([this] { run(); })
{
}

DemoRecorder::~DemoRecorder() { stop(); }

bool DemoRecorder::load(const std::string &dir, std::string *error)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return refuse(error, "cannot read the folder " + dir);
    std::vector<std::string> names;
    while (const dirent *e = readdir(d)) {
        const std::string n = e->d_name;
        if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0)
            names.push_back(n);
    }
    closedir(d);
    if (names.empty())
        return refuse(error, "no fixtures in " + dir);
    std::sort(names.begin(), names.end());
    for (const std::string &n : names) {
        std::string why;
        if (!params_.load_file(dir + "/" + n, &why, channels_))
            return refuse(error, n + ": " + why);
    }
    return true;
}

void DemoRecorder::answer_logins(std::vector<std::uint8_t> reply)
{
    sim_.on(kvnet::main_login_default, [this, reply](const Received &msg, Link &) {
        if (msg.payload.size() == kvnet::login_extended_size && msg.payload[0] == 0) {
            std::vector<std::uint8_t> p(8, 0);
            kvnet::put_u32(p.data() + 4, static_cast<std::uint32_t>(kvnet::mode_srp_gcm));
            return Action::answer(msg, kvnet::ack_srp_required, p);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (std::find(links_.begin(), links_.end(), msg.connection) == links_.end())
                links_.push_back(msg.connection);
        }
        wake_.notify_all();
        return Action::answer(msg, 0, reply);
    });
}

std::vector<std::string> DemoRecorder::channel_abilities() { return {"Mainstream", "Substream", "Color"}; }

std::string DemoRecorder::ability_push() const
{
    Json::Value channels(Json::arrayValue);
    for (std::uint32_t c = 0; c < channels_; ++c) {
        Json::Value status(Json::objectValue);
        status["connect_status"] = "Online";
        for (const std::string &a : channel_abilities())
            status["ability"].append(a);
        Json::Value ch(Json::objectValue);
        ch["channel"] = channels_ == 1 ? std::string("CH1") : "IP_CH" + std::to_string(c + 1);
        ch["camera_connect_status"] = status;
        channels.append(ch);
    }
    Json::Value item(Json::objectValue);
    item["channel_alarm"] = channels;
    Json::Value push(Json::objectValue);
    push["result"] = "success";
    push["data"]["alarm_list"].append(item);
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return Json::writeString(w, push);
}

std::vector<int> DemoRecorder::logged_in() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return links_;
}

void DemoRecorder::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (pusher_.joinable())
        pusher_.join();
}

void DemoRecorder::run()
{
    using clock = std::chrono::steady_clock;
    // Per link: when it logged in and how many pushes it has had.
    std::map<int, std::pair<clock::time_point, std::size_t>> state;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        for (int link : links_)
            if (!state.count(link))
                state[link] = {clock::now(), 0};
        clock::time_point next = clock::now() + push_period;
        std::vector<int> due;
        for (auto &s : state) {
            const std::size_t n = s.second.second;
            const clock::time_point at =
                n < std::size(first_pushes)
                    ? s.second.first + first_pushes[n]
                    : s.second.first + first_pushes[std::size(first_pushes) - 1] +
                          push_period * int(n - std::size(first_pushes) + 1);
            if (at <= clock::now())
                due.push_back(s.first);
            else
                next = std::min(next, at);
        }
        if (!due.empty()) {
            const std::string text = ability_push();
            const std::vector<std::uint8_t> bytes(text.begin(), text.end());
            lock.unlock();
            std::vector<int> gone;
            for (int link : due) {
                if (AlarmDevice::push_alarm_record(sim_, link, kind_http_alarm, bytes))
                    ++pushes_;
                else
                    gone.push_back(link);
            }
            lock.lock();
            for (int link : due)
                ++state[link].second;
            // A closed link is forgotten; a new login opens another.
            for (int link : gone) {
                state.erase(link);
                links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
            }
            continue;
        }
        wake_.wait_until(lock, next);
    }
}

} // namespace devsim
