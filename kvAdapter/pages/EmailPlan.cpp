#include "EmailPlan.h"

#include "page_rows.h"

namespace email_plan_rows {

using namespace kvparam;

constexpr uint32_t item_slots = 8;
constexpr uint32_t event_slots = 4;

day_plane kind_plane(const char *key, const char *prefix, uint8_t bit)
{
    day_plane p = byte_plane(key, item_slots, bit, bit == 0); // Motion rewrites each slot byte
    p.prefix = prefix;
    return p;
}

// In the order of the save: Motion first.
const day_plane trigger_kinds[] = {
    kind_plane("Motion", nullptr, 0),     kind_plane("Alarm", nullptr, 1),     kind_plane("QIVEvent", "Event", 2),
    kind_plane("Intelli", nullptr, 3),    kind_plane("QIVAlarm1", "Alarm", 4), kind_plane("QIVAlarm3", "Alarm", 6),
    kind_plane("Pir", nullptr, 5),
};

// Shown from the bit of "Pir", never saved.
const day_plane second_alarm = kind_plane("QIVAlarm2", "Alarm", 5);

const day_plane event_plane = byte_plane("Event", event_slots, 0, true);

page_spec email_spec()
{
    page_spec s;
    s.message = EmailPlan::message;
    s.shape = form::head_list;
    s.head_size = EmailPlan::structure_size;
    s.record_size = EmailPlan::record_size;
    s.planes = trigger_kinds;
    s.plane_count = count_of(trigger_kinds);
    s.list_key = nullptr;
    return s;
}

} // namespace email_plan_rows

using namespace kvparam;

EmailPlan::EmailPlan() : param_page(email_plan_rows::email_spec()) {}

void EmailPlan::render_extra(const uint8_t *record, int, Json::Value &obj)
{
    render_plane(email_plan_rows::second_alarm, record, obj);
    if (const device_state *s = held())
        render_plane(email_plan_rows::event_plane, s->head.data(), obj);
}

int EmailPlan::SaveAll(std::string text)
{
    Json::Value root;
    if (!m_device || !kvparam::parse_list(text, root))
        return save_failed;
    device_state &s = state();
    std::vector<uint8_t> edited;
    if (!edit_records(root, s, edited))
        return save_failed;
    std::vector<uint8_t> head = s.head;
    if (!store_plane(email_plan_rows::event_plane, root.empty() ? Json::Value() : root[0], head.data()))
        return save_failed;
    put_u32(head.data(), structure_size);
    return send(s, message, head, edited);
}
