#include "KvAppLocalRecording.h"

#include "KvLocalRecordOperator.h"
#include "KvLocalRecordStrategy.h"
#include "KvRecordFolders.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvLocalDiskMng.h"
#include "kvLocalRecDiskModel.h"
#include "kvTreeEnv.h"
#include "localrecordscheduleModelMng.h"

#include <memory>

namespace kvapplocalrec {

namespace {
struct Parts {
    std::unique_ptr<localrecordscheduleModelMng> strategies;
    std::unique_ptr<KvLocalRecordOperator> engine;
    std::unique_ptr<kvLocalDiskMng> disks;
    std::unique_ptr<kvLocalRecDiskModel> diskModel;
};
Parts &parts()
{
    static Parts p;
    return p;
}
} // namespace

KvLocalRecordOperator *engine() { return parts().engine.get(); }
kvLocalDiskMng *disks() { return parts().disks.get(); }
localrecordscheduleModelMng *strategies() { return parts().strategies.get(); }

void installServices()
{
    Parts &p = parts();
    if (p.engine)
        return;
    p.strategies = std::make_unique<localrecordscheduleModelMng>();
    p.engine = std::make_unique<KvLocalRecordOperator>();
    p.disks = std::make_unique<kvLocalDiskMng>();
    localrecordscheduleModelMng *mng = p.strategies.get();
    p.engine->setStrategyLookup([mng](qint64 id) -> const KvLocalRecordStrategy * {
        return id < 0 ? nullptr : mng->SearchLocalRecordStrategyById(quint64(id));
    });
    KvLocalRecordOperator *eng = p.engine.get();
    p.disks->setRecordingChannels([eng] { return eng->isRecord() ? 1 : 0; });
    QObject::connect(p.disks.get(), &kvLocalDiskMng::diskPathChange, eng, &KvLocalRecordOperator::onRecordPathChanged);
    Model_ServiceLocator::setScheduleService(mng);
    kvTreeEnv::LocalRecordHooks hooks;
    hooks.stop = [eng](kvChannelData *channel) { eng->stopRecordForDelChannel(channel); };
    hooks.insert = [eng](kvChannelData *channel, int status) { eng->InsertNewRow(channel, status); };
    kvTreeEnv::setLocalRecordHooks(hooks);
}

void start()
{
    Parts &p = parts();
    // Once per run: a second main window start (another user) keeps what runs.
    if (!p.engine || p.diskModel)
        return;
    // The record folders of the settings file, shared with the configuration window.
    KvLocalRecordOperator *eng = p.engine.get();
    p.diskModel = std::make_unique<kvLocalRecDiskModel>();
    p.diskModel->setRecordingProbe([eng] { return eng->isRecord(); });
    {
        QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
        p.diskModel->load();
        p.diskModel->setFolders(KvRecordFolders::instance()->folders());
        KvRecordFolders::install(p.diskModel.get());
    }
    p.disks->setFolders(p.diskModel->folderRows());
    kvLocalDiskMng *disks = p.disks.get();
    kvLocalRecDiskModel *model = p.diskModel.get();
    QObject::connect(disks, &kvLocalDiskMng::diskPathChange, model, [disks, model] {
        QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
        model->SwitchPath(disks->folders());
    });
    p.engine->setRecordPath(p.diskModel->currentFolder());
    p.disks->initDiskMng();
    p.engine->RecordScheRun();
}

kvLocalRecDiskModel *diskModel() { return parts().diskModel.get(); }

void stop()
{
    Parts &p = parts();
    if (!p.engine)
        return;
    p.disks->stopDiskMng();
    p.engine->stopCheckedRecord(true);
    kvTreeEnv::setLocalRecordHooks({});
    if (p.diskModel) {
        QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
        KvRecordFolders::install(nullptr);
        KvRecordFolders::instance()->setFolders(p.diskModel->folders());
    }
    Model_ServiceLocator::setScheduleService(nullptr);
    p.disks.reset();
    p.diskModel.reset();
    p.engine.reset();
    p.strategies.reset();
}

} // namespace kvapplocalrec
