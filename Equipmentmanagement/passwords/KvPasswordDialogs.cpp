#include "KvPasswordDialogs.h"

#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "kvWaitingDialog.h"
#include "recoverPswInitPage.h"

KvPasswordDialogs::KvPasswordDialogs() = default;
KvPasswordDialogs::~KvPasswordDialogs() = default;

void KvPasswordDialogs::install()
{
    static KvPasswordDialogs dialogs;
    kvdeviceops::setDialogs(&dialogs);
}

int KvPasswordDialogs::runUpgradeDialog(DeviceIteminfo *, const KvUpgradeDialogContent &) { return ResultConfirmed; }

bool KvPasswordDialogs::runRecoverPassword(DeviceIteminfo *device, const QString &title, const QJsonObject &range,
                                           QJsonObject *answer)
{
    auto *page = new recoverPswInitPage(device);
    page->setRinfo(range);
    Dialog_Base dialog(page, title);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return false;
    if (answer)
        *answer = page->m_jsonResult;
    return true;
}

void KvPasswordDialogs::startWaiting(int seconds)
{
    if (!m_waiting)
        m_waiting = std::make_unique<kvWaitingDialog>();
    // No anchor: centred on the primary screen's available area (clear of the
    // menu bar and the dock), as the waiting indicator places itself.
    m_waiting->startWaitForDialg(static_cast<QWidget *>(nullptr), seconds);
}

void KvPasswordDialogs::stopWaiting()
{
    if (m_waiting)
        m_waiting->stopWaitForDialg();
}
