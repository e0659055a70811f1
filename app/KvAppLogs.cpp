#include "KvAppLogs.h"

#include "KvLog.h"
#include "KvLogPage.h"
#include "KvLogServices.h"
#include "KvShellServices.h"
#include "PreviewVideoFrame.h"
#include "VideoControlBarManager.h"
#include "kvPreviewLog.h"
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
    kvpvlog::setSink([](kvpvlog::Operation operation, kvChannelData *channel) {
        KvLog *log = KvLog::instance();
        if (!log)
            return;
        if (operation == kvpvlog::Operation::StartNetworkPreview)
            log->StartNetworkPreviewOperation(channel);
        else
            log->StopNetworkPreviewOperation(channel);
    });
    VideoControlBarManager::setPtzLogSink([](kvChannelData *channel) {
        if (KvLog *log = KvLog::instance())
            log->PtzCtr(channel);
    });
    KvShellServices::instance()->registerPage(KvLogPage::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new KvLogPage(parent); });
}

} // namespace kvapplogs
