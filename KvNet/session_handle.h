#pragma once
// The C entry points of the sessions that live on a connection handle: the
// session is made and started in one step (null when the start refuses), and
// stopped and freed in one step that also clears the caller's handle.
#include "DevConnection.h"

namespace kvnet {

template <class Session, class Param> void *start_session(void *connection, const Param *param)
{
    if (!connection || !param)
        return nullptr;
    auto *s = new Session(static_cast<DevConnection *>(connection));
    if (!s->Start(*param)) {
        delete s;
        return nullptr;
    }
    return s;
}

template <class Session> void stop_session(void **handle)
{
    if (!handle || !*handle)
        return;
    auto *s = static_cast<Session *>(*handle);
    s->Stop();
    delete s;
    *handle = nullptr;
}

} // namespace kvnet
