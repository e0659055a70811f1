#pragma once
// A day search through the wrapper's C entry, as the playback pages run it:
// the reply of the recording it reports (the one with an "rsp" number), or
// an empty object when none came in time.
#include "WrapperTestDevice.h"
#include "kv_sdk_wrapper.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <mutex>

namespace kvwraptest {

inline QJsonObject day_search_reply(void *device, const char *request)
{
    struct Found {
        std::mutex mutex;
        QJsonObject reply;
    } found;
    void *search = kv_search_record_by_day(
        device, request,
        [](const char *json, void *user) {
            auto *f = static_cast<Found *>(user);
            const QJsonObject o = QJsonDocument::fromJson(QByteArray(json)).object();
            std::lock_guard<std::mutex> lock(f->mutex);
            if (o.contains("rsp"))
                f->reply = o;
        },
        &found);
    if (!search)
        return {};
    wait_until([&] {
        std::lock_guard<std::mutex> lock(found.mutex);
        return !found.reply.isEmpty();
    });
    kv_stop_search_record(search);
    std::lock_guard<std::mutex> lock(found.mutex);
    return found.reply;
}

} // namespace kvwraptest
