#include "EPlatform.h"

#include "page_rows.h"

namespace platform_rows {

using namespace kvparam;

const field rows[] = {
    text("device_name", 4, 128),
    text("passwd", 164, 64),
    text("device_id", 228, 32),
    text("channel_id", 260, 2048),
    items("platform_ip", 2308, kind::u8, 4),
    text("platform_id", 2324, 32),
    text("scenes_id", 2356, 32),
    scalar("sip_port", 2388, kind::i32),
    scalar("rtsp_port", 2392, kind::i32),
    scalar("expire", 2396, kind::u8),
    scalar("remotePort", 2398, kind::u16),
};

page_spec spec()
{
    page_spec s = structure_page_spec(form::head_list, EPlatform::message, EPlatform::structure_size, rows);
    s.size = size_word::kept;
    return s;
}

} // namespace platform_rows

EPlatform::EPlatform() : held_head_page(platform_rows::spec()) {}
