#include "SchedulePages.h"

namespace schedule_rows {

using namespace kvparam;

constexpr uint32_t slots_at = 8;

day_plane ptz_task(const char *key, uint8_t task)
{
    day_plane p = word_plane(key, slots_at, task, task == 0); // the first task rebuilds the word
    p.prefix = "PTZ";
    return p;
}

const day_plane ptz_planes[] = {
    ptz_task("PTZ0", 0), ptz_task("PTZ1", 1), ptz_task("PTZ2", 2), ptz_task("PTZ3", 3),
    ptz_task("PTZ4", 4), ptz_task("PTZ5", 5), ptz_task("PTZ6", 6), ptz_task("PTZ7", 7),
};

const field ptz_rows[] = {
    scalar("Recovertime", 1544, kind::u32),
    scalar("CruiseSwhich", 1548, kind::u8),
};

const day_plane ftp_planes[] = {
    byte_plane("Normal", slots_at, 0),  byte_plane("Motion", slots_at, 1),
    byte_plane("Alarm", slots_at, 2),   byte_plane("Pir", slots_at, 3),
    byte_plane("Intelligent", slots_at, 4),
};

const field ftp_rows[] = {
    scalar("PageBit", 392, kind::u8, save::never),
};

template <std::size_t F, std::size_t P>
page_spec list_spec(uint32_t message, uint32_t size, const field (&rows)[F], const day_plane (&planes)[P])
{
    page_spec s;
    s.message = message;
    s.record_size = size;
    s.fields = rows;
    s.field_count = F;
    s.planes = planes;
    s.plane_count = P;
    return s;
}

} // namespace schedule_rows

namespace schedules = schedule_rows;

PtzSchedule::PtzSchedule()
    : param_page(schedules::list_spec(message, record_size, schedules::ptz_rows, schedules::ptz_planes))
{
}

FtpPlan::FtpPlan()
    : param_page(schedules::list_spec(message, record_size, schedules::ftp_rows, schedules::ftp_planes))
{
}
