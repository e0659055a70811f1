/*
 * Serves parameter queries, sets and camera searches of a simulated device from an in-memory map
 * of messages. The constructor hooks the handlers into the DeviceSim, and a message's entry
 * appears on first use, so a test can configure it before any request arrives. Fixtures become
 * zero-filled byte records and reach the map after the whole text has passed its checks. A set is
 * split, applied to the store and then shown to the observer. mutex_ guards the stored data and
 * observer_mutex_ the observers; set lets go of the first before it takes the second.
 */
#include "ParamStore.h"

#include "ApiSim.h"
#include "KvNetMsg.h"

#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

namespace devsim {

namespace {

constexpr std::uint16_t main_query = 211;
constexpr std::uint16_t main_query_defaults = 217;
constexpr std::uint16_t main_set = 216;
constexpr std::uint16_t main_search = 310;
constexpr std::uint16_t ack_done = 0;
constexpr std::uint16_t ack_busy = 50;
constexpr std::uint16_t ack_refused = 1;
constexpr std::size_t mask_block_size = 36;
constexpr std::uint32_t max_record_size = 1u << 20;
constexpr int mask_channels = 256;
constexpr std::uint32_t channel_word_bits = 32;
constexpr std::uint32_t channel_word_high = 0xFFFF0000u;

// The channel a single-channel record's channel word names, or -1.
int channel_of_word(std::uint32_t word)
{
    // The high form is tested first: 0xFFFF0028 leaves 0x28, channel 40. The result can be as
    // large as 65535, so the caller compares it with its number of records.
    if ((word & channel_word_high) == channel_word_high)
        return int(word & ~channel_word_high);
    // The low form has exactly one bit set: 0x00000008 is 1u << 3 and gives channel 3. Zero and
    // words with several bits, such as 0x0000000C, equal no single bit and end in -1.
    for (std::uint32_t c = 0; c < channel_word_bits; ++c)
        if (word == 1u << c)
            return int(c);
    return -1;
}

// Returns false in every case, so that a check can store its reason and leave in one statement. A
// null error drops the reason.
bool fail(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

bool parse_json(const std::string &text, Json::Value &out, std::string *error)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    std::string errs;
    if (!r->parse(text.data(), text.data() + text.size(), &out, &errs))
        return fail(error, "not JSON: " + errs);
    return true;
}

// Writes one fixture entry into rec, which keeps its size: a value that would reach past the end
// is an error. The first value key found counts, in the order of the widths table, then "hex",
// then "text"; further keys of the entry are ignored.
bool put_typed(const Json::Value &entry, std::vector<std::uint8_t> &rec, std::string *error)
{
    if (!entry.isObject() || !entry["at"].isUInt())
        return fail(error, "a typed byte needs \"at\"");
    const std::size_t at = entry["at"].asUInt();
    struct Width {
        const char *name;
        std::size_t bytes;
    };
    static const Width widths[] = {{"u8", 1}, {"i8", 1}, {"u16", 2}, {"i16", 2}, {"u32", 4}, {"i32", 4}};
    for (const Width &w : widths) {
        const Json::Value &v = entry[w.name];
        if (v.isNull())
            continue;
        if (!v.isIntegral() || at + w.bytes > rec.size())
            return fail(error, std::string("bad ") + w.name + " at " + std::to_string(at));
        // Negative numbers pass through int64 to keep their two's complement bits, so an "i16" of
        // -1 stores FF FF. The loop writes the least significant byte first: a "u16" of 4660
        // (0x1234) stores 34 12.
        const std::uint64_t x = v.isInt64() ? std::uint64_t(v.asInt64()) : v.asUInt64();
        for (std::size_t k = 0; k < w.bytes; ++k)
            rec[at + k] = std::uint8_t(x >> (8 * k));
        return true;
    }
    if (entry["hex"].isString()) {
        const std::string h = entry["hex"].asString();
        if (h.size() % 2 || at + h.size() / 2 > rec.size())
            return fail(error, "bad hex at " + std::to_string(at));
        // Two digits make one byte: "0aff" puts 0x0A at the offset and 0xFF after it.
        for (std::size_t k = 0; k < h.size(); k += 2)
            rec[at + k / 2] = std::uint8_t(std::stoul(h.substr(k, 2), nullptr, 16));
        return true;
    }
    if (entry["text"].isString()) {
        const std::string t = entry["text"].asString();
        if (at + t.size() > rec.size())
            return fail(error, "text beyond the record at " + std::to_string(at));
        // No terminator is written; the text ends at the zero fill of the record, or at whatever
        // other entries put behind it.
        std::copy(t.begin(), t.end(), rec.begin() + std::ptrdiff_t(at));
        return true;
    }
    return fail(error, "a typed byte needs a value");
}

// Builds the record in a local buffer and moves it out at the end, so a bad entry leaves out as it
// was.
bool make_record(const Json::Value &list, std::uint32_t size, ParamStore::Record &out, std::string *error)
{
    if (!list.isArray())
        return fail(error, "a record is a list of typed bytes");
    ParamStore::Record rec(size, 0);
    // Written before the entries, so that an entry at offsets 0 to 3 can replace it. A record
    // under four bytes has no room for the word and goes without.
    if (size >= 4)
        kvnet::put_u32(rec.data(), size);
    for (const Json::Value &e : list)
        if (!put_typed(e, rec, error))
            return false;
    out = std::move(rec);
    return true;
}

bool selected(const std::vector<std::uint8_t> &payload, int channel)
{
    // u32 length of the block, then the block: u32 size and eight mask words.
    if (payload.size() < 4 + mask_block_size)
        return true; // no channel condition: every record
    // Eight bytes of length and size precede the mask words. Channel 37 is bit 5 of word 1, read
    // at offset 12; channel 255 reads offset 36, the last word the size check covers. The channel
    // must therefore stay below mask_channels, which query sees to.
    const std::uint32_t word = kvnet::get_u32(payload.data() + 8 + 4 * std::size_t(channel / 32));
    return (word >> (channel % 32)) & 1u;
}

} // namespace

// The handlers capture this, so the store must outlive every request the simulator may still pass
// to them.
ParamStore::ParamStore(DeviceSim &sim) : sim_(sim)
{
    sim_.on(main_query, [this](const Received &msg, Link &) { return query(msg, false); });
    sim_.on(main_query_defaults, [this](const Received &msg, Link &) { return query(msg, true); });
    sim_.on(main_set, [this](const Received &msg, Link &) { return set(msg); });
    sim_.on(main_search, [this](const Received &msg, Link &) { return search(msg); });
}

void ParamStore::set_found(std::vector<Record> found, std::uint32_t user_key)
{
    // Records and key change under one lock, so a search sees both old or both new.
    std::lock_guard<std::mutex> lock(mutex_);
    found_ = std::move(found);
    user_key_ = user_key;
}

Action ParamStore::search(const Received &msg)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Here the map is keyed by the main number 310, while the parameter messages are keyed by
    // their sub number. Busy is the one fault a search honours. The payload must be the four-byte
    // key and nothing else; another length is refused like a wrong key.
    if (messages_[main_search].fault == Fault::Busy || msg.payload.size() != 4 ||
        kvnet::get_u32(msg.payload.data()) != user_key_)
        return Action::answer(msg, ack_busy);
    std::vector<std::uint8_t> out;
    for (const Record &r : found_)
        out.insert(out.end(), r.begin(), r.end());
    return Action::answer(msg, ack_done, out);
}

bool ParamStore::typed_record(const std::string &json_list, std::uint32_t size, Record &out, std::string *error)
{
    Json::Value v;
    return parse_json(json_list, v, error) && make_record(v, size, out, error);
}

// Parses and checks everything into locals before it takes the lock, so a failed load leaves an
// earlier configuration of the message in place.
bool ParamStore::load(const std::string &fixture, std::string *error, std::uint32_t channels)
{
    Json::Value f;
    if (!parse_json(fixture, f, error))
        return false;
    if (!f.isObject() || !f["message"].isUInt() || !f["record_size"].isUInt() ||
        f["record_size"].asUInt() > max_record_size)
        return fail(error, "a fixture needs \"message\" and \"record_size\"");
    const std::uint32_t size = f["record_size"].asUInt();
    std::vector<Record> lists[2];
    const char *keys[2] = {"current", "default"};
    for (int k = 0; k < 2; ++k) {
        const Json::Value &records = f[keys[k]];
        if (!records.isNull() && !records.isArray())
            return fail(error, std::string(keys[k]) + " is a list of records");
        for (const Json::Value &r : records) {
            Record rec;
            if (!make_record(r, size, rec, error))
                return false;
            lists[k].push_back(std::move(rec));
        }
        // With four channels, two listed records become 0, 1, 1, 1, and six listed records are cut
        // to the first four. An empty list stays empty, for it has no last record to repeat.
        if (f["per_channel"].asBool() && channels > 0 && !lists[k].empty())
            lists[k].resize(channels, lists[k].back());
    }
    // Bytes 0 to 3 hold the record size and an offset of 0 means that there is no channel word,
    // hence the lower limit of 4. The whole word must fit: a 440-byte record allows offsets up to
    // 436.
    if (!f["channel_word_at"].isNull() &&
        (!f["channel_word_at"].isUInt() || f["channel_word_at"].asUInt() < 4 || f["channel_word_at"].asUInt() + 4 > size))
        return fail(error, "\"channel_word_at\" lies outside the record");
    if (!f["restore_flag_at"].isNull() &&
        (!f["restore_flag_at"].isUInt() || f["restore_flag_at"].asUInt() < 4 || f["restore_flag_at"].asUInt() >= size))
        return fail(error, "\"restore_flag_at\" lies outside the record");
    Record head;
    // A head size that is absent or outside 4 to max_record_size means no head and is not an
    // error. A valid size without a "head" list gives a head that holds its size word and zeros.
    if (f["head_size"].isUInt() && f["head_size"].asUInt() >= 4 && f["head_size"].asUInt() <= max_record_size &&
        !make_record(f["head"].isNull() ? Json::Value(Json::arrayValue) : f["head"], f["head_size"].asUInt(), head,
                     error))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // The fault, the log of sets and the query count of an existing entry survive the load.
    Message &m = messages_[f["message"].asUInt()];
    m.current = std::move(lists[0]);
    m.defaults = std::move(lists[1]);
    m.head = std::move(head);
    // A fixture without the key resets the offset to 0, so set_channel_word and set_restore_flag
    // have to be called after the load to have an effect.
    m.channel_word_at = f["channel_word_at"].isUInt() ? f["channel_word_at"].asUInt() : 0;
    m.keeps_records = f["keeps_records"].asBool();
    m.restore_flag_at = f["restore_flag_at"].isUInt() ? f["restore_flag_at"].asUInt() : 0;
    return true;
}

bool ParamStore::load_file(const std::string &path, std::string *error, std::uint32_t channels)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(error, "cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return load(text.str(), error, channels);
}

// Replaces both lists: a call without defaults empties the default records. Head, fault and
// offsets stay.
void ParamStore::set_records(std::uint32_t message, std::vector<Record> current, std::vector<Record> defaults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Message &m = messages_[message];
    m.current = std::move(current);
    m.defaults = std::move(defaults);
}

void ParamStore::set_head(std::uint32_t message, Record head)
{
    std::lock_guard<std::mutex> lock(mutex_);
    messages_[message].head = std::move(head);
}

void ParamStore::set_fault(std::uint32_t message, Fault fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    messages_[message].fault = fault;
}

// The offset is not checked here, as no record size is known; store compares it with the size of
// each record before it reads the word.
void ParamStore::set_channel_word(std::uint32_t message, std::uint32_t offset)
{
    std::lock_guard<std::mutex> lock(mutex_);
    messages_[message].channel_word_at = offset;
}

void ParamStore::set_restore_flag(std::uint32_t message, std::uint32_t offset)
{
    std::lock_guard<std::mutex> lock(mutex_);
    messages_[message].restore_flag_at = offset;
}

// Returns a copy, which later sets do not change. Looking up with find keeps a mere question from
// creating an entry.
std::vector<ParamStore::Record> ParamStore::records(std::uint32_t message) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = messages_.find(message);
    return it == messages_.end() ? std::vector<Record>() : it->second.current;
}

ParamStore::Record ParamStore::head(std::uint32_t message) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = messages_.find(message);
    return it == messages_.end() ? Record() : it->second.head;
}

std::vector<std::vector<std::uint8_t>> ParamStore::sets(std::uint32_t message) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = messages_.find(message);
    return it == messages_.end() ? std::vector<std::vector<std::uint8_t>>() : it->second.sets;
}

int ParamStore::queries(std::uint32_t message) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = messages_.find(message);
    return it == messages_.end() ? 0 : it->second.queries;
}

Action ParamStore::query(const Received &msg, bool defaults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Message &m = messages_[msg.head.sub];
    // Counted before the fault is looked at, so a test can also count the queries that got no
    // answer or a refusal.
    ++m.queries;
    switch (m.fault) {
    case Fault::Busy: return Action::answer(msg, ack_busy);
    case Fault::Silence: return Action::silence();
    case Fault::Malformed: {
        std::vector<std::uint8_t> bad = param_reply(sized_record(4, 0), {sized_record(8, 1)});
        // The first word is overwritten to claim 100 bytes more than the whole payload has.
        kvnet::put_u32(bad.data(), std::uint32_t(bad.size() + 100));
        return Action::answer(msg, ack_done, bad);
    }
    default: break;
    }
    const std::vector<Record> &source = defaults ? m.defaults : m.current;
    std::vector<Record> out;
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The mask has 256 bits, so records beyond index 255 cannot be asked for. Surplus skips
        // both tests.
        if (m.fault != Fault::Surplus && (i >= std::size_t(mask_channels) || !selected(msg.payload, int(i))))
            continue;
        Record r = source[i];
        // The size word is rewritten too, so a 440-byte record becomes a consistent one of 220
        // bytes. Records under 8 bytes stay whole, as their half could not hold the size word.
        if (m.fault == Fault::Short && r.size() >= 8) {
            r.resize(r.size() / 2);
            kvnet::put_u32(r.data(), std::uint32_t(r.size()));
        }
        out.push_back(std::move(r));
    }
    const Record head = m.head.size() >= 4 ? m.head : sized_record(4, 0);
    return Action::answer(msg, ack_done, param_reply(head, out));
}

// Takes the mutex that set holds during the call, which is how removal waits for a running
// observer. An observer must not call on_set itself: it would wait for its own lock.
void ParamStore::on_set(std::uint32_t message, SetObserver observer)
{
    std::lock_guard<std::mutex> lock(observer_mutex_);
    if (observer)
        observers_[message] = std::move(observer);
    else
        observers_.erase(message);
}

Action ParamStore::set(const Received &msg)
{
    bool accepted = false;
    std::vector<Record> current;
    // store hands out a copy of the records made under its lock. With mutex_ free again, the
    // observer may call records or set_records, and it finishes before the answer is returned.
    Action answer = store(msg, accepted, current);
    if (!accepted)
        return answer;
    std::lock_guard<std::mutex> lock(observer_mutex_);
    const auto it = observers_.find(msg.head.sub);
    if (it != observers_.end())
        it->second(current);
    return answer;
}

Action ParamStore::store(const Received &msg, bool &accepted, std::vector<Record> &current)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Message &m = messages_[msg.head.sub];
    // Logged ahead of the fault and the parsing, so sets also lists payloads that were refused or
    // left unanswered.
    m.sets.push_back(msg.payload);
    if (m.fault == Fault::Busy)
        return Action::answer(msg, ack_busy);
    if (m.fault == Fault::Silence)
        return Action::silence();
    std::vector<std::uint8_t> head;
    std::vector<Record> records;
    if (!split_set_payload(msg.payload, head, records))
        return Action::answer(msg, ack_refused);
    accepted = true;
    // A word that names no existing channel falls through to the full replacement below. With four
    // records stored, the word 4 (bit 2) replaces record 2 and leaves the others and the head
    // alone.
    if (m.channel_word_at && records.size() == 1 && records[0].size() >= m.channel_word_at + 4) {
        const int ch = channel_of_word(kvnet::get_u32(records[0].data() + m.channel_word_at));
        if (ch >= 0 && std::size_t(ch) < m.current.size()) {
            Record &set = records[0];
            // A restore asks for the channel's defaults: the values the set
            // carries along are the old ones and are not kept.
            if (m.restore_flag_at && m.restore_flag_at < set.size() && set[m.restore_flag_at] != 0 &&
                std::size_t(ch) < m.defaults.size()) {
                Record restored = m.defaults[std::size_t(ch)];
                // The channel word of the set is carried over, because the default record may hold
                // another channel's word or none.
                if (restored.size() >= m.channel_word_at + 4)
                    std::copy_n(set.begin() + std::ptrdiff_t(m.channel_word_at), 4,
                                restored.begin() + std::ptrdiff_t(m.channel_word_at));
                set = std::move(restored);
            }
            m.current[std::size_t(ch)] = std::move(set);
            current = m.current;
            return Action::answer(msg, ack_done);
        }
    }
    // An empty list clears the stored records unless the message keeps them.
    if (!records.empty() || !m.keeps_records)
        m.current = std::move(records);
    // A head of four bytes is just its size word and carries no settings, so the stored head
    // stays.
    if (head.size() > 4)
        m.head = std::move(head);
    current = m.current;
    return Action::answer(msg, ack_done);
}

// On false, head and records may already be partly filled, so use them after true only.
bool split_set_payload(const std::vector<std::uint8_t> &payload, std::vector<std::uint8_t> &head,
                       std::vector<std::vector<std::uint8_t>> &records)
{
    const std::size_t n = payload.size();
    // The total does not count itself, and 12 bytes is the least: total, a four-byte head and the
    // list length. A four-byte head with one 8-byte record takes 24 bytes: total 20, head 4, list
    // length 12.
    if (n < 12 || kvnet::get_u32(payload.data()) != n - 4)
        return false;
    const std::uint32_t head_len = kvnet::get_u32(payload.data() + 4);
    // The head starts with its own length. The upper limit leaves four bytes behind it for the
    // list length.
    if (head_len < 4 || head_len > n - 8)
        return false;
    head.assign(payload.begin() + 4, payload.begin() + 4 + std::ptrdiff_t(head_len));
    std::size_t pos = 4 + std::size_t(head_len);
    if (n - pos < 4)
        return false;
    const std::uint32_t list_len = kvnet::get_u32(payload.data() + pos);
    pos += 4;
    if (list_len != n - pos)
        return false;
    records.clear();
    while (pos < n) {
        if (n - pos < 4)
            return false;
        const std::uint32_t len = kvnet::get_u32(payload.data() + pos);
        pos += 4;
        // Compared with the bytes left instead of adding to pos, so a huge length cannot wrap
        // round. A record must at least hold its own size word.
        if (len < 4 || len > n - pos)
            return false;
        records.emplace_back(payload.begin() + std::ptrdiff_t(pos), payload.begin() + std::ptrdiff_t(pos + len));
        pos += len;
    }
    return true;
}

} // namespace devsim
