// Every name of the flat interface must exist in the SDK: the test takes the
// address of each one, so a missing name fails the link of this program.
// The names are declared here on purpose without the SDK's headers (and
// without their signatures): only the presence of the symbol is checked.
#include <gtest/gtest.h>

#define KV_NET_NAMES(X) \
    X(KvNetInit) X(KvNetRelease) X(KvNetGetLastError) X(KvNetInitP2PServerInfo) X(KvNetSetEncription) \
    X(KvNetInitLX2PPath) X(KvNetInitLog) \
    X(KvNetConnectionStartV1) X(KvNetResetConnection) X(KvNetConnectionStart) X(KvNetConnectionStartEx) \
    X(KvNetConnectionStop) X(KvNetSetIPAndPort) X(KvNetGetDevInfo) X(KvNetGetDevInfoEx) X(KvNetStartSendPushParam) \
    X(KvNetStartSavePasword) X(KvNetStopSendPushParam) X(KvNetStopSavePasword) X(KvNetStartPreview) \
    X(KvNetStopPreview) X(KvNetGetPreviewBitRate) X(KvNetForceIFrame) X(KvNetPTZControl) X(KvNetRemoteTest) \
    X(KvNetRemoteTestEx) X(KvNetQueryRecord) X(KvNetQueryRecordEx) X(KvNetNewQueryRecordEx) \
    X(KvNetAsyncQueryRecord) X(KvNetAsyncQueryRecordEx) X(KvNetQueryOrDelPicture) \
    X(KvNetSyncQueryRecordFileByMonth) X(KvNetSyncQueryRecordFileByDay) X(KvNetAsyncQueryRecordFileByMonth) \
    X(KvNetAsyncQueryRecordFileByDay) X(KvNetRemoteTestStopEx) X(KvNetAsyncQueryRecordStop) \
    X(KvNetQueryOrDelPictureStop) X(KvNetAsyncQueryRecordFileStop) X(KvNetCapture) X(KvNetAsyncCapture) \
    X(KvNetStopCapture) X(KvNetStartDownloadByFile) X(KvNetStartDownloadByTime) X(KvNetStopDownloadFile) \
    X(KvNetStartDownloadRecord) X(KvNetStartDownloadRecordEx) X(KvNetStartNewDownloadRecordEx) \
    X(KvNetStopDownloadRecord) X(KvNetStartRecordPlay) X(KvNetStartRecordPlayEx) X(KvNetStopRecordPlay) \
    X(KvNetReqRecordData) X(KvNetReposRecordData) X(KvNetReplayRecordData) X(KvNetReqRecordPlayCtrol) \
    X(KvNetReverseRecordData) X(KvNetStartDualtalk) X(KvNetSendDualtalkData) X(KvNetStopDualtalk) \
    X(KvNetHttpReqDev) X(KvNetHttpReqDevStop) X(KvNetHttpReqDevStart) X(KvNetSetDevInfo) \
    X(KvNetQueryParam) X(KvNetQueryParamEx) X(KvNetQueryDefaultParam) X(KvNetQueryDefaultParamEx) \
    X(KvNetQueryTemporaryParam) X(KvNetSetParam) X(KvNetSetParamEx) X(KvNetReqControl) X(KvNetSimpleCmd) \
    X(KvNetQueryLog) X(KvNetExportBackupNew) X(KvNetRemoteParamImportNew) X(KvNetStartRemoteUpgrade) \
    X(KvNetStartRemoteUpgradeEx) X(KvNetStopRemoteUpgrade) X(KvNetStartGetPlaybackThumbnails) \
    X(KvNetStopGetPlaybackThumbnails) X(KvNetStartGetChannelThumbnails) X(KvNetStopGetChannelThumbnails) \
    X(KvNetStartGetPicture) X(KvNetStopGetPicture) X(KvNetStartTiming) X(KvNetStopTiming) X(KvNetSearchDev) \
    X(KvNetSearchDevPoint2Point) X(KvNetSetNewDevInfoEx) X(KvNetSetNewDevInfo) X(KvNetAlarmSubscribe) \
    X(KvNetStopCaptureIFrame) X(KvNetReposIFrameData) X(KvNetReplayIFrameData) X(KvNetStopDownloadPicture) \
    X(KvNetExportBackup) X(KvNetRemoteParamImport) X(KvNetStartCaptureIFrame) X(KvNetStartDownloadPictureEx) \
    X(KvNetSetAutoReconect) X(KvNetGetHttpDevInfo) X(KvNetQueryParamJson) X(KvNetSetParamJson) \
    X(KvNetAsyncStartQueryParamJson) X(KvNetAsyncStartSetParamJson) X(KvNetAsyncStopQueryParamJson) \
    X(KvNetAsyncStopSetParamJson) X(KvNetSetEvenCheck) X(KvNetAsyncQueryRecordFileByMonthV1) \
    X(KvNetAsyncQueryRecordFileByDayV1) X(KvNetAsyncQueryRecordFileStopV1) X(KvNetStartPreviewV1) \
    X(KvNetStartRecordPlayV2) X(KvNetPauseDownloadFile) X(KvNetResumeDownloadFile) \
    X(KvNetStartAlarmRequestInfo) X(KvNetStopAlarmRequestInfo) X(KvNetStartAlarmParamInfo) \
    X(KvNetSendAlarmParamJson) X(KvNetStopAlarmParamInfo) X(KvNetStartHttpClient) X(KvNetStopHttpClient) \
    X(KvNetStartSearchDevice) X(KvNetStopSearchDevice) X(KvNetStartBoardCastTool) X(KvNetStopBoardCastTool) \
    X(KvNetCheckP2POnlineStatus) X(KvNetRegisterP2PProcessCallback) X(KvNetInitP2P) X(KvNetPausePreview) \
    X(KvNetResumePreview) X(KvNetPauseRecordPlay) X(KvNetResumeRecordPlay) X(KvNetStartP2PTunnel) \
    X(KvNetStopP2PTunnel) X(KvNetP2PEnterBackgroundDestroy) X(KvNetNetworkStatusChanged) \
    X(KvNetSetOperatorPlmn) X(KvNetEnableTutkManyConnection)

#define KV_DECLARE(name) void name(void);
extern "C" {
KV_NET_NAMES(KV_DECLARE)
}

namespace {

struct Name {
    const char *text;
    void (*address)(void);
};

#define KV_ENTRY(name) {#name, &name},
const Name names[] = {KV_NET_NAMES(KV_ENTRY)};

TEST(OpsApiNames, every_flat_interface_name_is_present)
{
    EXPECT_EQ(sizeof names / sizeof names[0], 141u);
    for (const Name &n : names)
        EXPECT_NE(n.address, nullptr) << n.text;
}

} // namespace
