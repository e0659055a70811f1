// The flat kv_net_* functions over the stream clients.
#include "stream_api.h"

#include "stream_kinds.h"

#include <new>

using kv::base_client_wrapper;

namespace {

constexpr int err_null_handle = -5;
constexpr int err_not_copied = -2;
constexpr int err_bad_json = -3;

base_client_wrapper *of(kv_net_stream_handle h) { return static_cast<base_client_wrapper *>(h); }

// Stops the handle's client and frees the handle.
int stop_and_free(kv_net_stream_handle h, const char *msg)
{
    if (!h)
        return err_null_handle;
    base_client_wrapper *w = of(h);
    const int rc = w->stop_client(msg);
    delete w;
    return rc;
}

// Resume of a paused handle. A record that cannot start (none, no data
// callback, a text that does not parse) changes nothing; a start that fails
// later leaves the handle paused, never holding a client that was not started.
template <typename Wrapper, typename Param, typename Start>
int resume(Wrapper *w, const Param *param, const char *msg, Start start)
{
    if (!param || !param->data_cb)
        return -1;
    Json::Value v;
    if (!kv::parse_stream_json(param->json, v))
        return err_bad_json;
    // A client still running would keep using this context unseen: stop it
    // first. Callers resume only a paused handle, which holds no client, so
    // none of them meets a difference.
    w->stop_client(msg);
    if (!w->make_client())
        return -1;
    const int rc = start(w, param);
    if (rc != 0)
        w->client.reset();
    return rc;
}

} // namespace

extern "C" {

int kv_net_search_device(void) { return -1; }

kv_net_stream_handle kv_net_start_preview(const kv_net_start_param *param)
{
    auto *w = new (std::nothrow) kv::kv_live_client_wrapper();
    if (!w)
        return nullptr;
    if (!w->make_client() || w->start_outside(param, false) != 0) {
        delete w;
        return nullptr;
    }
    return w;
}

int kv_net_update_session_info(kv_net_stream_handle handle, const char *json)
{
    if (!handle)
        return err_null_handle;
    return of(handle)->update_session_info(json);
}

int kv_net_pause_preview(kv_net_stream_handle handle)
{
    if (!handle)
        return err_null_handle;
    return of(handle)->stop_client("pause_preview");
}

int kv_net_resume_preview(kv_net_stream_handle handle, const kv_net_start_param *param)
{
    if (!handle)
        return err_null_handle;
    return resume(static_cast<kv::kv_live_client_wrapper *>(of(handle)), param, "pause_preview",
                  [](kv::kv_live_client_wrapper *w, const kv_net_start_param *p) { return w->start_outside(p, true); });
}

int kv_net_stop_preview(kv_net_stream_handle handle) { return stop_and_free(handle, "kv_net_stop_preview"); }

kv_net_stream_handle kv_net_start_remote_playback(const kv_net_playback_start_param *param)
{
    auto *w = new (std::nothrow) kv::kv_remote_playback_client_wrapper();
    if (!w)
        return nullptr;
    if (!w->make_client() || w->start(param, false) != 0) {
        delete w;
        return nullptr;
    }
    return w;
}

int kv_net_remote_playback_request_more(kv_net_stream_handle handle, int)
{
    if (!handle)
        return err_null_handle;
    return static_cast<kv::kv_remote_playback_client_wrapper *>(of(handle))->request_more();
}

int kv_net_pause_remote_playback(kv_net_stream_handle handle)
{
    if (!handle)
        return err_null_handle;
    return of(handle)->stop_client("pause_remote_playback");
}

int kv_net_resume_remote_playback(kv_net_stream_handle handle, const kv_net_playback_start_param *param)
{
    if (!handle)
        return err_null_handle;
    return resume(static_cast<kv::kv_remote_playback_client_wrapper *>(of(handle)), param, "pause_remote_playback",
                  [](kv::kv_remote_playback_client_wrapper *w, const kv_net_playback_start_param *p) {
                      return w->start(p, true);
                  });
}

int kv_net_stop_playback(kv_net_stream_handle handle) { return stop_and_free(handle, "kv_net_stop_playback"); }

static kv_net_stream_handle start_download(const kv_net_download_start_param *param, bool by_file)
{
    auto *w = new (std::nothrow) kv::kv_download_client_wrapper();
    if (!w)
        return nullptr;
    if (!w->make_client() || w->start(param, by_file) != 0) {
        // The caller keeps a handed-in file when the start fails.
        if (param && param->resume && param->resume->record_file) {
            kv_net_download_resume scratch{};
            w->stop_by_pause(&scratch);
        }
        delete w;
        return nullptr;
    }
    return w;
}

kv_net_stream_handle kv_net_start_download_by_file(const kv_net_download_start_param *param)
{
    return start_download(param, true);
}

kv_net_stream_handle kv_net_start_download_by_time(const kv_net_download_start_param *param)
{
    return start_download(param, false);
}

int kv_net_stop_download(kv_net_stream_handle handle)
{
    if (!handle)
        return err_null_handle;
    base_client_wrapper *w = of(handle);
    const int rc = w->stop_client("kv_net_stop_download");
    w->close_output();
    delete w;
    return rc;
}

int kv_net_stop_download_by_pause(kv_net_stream_handle handle, kv_net_download_resume *resume)
{
    if (!handle)
        return err_null_handle;
    auto *w = static_cast<kv::kv_download_client_wrapper *>(of(handle));
    const int rc = w->stop_by_pause(resume);
    delete w;
    return rc;
}

static kv_net_stream_handle start_talk(const kv_net_start_param *param, bool to_device)
{
    auto *w = new (std::nothrow) kv::kv_talk_client_wrapper();
    if (!w)
        return nullptr;
    if (!w->make_client() || w->start(param, to_device) != 0) {
        delete w;
        return nullptr;
    }
    return w;
}

kv_net_stream_handle kv_net_start_talk_to_device(const kv_net_start_param *param) { return start_talk(param, true); }

kv_net_stream_handle kv_net_start_talk_to_channel(const kv_net_start_param *param)
{
    return start_talk(param, false);
}

int kv_net_send_talk_data(kv_net_stream_handle handle, const char *frame, int length)
{
    if (!handle)
        return err_null_handle;
    std::shared_ptr<kv::stream_client> c = of(handle)->client;
    if (!c)
        return -1;
    const int rc = c->send_from_outside(frame, length);
    if (rc == 0 || rc == -1)
        return rc;
    return err_not_copied;
}

int kv_net_stop_talk(kv_net_stream_handle handle) { return stop_and_free(handle, "kv_net_stop_talk"); }

} // extern "C"
