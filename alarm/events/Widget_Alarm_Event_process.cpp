// Processing notes and the e-mail of one alarm in the event centre, and the
// picture viewer.
#include "Widget_Alarm_Event.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmProcess.h"
#include "KvDate.h"
#include "KvEMailManager.h"
#include "KvEquipmentHeadView.h"
#include "KvUser.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Menu_OpenPicture.h"
#include "alarm_modelitem.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>

namespace {
constexpr int kNothingCheckedText = 1712;
constexpr int kMailOffText = 2790;
constexpr int kMailSentText = 2707;
constexpr int kMailResultTexts[] = {kMailSentText, 2708, 2709, 2710};
constexpr int kMailSentButRefusedText = 4500;
constexpr int kMailEveryReceiverRefusedText = 4501;
constexpr int kMailFailedAndRefusedText = 4502;
constexpr int kMailDeferredText = 4531;
constexpr int kPictureMissingText = 32;
constexpr int kViewerTitleText = 165;
constexpr int kViewerWidth = 800;
constexpr int kViewerHeight = 600;

bool deviceOnlySource(int type)
{
    return type == ALARM_HDD || type == ALARM_DEVICE_LOG || type == ALARM_OFFLINE;
}
} // namespace

void Widget_Alarm_Event::processPopup()
{
    if (sender() == m_btnBatch) {
        if (m_pHeadView->state() == 0) {
            Msg()->setMsg(LoadStringFromID(kNothingCheckedText), kMessageMs);
            return;
        }
        const QPoint p = m_btnBatch->mapToGlobal(QPoint(5, 5));
        m_pProcessDlg->move(p.x(), p.y() + m_btnBatch->height());
        m_bBatchProcess = true;
    } else {
        const QPoint p = m_btnProcess->mapToGlobal(QPoint(-5, -5));
        m_pProcessDlg->move(p.x() - m_pProcessDlg->width() / 2, p.y() - m_pProcessDlg->height());
        m_bBatchProcess = false;
    }
    m_pProcessDlg->show();
}

void Widget_Alarm_Event::processRecords(const QString &note)
{
    ProcessInfo record;
    if (const KvUser *user = Model_ServiceLocator::getCurUser())
        record.user = user->name();
    record.note = note;
    record.time = KvDateTime::display(QDateTime::currentDateTime(), KvDateTime::DisplayDateTimeFormat(0));
    QList<alarm_modelitem *> targets;
    if (m_bBatchProcess)
        targets = m_pEventModel->getCheckItemList();
    else if (m_pCurItem)
        targets << m_pCurItem;
    for (alarm_modelitem *target : qAsConst(targets)) {
        target->addProcessRecord(record);
        if (target == m_pCurItem) {
            m_stackWidgetRec->setCurrentIndex(1);
            m_listWidget->prependRecord(record);
        }
    }
    m_tableView->viewport()->update();
}

void Widget_Alarm_Event::processRecordsByPopup(unsigned long long id)
{
    m_tableView->viewport()->update();
    if (m_pCurItem && m_pCurItem->m_id == id)
        showRecords();
}

QString Widget_Alarm_Event::mailSubject(const alarm_modelitem *item) { return item->m_alarmText; }

QString Widget_Alarm_Event::mailBody(const alarm_modelitem *item)
{
    QString body = LoadStringFromID(11) + QStringLiteral(": ")
                   + KvDateTime::toString(item->m_time, KvDateTime::DisplayDateTimeFormat(0)) + QStringLiteral(" \r\n")
                   + LoadStringFromID(10) + QStringLiteral(": ") + item->m_devName;
    if (!deviceOnlySource(item->m_type))
        body += QLatin1Char(' ') + item->m_chName;
    return body;
}

QStringList Widget_Alarm_Event::mailFiles(const alarm_modelitem *item)
{
    if (item->m_captureRequested && !item->m_capturePath.isEmpty())
        return {item->m_capturePath};
    return {};
}

void Widget_Alarm_Event::sendEmail()
{
    KvEMailManager *mail = KvEMailManager::GetEMailManager();
    if (!mail || !mail->isEmailEnabled()) {
        Msg()->setMsg(LoadStringFromID(kMailOffText), kMessageMs);
        return;
    }
    if (!m_pCurItem)
        return;
    // The pending state comes first: a mail the client refuses at once
    // answers inside SendMailNow, and that answer must find it to clear it.
    m_btnSendEmail->setEnabled(false);
    m_bMailSending = true;
    mail->SendMailNow(mailSubject(m_pCurItem), mailBody(m_pCurItem), mailFiles(m_pCurItem));
}

void Widget_Alarm_Event::onEmailRsp(int code, const QStringList &refused, bool everyReceiverRefused,
                                    const QStringList &deferred)
{
    if (m_bMailSending) {
        m_bMailSending = false;
        m_btnSendEmail->setEnabled(true);
    }
    const bool failed = code >= 1 && code <= 3;
    QString text = LoadStringFromID(failed ? kMailResultTexts[code] : kMailSentText);
    // The receivers the server refused are named: after the others got the
    // mail, when it refused them all, or after what else kept the mail back.
    const QString names = refused.join(QStringLiteral(", "));
    if (!refused.isEmpty() && !failed)
        text = LoadStringFromID(kMailSentButRefusedText).arg(names);
    else if (!refused.isEmpty() && everyReceiverRefused)
        text = LoadStringFromID(kMailEveryReceiverRefusedText).arg(names);
    else if (!refused.isEmpty())
        text = LoadStringFromID(kMailFailedAndRefusedText).arg(text, names);
    // Those turned away for now are told apart: not refused, to be sent again.
    if (!deferred.isEmpty())
        text += QLatin1Char('\n') + LoadStringFromID(kMailDeferredText).arg(deferred.join(QStringLiteral(", ")));
    if (failed)
        Msg()->setMsg(text, kMessageMs);
    else
        Msg()->setMsg(text, true, 0, false, kMessageMs);
}

void Widget_Alarm_Event::openPicture(QString path)
{
    if (path.isEmpty())
        return;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!QFileInfo::exists(path)) {
        Msg()->setMsg(LoadStringFromID(kPictureMissingText).arg(path), kMessageMs);
        return;
    }
    auto *viewer = new Widget_Menu_OpenPicture;
    auto *dialog = new Dialog_Base(viewer, LoadStringFromID(kViewerTitleText), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedSize(kViewerWidth, kViewerHeight);
    viewer->openNewPicture(QFileInfo(path).absoluteFilePath());
    dialog->show();
}
