#include "param_page.h"

#include "CKvDevice.h"
#include "KvNetApi.h"

#include <algorithm>
#include <cstring>

namespace kvparam {

namespace {

constexpr uint32_t default_values_code = 217;
constexpr uint32_t sdk_failed = 0;
constexpr uint32_t sdk_no_right = 2;
constexpr uint32_t one_channel_marker = 0xFFFF;
constexpr int channel_word_bits = 32;
constexpr int mask_words = max_channels / channel_word_bits;

KvNetChannelMask channel_mask(int only)
{
    KvNetChannelMask m{};
    m.length = sizeof m;
    for (int w = 0; w < mask_words; ++w)
        m.mask[w] = only < 0 ? 0xFFFFFFFFu : 0u;
    if (only >= 0)
        m.mask[only / channel_word_bits] = 1u << (only % channel_word_bits);
    return m;
}

// Callbacks run on the SDK's thread while the page waits inside the call.
void append_record(const void *record, void *user)
{
    auto *s = static_cast<device_state *>(user);
    const auto *p = static_cast<const uint8_t *>(record);
    s->records.insert(s->records.end(), p, p + s->record_size);
    ++s->count;
}

void copy_head(const void *head, void *user)
{
    auto *s = static_cast<device_state *>(user);
    const auto *p = static_cast<const uint8_t *>(head);
    std::memcpy(s->head.data(), p, s->head.size());
}

struct one_channel {
    device_state *state = nullptr;
    uint32_t word_offset = 0;
    int asked = 0;
    bool replaced_first = false;
};

void replace_record(const void *record, void *user)
{
    auto *o = static_cast<one_channel *>(user);
    device_state &s = *o->state;
    const auto *p = static_cast<const uint8_t *>(record);
    auto put = [&](std::size_t c) {
        if (c < s.count)
            std::memcpy(s.records.data() + c * s.record_size, p, s.record_size);
    };
    if (!o->word_offset) {
        if (!o->replaced_first)
            put(std::size_t(o->asked));
        o->replaced_first = true;
        return;
    }
    const uint32_t word = get_u32(p + o->word_offset);
    // A channel from 32 on is named by the marker form; otherwise the word is
    // a mask and the record answers for every held item whose bit is set.
    // The 32 bits name items 0 to 31 only: items further on are never
    // overwritten by an answer meant for a channel below 32.
    if ((word >> 16) == one_channel_marker) {
        const int c = channel_of_word(word);
        if (c >= 0)
            put(std::size_t(c));
        return;
    }
    for (int i = 0; i < channel_word_bits; ++i)
        if ((word >> i) & 1u)
            put(std::size_t(i));
}

int save_result(int sdk)
{
    if (uint8_t(sdk) == sdk_failed)
        return save_failed;
    return uint8_t(sdk) == sdk_no_right ? save_no_right : save_done;
}

} // namespace

int channel_of_word(uint32_t word)
{
    if ((word >> 16) == one_channel_marker) {
        const int c = int(word & 0xFFFF);
        return c < max_channels ? c : -1;
    }
    if (word == 0 || (word & (word - 1)) != 0)
        return -1;
    int c = 0;
    while (!(word & 1u)) {
        word >>= 1;
        ++c;
    }
    return c;
}

param_page::param_page(const page_spec &spec) : spec_(spec) {}

param_page::~param_page() = default;

void param_page::forget(const CKvDevice *device)
{
    for (auto it = states_.begin(); it != states_.end();)
        it = it->first.first == device ? states_.erase(it) : std::next(it);
}

device_state &param_page::state(int slot)
{
    std::unique_ptr<device_state> &s = states_[{m_device, slot}];
    if (!s) {
        s = std::make_unique<device_state>();
        s->record_size = spec_.record_size;
        s->head.assign(spec_.head_size, 0);
    }
    return *s;
}

const device_state *param_page::held() const
{
    auto it = states_.find({m_device, 0});
    return it == states_.end() ? nullptr : it->second.get();
}

context param_page::make_context() const
{
    context ctx;
    ctx.device = m_device;
    if (m_device)
        ctx.alarm_out_count = m_device->login_facts().AlarmOutNum;
    return ctx;
}

uint32_t param_page::message_now() const { return spec_.message; }

std::size_t param_page::shown(const device_state &s) const { return s.count; }

void param_page::render_extra(const uint8_t *, int, Json::Value &) {}

bool param_page::store_extra(const Json::Value &, uint8_t *, int) { return true; }

std::vector<uint8_t> param_page::condition_structure() { return {}; }

void param_page::StructToJson(int i)
{
    m_json = Json::Value();
    const device_state *s = held();
    if (!s || i < 0 || std::size_t(i) >= s->count)
        return;
    const uint8_t *record = s->records.data() + std::size_t(i) * s->record_size;
    m_json = Json::Value(Json::objectValue);
    if (spec_.index == index_key::ch)
        m_json["ch"] = i;
    else if (spec_.index == index_key::chn)
        m_json["chn"] = i;
    const context ctx = make_context();
    render(spec_.fields, spec_.field_count, record, s->record_size, ctx, m_json);
    for (std::size_t k = 0; k < spec_.plane_count; ++k)
        if (spec_.planes[k].offset + plane_span(spec_.planes[k]) <= s->record_size)
            render_plane(spec_.planes[k], record, m_json);
    render_extra(record, i, m_json);
}

std::string param_page::render_records(device_state &s)
{
    Json::Value list(Json::arrayValue);
    const std::size_t n = std::min(shown(s), s.count);
    for (std::size_t i = 0; i < n; ++i) {
        StructToJson(int(i));
        list.append(m_json);
    }
    if (spec_.shape != form::head_list || !spec_.list_key)
        return write(list);
    Json::Value obj(Json::objectValue);
    render(spec_.head_fields, spec_.head_field_count, s.head.data(), s.head.size(), make_context(), obj);
    obj[spec_.list_key] = std::move(list);
    return write(obj);
}

std::string param_page::QueryAll(bool dflt)
{
    if (!m_device || (dflt && !spec_.defaults && !spec_.defaults_current))
        return param_answer_err;
    if (dflt && spec_.defaults_current)
        dflt = false;
    device_state &s = state();
    if (spec_.shape == form::single)
        return query_single(dflt, s);
    const int r = fetch(s, dflt, message_now(), spec_.record_size);
    const std::string refused = refusal(r, dflt);
    if (!refused.empty())
        return refused;
    return render_records(s);
}

int param_page::fetch(device_state &s, bool dflt, uint32_t message, uint32_t record_size)
{
    s.records.clear(); // the capacity stays
    s.count = 0;
    s.record_size = record_size;
    std::fill(s.head.begin(), s.head.end(), 0);

    const KvNetChannelMask mask = channel_mask(-1);
    std::vector<uint8_t> own;
    KvNetQueryParamParam q{};
    q.message = message;
    if (spec_.cond == condition::channel_mask) {
        q.channels = &mask;
    } else if (spec_.cond == condition::own_structure) {
        own = condition_structure();
        if (own.size() < 4 || get_u32(own.data()) != own.size())
            return int(sdk_failed);
        q.channels = reinterpret_cast<const KvNetChannelMask *>(own.data());
    }
    if (!s.head.empty()) {
        q.single_size = uint32_t(s.head.size());
        q.single_callback = copy_head;
    }
    if (record_size) {
        q.list_item_size = record_size;
        q.list_callback = append_record;
    }
    q.user = &s;
    void *handle = m_device->login_handle();
    const int r = dflt ? KvNetQueryDefaultParam(handle, &q, default_values_code) : KvNetQueryParam(handle, &q);
    return uint8_t(r);
}

std::string param_page::refusal(int sdk, bool dflt) const
{
    if (uint8_t(sdk) == sdk_failed)
        return param_answer_err;
    if (uint8_t(sdk) == sdk_no_right && (dflt ? spec_.no_right_defaults : spec_.no_right))
        return param_answer_no_right;
    return std::string();
}

bool param_page::parse_save(const std::string &text, Json::Value &root)
{
    return text != "null" && parse(text, root);
}

std::string param_page::query_single(bool dflt, device_state &s)
{
    std::fill(s.head.begin(), s.head.end(), 0);
    if (s.head.size() < 4)
        return param_answer_err;
    put_u32(s.head.data(), uint32_t(s.head.size()));
    KvNetQueryParamParamEx q{};
    q.message = message_now();
    q.single = s.head.data();
    q.single_size = uint32_t(s.head.size());
    void *handle = m_device->login_handle();
    const int r = dflt ? KvNetQueryDefaultParamEx(handle, &q, default_values_code) : KvNetQueryParamEx(handle, &q);
    if (uint8_t(r) == sdk_failed)
        return param_answer_err;
    m_json = Json::Value(Json::objectValue);
    render(spec_.head_fields, spec_.head_field_count, s.head.data(), s.head.size(), make_context(), m_json);
    render_extra(s.head.data(), -1, m_json);
    return write(m_json);
}

std::string param_page::query_one(int ch)
{
    if (!m_device || ch < 0 || ch >= max_channels || spec_.shape == form::single)
        return param_answer_err;
    device_state &s = state();
    if (std::size_t(ch) >= s.count)
        return param_answer_err; // the channel's record was never delivered
    const KvNetChannelMask mask = channel_mask(ch);
    one_channel o;
    o.state = &s;
    o.word_offset = spec_.channel_word;
    o.asked = ch;
    KvNetQueryParamParam q{};
    q.message = message_now();
    q.channels = &mask;
    q.list_item_size = s.record_size;
    q.list_callback = replace_record;
    q.user = &o;
    const std::string refused = refusal(KvNetQueryParam(m_device->login_handle(), &q), false);
    if (!refused.empty())
        return refused;
    StructToJson(ch);
    return write(m_json);
}

int param_page::send(device_state &s, uint32_t message, const std::vector<uint8_t> &head,
                     const std::vector<uint8_t> &records)
{
    const int r = send_items(message, head, records.data(), s.count);
    // The edits stay whatever the device answered; the next query replaces them.
    s.records = records;
    if (!head.empty())
        s.head = head;
    return r;
}

int param_page::send_items(uint32_t message, const std::vector<uint8_t> &head, const uint8_t *items,
                           std::size_t count)
{
    KvNetSetParamParam p{};
    p.message = message;
    p.single = head.empty() ? nullptr : head.data();
    p.items = count ? items : nullptr;
    p.item_count = uint32_t(count);
    return save_result(KvNetSetParam(m_device->login_handle(), &p));
}

int param_page::save_single(const Json::Value &root, device_state &s)
{
    if (!root.isObject() || s.head.size() < 4)
        return save_failed;
    std::vector<uint8_t> head = s.head;
    const context ctx = make_context();
    if (!store(spec_.head_fields, spec_.head_field_count, root, head.data(), head.size(), ctx) ||
        !store_extra(root, head.data(), -1))
        return save_failed;
    if (spec_.size == size_word::set)
        put_u32(head.data(), uint32_t(head.size()));
    return send(s, message_now(), head, s.records);
}

int param_page::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !parse_save(text, root))
        return save_failed;
    device_state &s = state();
    if (spec_.shape == form::single)
        return save_single(root, s);

    std::vector<uint8_t> head;
    const Json::Value *list = &root;
    if (spec_.shape == form::head_list && spec_.list_key) {
        if (!root.isObject())
            return save_failed;
        head = s.head;
        if (!store(spec_.head_fields, spec_.head_field_count, root, head.data(), head.size(), make_context()))
            return save_failed;
        if (spec_.size == size_word::set && head.size() >= 4)
            put_u32(head.data(), uint32_t(head.size()));
        list = &root[spec_.list_key];
        if (list->isNull())
            list = &root; // no list key: the records stay as they are
    } else if (spec_.shape == form::head_list) {
        head = s.head;
    }
    if (!list->isArray() && !(spec_.shape == form::head_list && list == &root))
        return save_failed;
    std::vector<uint8_t> records;
    if (!edit_records(list->isArray() ? *list : Json::Value(Json::arrayValue), s, records))
        return save_failed;
    return send(s, message_now(), head, records);
}

bool param_page::edit_records(const Json::Value &list, const device_state &s, std::vector<uint8_t> &records)
{
    if (!list.isArray())
        return false;
    // Edits go into a copy: a refused value leaves the held records untouched.
    records = s.records;
    const context ctx = make_context();
    const std::size_t n = std::min<std::size_t>(list.size(), std::min(shown(s), s.count));
    for (std::size_t j = 0; j < n; ++j) {
        const Json::Value &elem = list[Json::ArrayIndex(j)];
        if (!elem.isObject())
            return false;
        uint8_t *record = records.data() + j * s.record_size;
        if (!store(spec_.fields, spec_.field_count, elem, record, s.record_size, ctx))
            return false;
        for (std::size_t k = 0; k < spec_.plane_count; ++k) {
            const day_plane &pl = spec_.planes[k];
            if (pl.offset + plane_span(pl) <= s.record_size && !store_plane(pl, elem, record))
                return false;
        }
        if (!store_extra(elem, record, int(j)))
            return false;
        if (spec_.size == size_word::set)
            put_u32(record, s.record_size);
    }
    return true;
}

} // namespace kvparam
