/*
 * Keeps recordings and smart-search hits per channel and answers month and day searches from them.
 * install routes the two search messages to month_reply and day_reply, which read a fixed query
 * block and append raw record structures. Times are seconds that treat wall-clock fields as UTC,
 * so no time zone enters the conversion either way. Once a clock is followed, searches and lookups
 * first rebuild the catalogue if the clock has moved. One mutex guards the data; add,
 * add_smart_hit and follow take it themselves, so callers must not hold it. Separate helpers set
 * rights and abilities in a login reply.
 */
#include "RecorderSim.h"

#include "KvNetSessions.h"
#include "media_pack.h"
#include "query_set.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <set>

namespace devsim {

namespace {

constexpr std::uint32_t max_channels = 256;
constexpr std::size_t block_size = kvnet::query_record_block;
constexpr std::size_t channel_offset = 0;         // month: mask word 0; day: the channel
constexpr std::size_t begin_offset = 4;
constexpr std::size_t end_offset = 12;
constexpr std::size_t type_offset = 20;
constexpr std::size_t more_mask_offset = 24;      // month: mask words 1 to 7
// Eight words of 32 bits cover the 256 channels of max_channels.
constexpr std::size_t mask_words = 8;
constexpr std::size_t smart_flag_offset = 57;     // day: non-zero for a smart search
constexpr std::size_t smart_region_offset = 64;   // day: the 18 region words
constexpr std::uint32_t grid_columns = 22;
constexpr std::uint32_t grid_bottom_row = 14;
constexpr std::uint32_t all_types = 0xFFFFFFFFu;
constexpr std::uint32_t new_form_record_size = kvnet::ext_detail_record_size;

// Reads year (two bytes), month, day, hour, minute and second. Years from 1970 on give no negative
// result, so -1 is free to mean a bad date. A day the month lacks passes and is carried over: 31
// April becomes 1 May.
std::int64_t catalog_time_s(const std::uint8_t *p)
{
    const int year = kvnet::get_u16(p);
    if (year < 1970 || p[2] < 1 || p[2] > 12 || p[3] < 1 || p[3] > 31)
        return -1;
    return utc_seconds(year, p[2], p[3], p[4], p[5], p[6]);
}

// The inverse of utc_seconds: gmtime_r applies no time zone, so fields turned into seconds come
// back unchanged.
KvNetRecordTime catalog_fields(std::int64_t s)
{
    const std::time_t t = static_cast<std::time_t>(s);
    std::tm tm{};
    gmtime_r(&t, &tm);
    KvNetRecordTime r{};
    r.year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    r.month = static_cast<std::uint8_t>(tm.tm_mon + 1);
    r.day = static_cast<std::uint8_t>(tm.tm_mday);
    r.hour = static_cast<std::uint8_t>(tm.tm_hour);
    r.minute = static_cast<std::uint8_t>(tm.tm_min);
    r.second = static_cast<std::uint8_t>(tm.tm_sec);
    return r;
}

// Zero and all ones ask for every type. Otherwise one shared bit is enough: asking for 6 finds
// types 2 and 4.
bool type_matches(std::uint32_t asked, std::uint32_t types)
{
    return asked == 0 || asked == all_types || (asked & types) != 0;
}

template <typename T>
void append(std::vector<std::uint8_t> &out, const T &record)
{
    // Copies the structure as it lies in memory, so T must be trivially copyable and have the
    // layout and byte order of the wire.
    const auto *b = reinterpret_cast<const std::uint8_t *>(&record);
    out.insert(out.end(), b, b + sizeof record);
}

} // namespace

void grant_admin_rights(std::vector<std::uint8_t> &login_reply, std::uint32_t channels)
{
    // Offsets of the login record: the four channel masks of the first 32
    // channels, the four user flags, the administrator flag, and the four
    // extended masks of eight words each for channels 32 to 287.
    constexpr std::size_t low_masks_offset = 124;
    constexpr std::size_t user_flags_offset = 140;
    constexpr std::size_t admin_offset = 173;
    constexpr std::size_t extended_masks_offset = 288;
    constexpr std::size_t kinds = 4;
    constexpr std::uint32_t bits = 32;
    constexpr std::size_t extended_words = 8;
    // The last mask ends at 288 + 4 * 8 * 4 = 416. A shorter reply is left untouched instead of
    // being half filled.
    if (login_reply.size() < extended_masks_offset + kinds * extended_words * 4)
        return;
    // One low word and eight extended words hold 288 channels; more are cut off.
    channels = std::min<std::uint32_t>(channels, bits * (extended_words + 1));
    const auto mask_of = [channels](std::uint32_t first) {
        if (channels <= first)
            return 0u;
        const std::uint32_t n = channels - first;
        // A full word is a case of its own, since shifting a 32-bit value by 32 is undefined. For
        // 40 channels the low word is all ones, the first extended word has 8 channels left and
        // becomes 0xFF, and the rest are 0.
        return n >= bits ? 0xFFFFFFFFu : (1u << n) - 1;
    };
    std::uint8_t *p = login_reply.data();
    for (std::size_t kind = 0; kind < kinds; ++kind) {
        kvnet::put_u32(p + low_masks_offset + 4 * kind, mask_of(0));
        p[user_flags_offset + kind] = 1;
        for (std::size_t w = 0; w < extended_words; ++w)
            kvnet::put_u32(p + extended_masks_offset + (kind * extended_words + w) * 4,
                           mask_of(bits * std::uint32_t(w + 1)));
    }
    p[admin_offset] = 1;
}

void advertise_smart_search(std::vector<std::uint8_t> &login_reply)
{
    constexpr std::size_t control_bit_offset = 464;
    constexpr std::uint32_t smart_search_bit = 1u << 28;
    if (login_reply.size() < control_bit_offset + 4)
        return;
    std::uint8_t *p = login_reply.data() + control_bit_offset;
    // Adds the bit to what is there, so the other abilities in the word survive.
    kvnet::put_u32(p, kvnet::get_u32(p) | smart_search_bit);
}

// timegm reads the fields as UTC whatever the zone of the host, so the catalogue gives the same
// seconds on every machine.
std::int64_t utc_seconds(int year, int month, int day, int hour, int minute, int second)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return std::int64_t(timegm(&tm));
}

// Takes the local clock's fields and counts them as UTC: at 14:30 in a zone two hours ahead it
// gives the seconds of 14:30 UTC, not of 12:30. That matches the catalogue's times.
std::int64_t local_wall_seconds_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return utc_seconds(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void RecorderCatalog::add(std::uint32_t channel, const Recording &r)
{
    // Empty and reversed recordings are dropped without notice, as are channels from 256 on, which
    // no month mask can name.
    if (channel >= max_channels || r.end_s <= r.begin_s)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto &list = channels_[channel];
    list.push_back(r);
    // The order by begin matters: recording_after takes the first match, and day_reply numbers the
    // recordings by their place in the list.
    std::sort(list.begin(), list.end(), [](const Recording &a, const Recording &b) { return a.begin_s < b.begin_s; });
}

void RecorderCatalog::set_no_authority(bool on)
{
    std::lock_guard<std::mutex> lock(mutex_);
    no_authority_ = on;
}

namespace {

constexpr std::uint32_t schedule_type = 2;
constexpr std::uint32_t motion_type = 4;
constexpr std::int64_t minute_s = 60;
constexpr std::int64_t hour_s = 60 * minute_s;
constexpr std::int64_t day_s = 24 * hour_s;
// The demo day's clips, from the start of its pattern (08:00).
constexpr std::int64_t schedule_begin_s = 0;
// Counted from 08:00, the scheduled clip runs to 09:30 and the motion clip from 09:40 to 11:00,
// with a gap of ten minutes between them.
constexpr std::int64_t schedule_end_s = 90 * minute_s;
constexpr std::int64_t motion_begin_s = 100 * minute_s;
constexpr std::int64_t motion_end_s = 180 * minute_s;
// The pattern's length: the recent days repeat it from midnight.
constexpr std::int64_t pattern_s = 3 * hour_s;
// Sizes of an uncut clip; clip scales them down for a part.
constexpr std::uint32_t schedule_size_bytes = 90u << 20;
constexpr std::uint32_t motion_size_bytes = 80u << 20;

Recording clip(std::int64_t begin_s, std::int64_t end_s, bool motion, std::int64_t full_s)
{
    Recording r;
    r.begin_s = begin_s;
    r.end_s = end_s;
    r.types = motion ? motion_type : schedule_type;
    const std::uint32_t full = motion ? motion_size_bytes : schedule_size_bytes;
    // The size follows the share of the uncut length full_s: 30 minutes of the 90-minute scheduled
    // clip give 30 MiB. The product goes beyond 32 bits, hence the 64-bit arithmetic.
    r.size_bytes = std::uint32_t(std::uint64_t(full) * std::uint64_t(end_s - begin_s) / std::uint64_t(full_s));
    if (motion)
        r.new_type = "md";
    return r;
}

// The demo day's motion hits inside a motion recording that began at
// motion_s: 5 minutes in for 3 s in the top-left cell, 30 minutes in for
// 30 s across the whole bottom row.
std::vector<SmartHit> demo_hits(std::int64_t motion_s)
{
    const auto hit = [](std::int64_t begin_s, int seconds, std::uint32_t size, std::size_t row, std::uint32_t cells) {
        SmartHit x;
        x.span.begin_s = begin_s;
        x.span.end_s = begin_s + seconds;
        x.span.types = motion_type;
        x.span.size_bytes = size;
        x.span.new_type = "md";
        x.area[row] = cells;
        return x;
    };
    // Each row is a word with one bit per column. Bit 0 is the leftmost cell, and (1u << 22) - 1
    // sets all 22 columns of row 14.
    return {hit(motion_s + 5 * minute_s, 3, 1u << 20, 0, 1u),
            hit(motion_s + 30 * minute_s, 30, 4u << 20, grid_bottom_row, (1u << grid_columns) - 1)};
}

} // namespace

// Adds to what is already there, so a second call lists each clip twice.
void RecorderCatalog::add_demo_day(std::uint32_t channels)
{
    const std::int64_t start = utc_seconds(2024, 3, 5, 8, 0);
    for (std::uint32_t ch = 0; ch < channels; ++ch) {
        add(ch, clip(start + schedule_begin_s, start + schedule_end_s, false, schedule_end_s - schedule_begin_s));
        add(ch, clip(start + motion_begin_s, start + motion_end_s, true, motion_end_s - motion_begin_s));
    }
}

void RecorderCatalog::add_recent_days(std::uint32_t channels, int days, std::int64_t now_s)
{
    // Midnight of the current day. The doubled remainder keeps the result right for negative
    // times, where % alone gives a negative value.
    const std::int64_t today = now_s - ((now_s % day_s) + day_s) % day_s;
    // One day starts at today's midnight, two at yesterday's. The three-hour pattern fits eight
    // times into a day, so each day starts with a fresh one.
    for (std::int64_t start = today - std::int64_t(days - 1) * day_s; days > 0 && start < now_s; start += pattern_s) {
        const struct {
            std::int64_t begin_s;
            std::int64_t end_s;
            bool motion;
        } clips[] = {{start + schedule_begin_s, start + schedule_end_s, false},
                     {start + motion_begin_s, start + motion_end_s, true}};
        for (const auto &c : clips) {
            if (c.begin_s >= now_s)
                continue;
            // A clip still running at now_s is listed up to that moment; one that has not begun
            // was skipped above.
            const std::int64_t end = std::min(c.end_s, now_s);
            for (std::uint32_t ch = 0; ch < channels; ++ch) {
                // A recorder closes its files at midnight: a recording ends at
                // 23:59:59 of its day, and what runs on is a part of the next
                // day from 00:00:00, so that each day lists what it holds.
                for (std::int64_t part = c.begin_s; part < end;) {
                    const std::int64_t midnight = part - ((part % day_s) + day_s) % day_s + day_s;
                    // The pattern starting at 21:00 has its motion clip from 22:40 to 24:00: it is
                    // stored up to 23:59:59, and part then equals end, which stops the loop. The
                    // uncut length is passed along so that a shortened part gets a smaller size.
                    add(ch, clip(part, std::min(end, midnight - 1), c.motion, c.end_s - c.begin_s));
                    part = midnight;
                }
                if (!c.motion)
                    continue;
                for (const SmartHit &h : demo_hits(c.begin_s))
                    if (h.span.end_s <= end)
                        add_smart_hit(ch, h);
            }
        }
    }
}

void RecorderCatalog::follow_clock(std::uint32_t channels, int days, std::function<std::int64_t()> now_s)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        follow_channels_ = channels;
        follow_days_ = days;
        follow_now_ = std::move(now_s);
        // Makes the follow call below see a changed clock and build the catalogue at once.
        followed_to_s_ = 0;
    }
    // Called after the block has released the lock, because follow takes the same mutex.
    follow();
}

void RecorderCatalog::follow() const
{
    std::function<std::int64_t()> clock;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A copy is taken so that the clock itself runs without the lock held.
        clock = follow_now_;
    }
    if (!clock)
        return;
    const std::int64_t now = clock();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Within the same second the catalogue is already up to date and the rebuild is saved.
        if (now == followed_to_s_)
            return;
    }
    // Built apart, then swapped in, so that a search never sees half a day.
    RecorderCatalog fresh;
    fresh.add_recent_days(follow_channels_, follow_days_, now);
    std::lock_guard<std::mutex> lock(mutex_);
    // Both maps are replaced whole, so recordings and hits added by hand are gone after a rebuild.
    // The search count and the logged regions stay.
    channels_ = std::move(fresh.channels_);
    smart_hits_ = std::move(fresh.smart_hits_);
    followed_to_s_ = now;
}

// Keeps the rules of add: bad spans and channels are dropped, and the order by begin gives the
// hits their numbers in a smart search.
void RecorderCatalog::add_smart_hit(std::uint32_t channel, const SmartHit &hit)
{
    if (channel >= max_channels || hit.span.end_s <= hit.span.begin_s)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    auto &list = smart_hits_[channel];
    list.push_back(hit);
    std::sort(list.begin(), list.end(),
              [](const SmartHit &a, const SmartHit &b) { return a.span.begin_s < b.span.begin_s; });
}

void RecorderCatalog::add_demo_smart_hits(std::uint32_t channels)
{
    // The motion recording of the demo day begins at 09:40, so the hits lie at 09:45:00 to
    // 09:45:03 and 10:10:00 to 10:10:30.
    const std::vector<SmartHit> hits = demo_hits(utc_seconds(2024, 3, 5, 8, 0) + motion_begin_s);
    for (std::uint32_t ch = 0; ch < channels; ++ch)
        for (const SmartHit &h : hits)
            add_smart_hit(ch, h);
}

std::vector<SmartRegion> RecorderCatalog::smart_regions() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return smart_regions_;
}

// Finds the first recording that ends after begin_s, whether it already runs then or starts later.
// The caller must hold mutex_ and use the pointer under that lock, since an add or a rebuild can
// move the list.
const Recording *RecorderCatalog::recording_after(std::uint32_t channel, std::int64_t begin_s) const
{
    auto it = channels_.find(channel);
    if (it == channels_.end())
        return nullptr;
    for (const Recording &r : it->second)
        if (r.end_s > begin_s)
            return &r;
    return nullptr;
}

std::int64_t RecorderCatalog::first_recorded_at(std::uint32_t channel, std::int64_t begin_s) const
{
    follow();
    std::lock_guard<std::mutex> lock(mutex_);
    const Recording *r = recording_after(channel, begin_s);
    // On the demo day 08:30 lies in a recording and comes back as it is, while 09:35 lies in the
    // gap and moves to 09:40. With nothing left to play, the asked time is returned.
    return r ? std::max(r->begin_s, begin_s) : begin_s;
}

std::int64_t RecorderCatalog::recording_end_at(std::uint32_t channel, std::int64_t begin_s) const
{
    follow();
    std::lock_guard<std::mutex> lock(mutex_);
    const Recording *r = recording_after(channel, begin_s);
    // For 09:35 on the demo day this is 11:00, the end of the next recording. Without one the
    // result equals begin_s, an empty span.
    return r ? r->end_s : begin_s;
}

int RecorderCatalog::searches() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return searches_;
}

std::vector<std::uint8_t> RecorderCatalog::month_reply(const std::vector<std::uint8_t> &block) const
{
    std::vector<std::uint8_t> out;
    // A short block or an impossible month gives an empty reply and is not counted as a search.
    if (block.size() < block_size)
        return out;
    const std::uint8_t *b = block.data();
    const int year = kvnet::get_u16(b + begin_offset);
    const int month = b[begin_offset + 2];
    if (year < 1970 || month < 1 || month > 12)
        return out;
    const std::int64_t first = utc_seconds(year, month, 1);
    // The first second after the month, so its length need not be known; December leads into
    // January of the next year.
    const std::int64_t next = month == 12 ? utc_seconds(year + 1, 1, 1) : utc_seconds(year, month + 1, 1);
    const std::uint32_t asked = kvnet::get_u32(b + type_offset);
    std::map<int, std::uint8_t> days; // day -> types seen
    follow();
    std::lock_guard<std::mutex> lock(mutex_);
    ++searches_;
    for (std::uint32_t word = 0; word < mask_words; ++word) {
        // Word 0 stands at the start of the block and words 1 to 7 from offset 24 on. Channel 40
        // is bit 8 of word 1, at offset 24.
        const std::uint32_t mask =
            kvnet::get_u32(b + (word == 0 ? channel_offset : more_mask_offset + 4 * (word - 1)));
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            if (!(mask & (1u << bit)))
                continue;
            auto it = channels_.find(word * 32 + bit);
            if (it == channels_.end())
                continue;
            for (const Recording &r : it->second) {
                if (!type_matches(asked, r.types) || r.end_s <= first || r.begin_s >= next)
                    continue;
                const std::int64_t from = std::max(r.begin_s, first);
                // The end is exclusive: a recording that stops exactly at midnight must not mark
                // the following day. Clipping to the month keeps both day numbers in it, so the
                // loop counts upwards.
                const std::int64_t to = std::min(r.end_s, next) - 1;
                for (int d = catalog_fields(from).day; d <= catalog_fields(to).day; ++d)
                    days[d] |= static_cast<std::uint8_t>(r.types);
            }
        }
    }
    // The map yields one record per day in rising order. A day with scheduled (2) and motion (4)
    // recordings on the asked channels reports 6.
    for (const auto &d : days) {
        KvNetRecordMonthDay r{};
        r.size = sizeof r;
        r.year = static_cast<std::uint16_t>(year);
        r.month = static_cast<std::uint8_t>(month);
        r.day = static_cast<std::uint8_t>(d.first);
        r.record_type = d.second;
        append(out, r);
    }
    return out;
}

std::vector<std::uint8_t> RecorderCatalog::day_reply(const std::vector<std::uint8_t> &block, bool new_form) const
{
    std::vector<std::uint8_t> out;
    if (block.size() < block_size)
        return out;
    const std::uint8_t *b = block.data();
    const std::uint32_t channel = kvnet::get_u32(b + channel_offset);
    const std::int64_t begin = catalog_time_s(b + begin_offset);
    const std::int64_t end = catalog_time_s(b + end_offset);
    const std::uint32_t asked = kvnet::get_u32(b + type_offset);
    const bool smart = b[smart_flag_offset] != 0;
    SmartRegion region{};
    for (std::size_t i = 0; i < region.size(); ++i)
        region[i] = kvnet::get_u32(b + smart_region_offset + 4 * i);
    follow();
    std::lock_guard<std::mutex> lock(mutex_);
    ++searches_;
    // Logged before the times are checked, so a test also sees the region of a search that gets an
    // empty reply.
    if (smart)
        smart_regions_.push_back(region);
    // An unreadable end is -1 and lies before any valid begin, so this covers both times.
    if (begin < 0 || end < begin)
        return out;
    std::uint32_t id = 0;
    auto answer = [&](const Recording &r) {
        // Counted ahead of the filter, so a number depends on the place in the list and not on the
        // query: the third recording is 3 even if the first two do not match.
        ++id;
        // A recording that ends exactly at begin is left out, while one that starts exactly at end
        // is listed.
        if (!type_matches(asked, r.types) || r.end_s <= begin || r.begin_s > end)
            return;
        if (new_form) {
            KvNetRecordFileEx f{};
            f.start = catalog_fields(r.begin_s);
            f.end = catalog_fields(r.end_s);
            f.record_type = r.types;
            f.file_size = r.size_bytes;
            f.record_id = r.record_id != 0 ? r.record_id : id;
            f.disk_event_id = r.disk_event_id;
            f.lock = r.locked ? 1 : 0;
            // A longer type name is cut to the field; a shorter one leaves zeros behind it.
            std::memcpy(f.new_record_type, r.new_type.data(), std::min(r.new_type.size(), sizeof f.new_record_type));
            // The new message carries 84-byte records: the extended record and 8 reserved bytes.
            std::vector<std::uint8_t> rec(new_form_record_size, 0);
            f.size = new_form_record_size;
            std::memcpy(rec.data(), &f, sizeof f);
            out.insert(out.end(), rec.begin(), rec.end());
        } else {
            KvNetRecordFile f{};
            f.size = sizeof f;
            f.start = catalog_fields(r.begin_s);
            f.end = catalog_fields(r.end_s);
            f.record_type = r.types;
            f.file_size = r.size_bytes;
            std::memcpy(f.new_record_type, r.new_type.data(), std::min(r.new_type.size(), sizeof f.new_record_type));
            append(out, f);
        }
    };
    if (smart) {
        // Only the hits whose motion area meets the asked region.
        auto hits = smart_hits_.find(channel);
        if (hits == smart_hits_.end())
            return out;
        for (const SmartHit &h : hits->second) {
            bool meets = false;
            for (std::size_t i = 0; i < region.size(); ++i)
                meets = meets || (region[i] & h.area[i]) != 0;
            if (meets)
                answer(h.span);
            else
                ++id;
        }
        return out;
    }
    auto it = channels_.find(channel);
    if (it == channels_.end())
        return out;
    for (const Recording &r : it->second)
        answer(r);
    return out;
}

// The handlers capture this, so the catalogue must outlive the requests the simulator passes to
// them.
void RecorderCatalog::install(DeviceSim &sim)
{
    for (const std::uint16_t main : {kvnet::main_record_query, kvnet::main_record_query_new}) {
        sim.on(main, [this, main](const Received &msg, Link &) {
            {
                // The inner block ends the lock before the replies are built, since month_reply
                // and day_reply lock the same mutex.
                std::lock_guard<std::mutex> lock(mutex_);
                if (no_authority_)
                    return Action::answer(msg, kvnet::ack_busy);
            }
            // The month search is answered alike for both messages; the record form differs for
            // the day search alone.
            if (msg.head.sub == kvnet::sub_record_outline)
                return Action::answer(msg, 0, month_reply(msg.payload));
            return Action::answer(msg, 0, day_reply(msg.payload, main == kvnet::main_record_query_new));
        });
    }
}

} // namespace devsim
