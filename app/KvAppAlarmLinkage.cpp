#include "KvAppAlarmLinkage.h"

#include "KvAlarmLinkageEnv.h"
#include "KvAlarmPopupScreens.h"
#include "KvAlarmLogIntake.h"
#include "KvAlarmRecorder.h"
#include "KvSpeakerConfigEnv.h"
#include "KvAppAlarmRecording.h"
#include "FileSearch.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "PreviewVideo.h"
#include "alarmDownloadRec.h"
#include "alarm_tablemodel.h"
#include "KvWindBase.h"
#include "kvChannelData.h"
#include "kvTreeEnv.h"

#include <QFileInfo>
#include <QSound>

namespace kvappalarm {

namespace {

class AppLinkageEnv : public KvAlarmLinkageEnv {
public:
    void playOnSpeaker(kvChannelData *node, int type) override { kvspeakercfg::playAlarmOnSpeaker(node, type); }
    void markLiveWindows(kvChannelData *node, int type, int state) override
    {
        for (PreviewVideo *video : PreviewMap::getPreviewVideo(node))
            video->updatePreviewPic(type, state);
    }
    void startRecord(kvChannelData *node, alarm_modelitem *row) override
    {
        if (KvAlarmRecorder *r = recorder())
            r->processAlarmRecord(node, row);
    }
    void endRecord(kvChannelData *node) override
    {
        if (KvAlarmRecorder *r = recorder())
            r->endRecord(node);
    }
    QString capturePath(kvChannelData *node, int type, const QDateTime &time) override
    {
        return FileSearch::getCaptureFileName(time, node, FileSearch::AlarmCapture,
                                              node ? int(node->getStreamType()) : 0, true, false, type);
    }
    void queueCapture(kvChannelData *node, alarm_modelitem *row) override
    {
        if (KvAlarmRecorder *r = recorder())
            r->queueCapture(node, row, alarm_tablemodel::getATModel());
    }
    void discardCaptures(DeviceIteminfo *device, kvChannelData *node) override
    {
        if (KvAlarmRecorder *r = recorder())
            r->discardCaptures(device, node);
        // The recorder's clips of a device or node that goes away end too.
        if (alarmDownloadRec *d = alarmDownloadRec::getAlarmDownLoad()) {
            if (device)
                d->StopAlarmRecordForDelDev(device);
            if (node)
                d->StopAlarmRecordForDelChannel(node);
        }
    }
    void discardAllCaptures() override
    {
        if (KvAlarmRecorder *r = recorder())
            r->discardAllCaptures();
    }
    void requestDownload(kvChannelData *node, const QDateTime &begin, const QDateTime &end,
                         alarm_modelitem *row) override
    {
        alarmDownloadRec *d = alarmDownloadRec::getAlarmDownLoad();
        if (d && node && row)
            d->startDownload(node, begin, end, *row);
    }
};

// One alarm sound through Qt's sound class.
class QtAlarmSound : public KvAlarmSound {
public:
    explicit QtAlarmSound(const QString &file) : m_sound(file) {}
    void play() override { m_sound.play(); }
    bool isFinished() const override { return m_sound.isFinished(); }

private:
    QSound m_sound;
};

class QtAlarmSoundPlayer : public KvAlarmSoundPlayer {
public:
    std::unique_ptr<KvAlarmSound> make(const QString &file) override
    {
        if (!QFileInfo(file).isFile())
            return nullptr;
        return std::make_unique<QtAlarmSound>(file);
    }
};

} // namespace

void installLinkage(DevMsgDistributor::Hooks &hooks)
{
    static AppLinkageEnv env;
    static QtAlarmSoundPlayer player;
    KvAlarmLinkageEnv::set(&env);
    installRecordSpanReader();
    alarm_tablemodel *engine = alarm_tablemodel::getATModel();
    static KvAlarmPopupScreens popup(engine, [] { return KvWindBase::s_mainwindow != nullptr; });
    engine->setSoundPlayer(&player);
    engine->setPopupView(&popup);
    hooks.linkage = engine;
    hooks.restrictAlarmTypes = [] { return KvAlarmLinkageEnv::get()->edition().restrictAlarmTypes; };
    kvTreeEnv::setAlarmForgetHook([](kvChannelData *node) { alarm_tablemodel::getATModel()->processDelGroupChannel(node); });
    hooks.writeLog = [](const QVector<KvAlarmLogValues> &rows) {
        const KvUser *user = Model_ServiceLocator::getCurUser();
        kvalarmlog::writeIntakeBatch(rows, user ? user->ID : 0);
    };
}

} // namespace kvappalarm
