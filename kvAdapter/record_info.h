#pragma once
// Record index of one device or one search session: per channel, the entries
// of the last day search, looked up by their 32-bit index.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// Copy of one recording that a day search reported, named by its "rsp"
// number in the search result; a download by file takes it back.
struct record_copy {
    uint32_t channel = 0;
    uint32_t streamType = 0;
    uint32_t form = 0;                 // 1 old, 2 new, 3 extern entry form
    std::vector<uint8_t> entry;        // the entry as delivered (56, 76 or 84 bytes)
    std::string text;                  // extern form: its record type JSON text
};
// Looks a copy up by its number; false for a number the wrapper never gave
// out (or whose copy was released). Numbers are never reused.
bool find_record_copy(uint64_t rsp, record_copy &out);

// A copy lives while something names it: the device it was searched on, or
// a download queued or running that holds it. A number a search reported
// stays valid until the device logs out (or is destroyed), whatever searches
// of that device and channel follow, because another page may still show
// the list that carries it and queue a download from it. A later search that
// reports the same recording gets the same number, so a device keeps one
// copy per recording it reported, however often it is searched. A copy that
// a download holds outlives the logout until its last hold is released.
//
// A new set for a starting search of the device; its number is never 0. A
// search without a device (null) keeps its copies only until it ends.
uint64_t open_record_copies(const void *device = nullptr);
// Keeps a copy for an open set and returns its number (never 0); 0, keeping
// nothing, when the set is not open. In the extern form the entry's text
// pointer in the kept copy points to the copy's own text (null when the text
// is empty).
uint64_t add_record_copy(record_copy copy, uint64_t set);
// The search of the set ended: later reports of it keep nothing; copies of
// a search without device go now.
void close_record_copies(uint64_t set);
// Logout or end of the device: every copy it kept is released.
void release_record_copies_of(const void *device);
// A download that names the copy holds it (holds count); false for a number
// that names no copy.
bool hold_record_copy(uint64_t rsp);
// Lets one hold go; the copy goes with its last hold once its set is gone.
// False when the copy is unknown or not held.
bool release_record_copy(uint64_t rsp);
// Copies held now (for tests and statistics).
size_t record_copy_count();

// Result forms of a day search and their entry sizes.
enum record_form : int {
    record_form_old = 0,     // 56-byte entries
    record_form_new = 1,     // 76-byte entries
    record_form_extern = 2,  // 84-byte entries with a pointer to a JSON text
};
constexpr int record_form_count = 3;
size_t record_form_size(int form);
// Offset of the text pointer in an extern entry.
constexpr size_t record_extern_text_offset = 76;

// MurmurHash3, x86 variant with a 32-bit result.
uint32_t murmur3_x86_32(const void *data, size_t length, uint32_t seed);
// Seed of the record index: the bytes "KvFm" read as a little-endian number.
constexpr uint32_t record_index_seed = 0x6d46764bu;

// One channel of a record index.
class detail_info {
public:
    detail_info(const std::string &identity, int port, uint32_t channel);
    detail_info(const detail_info &) = delete;
    detail_info &operator=(const detail_info &) = delete;

    // Replaces the last result by `count` entries of the form (stride: the
    // first entry's size member) and appends each entry's index to `indexes`.
    // False when the entries cannot be stored.
    bool store(int form, const void *entries, int count, uint32_t streamType, std::vector<uint32_t> &indexes);
    // Copies the stored entry of the index into `entry`; false when unknown.
    bool find(int form, uint32_t index, std::vector<uint8_t> &entry) const;
    // Empties the stored result; with clearIdentity also identity, port and channel.
    void reset(bool clearIdentity);
    // A new identity (after a new login): key blocks are rebuilt, the result emptied.
    void set_identity(const std::string &identity, int port, uint32_t channel);

    std::string identity() const;
    int port() const;
    uint32_t channel() const;
    uint32_t count() const;
    uint32_t stream_type() const;

private:
    void build_keys();
    void reset_locked(bool clearIdentity);

    std::string ip_or_id_;
    int port_ = 0;
    uint32_t channel_ = 0;
    uint32_t count_ = 0;
    uint32_t streamType_ = 0;
    mutable std::mutex mutex_;
    std::map<uint32_t, const uint8_t *> maps_[record_form_count];
    std::vector<uint8_t> entries_[record_form_count];
    std::deque<std::string> texts_;   // deque: stored entries point into it
    std::vector<uint8_t> keys_[record_form_count];
};

class record_info {
public:
    static constexpr uint32_t channel_slots = 256;
    static constexpr size_t identity_max = 63;

    record_info();
    ~record_info();
    record_info(const record_info &) = delete;
    record_info &operator=(const record_info &) = delete;

    // Login sets the identity ("ip or id", at most 63 characters) and port.
    void set_identity(const std::string &identity, int port);
    // Logout: empties every slot and clears identity and port.
    void clear();

    // The channel's detail, null when the slot is empty or channel above 255.
    detail_info *get(uint32_t channel);
    // The channel's detail, created with this index's identity and port when
    // the slot is empty; null for a channel above 255.
    detail_info *get_or_create(uint32_t channel);

    std::string identity() const;
    int port() const;

private:
    mutable std::mutex mutex_;
    detail_info *slots_[channel_slots] = {};
    std::string identity_;
    int port_ = 0;
};
