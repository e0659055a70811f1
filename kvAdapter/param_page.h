#pragma once
// Drivers of the parameter pages: a page is a table of fields (param_fields.h)
// plus the little logic it needs, run by one of three drivers: a list of
// records (one per channel, user, schedule ...), a single structure, or a head
// structure with a list. Flavour flags cover how the pages differ; virtual
// hooks take what rows cannot say.
//
// State is kept per device: the records a query delivered belong to that
// device, a save edits and sends only that device's records, a device that
// never queried the page meets a fresh page, and a device's state is dropped
// when it logs out or is destroyed.
#include "CParamBase.h"
#include "param_fields.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kvparam {

enum class form : uint8_t {
    list = 1,       // records through the record callback
    single,         // one structure written in place (the Ex calls)
    head_list,      // a head structure through the head callback, then records
};

// What the query sends as its condition structure.
enum class condition : uint8_t {
    channel_mask = 1,   // the 36-byte channel mask block
    none,               // no condition
    own_structure,      // built by the page's condition() hook
};

// Key of the record index in each record object.
enum class index_key : uint8_t {
    ch = 1,
    chn,
    none,
};

// The size word of a saved record or structure.
enum class size_word : uint8_t {
    set = 1,    // the structure's size
    kept,       // as the device delivered it
};

struct page_spec {
    uint32_t message = 0;               // device message of query and save
    form shape = form::list;
    uint32_t record_size = 0;           // list record (list, head_list)
    uint32_t head_size = 0;             // head or single structure
    const field *fields = nullptr;      // per record
    std::size_t field_count = 0;
    const day_plane *planes = nullptr;  // per record
    std::size_t plane_count = 0;
    const field *head_fields = nullptr; // head or single structure
    std::size_t head_field_count = 0;
    const char *list_key = "list";      // head_list: key of the record array (null: the
                                        // answer and the save are the array alone)
    // Flavour flags.
    bool defaults = true;               // QueryAll(true) asks the default values (217)
    bool defaults_current = false;      // QueryAll(true) asks the current values
    bool no_right = true;               // current values refused for rights: "no_right"
    bool no_right_defaults = false;     // default values refused for rights: "no_right"
    condition cond = condition::channel_mask;
    index_key index = index_key::ch;
    size_word size = size_word::set;
    // Offset of a record's channel word (a one-channel query replaces the
    // record the word names); 0: the first delivered record replaces the
    // asked channel's record.
    uint32_t channel_word = 0;
};

// Channel mask words and the decoding of a record's channel word.
constexpr int max_channels = 256;
// The channel a record's word names: 1 << c for c < 32, or 0xFFFF in the
// high half and c in the low half; -1 when the word names no single channel.
int channel_of_word(uint32_t word);

// What a page keeps for one device.
struct device_state {
    std::vector<uint8_t> records;   // count * record_size bytes
    std::size_t count = 0;
    std::vector<uint8_t> head;      // head or single structure
    uint32_t record_size = 0;
};

class param_page : public CParamBase {
public:
    explicit param_page(const page_spec &spec);
    ~param_page() override;

    std::string QueryAll(bool dflt) override;
    int SaveAll(std::string text) override;
    void forget(const CKvDevice *device) override;

    // Fills the working value with the object of record i of the current
    // device (null when the device holds no record i).
    void StructToJson(int i);

    const page_spec &spec() const { return spec_; }
    // The current device's records (null when it has none): for tests.
    const device_state *held() const;

protected:
    // One-channel refresh for pages that serve QueryOne.
    std::string query_one(int ch);

    // Pieces of the drivers for pages whose form the drivers do not cover.
    // Empties s and queries `message` (current or default values) with
    // records of record_size (and the head of s, when it has one) into it;
    // the SDK result (0 failed, 2 no right), 0 when the condition is bad.
    int fetch(device_state &s, bool dflt, uint32_t message, uint32_t record_size);
    // "err" or "no_right" for a refused query per the page's flags, else "".
    std::string refusal(int sdk, bool dflt) const;
    // Sends head (none when empty) and the records (s.count of them) as
    // `message`, keeps them as the device's, and maps the result to 0, 1, 2.
    int send(device_state &s, uint32_t message, const std::vector<uint8_t> &head,
             const std::vector<uint8_t> &records);
    // Writes the elements of list (an array) into a copy of the held records
    // (at most shown(s) of them), as SaveAll does; false refuses the save.
    bool edit_records(const Json::Value &list, const device_state &s, std::vector<uint8_t> &records);
    // Sends head (none when empty) and `count` records lying one after the
    // other as `message`; the result mapped to 0, 1, 2.
    int send_items(uint32_t message, const std::vector<uint8_t> &head, const uint8_t *items, std::size_t count);
    // A save text: false for "null" and for a text that does not parse.
    static bool parse_save(const std::string &text, Json::Value &root);

    // Hooks.
    // Extra keys of record i (after the rows).
    virtual void render_extra(const uint8_t *record, int i, Json::Value &obj);
    // Extra writes of element j into record (a copy of the held record);
    // false refuses the save.
    virtual bool store_extra(const Json::Value &elem, uint8_t *record, int j);
    // The condition structure of condition::own_structure (first u32 its size).
    virtual std::vector<uint8_t> condition_structure();
    // What rows that depend on the device see.
    virtual context make_context() const;
    // The message of this call (pages whose message depends on the device).
    virtual uint32_t message_now() const;
    // Records shown and saved (the delivered ones unless the page says less).
    virtual std::size_t shown(const device_state &s) const;

    // The device's state; pages with more than one list use more slots.
    device_state &state(int slot = 0);

private:
    std::string render_records(device_state &s);
    std::string query_single(bool dflt, device_state &s);
    int save_single(const Json::Value &root, device_state &s);

    page_spec spec_;
    std::map<std::pair<const CKvDevice *, int>, std::unique_ptr<device_state>> states_;
};

// Results of the save slots.
constexpr int save_failed = 0;
constexpr int save_done = 1;
constexpr int save_no_right = 2;

} // namespace kvparam
