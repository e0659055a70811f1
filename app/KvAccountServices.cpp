#include "KvAccountServices.h"

#include "DeviceIteminfo.h"
#include "KvAccountSecret.h"
#include "KvChannelRightCheck.h"
#include "KvChannelRightTable.h"
#include "KvUser.h"
#include "KvCurUserRight.h"
#include "KvLogServices.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"
#include "Widget_UserLogin.h"
#include "kvAccountTableModel.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QThread>

namespace {
// The waiting sign's time-out for one derivation (the longest the pages use).
constexpr int kDerivationWaitSec = 120;
} // namespace

KvUserRights kvShellRightsOf(const KvCurUserRight *c, bool directLogin)
{
    if (!c || !c->user())
        return directLogin ? KvUserRights::superUser() : KvUserRights{};
    KvUserRights r;
    r.alarmConfig = c->isPermissionAlrmConfig();
    r.log = c->isPermissionLogOP();
    r.aiSearch = c->isPermissionAISearchOP();
    r.aiScene = c->isPermissionAISceneOP();
    r.dataAnalyze = c->isPermissionDataAnalyzeOP();
    r.topology = c->isPermissionTopologyOP();
    r.attendance = c->isPermissionAttendanceOP();
    r.aiConfig = c->isPermissionAIConfigOP();
    r.emap = c->isPermissionEmapOP();
    r.device = c->isPermissionDevice();
    return r;
}

bool kvUnlockPasswordMatches(const QString &typed, int loginType, const KvUser *currentUser,
                             const QString &devicePassword)
{
    // An empty field is compared as any other text: the stored form of the
    // empty password is empty, and a direct device login may have been made
    // with an empty device password (never unlocking left such a client
    // locked for good).
    if (loginType == 0) {
        if (!currentUser)
            return false;
        if (typed.isEmpty())
            return currentUser->Password.isEmpty();
        return KvAccountSecret::verify(typed, currentUser->Password) != KvAccountSecret::Verdict::Refused;
    }
    if (typed.isEmpty())
        return devicePassword.isEmpty();
    return KvAccountSecret::sameSecret(typed, devicePassword);
}

bool kvPreviewRightAllowed(KvPreviewEnv::Right right, kvChannelData *channel)
{
    using R = KvCurUserRight::ChannelRight;
    switch (right) {
    case KvPreviewEnv::LiveView: return kvChannelAllowed(R::LiveView, channel);
    case KvPreviewEnv::Capture: return kvChannelAllowed(R::Capture, channel);
    case KvPreviewEnv::Record: return kvChannelAllowed(R::Record, channel);
    case KvPreviewEnv::Playback: return kvChannelAllowed(R::Playback, channel);
    case KvPreviewEnv::PtzControl: return kvChannelAllowed(R::PTZ, channel);
    case KvPreviewEnv::LocalPlayback: return kvChannelAllowed(R::LocalPlayback, channel);
    case KvPreviewEnv::Download: return kvChannelAllowed(R::Download, channel);
    }
    return false;
}

bool kvSwitchUserOffered(int loginType, int storedAccounts) { return loginType == 0 && storedAccounts > 1; }

bool kvSwitchUser(QWidget *parent)
{
    kvAccountTableModel *users = Model_ServiceLocator::getUsers();
    // The stored accounts count, not the model's rows: an ordinary user's
    // model lists that user alone.
    KvUserTable table;
    if (!users || !kvSwitchUserOffered(Model_ServiceLocator::kv_nLoginType, table.allUserCount()))
        return false;
    auto *page = new Widget_UserLogin(nullptr, true);
    page->setAccountLogin(users);
    Dialog_Base dialog(page, QString(), parent, true, 0);
    dialog.hideTitleBar();
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
    // The operator types at once: the user field has the focus.
    page->setDefaultFouce();
    kvwidgets::runDialog(&dialog);
    return true;
}

KvCpuLoginInfo kvCurrentLoginInfo()
{
    KvCpuLoginInfo info;
    if (Model_ServiceLocator::kv_nLoginType != 0) {
        info.deviceLogin = true;
        if (const DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin()) {
            info.deviceAddress = device->m_address;
            info.deviceP2pId = device->m_p2pId;
            info.deviceP2pType = device->m_loginType;
            info.deviceType = device->m_devType;
            info.loginTime = device->m_loginTime;
        }
    } else if (const KvUser *user = Model_ServiceLocator::getCurUser()) {
        info.userName = user->Name;
        info.userType = user->Type;
        info.loginTime = user->LastLoginTime;
    }
    return info;
}

void kvInstallAccountLog(std::function<void(const KvAccountLog::Entry &)> sink)
{
    KvAccountLog::setWriter([sink = std::move(sink)](const KvAccountLog::Entry &entry) {
        if (Model_ServiceLocator::kv_nLoginType == 0 && sink)
            sink(entry);
    });
}

void kvInstallAccountServices()
{
    // A password's key derivation takes seconds at its stored strength: off
    // the GUI thread with the waiting sign over the window that asked, so
    // that adding a user or a typed-password login does not look hung.
    KvAccountSecret::setRunner([](const std::function<void()> &derivation) {
        kvWaitingDialog *wait = qApp && QThread::currentThread() == qApp->thread() ? Model_ServiceLocator::getWaitingDialog()
                                                                            : nullptr;
        if (!wait) {
            derivation();
            return;
        }
        QWidget *over = QApplication::activeModalWidget();
        wait->runWhileWaiting(over ? over : QApplication::activeWindow(), derivation, kDerivationWaitSec);
    });
    kvInstallAccountLog([](const KvAccountLog::Entry &e) {
        kvlogs::writeAccountRow(e.subType, e.userId, e.time, e.text);
    });
    KvShellServices::instance()->setUserSwitcher(&kvSwitchUser);
    if (kvAccountTableModel *users = Model_ServiceLocator::getUsers())
        QObject::connect(users, &kvAccountTableModel::curUserChangeSingal, KvShellServices::instance(),
                         &KvShellServices::curUserChangeSingal);
    KvShellServices::instance()->setPasswordChecker([](const QString &typed) {
        const DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
        return kvUnlockPasswordMatches(typed, Model_ServiceLocator::kv_nLoginType, Model_ServiceLocator::getCurUser(),
                                       device ? device->m_password : QString());
    });
    KvShellServices::instance()->setRightsSource([] {
        return kvShellRightsOf(Model_ServiceLocator::getCurUserRight(), Model_ServiceLocator::kv_nLoginType != 0);
    });
    KvPreviewEnv::setRightSource(&kvPreviewRightAllowed);
    Widget_Cpu::setLoginInfoSource(&kvCurrentLoginInfo);
    kvAccountTableModel::setRightsChangedSeam([] {
        if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
            tree->AddOrDelChnForPermission();
    });
    // Every account gets all rights on a new channel; the list is read on the database worker.
    KvChannelRightTable::setAccountSource(&kvAccountTableModel::accountIds);
    // New channels' rights arrive on the database worker; the rights object
    // lives on the GUI thread and is fetched when the record arrives there.
    KvChannelRightTable::setRightSink([](quint64 groupChannelId, KvChannelRight *right) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [groupChannelId, right] {
                if (KvCurUserRight *rights = Model_ServiceLocator::getCurUserRight())
                    rights->addRightsforChannel(groupChannelId, right);
                else
                    delete right;
            },
            Qt::QueuedConnection);
    });
}
