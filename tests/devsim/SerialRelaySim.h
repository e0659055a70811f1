#pragma once
// The serial port and built-in alarm outputs of a simulated recorder on the
// media port: scripts a DeviceSim for the three device commands of the
// external command page. A serial send (355/102) is recorded with its port,
// declared length and bytes and answered with the result word; an output
// query (418/417) answers the output states at bytes 8 on; an output switch
// (417/0) is recorded and changes the state it names.
#include "DeviceSim.h"
#include "KvTestSlowdown.h"
#include "KvNetMsg.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace devsim {

class SerialRelaySim {
public:
    static constexpr std::uint16_t kSerialSend = 355;
    static constexpr std::uint16_t kQueryOutputs = 418;
    static constexpr std::uint16_t kSwitchOutput = 417;

    struct Send {
        std::int32_t port = -1;
        std::int32_t length = -1;
        std::string bytes; // the payload after its 8-byte head
        std::uint16_t sub = 0;
        std::chrono::steady_clock::time_point at; // when it arrived
    };
    struct Switch {
        std::int32_t index = -1;
        int state = -1;
    };

    explicit SerialRelaySim(DeviceSim &sim)
    {
        sim.on(kSerialSend, [this](const Received &msg, Link &) {
            Send s;
            s.sub = msg.head.sub;
            s.at = std::chrono::steady_clock::now();
            if (msg.payload.size() >= 8) {
                std::memcpy(&s.port, msg.payload.data(), 4);
                std::memcpy(&s.length, msg.payload.data() + 4, 4);
                s.bytes.assign(msg.payload.begin() + 8, msg.payload.end());
            }
            std::vector<std::uint8_t> answer(8, 0);
            {
                std::unique_lock<std::mutex> lock(mutex_);
                sends_.push_back(s);
                changed_.notify_all();
                // A held send is answered only once released (bounded).
                changed_.wait_for(lock, kvtest::scaledMs(30000), [this] { return !hold_; });
                const std::int32_t word =
                    refuse_next_ > 0 ? (--refuse_next_, refused_word_) : result_word_;
                std::memcpy(answer.data(), &word, 4);
            }
            changed_.notify_all();
            return Action::answer(msg, 0, answer);
        });
        sim.on(kQueryOutputs, [this](const Received &msg, Link &) {
            std::vector<std::uint8_t> answer(24, 0);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                ++queries_;
                for (std::size_t i = 0; i < states_.size() && i < 16; ++i)
                    answer[8 + i] = states_[i];
            }
            changed_.notify_all();
            return Action::answer(msg, 0, answer);
        });
        sim.on(kSwitchOutput, [this](const Received &msg, Link &) {
            Switch s;
            if (msg.payload.size() >= 9) {
                std::memcpy(&s.index, msg.payload.data(), 4);
                s.state = msg.payload[8];
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                switches_.push_back(s);
                if (s.index >= 0 && std::size_t(s.index) < states_.size())
                    states_[std::size_t(s.index)] = std::uint8_t(s.state);
            }
            changed_.notify_all();
            return Action::answer(msg, 0);
        });
    }

    // The result word of sends (1 accepted); the next `count` sends get `word`.
    void set_result_word(std::int32_t word)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        result_word_ = word;
    }
    void refuse_next(int count, std::int32_t word = 0)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        refuse_next_ = count;
        refused_word_ = word;
    }
    // Holds the answers of serial sends until hold(false).
    void hold(bool on)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            hold_ = on;
        }
        changed_.notify_all();
    }
    void set_states(std::vector<std::uint8_t> states)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        states_ = std::move(states);
    }

    std::vector<Send> sends() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return sends_;
    }
    std::vector<Switch> switches() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return switches_;
    }
    int queries() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return queries_;
    }
private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Send> sends_;
    std::vector<Switch> switches_;
    std::vector<std::uint8_t> states_{0, 0, 0, 0};
    std::int32_t result_word_ = 1;
    std::int32_t refused_word_ = 0;
    int refuse_next_ = 0;
    bool hold_ = false;
    int queries_ = 0;
};

} // namespace devsim
