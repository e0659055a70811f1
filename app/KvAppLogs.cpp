#include "KvAppLogs.h"

#include "KvLog.h"
#include "KvLogServices.h"
#include "kvPlaybackLog.h"

namespace kvapplogs {

void install()
{
    kvlogs::installServices();
    kvpblog::setSink([](kvpblog::Operation operation, kvChannelData *channel) {
        KvLog *log = KvLog::instance();
        if (!log)
            return;
        if (operation == kvpblog::Operation::StartRemotePlayback)
            log->StartRemotePlaybackOperation(channel);
        else
            log->StopRemotePlaybackOperation(channel);
    });
}

} // namespace kvapplogs
