// The relay alarm list of the external command page: add and modify through
// the command definition dialog, delete, move, and send an alarm's commands
// to the relay boxes.
#include "Widget_KontrolnKommand.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvImageButtons.h"
#include "Model_MsgHelper.h"
#include "Widget_DialogBase.h"
#include "kommandDefinition.h"

#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

namespace {
constexpr int kRelayCommandsValue = 3;
constexpr int kRelayAlarmNotSaved = 3863;
constexpr int kRelayNoticeMs = 3000;
} // namespace

int Widget_KontrolnKommand::runDefinition(Dialog_Base &frame)
{
    frame.raise();
    frame.activateWindow();
    return kvwidgets::runDialog(&frame);
}

void Widget_KontrolnKommand::curIndexOfListWidget()
{
    m_nCurRow = ui->listWidget->currentRow();
    const int count = ui->listWidget->count();
    if (count < 2 || m_nCurRow < 0) {
        ui->tool_sortdown->setEnabled(false);
        ui->tool_sortup->setEnabled(false);
    } else if (m_nCurRow == count - 1) {
        ui->tool_sortdown->setEnabled(false);
        ui->tool_sortup->setEnabled(true);
    } else {
        ui->tool_sortdown->setEnabled(true);
        ui->tool_sortup->setEnabled(m_nCurRow != 0);
    }
}

void Widget_KontrolnKommand::on_listWidget_currentRowChanged() { curIndexOfListWidget(); }

void Widget_KontrolnKommand::on_tool_sortdown_clicked()
{
    const int r = ui->listWidget->currentRow();
    if (r < 0 || r + 1 >= ui->listWidget->count() || r + 1 >= m_relayAlarms.size())
        return;
    m_relayAlarms.swapItemsAt(r, r + 1);
    QListWidgetItem *a = ui->listWidget->takeItem(r);
    QListWidgetItem *b = ui->listWidget->takeItem(r);
    ui->listWidget->insertItem(r, b);
    ui->listWidget->insertItem(r + 1, a);
    ui->listWidget->setCurrentRow(r + 1);
}

void Widget_KontrolnKommand::on_tool_sortup_clicked()
{
    const int r = ui->listWidget->currentRow();
    if (r <= 0 || r >= ui->listWidget->count() || r >= m_relayAlarms.size())
        return;
    m_relayAlarms.swapItemsAt(r, r - 1);
    QListWidgetItem *a = ui->listWidget->takeItem(r);
    QListWidgetItem *b = ui->listWidget->takeItem(r - 1);
    ui->listWidget->insertItem(r - 1, a);
    ui->listWidget->insertItem(r, b);
    ui->listWidget->setCurrentRow(r - 1);
}

void Widget_KontrolnKommand::on_tool_add_clicked()
{
    globalSpinVal = ui->noKomSpinBox->value();
    globalModelFlag = false;
    auto *dialog = new kommandDefinition(this);
    // The frame owns the dialog; both live until the end of this handler.
    Dialog_Base frame(dialog, LoadStringFromID(2248), this, true, 0);
    if (runDefinition(frame) != ResultConfirmed)
        return;
    auto *alarm = new KvQIVAlarm;
    alarm->detail = dialog->definitionText;
    alarm->type = 3;
    alarm->num = m_relayAlarms.size() + 1;
    QList<KvQIVAlarm *> added{alarm};
    int count = 0;
    if (!m_pAlarmTable->add_alarmTable(added, count) || alarm->id <= 0) {
        // Without its row the alarm has no id to hang its commands on: kept
        // in the list it would look saved until the page is opened again,
        // and its commands would be stored under no alarm. It goes, and the
        // operator is told.
        delete alarm;
        curIndexOfListWidget();
        Msg()->setMsg(LoadStringFromID(kRelayAlarmNotSaved), false, 0, false, kRelayNoticeMs, true);
        return;
    }
    ui->listWidget->addItem(alarm->detail);
    m_relayAlarms.append(alarm);
    dialog->setkommdsID(alarm->id);
    del_alarm_list();
    for (const KvQIVAlarm *k : qAsConst(*dialog->getkommds())) {
        auto *copy = new KvQIVAlarm;
        copy->command = k->command;
        copy->detail = k->detail;
        copy->num = k->num;
        copy->type = k->type;
        copy->autoDescribe = k->autoDescribe;
        copy->qivalarmid = k->qivalarmid;
        m_pendingKommands << copy;
    }
    m_pAlarmTable->add_commdTable(m_pendingKommands, count);
    curIndexOfListWidget();
}

void Widget_KontrolnKommand::on_tool_modify_clicked()
{
    globalSpinVal = ui->noKomSpinBox->value();
    globalModelFlag = true;
    const int row = ui->listWidget->currentRow();
    if (ui->listWidget->count() == 0 || row < 0 || row >= m_relayAlarms.size())
        return;
    m_nCurRow = row;
    globalQIVID = m_relayAlarms.at(m_nCurRow)->id;
    auto *dialog = new kommandDefinition(this);
    // The frame owns the dialog; both live until the end of this handler.
    Dialog_Base frame(dialog, LoadStringFromID(2248), this, true, 0);
    if (runDefinition(frame) != ResultConfirmed)
        return;
    KvQIVAlarm *alarm = m_relayAlarms.at(m_nCurRow);
    ui->listWidget->item(m_nCurRow)->setData(Qt::DisplayRole, dialog->definitionText);
    alarm->detail = dialog->definitionText;
    QList<KvQIVAlarm *> changed{alarm};
    int count = 0;
    m_pAlarmTable->set_alarmTable(changed, count);
    dialog->setkommdsID(globalQIVID);
    m_pAlarmTable->add_commdTable(*dialog->getkommds(), count);
}

void Widget_KontrolnKommand::on_tool_delete_clicked()
{
    QListWidgetItem *item = ui->listWidget->currentItem();
    const int row = ui->listWidget->currentRow();
    if (ui->listWidget->count() == 0 || !item || row < 0 || row >= m_relayAlarms.size())
        return;
    auto *box = new Widget_ConfirmBox(LoadStringFromID(2249).arg(item->text()), nullptr, false, QString(),
                                      Widget_ConfirmBox::kNoCountDown);
    Dialog_Base frame(box, LoadStringFromID(107), this, true, 0);
    if (kvwidgets::runDialog(&frame) != ResultConfirmed)
        return;
    delete ui->listWidget->takeItem(row);
    KvQIVAlarm *alarm = m_relayAlarms.takeAt(row);
    QList<KvQIVAlarm *> gone{alarm};
    int count = 0;
    m_pAlarmTable->del_alarmTable(gone, count);
    delete alarm;
    curIndexOfListWidget();
}

void Widget_KontrolnKommand::on_tool_send_clicked()
{
    // The list belongs to the read that is out until its event comes.
    if (m_bRelayReadOut)
        return;
    qDeleteAll(m_relayCommands);
    m_relayCommands.clear();
    m_bKomBoxRS232 = ui->radioButton[4]->isChecked();
    m_nCurRow = ui->listWidget->currentRow();
    if (m_nCurRow < 0 || m_nCurRow >= m_relayAlarms.size())
        return;
    globalQIVID = m_relayAlarms.at(m_nCurRow)->id;
    m_bRelayReadOut = true;
    m_pAlarmTable->get_kommandTable(m_relayCommands, this, globalQIVID);
}

void Widget_KontrolnKommand::onRelayCommandsLoaded()
{
    m_bRelayReadOut = false;
    if (m_relayCommands.isEmpty())
        return;
    QString text;
    if (m_relayCommands.size() == 1) {
        text = m_relayCommands.first()->command;
    } else {
        for (const KvQIVAlarm *k : qAsConst(m_relayCommands))
            text += k->command + QLatin1Char(' ');
    }
    OnSendMSG(m_bKomBoxRS232 ? kvserial::kPortRs232 : kvserial::kPortRs485, text, 2);
}

void Widget_KontrolnKommand::del_alarm_list()
{
    qDeleteAll(m_pendingKommands);
    m_pendingKommands.clear();
}
