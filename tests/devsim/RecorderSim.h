#pragma once
// The recorder's catalogue of the simulated device: per channel, the
// recordings kept on its disks (begin, end, types, size), answering the
// month search (which days have recordings) and the day search (the
// recordings of one channel within a span) over the media port, in the old
// (111, 56-byte records) and the new (112, 84-byte records: result forms 4
// and 5) message, or refusing both as "no authority". A smart day search
// (the request's smart flag set) is logged with its 18-word region and
// answered with the scripted motion hits whose area meets that region.
#include "DeviceSim.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devsim {

struct Recording {
    std::int64_t begin_s = 0;   // seconds since the epoch of the device's wall-clock fields (read as UTC)
    std::int64_t end_s = 0;
    std::uint32_t types = 0;    // record type bits (1 manual, 2 schedule, 4 motion, 8 sensor, ...)
    std::uint32_t size_bytes = 0;
    std::string new_type;       // up to 8 characters, the new record type name
    std::uint32_t record_id = 0;     // new form: 0 gives its place in the channel's list (from 1)
    std::uint32_t disk_event_id = 0; // new form
    bool locked = false;             // new form
};

// The 18 words of a smart search region: words 0 to 14 are the rows of the
// 22 x 15 grid (bit c is column c), words 15 to 17 are unused.
using SmartRegion = std::array<std::uint32_t, 18>;

// A stretch of a recording in which the device saw motion in `area`.
struct SmartHit {
    Recording span;
    SmartRegion area{};
};

class RecorderCatalog {
public:
    // Adds a recording of channel 0 to 255 (others are ignored).
    void add(std::uint32_t channel, const Recording &r);
    // The demo day on channels 0 to channels - 1: 2024-03-05 08:00-09:30
    // schedule (type 2) and 09:40-11:00 motion (type 4, new type "md").
    void add_demo_day(std::uint32_t channels);
    // The demo day's pattern, repeated every three hours from midnight
    // (00:00-01:30 schedule, 01:40-03:00 motion, 03:00-04:30 schedule, ...),
    // on the `days` days up to the one of now_s (wall-clock seconds, as the
    // catalogue keeps them); nothing after now_s: a recording that runs at
    // now_s ends there. No recording runs over midnight: the last one of a
    // day ends at 23:59:59 (the 22:40 motion recording), and a part of it
    // that runs on starts the next day at 00:00:00. With each motion
    // recording come the demo day's two motion hits at the same places in it.
    void add_recent_days(std::uint32_t channels, int days, std::int64_t now_s);
    // As add_recent_days, kept up to the clock's now (wall-clock seconds as
    // above) at every search and play: the recording that runs now grows,
    // the next one starts when its time comes, and the days move on at
    // midnight. Its recordings and hits replace any added before or after.
    void follow_clock(std::uint32_t channels, int days, std::function<std::int64_t()> now_s);
    // Adds a motion hit of channel 0 to 255 that smart day searches answer.
    void add_smart_hit(std::uint32_t channel, const SmartHit &hit);
    // The demo day's motion hits on channels 0 to channels - 1, both inside
    // its motion recording: 09:45:00-09:45:03 in the top-left cell and
    // 10:10:00-10:10:30 across the whole bottom row.
    void add_demo_smart_hits(std::uint32_t channels);
    // Answers every search with the busy ack the client reads as "no
    // authority to search".
    void set_no_authority(bool on);
    // Installs the search handlers (main 111 and 112) on the device.
    void install(DeviceSim &sim);

    // The answers, as plain functions of the request block.
    std::vector<std::uint8_t> month_reply(const std::vector<std::uint8_t> &block) const;
    std::vector<std::uint8_t> day_reply(const std::vector<std::uint8_t> &block, bool new_form) const;
    // Where a recorder plays a channel asked from begin_s: inside a
    // recording there, else at the start of the next one (begin_s when none).
    std::int64_t first_recorded_at(std::uint32_t channel, std::int64_t begin_s) const;
    // The end of that recording (begin_s when there is none).
    std::int64_t recording_end_at(std::uint32_t channel, std::int64_t begin_s) const;
    // Searches answered so far (month and day).
    int searches() const;
    // The regions of the smart day searches asked so far, oldest first.
    std::vector<SmartRegion> smart_regions() const;

private:
    // The first recording of the channel that ends after begin_s, or null;
    // the caller holds mutex_.
    const Recording *recording_after(std::uint32_t channel, std::int64_t begin_s) const;
    // With a clock to follow: the recent days rebuilt up to its now, when
    // it has moved on since the last time; takes mutex_ itself.
    void follow() const;

    mutable std::mutex mutex_;
    // Mutable: a catalogue that follows the clock rebuilds them when asked.
    mutable std::map<std::uint32_t, std::vector<Recording>> channels_;
    mutable std::map<std::uint32_t, std::vector<SmartHit>> smart_hits_;
    std::uint32_t follow_channels_ = 0;
    int follow_days_ = 0;
    std::function<std::int64_t()> follow_now_;
    mutable std::int64_t followed_to_s_ = 0;
    mutable std::vector<SmartRegion> smart_regions_;
    bool no_authority_ = false;
    mutable int searches_ = 0;
};

// Marks a login answer (the device record of the media port's login) as a
// recorder answers its administrator: preview, playback, backup and PTZ of
// channels 0 to channels - 1 allowed. A recorder's searches and downloads
// are refused by the client for a user without these rights.
void grant_admin_rights(std::vector<std::uint8_t> &login_reply, std::uint32_t channels);
// Sets the login answer's control bit of a recorder that answers smart
// (motion region) searches, as the catalogue does.
void advertise_smart_search(std::vector<std::uint8_t> &login_reply);

// Seconds since the epoch of a UTC date and time.
std::int64_t utc_seconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The machine's local date and time now, as wall-clock seconds of the
// catalogue (the fields of the local time read as UTC).
std::int64_t local_wall_seconds_now();

} // namespace devsim
