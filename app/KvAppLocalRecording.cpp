#include "KvAppLocalRecording.h"

#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvAppSettings.h"
#include "KvLocalRecordOperator.h"
#include "KvShellServices.h"
#include "LocalRecOperatModel.h"
#include "LocalRecShowModel.h"
#include "kvLocalRecordPage.h"
#include "kvLocalSetRecPath.h"
#include "kvTreeModel.h"
#include "KvLocalRecordStrategy.h"
#include "KvRecordFolders.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"
#include "kvChannelData.h"
#include "kvLocalDiskMng.h"
#include "kvLocalRecDiskModel.h"
#include "kvTreeEnv.h"
#include "localrecordscheduleModelMng.h"
#include "CXmlLanguage.h"

#include <QTimer>
#include <memory>

namespace kvapplocalrec {

namespace {
// As often as the disk scan runs.
constexpr int kClientFolderRefreshMs = 3000;
struct Parts {
    std::unique_ptr<localrecordscheduleModelMng> strategies;
    std::unique_ptr<KvLocalRecordOperator> engine;
    std::unique_ptr<kvLocalDiskMng> disks;
    std::unique_ptr<kvLocalRecDiskModel> diskModel;
    std::unique_ptr<LocalRecOperatModel> operations;
    std::unique_ptr<LocalRecShowModel> shown;
};
Parts &parts()
{
    static Parts p;
    return p;
}
// The client's folders watched for their free-space limit by the disk scan
// (owner: where the GUI-thread parts live).
void watchClientFolders(QObject *owner)
{
    kvLocalDiskMng *disks = parts().disks.get();
    // The client's picture and video folders and their limits are settings
    // read at each use: read on this (the GUI) thread at start and before
    // every disk scan, handed to the scan as one copy.
    auto applyClientFolders = [disks] {
        const KvAppSettings *settings = KvAppSettings::instance();
        if (!settings)
            return;
        KvClientFolders client;
        client.picture = settings->file_picture.value();
        client.video = settings->file_video.value();
        client.devicePicture = settings->file_device_picture.value();
        client.deviceVideo = settings->file_device_video.value();
        client.deviceLogin = Model_ServiceLocator::kv_nLoginType == 1;
        client.limitMiB = quint64(qMax(0, settings->file_DiskFree.value()));
        client.warn = settings->file_IsSetDiskFree.value();
        client.keepDays = settings->file_VideoStorageTime.value();
        client.alarmChannels = [] { return kvChannelAlarm::getalarmChsCount(); };
        disks->setClientFolders(client);
    };
    applyClientFolders();
    auto *refresh = new QTimer(owner);
    refresh->setInterval(kClientFolderRefreshMs);
    QObject::connect(refresh, &QTimer::timeout, owner, applyClientFolders);
    refresh->start();
    // The writers' stop flags change on the GUI thread, where they are read.
    qRegisterMetaType<KvStopFlags>();
    QObject::connect(disks, &kvLocalDiskMng::stopFlags, owner, [](const KvStopFlags &flags) {
        if (RecordPath *stop = Model_ServiceLocator::getRecordPath()) {
            stop->m_bStopCapDevice = flags.captureDevice;
            stop->m_bStopRecordDevice = flags.recordDevice;
            stop->m_bStopCapAccount = flags.captureAccount;
            stop->m_bStopRecordAccount = flags.recordAccount;
        }
    });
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
    KvLocalRecordOperator::StrategyLookup lookup = [mng](qint64 id) -> const KvLocalRecordStrategy * {
        return id < 0 ? nullptr : mng->SearchLocalRecordStrategyById(quint64(id));
    };
    // The tables of the recording page follow the engine's channel list.
    p.operations = std::make_unique<LocalRecOperatModel>(eng, lookup);
    p.shown = std::make_unique<LocalRecShowModel>(lookup);
    LocalRecShowModel *shown = p.shown.get();
    QObject::connect(eng, &KvLocalRecordOperator::InsertChannelInfo, shown, &LocalRecShowModel::InsertRecChnInfo);
    QObject::connect(eng, &KvLocalRecordOperator::channelUnlisted, shown, &LocalRecShowModel::removeitem);
    // An overwrite scan deletes one oldest file per channel being recorded.
    LocalRecOperatModel *operations = p.operations.get();
    p.disks->setRecordingChannels([operations] { return operations->getRecordChs(); });
    p.disks->setRecordingProbe([eng] { return eng->isRecord(); });
    QObject::connect(p.disks.get(), &kvLocalDiskMng::diskPathChange, eng, &KvLocalRecordOperator::onRecordPathChanged);
    Model_ServiceLocator::setScheduleService(mng);
    kvTreeEnv::LocalRecordHooks hooks;
    hooks.stop = [eng](kvChannelData *channel) { eng->stopRecordForDelChannel(channel); };
    hooks.insert = [eng](kvChannelData *channel, int status) { eng->InsertNewRow(channel, status); };
    // The stored bindings loaded: every bound channel the user may schedule
    // is listed.
    hooks.rebuild = [eng] {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        if (!tree)
            return;
        for (kvChannelData *channel : tree->getAllChannel(kvTreeModel::DeviceGroupChs))
            if (channel->getLocalRecordStrategyID() != -1 && kvTreeEnv::instance()->localRecordRight(channel))
                eng->InsertNewRow(channel, kvlocalrecord::Listed);
    };
    kvTreeEnv::setLocalRecordHooks(hooks);
}

KvLocalRecordPageServices pageServices()
{
    Parts &p = parts();
    KvLocalRecordPageServices s;
    s.strategies = p.strategies.get();
    s.operations = p.operations.get();
    s.shown = p.shown.get();
    s.tree = Model_ServiceLocator::getGroupModel();
    s.disks = p.diskModel.get();
    s.diskMng = p.disks.get();
    return s;
}

bool ensureRecordFolder(QWidget *parent)
{
    kvLocalRecDiskModel *model = parts().diskModel.get();
    if (!model)
        return false;
    {
        QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
        if (!model->currentFolder().isEmpty())
            return true;
    }
    auto *dialog = new kvLocalSetRecPath(model, nullptr);
    Dialog_Base frame(dialog, LoadStringFromID(kvLocalSetRecPath::kTitleText), parent);
    // Saved (even without a folder: the page itself says none is set) opens
    // the page; a dialog closed without saving does not.
    return kvwidgets::runDialog(&frame) == ResultAccepted;
}

void installPage()
{
    KvShellServices::instance()->registerPage(kvLocalRecordSchedule::kPageNumber, [](QWidget *parent) -> QWidget * {
        if (!parts().diskModel)
            return nullptr;
        return new kvLocalRecordSchedule(pageServices(), parent);
    });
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
    QObject::connect(disks, &kvLocalDiskMng::recordingState, model, &kvLocalRecDiskModel::setRecording);
    QObject::connect(disks, &kvLocalDiskMng::UpdataFreesize, model, [disks, model] {
        QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
        model->UpdataDiskFreesize(disks->folders());
    });
    // Saved folders reach the disk scan and the engine (the current folder
    // changes only while nothing records; the save refuses it otherwise).
    QObject::connect(model, &kvLocalRecDiskModel::foldersSaved, disks, [disks, model, eng] {
        disks->setFolders(model->folderRows());
        eng->setRecordPath(model->currentFolder());
    });
    p.engine->setRecordPath(p.diskModel->currentFolder());
    watchClientFolders(model);
    p.disks->initDiskMng();
    p.engine->RecordScheRun();
}

kvLocalRecDiskModel *diskModel() { return parts().diskModel.get(); }

void startDiskWatch()
{
    Parts &p = parts();
    if (p.disks)
        return;
    // No record folders and no engine: only the client's folders are watched.
    p.disks = std::make_unique<kvLocalDiskMng>();
    p.disks->setOverwriteDays(-1);
    watchClientFolders(p.disks.get());
    p.disks->initDiskMng();
}

void stop()
{
    Parts &p = parts();
    if (p.disks)
        p.disks->stopDiskMng();
    if (!p.engine) {
        p.disks.reset();
        return;
    }
    // The channels' switches are stored for the next start, then every
    // recording ends.
    p.operations->stopAtExit();
    kvTreeEnv::clearLocalRecordHooks();
    if (p.diskModel) {
        QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
        KvRecordFolders::install(nullptr);
        KvRecordFolders::instance()->setFolders(p.diskModel->folders());
    }
    Model_ServiceLocator::setScheduleService(nullptr);
    p.disks.reset();
    p.shown.reset();
    p.operations.reset();
    p.diskModel.reset();
    p.engine.reset();
    p.strategies.reset();
}

} // namespace kvapplocalrec
