#pragma once
// What the alarm-area wrapper tests share: a device information record
// written field by field, and collectors of the connection's callbacks.
#include "kv_connection.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace alarmwrap {

inline void put8(connection_record &c, std::size_t off, uint8_t v) { c.deviceInfo[off] = v; }
inline void put16(connection_record &c, std::size_t off, uint16_t v)
{
    c.deviceInfo[off] = uint8_t(v);
    c.deviceInfo[off + 1] = uint8_t(v >> 8);
}
inline void put32(connection_record &c, std::size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        c.deviceInfo[off + i] = uint8_t(v >> (8 * i));
}
inline void put_text(connection_record &c, std::size_t off, const std::string &s)
{
    std::memcpy(c.deviceInfo + off, s.data(), s.size());
}
// The 4-bit device type (bits 40 to 43 of the type word).
inline void set_device_type(connection_record &c, int type)
{
    c.deviceInfo[5] = uint8_t((c.deviceInfo[5] & 0xF0) | (type & 0x0F));
}

struct Named {
    std::string name;
    std::string text;
};

// Collects named messages and raw records of one connection record.
struct Callbacks {
    std::mutex mutex;
    std::vector<Named> named;
    std::vector<std::pair<int, std::string>> raw;

    static void on_named(const char *name, const char *json, void *user)
    {
        auto *c = static_cast<Callbacks *>(user);
        std::lock_guard<std::mutex> lock(c->mutex);
        c->named.push_back({name ? name : "", json ? json : ""});
    }
    static void on_raw(int kind, const char *data, int length, void *user)
    {
        auto *c = static_cast<Callbacks *>(user);
        std::lock_guard<std::mutex> lock(c->mutex);
        c->raw.emplace_back(kind, data ? std::string(data, std::size_t(length)) : std::string());
    }
    void attach(connection_record &conn)
    {
        conn.open = true;
        conn.alarmCallback = &Callbacks::on_named;
        conn.rawAlarmCallback = &Callbacks::on_raw;
        conn.user = this;
        conn.name = "dev-1";
    }
};

} // namespace alarmwrap
