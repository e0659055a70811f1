// The requests of the external command page: command texts over the
// recorder's serial port and the recorder's built-in alarm outputs, on the
// media path (device commands through the device worker) or the HTTP path.
#include "Widget_KontrolnKommand.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvImageButtons.h"
#include "Widget_DialogBase.h"
#include "devBase.h"
#include "httpObj.h"
#include "KvSerialRequest.h"
#include "kvDevWrap.h"
#include "kvLineEdit.h"

#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <cstring>

namespace {

constexpr int kMediaProtocol = 2;
constexpr int kHttpTimeoutSec = 20;
constexpr int kHttpOk = 200;
constexpr int kPlayAfterStopMs = 1000;
constexpr int kSerialNoRs485 = 1;
constexpr int kSerialNoRs232 = 2;

// Message ids of the device commands.
constexpr int kMsgQueryOutputs = 0;
constexpr int kMsgSwitchOutput = 1;
constexpr int kMsgSend = 2;
constexpr int kMsgStopBeforePlay = 3;
constexpr int kMsgStopPlay = 4;

// Device commands and the sizes of their output records.
constexpr int kCmdQueryOutputs = 418;
constexpr int kSubQueryOutputs = 417;
constexpr int kCmdSwitchOutput = 417;
constexpr int kCmdSerialSend = 355;
constexpr int kSubSerialSend = 102;
constexpr int kOutputStatusBytes = 24;
constexpr int kSerialResultBytes = 8;
constexpr int kOutputStateOffset = 8;
constexpr int kMaxOutputStates = 16;

// HTTP message types.
constexpr int kHttpSerialSend = 220;
constexpr int kHttpQueryOutputs = 221;
constexpr int kHttpSwitchOutput = 222;

const char kPathSerial[] = "/API/AlarmConfig/SerialTransport/Set";
const char kPathOutputsGet[] = "/API/AlarmConfig/IOAlarmStatus/Get";
const char kPathOutputsSet[] = "/API/AlarmConfig/IOAlarmStatus/Set";

int loginValue(const DeviceIteminfo *device, const char *key)
{
    return device->m_loginRsp.value(QLatin1String(key)).toInt();
}

bool onMediaPath(const DeviceIteminfo *device) { return device->m_realProtocol == kMediaProtocol; }

// A device reply of HTTP status 200 in JSON that does not say "failed"; a
// time-out or a transport failure never is.
bool httpAccepted(const QJsonObject &reply, int status)
{
    constexpr int kJsonAnswer = 0;
    return status == kJsonAnswer && reply.value(QStringLiteral("htt_status")).toInt() == kHttpOk &&
           reply.value(QStringLiteral("result")).toString() != QLatin1String("failed");
}

} // namespace

void Widget_KontrolnKommand::showNotice(const QString &text)
{
    const float t = float(10.0 * ui->doubleSpinBox->value());
    auto *box = new Widget_ConfirmBox(text, nullptr, false, QString(), t);
    Dialog_Base dialog(box, LoadStringFromID(107), this, true, 0);
    kvwidgets::runDialog(&dialog);
}

int Widget_KontrolnKommand::voicePort() const
{
    return ui->radioButton[0]->isChecked() ? kvserial::kPortRs232 : kvserial::kPortRs485;
}

void Widget_KontrolnKommand::postMedia(int command, int sub, int outputBytes, int messageNo, std::vector<char> input)
{
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    if (!wrap || !m_pCurDevice->m_conn) {
        qInfo() << "device command" << command << "not sent: the recorder has no connection";
        return;
    }
    auto request = std::make_unique<KvSerialRequest>(messageNo, outputBytes, std::move(input));
    KvSerialRequest *r = request.get();
    m_inFlight.push_back(std::move(request));
    wrap->postQueryTempMsg(m_pCurDevice->m_conn->m_devHandle, command, sub, r->output.empty() ? nullptr : r->output.data(),
                           int(r->output.size()), messageNo, this, r->input.empty() ? nullptr : r->input.data(),
                           int(r->input.size()));
}

void Widget_KontrolnKommand::holdCommandField(QLineEdit *edit)
{
    if (m_userEditsShow != UserEditsShow::Commands)
        return;
    QString said;
    const QString typed = edit->text();
    // The media path sends the command as Latin-1 bytes; HTTP as it is.
    const bool latin1Bytes = m_pCurDevice && onMediaPath(m_pCurDevice);
    const QString latin = latin1Bytes ? kvserial::latin1Only(typed) : typed;
    if (latin != typed) {
        const int cursor = edit->cursorPosition() - (typed.size() - latin.size());
        {
            const QSignalBlocker block(edit);
            edit->setText(latin);
        }
        edit->setCursorPosition(qMax(0, cursor));
        said = kvserial::commandProblemText(kvserial::CommandProblem::NotLatin1);
    }
    if (kvLineEdit::holdToLength(edit, kvserial::kMaxCommandUnits, QString()))
        said = kvserial::commandProblemText(kvserial::CommandProblem::TooLong);
    if (!said.isEmpty()) {
        edit->setToolTip(said);
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), said, edit);
    }
}

void Widget_KontrolnKommand::OnSendMSG(int port, const QString &command, int messageNo)
{
    if (!m_pCurDevice || command.isEmpty())
        return;
    const int serialNum = loginValue(m_pCurDevice, "SerialNum");
    if (port == kvserial::kPortRs485 && serialNum == kSerialNoRs485) {
        showNotice(tr("The device does not support RS485"));
        return;
    }
    if (port == kvserial::kPortRs232 && serialNum == kSerialNoRs232) {
        showNotice(tr("The device does not support RS232"));
        return;
    }
    // A stored command the port cannot carry as it is (typed before its
    // field held it, or relay commands that join past the limit) is said,
    // not cut or sent with "?" for its letters.
    const kvserial::CommandProblem problem = kvserial::commandProblem(command, onMediaPath(m_pCurDevice));
    if (problem != kvserial::CommandProblem::None) {
        qInfo() << "serial command of" << command.size() << "characters not sent:"
                << (problem == kvserial::CommandProblem::TooLong ? "too long" : "a letter outside Latin-1");
        showNotice(kvserial::commandProblemText(problem));
        return;
    }
    // What went out and how the recorder answered reach the log, so that a
    // send without the acknowledge notice still leaves a trace.
    qInfo() << "serial command to" << m_pCurDevice->m_name << "on"
            << (port == kvserial::kPortRs232 ? "RS232" : "RS485") << ":" << command;
    if (onMediaPath(m_pCurDevice)) {
        postMedia(kCmdSerialSend, kSubSerialSend, kSerialResultBytes, messageNo,
                  kvserial::serialPayload(port, command));
        return;
    }
    if (!m_pCurDevice->m_httpObj) {
        qInfo() << "serial command not sent: the recorder has no HTTP connection";
        return;
    }
    const QJsonObject info{{QStringLiteral("data_type"), port},
                           {QStringLiteral("data_size"), command.size()},
                           {QStringLiteral("data_buf"), command}};
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("serial_info"), info}}}};
    m_httpSends.push_back(messageNo);
    m_pCurDevice->m_httpObj->postAPI(QLatin1String(kPathSerial), body, kHttpSerialSend, kHttpTimeoutSec, -1);
}

void Widget_KontrolnKommand::playRow(int row)
{
    m_nPlayRow = row;
    sentPlayCommand();
}

void Widget_KontrolnKommand::on_playBtn_clicked() { playRow(0); }
void Widget_KontrolnKommand::on_playBtn_2_clicked() { playRow(1); }
void Widget_KontrolnKommand::on_playBtn_3_clicked() { playRow(2); }
void Widget_KontrolnKommand::on_playBtn_4_clicked() { playRow(3); }
void Widget_KontrolnKommand::on_playBtn_5_clicked() { playRow(4); }

void Widget_KontrolnKommand::sentPlayCommand()
{
    if (ui->checkBox->isChecked()) {
        OnSendMSG(voicePort(), m_strStopCmd, kMsgStopBeforePlay);
        return;
    }
    if (m_nPlayRow >= 0 && m_nPlayRow < m_voiceRows.size())
        OnSendMSG(voicePort(), m_voiceRows.at(m_nPlayRow)->command, kMsgSend);
}

void Widget_KontrolnKommand::on_pushButton_clicked() { OnSendMSG(voicePort(), m_strStopCmd, kMsgStopPlay); }

void Widget_KontrolnKommand::sendUserCommand(int n)
{
    const int port = ui->radioButton[2]->isChecked() ? kvserial::kPortRs232 : kvserial::kPortRs485;
    if (n >= 0 && n < m_userCommands.size())
        OnSendMSG(port, m_userCommands.at(n)->command, kMsgSend);
}

void Widget_KontrolnKommand::on_tool_user1_clicked() { sendUserCommand(0); }
void Widget_KontrolnKommand::on_tool_user2_clicked() { sendUserCommand(1); }
void Widget_KontrolnKommand::on_tool_user3_clicked() { sendUserCommand(2); }
void Widget_KontrolnKommand::on_tool_user4_clicked() { sendUserCommand(3); }
void Widget_KontrolnKommand::on_tool_user5_clicked() { sendUserCommand(4); }
void Widget_KontrolnKommand::on_tool_user6_clicked() { sendUserCommand(5); }
void Widget_KontrolnKommand::on_tool_user7_clicked() { sendUserCommand(6); }
void Widget_KontrolnKommand::on_tool_user8_clicked() { sendUserCommand(7); }

void Widget_KontrolnKommand::QueryParam()
{
    m_ioStatus.fill(0);
    if (!m_pCurDevice)
        return;
    if (onMediaPath(m_pCurDevice)) {
        postMedia(kCmdQueryOutputs, kSubQueryOutputs, kOutputStatusBytes, kMsgQueryOutputs, {});
        return;
    }
    if (m_pCurDevice->m_httpObj)
        m_pCurDevice->m_httpObj->postAPI(QLatin1String(kPathOutputsGet), QJsonObject(), kHttpQueryOutputs,
                                         kHttpTimeoutSec, -1);
}

void Widget_KontrolnKommand::SetParam(int index, int state)
{
    if (!m_pCurDevice)
        return;
    if (onMediaPath(m_pCurDevice)) {
        postMedia(kCmdSwitchOutput, 0, 0, kMsgSwitchOutput, kvserial::outputSwitchRecord(index, state));
        return;
    }
    if (!m_pCurDevice->m_httpObj) {
        qInfo() << "serial command not sent: the recorder has no HTTP connection";
        return;
    }
    const QJsonObject info{{QStringLiteral("ioalarm_id"), index}, {QStringLiteral("ioalarm_state"), state ? 1 : 0}};
    const QJsonObject body{{QStringLiteral("data"), QJsonObject{{QStringLiteral("ioalarm_info"), info}}}};
    m_pCurDevice->m_httpObj->postAPI(QLatin1String(kPathOutputsSet), body, kHttpSwitchOutput, kHttpTimeoutSec, -1);
}

void Widget_KontrolnKommand::on_checkBox_alarm1_clicked(bool checked) { SetParam(0, checked ? 1 : 0); }
void Widget_KontrolnKommand::on_checkBox_alarm2_clicked(bool checked) { SetParam(1, checked ? 1 : 0); }
void Widget_KontrolnKommand::on_checkBox_alarm3_clicked(bool checked) { SetParam(2, checked ? 1 : 0); }
void Widget_KontrolnKommand::on_checkBox_alarm4_clicked(bool checked) { SetParam(3, checked ? 1 : 0); }

void Widget_KontrolnKommand::SetCheckBoxStatus()
{
    if (!m_pCurDevice)
        return;
    const int outputs = loginValue(m_pCurDevice, "AlarmOutNum");
    if (outputs < 1 || outputs > 4)
        return;
    for (int i = 0; i < 4; ++i) {
        QCheckBox *box = ui->checkBox_alarm[size_t(i)];
        if (i < outputs)
            box->setChecked(m_ioStatus[size_t(kOutputStateOffset + i)] != 0);
        else
            box->setEnabled(false);
    }
}

void Widget_KontrolnKommand::analysisHttp(int type, QJsonObject reply, int status)
{
    if (type == kHttpQueryOutputs) {
        const QJsonArray states =
            reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("ioalarm_states")).toArray();
        for (int i = 0; i < states.size() && i < kMaxOutputStates; ++i)
            m_ioStatus[size_t(kOutputStateOffset + i)] = char(states.at(i).toInt());
        SetCheckBoxStatus();
    } else if (type == kHttpSerialSend) {
        // Sends are answered in order; a reply with no send out is not ours.
        if (m_httpSends.empty())
            return;
        const int messageNo = m_httpSends.front();
        m_httpSends.pop_front();
        sendResult(messageNo, httpAccepted(reply, status));
    } else if (type == kHttpSwitchOutput) {
        // The boxes show what the operator asked; a refused switch shows the
        // device's states again.
        if (!httpAccepted(reply, status))
            QueryParam();
    }
}

void Widget_KontrolnKommand::checkCommandSendSuccess(bool accepted)
{
    if (!ui->checkBox_2->isChecked())
        return;
    showNotice(LoadStringFromID(accepted ? 2250 : 2251));
}

void Widget_KontrolnKommand::sendResult(int messageNo, bool accepted)
{
    qInfo() << "serial command" << (accepted ? "accepted" : "refused or unanswered") << "by the recorder";
    switch (messageNo) {
    case kMsgSend:
        checkCommandSendSuccess(accepted);
        break;
    case kMsgStopBeforePlay:
        if (accepted)
            QTimer::singleShot(kv::scaledMs(kPlayAfterStopMs), this, &Widget_KontrolnKommand::playAfterStop);
        else
            checkCommandSendSuccess(false);
        break;
    case kMsgStopPlay:
        showNotice(accepted ? tr("Command Sent Successfully.") : tr("Command Sent failure!"));
        break;
    default:
        break;
    }
}

void Widget_KontrolnKommand::playAfterStop()
{
    if (m_nPlayRow >= 0 && m_nPlayRow < m_voiceRows.size())
        OnSendMSG(voicePort(), m_voiceRows.at(m_nPlayRow)->command, kMsgSend);
}

void Widget_KontrolnKommand::onCommandResult(int messageNo)
{
    // The worker answers the page's commands in the order they were posted.
    auto it = m_inFlight.begin();
    while (it != m_inFlight.end() && (*it)->messageNo != messageNo)
        ++it;
    if (it == m_inFlight.end())
        return;
    std::unique_ptr<KvSerialRequest> request = std::move(*it);
    m_inFlight.erase(it);
    if (messageNo == kMsgQueryOutputs) {
        std::memcpy(m_ioStatus.data(), request->output.data(),
                    qMin(m_ioStatus.size(), request->output.size()));
        SetCheckBoxStatus();
        return;
    }
    if (messageNo == kMsgSwitchOutput)
        return;
    const bool accepted = request->resultWord() == 1;
    request.reset();
    sendResult(messageNo, accepted);
}

void Widget_KontrolnKommand::mySleep(int ms)
{
    if (ms < 0)
        return;
    QThread::sleep(unsigned(ms / 1000));
    QThread::msleep(unsigned(ms % 1000));
}
