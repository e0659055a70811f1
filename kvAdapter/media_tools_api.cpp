// The device object's thumbnail and upgrade entries and their kv_* calls.
#include "CKvDevice.h"
#include "local_playback_thumbnails.h"
#include "remote_playback_thumbnails.h"
#include "upgrade.h"

namespace {
constexpr int kToolsNullSession = -5;
} // namespace

void *CKvDevice::start_playback_thumbnails(const char *json, kv_status_callback cb, void *user)
{
    auto *session = new remote_playback_thumbnails(this, name().c_str(), login_handle(), record_index());
    return finish_start(session, session->start(json, cb, user) == 0);
}

void *CKvDevice::start_playback_thumbnails_index(const char *json, kv_status_callback cb, void *user)
{
    auto *session = new remote_playback_thumbnails(this, name().c_str(), login_handle(), record_index());
    return finish_start(session, session->start_index(json, cb, user) == 0);
}

int CKvDevice::delete_playback_thumbnails(void *handle, const char *json)
{
    return base_instance::from_handle(handle)->delete_playback_thumbnails(json);
}

int CKvDevice::stop_playback_thumbnails(void *handle)
{
    stop_session(handle);
    return 0;
}

void *CKvDevice::start_upgrade(const char *json, kv_upgrade_callback cb, void *user)
{
    auto *session = new upgrade(this, name().c_str(), login_handle());
    return finish_start(session, session->start(json, cb, user) == 0);
}

int CKvDevice::stop_upgrade(void *handle)
{
    stop_session(handle);
    return 0;
}

void *CKvDevice::start_local_playback_thumbnails(const char *json, kv_local_thumbnail_callback cb, void *user)
{
    auto *session = new local_playback_thumbnails();
    if (session->start(json, cb, user) != 0) {
        delete session;
        return nullptr;
    }
    return session;
}

extern "C" {

void *kv_start_playback_thumbnails(void *dev, const char *json, kv_status_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return CKvDevice::get_device(dev)->start_playback_thumbnails(json, cb, user);
}

void *kv_start_playback_thumbnails_index(void *dev, const char *json, kv_status_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return CKvDevice::get_device(dev)->start_playback_thumbnails_index(json, cb, user);
}

int kv_delete_playback_thumbnails(void *ses, const char *json)
{
    if (!base_instance::is_live(ses) || !base_instance::from_handle(ses)->owner())
        return kToolsNullSession;
    return base_instance::from_handle(ses)->owner()->delete_playback_thumbnails(ses, json);
}

int kv_stop_playback_thumbnails(void *ses)
{
    if (!base_instance::is_live(ses) || !base_instance::from_handle(ses)->owner())
        return kToolsNullSession;
    return base_instance::from_handle(ses)->owner()->stop_playback_thumbnails(ses);
}

void *kv_start_local_playback_thumbnails(const char *json, kv_local_thumbnail_callback cb, void *user)
{
    return CKvDevice::start_local_playback_thumbnails(json, cb, user);
}

int kv_input_local_playback_time(void *ses, unsigned long long time)
{
    if (!base_instance::is_live(ses))
        return kToolsNullSession;
    return base_instance::from_handle(ses)->input_local_playback_time(time);
}

int kv_stop_local_playback_thumbnails(void *ses)
{
    if (!base_instance::is_live(ses))
        return kToolsNullSession;
    base_instance *session = base_instance::from_handle(ses);
    const int rc = session->stop();
    delete session;
    return rc;
}

void *kv_start_upgrade(void *dev, const char *json, kv_upgrade_callback cb, void *user)
{
    if (!dev)
        return nullptr;
    return CKvDevice::get_device(dev)->start_upgrade(json, cb, user);
}

int kv_stop_upgrade(void *ses)
{
    if (!base_instance::is_live(ses) || !base_instance::from_handle(ses)->owner())
        return kToolsNullSession;
    return base_instance::from_handle(ses)->owner()->stop_upgrade(ses);
}

} // extern "C"
