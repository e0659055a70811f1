#include "kvFacesEnv.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvApplyToDeviceModel.h"
#include "KvEquipmentModel.h"
#include "KvFileDialog.h"
#include "KvRegistrySingleton.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvFaceRules.h"
#include "kvWaitingDialog.h"

#include <QCoreApplication>
#include "KvDialogsSupport.h"

#include <QFileDialog>

#include <algorithm>

namespace kvfaces {
namespace {

const Env *s_override = nullptr;

std::function<void(QWidget *, bool)> &topWindowRegistrar()
{
    static std::function<void(QWidget *, bool)> registrar;
    return registrar;
}
constexpr int kFileMessageKind = 3; // titled as a file message, the path a link

Env clientEnv()
{
    Env e;
    e.message = [](const QString &text, bool success) { Msg()->setMsg(text, success, 0, false, kMessageMs, true); };
    e.fileMessage = [](const QString &path) { Msg()->setMsg(path, true, kFileMessageKind, false, kMessageMs, true); };
    e.startWait = [](QWidget *over, int seconds) {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->startWaitForDialg(over, seconds);
    };
    e.stopWait = [] {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->stopWaitForDialg();
    };
    e.devices = [] {
        QList<DeviceIteminfo *> list;
        if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
            list = model->devices();
        std::sort(list.begin(), list.end(),
                  [](DeviceIteminfo *a, DeviceIteminfo *b) { return a->deviceId() < b->deviceId(); });
        return list;
    };
    e.topWindow = [](QWidget *window, bool add) {
        if (topWindowRegistrar())
            topWindowRegistrar()(window, add);
    };
    e.chooseFolder = [](const QString &start) {
        KvFileDialog dialog;
        dialog.m_fileMode = QFileDialog::Directory;
        dialog.m_bSetOption = true;
        dialog.m_option = QFileDialog::ShowDirsOnly;
        dialog.m_strDir = start;
        dialog.showDialog();
        return dialog.m_fileList.size() == 1 ? dialog.m_fileList.first() : QString();
    };
    e.programFolder = [] { return QCoreApplication::applicationDirPath(); };
    return e;
}

} // namespace

const Env &env()
{
    static const Env client = clientEnv();
    return s_override ? *s_override : client;
}

void setEnv(const Env *replacement) { s_override = replacement; }

void setTopWindowRegistrar(std::function<void(QWidget *, bool)> registrar)
{
    topWindowRegistrar() = std::move(registrar);
}

void notice(int textId, bool success) { env().message(LoadStringFromID(textId), success); }
void fileNotice(const QString &path)
{
    if (env().fileMessage)
        env().fileMessage(path);
    else
        env().message(path, true);
}
void startWait(QWidget *over, int seconds) { env().startWait(over, seconds); }
void stopWait() { env().stopWait(); }

KvApplyToDeviceModel *applyModel()
{
    if (KvApplyToDeviceModel *model = Model_ServiceLocator::getApplyToDeviceModel())
        return model;
    KvRegistrySingleton<KvApplyToDeviceModel>::install([] { return new KvApplyToDeviceModel; },
                                                       [](KvApplyToDeviceModel *model) { delete model; });
    return Model_ServiceLocator::getApplyToDeviceModel();
}

QString lastFolder() { return Model_ServiceLocator::s_bcurPath; }
void setLastFolder(const QString &folder) { Model_ServiceLocator::s_bcurPath = folder; }

QStringList chooseDatabaseFiles()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strFilter = QStringLiteral("*.db");
    dialog.m_strDir = lastFolder();
    dialog.showDialog();
    return dialog.m_fileList;
}

} // namespace kvfaces
