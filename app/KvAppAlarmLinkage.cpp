#include "KvAppAlarmLinkage.h"

#include "KvAlarmLinkageEnv.h"
#include "KvAlarmLogIntake.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "PreviewVideo.h"
#include "alarm_tablemodel.h"
#include "kvTreeEnv.h"

#include <QFileInfo>
#include <QSound>

namespace kvappalarm {

namespace {

class AppLinkageEnv : public KvAlarmLinkageEnv {
public:
    void markLiveWindows(kvChannelData *node, int type, int state) override
    {
        for (PreviewVideo *video : PreviewMap::getPreviewVideo(node))
            video->updatePreviewPic(type, state);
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
    alarm_tablemodel *engine = alarm_tablemodel::getATModel();
    engine->setSoundPlayer(&player);
    hooks.linkage = engine;
    kvTreeEnv::setAlarmForgetHook([](kvChannelData *node) { alarm_tablemodel::getATModel()->processDelGroupChannel(node); });
    hooks.writeLog = [](const QVector<KvAlarmLogValues> &rows) {
        const KvUser *user = Model_ServiceLocator::getCurUser();
        kvalarmlog::writeIntakeBatch(rows, user ? user->ID : 0);
    };
}

} // namespace kvappalarm
