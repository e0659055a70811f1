#pragma once
// The parameter store of a simulated device: per message a head structure and
// records for current (main 211) and default (main 217) values, filled from
// small JSON fixtures of sparse typed bytes or by the test. A query gets the
// records its channel mask selects; a set (main 216) replaces the store and
// its raw payload is logged. Faults per message: busy (ack 50), silence,
// malformed reply, short records, surplus records. The cameras the device
// finds (temporary parameter 310) answer a request that carries the login's
// user key, one record after the other; another key is refused (ack 50).
//
// Fixture:
//   {"message": 516, "record_size": 440, "head_size": 0,
//    "current": [ [{"at": 8, "u8": 5}, {"at": 12, "u32": 4294967295}], ... ],
//    "default": [ ... ]}
// Each record is a list of typed bytes at offsets: "u8", "u16", "u32", "i8",
// "i16", "i32" (numbers), "hex" (a byte string), "text" (bytes of a string);
// everything else is zero and the first u32 is the record size unless a byte
// list sets it. "head" (a list of typed bytes) gives the head structure.
// "per_channel": true makes the lists one record per channel of the device
// the fixture is loaded for (the last record listed stands for the channels
// after it). "channel_word_at": N says that a set of one record whose u32
// at N names a channel (bit c for channels below 32, 0xFFFF0000 + c above)
// replaces that channel's record only, as a device keeps its other channels.
// "keeps_records": true says that a set without records changes the head
// alone (a recorder's disk settings leave its disks as they are).
// "restore_flag_at": N says that such a one-channel set with a non-zero byte
// at N restores that channel's default record instead of storing the set
// (a recorder's "restore the defaults" of its colour settings).
#include "DeviceSim.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devsim {

class ParamStore {
public:
    enum class Fault {
        None,
        Busy,       // ack 50 (no right)
        Silence,    // never answers
        Malformed,  // a reply whose length word claims more than it carries
        Short,      // records of half their size
        Surplus,    // every record, whatever the mask asks
    };

    using Record = std::vector<std::uint8_t>;

    // Answers mains 211, 217 and 216 of sim from now on.
    explicit ParamStore(DeviceSim &sim);

    // Loads a fixture text; false (with the reason) when it is not one.
    // `channels`: the device's channels, for fixtures of one record per
    // channel (0: as many records as the fixture lists).
    bool load(const std::string &fixture, std::string *error = nullptr, std::uint32_t channels = 0);
    bool load_file(const std::string &path, std::string *error = nullptr, std::uint32_t channels = 0);

    void set_records(std::uint32_t message, std::vector<Record> current, std::vector<Record> defaults = {});
    void set_head(std::uint32_t message, Record head);
    void set_fault(std::uint32_t message, Fault fault);
    // Sets of one record of `message` name their channel by the u32 at
    // `offset` (see "channel_word_at").
    void set_channel_word(std::uint32_t message, std::uint32_t offset);
    // One-channel sets of `message` with a non-zero byte at `offset` restore
    // the channel's default record (see "restore_flag_at").
    void set_restore_flag(std::uint32_t message, std::uint32_t offset);
    // Found cameras (408-byte records) and the user key a search must carry.
    void set_found(std::vector<Record> found, std::uint32_t user_key);
    // Called with the message's records after every set the store accepted
    // (on the simulator's thread; null removes it, waiting for a call that runs).
    using SetObserver = std::function<void(const std::vector<Record> &current)>;
    void on_set(std::uint32_t message, SetObserver observer);

    std::vector<Record> records(std::uint32_t message) const;
    Record head(std::uint32_t message) const;
    // Raw payloads of the sets of a message, in arrival order.
    std::vector<std::vector<std::uint8_t>> sets(std::uint32_t message) const;
    // Queries of a message (current or default) so far.
    int queries(std::uint32_t message) const;

    // A record of `size` bytes from a list of typed bytes (fixture form).
    static bool typed_record(const std::string &json_list, std::uint32_t size, Record &out,
                             std::string *error = nullptr);

private:
    struct Message {
        std::vector<Record> current;
        std::vector<Record> defaults;
        Record head;
        Fault fault = Fault::None;
        std::uint32_t channel_word_at = 0; // 0: a set replaces every record
        bool keeps_records = false;        // a set without records leaves them
        std::uint32_t restore_flag_at = 0; // 0: no set restores the defaults
        std::vector<std::vector<std::uint8_t>> sets;
        int queries = 0;
    };
    Action query(const Received &msg, bool defaults);
    Action set(const Received &msg);
    // The set itself, under the store's lock; `accepted` when it changed the store.
    Action store(const Received &msg, bool &accepted, std::vector<Record> &current);
    Action search(const Received &msg);

    DeviceSim &sim_;
    mutable std::mutex mutex_;
    std::map<std::uint32_t, Message> messages_;
    std::vector<Record> found_;
    std::uint32_t user_key_ = 0;
    // Held while an observer runs, so that removing one waits for it.
    std::mutex observer_mutex_;
    std::map<std::uint32_t, SetObserver> observers_;
};

// Splits a set payload (u32 total, head, u32 list length, per record u32
// length and record) into its head and records; false when it does not add up.
bool split_set_payload(const std::vector<std::uint8_t> &payload, std::vector<std::uint8_t> &head,
                       std::vector<std::vector<std::uint8_t>> &records);

} // namespace devsim
