#include "page_rows.h"

#include "CKvDevice.h"

namespace kvparam {

namespace {
constexpr int type_shift = 40;
constexpr uint64_t type_mask = 0xF;
constexpr int ui_reported_for_52 = 50;
constexpr int ui_52 = 52;
constexpr uint16_t week_days = 7;
constexpr uint16_t slot_bytes_day = 48;
constexpr uint16_t slot_words_day = 192;
} // namespace

int device_type_code(const CKvDevice *device)
{
    return device ? int((device->login_facts().dev_type >> type_shift) & type_mask) : 0;
}

int ui_type(const CKvDevice *device)
{
    if (!device)
        return 0;
    const kv_login_facts f = device->login_facts();
    return f.UI52Type && f.UiType == ui_reported_for_52 ? ui_52 : f.UiType;
}

day_plane byte_plane(const char *key, uint32_t offset, uint8_t bit, bool rebuild)
{
    day_plane p;
    p.key = key;
    p.offset = offset;
    p.slot_width = 1;
    p.day_stride = slot_bytes_day;
    p.days = week_days;
    p.bit = bit;
    p.rebuild = rebuild;
    return p;
}

day_plane word_plane(const char *key, uint32_t offset, uint8_t bit, bool rebuild)
{
    day_plane p = byte_plane(key, offset, bit, rebuild);
    p.slot_width = 4;
    p.day_stride = slot_words_day;
    return p;
}

void render_record(const std::vector<field> &rows, const uint8_t *record, std::size_t size, const context &ctx,
                   Json::Value &obj)
{
    render(rows.data(), rows.size(), record, size, ctx, obj);
}

} // namespace kvparam
