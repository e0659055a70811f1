#pragma once
// The demo's recorder of the line, as scripts/demo.sh and the built-client
// walks meet it: the parameters of every settings page the client offers a
// recorder (device information, disks, date and time, users, maintenance,
// channel names and on-screen display, image, privacy mask, channel
// information, main and sub stream, recording, recording schedule, record
// status, network, DDNS, e-mail, RTSP, motion, sensor alarms, line crossing,
// intrusion, object left, face and human detection) from the fixtures in
// fixtures/demo/, one record per channel, kept as they are saved for as long
// as the simulator runs; and after every login the channels' abilities (the
// two streams and the colour settings) in the alarm push a recorder sends
// on its command link, again now and then while the link lasts.
#include "DeviceSim.h"
#include "ParamStore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace devsim {

class DemoRecorder {
public:
    // The parameters answer on sim from now on; `channels` as the login
    // reply reports them.
    DemoRecorder(DeviceSim &sim, std::uint32_t channels);
    ~DemoRecorder();
    DemoRecorder(const DemoRecorder &) = delete;
    DemoRecorder &operator=(const DemoRecorder &) = delete;

    // Loads every fixture of `dir` (fixtures/demo); false (and the file
    // and reason) when one does not load.
    bool load(const std::string &dir, std::string *error = nullptr);
    // Answers the login (main 31) with `reply` once the SRP exchange asked
    // for has been made, and pushes the abilities on each link that logged in.
    void answer_logins(std::vector<std::uint8_t> reply);
    // The abilities each channel reports.
    static std::vector<std::string> channel_abilities();
    // The push text: every channel online with its abilities. A recorder
    // without analogue inputs names its channels "IP_CH1", "IP_CH2", ...
    std::string ability_push() const;
    // Links that logged in, and pushes sent so far.
    std::vector<int> logged_in() const;
    int pushes() const { return pushes_.load(); }
    // Ends the pushes (the destructor does it too); idempotent.
    void stop();

    ParamStore &params() { return params_; }

private:
    void run();

    DeviceSim &sim_;
    std::uint32_t channels_;
    ParamStore params_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> links_;
    bool stopping_ = false;
    std::atomic<int> pushes_{0};
    std::thread pusher_;
};

} // namespace devsim
