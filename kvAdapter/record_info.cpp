#include "record_info.h"

#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

constexpr size_t kFormSizes[record_form_count] = {56, 76, 84};
constexpr size_t kIdentityBytes = 64;

// A copy, whether a set or a device's pool still keeps it, its content key
// in that pool, and the holds of the downloads that still name it.
struct held_copy {
    record_copy copy;
    const void *device = nullptr; // the pool that keeps it; null for a set's own copy
    bool kept = true;             // false once its set or pool let it go
    std::string content;
    uint32_t holds = 0;
};

// An open set: the search's device (null: its copies go when it ends) and
// the copies it keeps itself.
struct open_set {
    const void *device = nullptr;
    std::vector<uint64_t> own;
};

// Copies named by "rsp": a key of this table, never an address, so a number
// handed back from outside can only find a copy the wrapper made.
struct copy_registry {
    std::mutex mutex;
    std::unordered_map<uint64_t, held_copy> copies;
    std::unordered_map<uint64_t, open_set> open;                         // sets whose search still runs
    std::map<const void *, std::map<std::string, uint64_t>> pools;       // a device's copies by content
    uint64_t next = 1;
    uint64_t nextSet = 1;
};

// Registry lock held. The copy's keeper let it go: it goes now, or with the
// last download that holds it.
void let_go(copy_registry &r, uint64_t key)
{
    const auto it = r.copies.find(key);
    if (it == r.copies.end())
        return;
    if (it->second.holds == 0)
        r.copies.erase(it);
    else
        it->second.kept = false;
}

// What tells two reports of one recording apart from two recordings: the
// copy without the address of its text (which differs with every report).
std::string content_key(const record_copy &c)
{
    std::string key;
    key.reserve(12 + c.entry.size() + c.text.size());
    for (uint32_t v : {c.channel, c.streamType, c.form})
        key.append(reinterpret_cast<const char *>(&v), sizeof v);
    std::string entry(c.entry.begin(), c.entry.end());
    if (c.form == 3 && entry.size() >= record_extern_text_offset + sizeof(const char *))
        std::memset(&entry[record_extern_text_offset], 0, sizeof(const char *));
    key += entry;
    key += c.text;
    return key;
}

copy_registry &registry()
{
    static copy_registry r;
    return r;
}

uint32_t rotl32(uint32_t x, int r) { return (x << r) | (x >> (32 - r)); }

uint32_t fmix32(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint32_t read_u32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void write_u32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

} // namespace

size_t record_form_size(int form)
{
    return form >= 0 && form < record_form_count ? kFormSizes[form] : 0;
}

uint32_t murmur3_x86_32(const void *data, size_t length, uint32_t seed)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    const size_t blocks = length / 4;
    const uint32_t c1 = 0xcc9e2d51u;
    const uint32_t c2 = 0x1b873593u;
    uint32_t h1 = seed;
    for (size_t i = 0; i < blocks; ++i) {
        uint32_t k1 = read_u32(bytes + i * 4);
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
        h1 = rotl32(h1, 13);
        h1 = h1 * 5 + 0xe6546b64u;
    }
    const uint8_t *tail = bytes + blocks * 4;
    uint32_t k1 = 0;
    switch (length & 3) {
    case 3:
        k1 ^= uint32_t(tail[2]) << 16;
        // fall through
    case 2:
        k1 ^= uint32_t(tail[1]) << 8;
        // fall through
    case 1:
        k1 ^= tail[0];
        k1 *= c1;
        k1 = rotl32(k1, 15);
        k1 *= c2;
        h1 ^= k1;
    }
    h1 ^= uint32_t(length);
    return fmix32(h1);
}

// ---- record copies ----

uint64_t open_record_copies(const void *device)
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const uint64_t set = r.nextSet++;
    r.open[set].device = device;
    return set;
}

void close_record_copies(uint64_t set)
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.open.find(set);
    if (it == r.open.end())
        return;
    for (uint64_t key : it->second.own)
        let_go(r, key);
    r.open.erase(it);
}

void release_record_copies_of(const void *device)
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto pool = r.pools.find(device);
    if (pool == r.pools.end())
        return;
    for (const auto &entry : pool->second)
        let_go(r, entry.second);
    r.pools.erase(pool);
}

size_t record_copy_count()
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.copies.size();
}

uint64_t add_record_copy(record_copy copy, uint64_t set)
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A late report of a stopped search reaches nobody: nothing is kept for it.
    const auto open = r.open.find(set);
    if (open == r.open.end())
        return 0;
    const void *device = open->second.device;
    std::string content;
    if (device) {
        // A recording the device's pool keeps already keeps its number.
        content = content_key(copy);
        const auto &pool = r.pools[device];
        const auto known = pool.find(content);
        if (known != pool.end())
            return known->second;
    }
    const uint64_t key = r.next++;
    held_copy &held = r.copies[key];
    held.device = device;
    auto &kept = held.copy = std::move(copy);
    if (kept.form == 3 && kept.entry.size() >= record_extern_text_offset + sizeof(const char *)) {
        const char *text = kept.text.empty() ? nullptr : kept.text.c_str();
        std::memcpy(kept.entry.data() + record_extern_text_offset, &text, sizeof text);
    }
    if (device) {
        r.pools[device].emplace(content, key);
        held.content = std::move(content);
    } else {
        open->second.own.push_back(key);
    }
    return key;
}

bool find_record_copy(uint64_t rsp, record_copy &out)
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.copies.find(rsp);
    if (it == r.copies.end())
        return false;
    out = it->second.copy;
    // The copy handed out points to its own text, not to the registry's.
    if (out.form == 3 && out.entry.size() >= record_extern_text_offset + sizeof(const char *)) {
        const char *text = out.text.empty() ? nullptr : out.text.c_str();
        std::memcpy(out.entry.data() + record_extern_text_offset, &text, sizeof text);
    }
    return true;
}

bool hold_record_copy(uint64_t rsp)
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.copies.find(rsp);
    if (it == r.copies.end())
        return false;
    ++it->second.holds;
    return true;
}

bool release_record_copy(uint64_t rsp)
{
    auto &r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    const auto it = r.copies.find(rsp);
    if (it == r.copies.end() || it->second.holds == 0)
        return false;
    if (--it->second.holds == 0 && !it->second.kept)
        r.copies.erase(it);
    return true;
}

// ---- detail_info ----

detail_info::detail_info(const std::string &identity, int port, uint32_t channel)
    : ip_or_id_(identity.substr(0, record_info::identity_max)), port_(port), channel_(channel)
{
    build_keys();
}

void detail_info::build_keys()
{
    for (int form = 0; form < record_form_count; ++form) {
        const size_t entry = kFormSizes[form];
        auto &key = keys_[form];
        key.assign(entry + kIdentityBytes + 8, 0);
        std::memcpy(key.data() + entry, ip_or_id_.data(), std::min(ip_or_id_.size(), kIdentityBytes - 1));
        write_u32(key.data() + entry + kIdentityBytes, channel_);
        write_u32(key.data() + entry + kIdentityBytes + 4, uint32_t(port_));
    }
}

void detail_info::reset_locked(bool clearIdentity)
{
    for (int form = 0; form < record_form_count; ++form) {
        maps_[form].clear();
        std::vector<uint8_t>().swap(entries_[form]);
    }
    texts_.clear();
    count_ = 0;
    if (clearIdentity) {
        ip_or_id_.clear();
        port_ = 0;
        channel_ = 0;
        build_keys();
    }
}

void detail_info::reset(bool clearIdentity)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reset_locked(clearIdentity);
}

void detail_info::set_identity(const std::string &identity, int port, uint32_t channel)
{
    std::lock_guard<std::mutex> lock(mutex_);
    reset_locked(false);
    ip_or_id_ = identity.substr(0, record_info::identity_max);
    port_ = port;
    channel_ = channel;
    build_keys();
}

bool detail_info::store(int form, const void *entries, int count, uint32_t streamType, std::vector<uint32_t> &indexes)
{
    const size_t size = record_form_size(form);
    if (!size || !entries || count <= 0)
        return false;
    const auto *in = static_cast<const uint8_t *>(entries);
    const size_t stride = read_u32(in);
    if (stride == 0)
        return false;

    std::lock_guard<std::mutex> lock(mutex_);
    reset_locked(false);
    auto &stored = entries_[form];
    try {
        stored.assign(size * size_t(count), 0);
    } catch (const std::bad_alloc &) {
        return false;
    }
    if (stride == size) {
        std::memcpy(stored.data(), in, size * size_t(count));
        if (form == record_form_extern) {
            for (int i = 0; i < count; ++i) {
                uint8_t *slot = stored.data() + size * size_t(i);
                const char *text = nullptr;
                std::memcpy(&text, slot + record_extern_text_offset, sizeof text);
                if (text) {
                    texts_.emplace_back(text);
                    text = texts_.back().c_str();
                    std::memcpy(slot + record_extern_text_offset, &text, sizeof text);
                }
            }
        }
    } else {
        const size_t n = std::min(size, stride);
        for (int i = 0; i < count; ++i) {
            uint8_t *slot = stored.data() + size * size_t(i);
            std::memcpy(slot, in + stride * size_t(i), n);
            write_u32(slot, uint32_t(size));
            if (form == record_form_extern) {
                const char *none = nullptr;
                std::memcpy(slot + record_extern_text_offset, &none, sizeof none);
            }
        }
    }
    auto &key = keys_[form];
    for (int i = 0; i < count; ++i) {
        const uint8_t *slot = stored.data() + size * size_t(i);
        std::memcpy(key.data(), slot, size);
        const uint32_t index = murmur3_x86_32(key.data(), key.size(), record_index_seed);
        maps_[form].emplace(index, slot);
        indexes.push_back(index);
    }
    count_ = uint32_t(count);
    streamType_ = streamType;
    return true;
}

bool detail_info::find(int form, uint32_t index, std::vector<uint8_t> &entry) const
{
    const size_t size = record_form_size(form);
    if (!size)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = maps_[form].find(index);
    if (it == maps_[form].end())
        return false;
    entry.assign(it->second, it->second + size);
    return true;
}

std::string detail_info::identity() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ip_or_id_;
}

int detail_info::port() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
}

uint32_t detail_info::channel() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return channel_;
}

uint32_t detail_info::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
}

uint32_t detail_info::stream_type() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return streamType_;
}

// ---- record_info ----

record_info::record_info() = default;

record_info::~record_info()
{
    for (auto *&slot : slots_) {
        delete slot;
        slot = nullptr;
    }
}

void record_info::set_identity(const std::string &identity, int port)
{
    std::lock_guard<std::mutex> lock(mutex_);
    identity_ = identity.substr(0, identity_max);
    port_ = port;
    for (uint32_t ch = 0; ch < channel_slots; ++ch)
        if (slots_[ch])
            slots_[ch]->set_identity(identity_, port_, ch);
}

void record_info::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto *slot : slots_)
        if (slot)
            slot->reset(true);
    identity_.clear();
    port_ = 0;
}

detail_info *record_info::get(uint32_t channel)
{
    if (channel >= channel_slots)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    return slots_[channel];
}

detail_info *record_info::get_or_create(uint32_t channel)
{
    if (channel >= channel_slots)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    auto *&slot = slots_[channel];
    if (!slot) {
        slot = new (std::nothrow) detail_info(identity_, port_, channel);
    } else if (slot->channel() != channel || slot->identity() != identity_ || slot->port() != port_) {
        // Emptied by a logout: take the identity of the current login.
        slot->set_identity(identity_, port_, channel);
    }
    return slot;
}

std::string record_info::identity() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return identity_;
}

int record_info::port() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return port_;
}
