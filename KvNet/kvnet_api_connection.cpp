// Connection calls of the flat interface that are not part of the handle's
// own start and stop: idle connection objects, the reconnect switch, the
// event-check extension, and the older live request.
#include "DevConnection.h"
#include "KvNetApi.h"
#include "session_conn.h"

#include <string>

using kvnet::DevConnection;

extern "C" {

int KvNetSetIPAndPort(void **address) { return address && *address ? 1 : 0; }

// Every start takes the reconnect switch from the stored start block, and a
// running supervisor keeps the copy it was made with, so the stored value
// reaches no decision of the running login.
int KvNetSetAutoReconect(void *connection, int value)
{
    if (!connection)
        return 0;
    static_cast<DevConnection *>(connection)->SetAutoReconnect(static_cast<std::uint8_t>(value));
    return 1;
}

void *KvNetStartSendPushParam(const void *param) { return param ? new DevConnection() : nullptr; }

void *KvNetStartSavePasword(const void *param) { return param ? new DevConnection() : nullptr; }

void KvNetStopSendPushParam(void **handle) { KvNetConnectionStop(handle); }

void KvNetStopSavePasword(void **handle) { KvNetConnectionStop(handle); }

int KvNetSetEvenCheck(void *connection, const char *text)
{
    if (!connection || !text)
        return -1;
    auto *conn = static_cast<DevConnection *>(connection);
    const std::string copy(text);
    bool handed = false;
    // The supervisor lives on the I/O thread; it is read there.
    conn->io().sync_call([&] {
        if (auto s = conn->session()) {
            s->SetCheckEven(copy);
            handed = true;
        }
    });
    return handed ? 0 : -1;
}

void *KvNetStartPreview(void *connection, const KvNetPreviewParamLegacy *param)
{
    if (!connection || !param)
        return nullptr;
    KvNetPreviewParam v{};
    v.channel = param->channel;
    v.stream_type = param->stream_type;
    v.content = param->content;
    v.time_position = param->time_position;
    v.protocol = param->protocol;
    v.auto_reconnect = param->auto_reconnect;
    v.data_callback = param->data_callback;
    v.user = param->user;
    v.status_suppression = param->status_suppression;
    v.unused = param->unused;
    v.status_callback = param->status_callback;
    return KvNetStartPreviewV1(connection, &v);
}

int KvNetGetPreviewBitRate(void *, void *) { return 0; }

int KvNetForceIFrame(void *, void *) { return 0; }

int KvNetReverseRecordData(void *) { return 0; }

} // extern "C"
