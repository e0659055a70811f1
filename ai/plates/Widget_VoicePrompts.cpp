#include "Widget_VoicePrompts.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "TimeList.h"
#include "Widget_VoicePrompts_set.h"
#include "kvAlarmOutWidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonArray>
#include <QPushButton>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kMaxOutputKey = 128;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 30;
// Room beside a button text for the frame and padding of the theme's buttons.
constexpr int kButtonTextPadding = 12;

const char *const kRangePath = "/API/AlarmConfig/VoicePrompts/Range";
const char *const kGetPath = "/API/AlarmConfig/VoicePrompts/Get";
const char *const kSetPath = "/API/AlarmConfig/VoicePrompts/Set";

QTime startOf(const QJsonObject &o)
{
    return QTime(o.value("StartHour").toInt(), o.value("StartMinute").toInt(), o.value("StartSecond").toInt(), 0);
}

QTime endOf(const QJsonObject &o)
{
    return QTime(o.value("EndHour").toInt(), o.value("EndMinute").toInt(), o.value("EndSecond").toInt(), 0);
}

QJsonObject timeObject(const QTime &start, const QTime &end)
{
    return QJsonObject{{"StartHour", start.hour()}, {"StartMinute", start.minute()}, {"StartSecond", start.second()},
                       {"EndHour", end.hour()},     {"EndMinute", end.minute()},     {"EndSecond", end.second()}};
}

void failure(int id) { Msg()->setMsg(LoadStringFromID(id), false, 0, false, kvplate::kMessageMs, true); }

QJsonObject infoOf(const QJsonObject &reply)
{
    return reply.value("data").toObject().value("info").toObject();
}

} // namespace

Widget_VoicePrompts::Widget_VoicePrompts(_LICENSEPLATEINFO *entry, int kind, QWidget *parent)
    : Widget_DialogBase(parent), m_entry(entry), m_kind(kind)
{
    kvdialogs::registerTopWidget(this, true);
    createWidget();
    createLayout();
    createConnection();
    SendVoiceHttp(kRange, requestBody(m_kind, m_entry->strPlate));
    SendVoiceHttp(kGet, requestBody(m_kind, m_entry->strPlate));
}

Widget_VoicePrompts::~Widget_VoicePrompts()
{
    SendVoiceHttp(kExit, requestBody(m_kind, m_entry->strPlate, QStringLiteral("Exit")));
    kvdialogs::registerTopWidget(this, false);
}

QString Widget_VoicePrompts::controlType(int kind)
{
    return kind == 1 ? QStringLiteral("AiFace") : kind == 2 ? QStringLiteral("AiPlate") : QStringLiteral("Normal");
}

QJsonObject Widget_VoicePrompts::requestBody(int kind, const QString &plate, const QString &command, int index)
{
    QJsonObject data{{"control_type", controlType(kind)}, {"download_mode", "mp3"}};
    if (kind == 2)
        data.insert(QStringLiteral("license_plate"), plate);
    if (!command.isEmpty())
        data.insert(QStringLiteral("command"), command);
    if (index >= 0)
        data.insert(QStringLiteral("index"), index);
    return QJsonObject{{"version", "1.0"}, {"data", data}};
}

QString Widget_VoicePrompts::fillPromptUrl(const QString &pattern, const QString &host, int port)
{
    const int sep = pattern.indexOf(QLatin1String("://"));
    if (sep < 0)
        return pattern;
    const int start = sep + 3;
    int end = start;
    while (end < pattern.size() && !QStringLiteral("/?#").contains(pattern.at(end)))
        ++end;
    // Only the authority's host and port are placeholders: "IP" or "Port"
    // in the path (".../IPC/...") stay as they are.
    const QString authority = pattern.mid(start, end - start);
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    const QString userInfo = authority.left(at + 1);
    QString hostPort = authority.mid(at + 1);
    QString hostPart = hostPort;
    QString portPart;
    const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0 && !hostPort.endsWith(QLatin1Char(']'))) {
        hostPart = hostPort.left(colon);
        portPart = hostPort.mid(colon);
    }
    if (hostPart == QLatin1String("IP"))
        hostPart = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    if (portPart == QLatin1String(":Port"))
        portPart = QStringLiteral(":%1").arg(port);
    const QUrl url(pattern.left(start) + userInfo + hostPart + portPart + pattern.mid(end), QUrl::StrictMode);
    return url.isValid() ? url.toString() : QString();
}

void Widget_VoicePrompts::createWidget()
{
    m_btnAdd = new QPushButton(this);
    m_btnAdd->setFixedSize(20, 20);
    m_btnAdd->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/+Btn"), true)));
    m_btnAdd->setToolTip(LoadStringFromID(539));
    m_btnChannel = new QPushButton(LoadStringFromID(751), this);
    m_btnChannel->setToolTip(LoadStringFromID(751));
    m_btnOK = new QPushButton(LoadStringFromID(715), this);
    m_btnOK->setToolTip(LoadStringFromID(715));
    m_btnCancel = new QPushButton(LoadStringFromID(28), this);
    m_btnCancel->setToolTip(LoadStringFromID(28));
    for (QPushButton *b : {m_btnAdd, m_btnChannel, m_btnOK, m_btnCancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        // 70 x 30, wider only where the font needs it for the whole text:
        // cut to "Channe" the channel button would not say what it opens.
        if (b != m_btnAdd)
            b->setFixedSize(qMax(kButtonWidth, b->fontMetrics().horizontalAdvance(b->text()) + kButtonTextPadding),
                            kButtonHeight);
    }
    m_rowCount = 0;
}

void Widget_VoicePrompts::connectRow(TimeList *row, bool removable)
{
    if (removable)
        connect(row, &TimeList::timeItemRemove, this, &Widget_VoicePrompts::timeItemRemoveRespond,
                Qt::UniqueConnection);
    connect(row, &TimeList::btnSetRequest, this, &Widget_VoicePrompts::btnSetRespond, Qt::UniqueConnection);
    connect(row, &TimeList::btnSoundRequest, this, &Widget_VoicePrompts::btnSoundRespond, Qt::UniqueConnection);
}

void Widget_VoicePrompts::createLayout()
{
    setFixedWidth(kWidth);
    m_buttonsRow = new QHBoxLayout;
    m_buttonsRow->setSpacing(15);
    m_buttonsRow->addStretch();
    for (QPushButton *b : {m_btnAdd, m_btnChannel, m_btnOK, m_btnCancel})
        m_buttonsRow->addWidget(b);
    m_rowsColumn = new QVBoxLayout;
    m_rowsColumn->setSpacing(15);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setSpacing(25);
    m_mainLayout->addLayout(m_rowsColumn);
    m_mainLayout->addLayout(m_buttonsRow);

    const QJsonArray &chn = m_entry->VoicePromptsChn;
    const QJsonArray &tm = m_entry->VoicePromptsTm;
    for (int i = 0; i < chn.size(); ++i) {
        const int c = chn.at(i).toInt();
        if (c == kvplate::kNoVoice && i != 0)
            continue;
        if (i >= tm.size() || !tm.at(i).isObject() || tm.at(i).toObject().isEmpty())
            continue;
        auto *row = new TimeList(i, c != kvplate::kNoVoice, this);
        connectRow(row, i != 0);
        const QJsonObject t = tm.at(i).toObject();
        row->changeTime(startOf(t), endOf(t));
        m_rowsColumn->addWidget(row);
        m_rows.insert(i, row);
        ++m_rowCount;
    }
    if (kvplate::applyVoiceTemplate(*m_entry)) {
        auto *row = new TimeList(0, false, this);
        connectRow(row, false);
        row->changeTime(QTime(0, 0, 0), QTime(23, 59, 59));
        m_rowsColumn->insertWidget(0, row);
        m_rows.insert(0, row);
        ++m_rowCount;
    }
}

void Widget_VoicePrompts::createConnection()
{
    connect(m_btnAdd, &QPushButton::clicked, this, &Widget_VoicePrompts::onBtnAddClicked);
    connect(m_btnChannel, &QPushButton::clicked, this, &Widget_VoicePrompts::onBtnChannelClicked);
    connect(m_btnOK, &QPushButton::clicked, this, &Widget_VoicePrompts::onBtnOKClicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &Widget_VoicePrompts::onBtnCancelClicked);
}

void Widget_VoicePrompts::SendVoiceHttp(int type, const QJsonObject &body)
{
    DeviceIteminfo *dev = m_entry ? m_entry->pDevice : nullptr;
    if (!dev || !dev->m_httpObj)
        return;
    const char *path = type == kRange ? kRangePath : type == kGet ? kGetPath : kSetPath;
    dev->m_httpObj->postAPI(QLatin1String(path), body, type, kTimeoutSec, -1);
}

QString Widget_VoicePrompts::channelName(int index) const
{
    DeviceIteminfo *dev = m_entry->pDevice;
    return dev ? dev->getBoardChName(index) : QStringLiteral("CH%1").arg(index + 1);
}

void Widget_VoicePrompts::ParseSendJson(int type, QJsonObject obj, int res)
{
    qDebug() << "Widget_VoicePrompts obj:" << obj;
    if (type == kGet) {
        m_getReply = obj;
        DeviceIteminfo *dev = m_entry->pDevice;
        const QString pattern = infoOf(obj).value("url").toString();
        m_promptUrl = dev ? fillPromptUrl(pattern, dev->loginInfoIp(), dev->loginInfoPort()) : QString();
        return;
    }
    if (type == kRange) {
        m_rangeReply = obj;
        return;
    }
    if (type < kSet || type > kTransform)
        return;
    qDebug() << "Widget_VoicePrompts set obj:" << obj;
    if (!m_replyRow)
        return;
    if (type == kTransform) {
        m_replyRow->setAudioUrl(m_promptUrl);
        m_replyRow->setDeviceHost(m_entry->pDevice ? m_entry->pDevice->loginInfoIp() : QString());
    }
    m_replyRow->Parserhttpespond(type, obj, res);
}

void Widget_VoicePrompts::SendVoicePromptsReq()
{
    auto *item = qobject_cast<Widget_VoicePrompts_set *>(sender());
    if (!item)
        return;
    m_replyRow = item->timeRow();
    SendVoiceHttp(kSet, item->getCurObject());
}

void Widget_VoicePrompts::btnSetRespond()
{
    auto *row = qobject_cast<TimeList *>(sender());
    if (!row)
        return;
    const QString language = infoOf(m_getReply).value("language").toString();
    auto *item = new Widget_VoicePrompts_set(row, m_rangeReply, language, m_entry->strPlate, m_kind, nullptr);
    connect(item, &Widget_VoicePrompts_set::SendVoicePromptsSig, this, &Widget_VoicePrompts::SendVoicePromptsReq,
            Qt::UniqueConnection);
    Dialog_Base frame(item, LoadStringFromID(253), this);
    frame.activateWindow();
    kvwidgets::runDialog(&frame);
}

void Widget_VoicePrompts::btnSoundRespond(int type)
{
    auto *row = qobject_cast<TimeList *>(sender());
    if (!row)
        return;
    m_replyRow = row;
    const QString command = type == kTransform ? QStringLiteral("Transform") : QStringLiteral("Remove");
    SendVoiceHttp(type, requestBody(m_kind, m_entry->strPlate, command, row->index()));
}

void Widget_VoicePrompts::timeItemRemoveRespond(QWidget *widget)
{
    const int index = m_rows.key(static_cast<TimeList *>(widget), -1);
    if (index < 0)
        return;
    TimeList *row = m_rows.take(index);
    m_rowsColumn->removeWidget(row);
    if (m_replyRow == row)
        m_replyRow = nullptr;
    // The row may be inside its own click handler.
    row->hide();
    row->deleteLater();
    --m_rowCount;
    setFixedHeight(kBaseHeight + kRowHeight * m_rowCount);
}

void Widget_VoicePrompts::onBtnAddClicked()
{
    if (m_rows.size() >= kvplate::kVoiceRows || !m_rows.contains(0))
        return;
    int d = 1;
    while (d < kvplate::kVoiceRows && m_rows.contains(d))
        ++d;
    if (d >= kvplate::kVoiceRows)
        return;
    ++m_rowCount;
    setFixedHeight(kBaseHeight + kRowHeight * m_rowCount);
    auto *row = new TimeList(d, false, this);
    if (d < m_entry->VoicePromptsTm.size()) {
        const QJsonObject t = m_entry->VoicePromptsTm.at(d).toObject();
        row->changeTime(startOf(t), endOf(t));
    }
    m_rows.insert(d, row);
    // Every index below d has its row, so position d keeps the index order.
    m_rowsColumn->insertWidget(d, row);
    connectRow(row, true);
}

void Widget_VoicePrompts::onBtnChannelClicked()
{
    if (m_getReply.isEmpty())
        return;
    QMap<int, QString> items;
    items.insert(0, QStringLiteral("Local"));
    for (const QJsonValue &v : infoOf(m_getReply).value("ipc_channel_info").toArray()) {
        const int ch = v.toInt();
        // A negative channel would take the place of "Local", and one beyond
        // the four masks could be ticked but never stored: neither is offered.
        if (ch >= 0 && ch + 1 < kMaxOutputKey)
            items.insert(ch + 1, channelName(ch));
    }
    QStringList checked;
    for (int k : kvplate::outputBits(m_entry->VoicePromptsSel))
        checked << (k == 0 ? QStringLiteral("Local") : channelName(k - 1));
    auto *chooser = new kvAlarmOutWidget(items, checked, false, nullptr);
    Dialog_Base frame(chooser, LoadStringFromID(253), this);
    frame.activateWindow();
    if (kvwidgets::runDialog(&frame) != ResultConfirmed)
        return;
    int w[kvplate::kOutputWords] = {0, 0, 0, 0};
    chooser->getSelChannelItemValue(w[0], w[1], w[2], w[3]);
    for (int e = 0; e < kvplate::kOutputWords; ++e) {
        if (e < m_entry->VoicePromptsSel.size())
            m_entry->VoicePromptsSel.replace(e, w[e]);
        else
            m_entry->VoicePromptsSel.append(w[e]);
    }
}

void Widget_VoicePrompts::onBtnOKClicked()
{
    QJsonArray tm = m_entry->VoicePromptsTm;
    QJsonArray chn = m_entry->VoicePromptsChn;
    QList<QPair<QTime, QTime>> ranges;
    for (int j = 0; j < chn.size(); ++j) {
        TimeList *row = m_rows.value(j);
        if (!row) {
            chn.replace(j, kvplate::kNoVoice);
            continue;
        }
        if (!row->hasAudio())
            continue;
        chn.replace(j, j);
        QTime start, end;
        row->getTime(start, end);
        if (!(start < end)) {
            failure(473);
            return;
        }
        ranges.append({start, end});
        // An entry read from a device may hold fewer times than rows.
        while (tm.size() <= j)
            tm.append(kvplate::wholeDayTime());
        tm.replace(j, timeObject(start, end));
    }
    for (int a = 0; a < ranges.size(); ++a) {
        for (int b = a + 1; b < ranges.size(); ++b) {
            if (ranges[a].first <= ranges[b].second && ranges[b].first <= ranges[a].second) {
                failure(2425);
                return;
            }
        }
    }
    m_entry->VoicePromptsTm = tm;
    m_entry->VoicePromptsChn = chn;
    emit doneRequest(ResultAccepted, nullptr);
}

void Widget_VoicePrompts::onBtnCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }
