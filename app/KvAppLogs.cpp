/*
 * Connects the log subsystem to the code that reports events: two sinks turn channel operations
 * and PTZ use into KvLog calls, and the shell gets the log page's factory. The sinks keep no state
 * of their own.
 */
#include "KvAppLogs.h"

#include "KvLog.h"
#include "KvLogPage.h"
#include "KvLogServices.h"
#include "KvShellServices.h"
#include "PreviewVideoFrame.h"
#include "VideoControlBarManager.h"
#include "kvChannelOperationLog.h"

namespace kvapplogs {

void install()
{
    kvlogs::installServices();
    kvchlog::setSink([](kvchlog::Operation operation, kvChannelData *channel) {
        // Looked up on every call instead of being captured, so no pointer can go stale; an
        // operation reported while there is no log is dropped.
        KvLog *log = KvLog::instance();
        if (!log)
            return;
        // There is no default case: an operation not listed here writes nothing.
        switch (operation) {
        case kvchlog::Operation::StartNetworkPreview:
            log->StartNetworkPreviewOperation(channel);
            break;
        case kvchlog::Operation::StopNetworkPreview:
            log->StopNetworkPreviewOperation(channel);
            break;
        case kvchlog::Operation::StartRemotePlayback:
            log->StartRemotePlaybackOperation(channel);
            break;
        case kvchlog::Operation::StopRemotePlayback:
            log->StopRemotePlaybackOperation(channel);
            break;
        case kvchlog::Operation::StartLocalPlayback:
            log->StartLocalPlaybackOperation(channel);
            break;
        case kvchlog::Operation::StopLocalPlayback:
            log->StopLocalPlaybackOperation(channel);
            break;
        case kvchlog::Operation::SetCameraParameter:
            log->SetCameraParameter(channel);
            break;
        }
    });
    VideoControlBarManager::setPtzLogSink([](kvChannelData *channel) {
        if (KvLog *log = KvLog::instance())
            log->PtzCtr(channel);
    });
    KvShellServices::instance()->registerPage(KvLogPage::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new KvLogPage(parent); });
}

} // namespace kvapplogs
