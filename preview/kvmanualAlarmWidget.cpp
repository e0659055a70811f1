#include "kvmanualAlarmWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmConfigBtn.h"
#include "KvPreviewCommon.h"
#include "Model_MsgHelper.h"
#include "httpObj.h"

#include <QDebug>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QSignalBlocker>

namespace {
constexpr int kManualMsgMs = 3000;
constexpr int kTextNoOutputs = 1874;
constexpr int kTextWriteFailed = 1873;
constexpr int kTextWritten = 1875;
constexpr int kTextLocal = 1520;
constexpr int kTextDevicePrefix = 564;
constexpr int kManualRowHeight = 45;
const QString kLocal = QStringLiteral("Local");

int toNumber(const QString &text)
{
    return text.trimmed().toInt();
}
} // namespace

kvManualItem::kvManualItem(const QString &name, bool state, QWidget *parent) : QWidget(parent)
{
    resize(356, 46);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(9, 0, 0, 0);
    m_label = new QLabel(name, this);
    m_switch = new KvAlarmConfigBtn(this);
    m_switch->setObjectName(QStringLiteral("frame"));
    m_switch->setFrameShape(QFrame::StyledPanel);
    m_switch->setFrameShadow(QFrame::Raised);
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_switch, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(0, 1);
    m_switch->setBtnStatus(state);
    connect(m_switch, &KvAlarmConfigBtn::statusChange, this, [this](bool) { emit sendAlarmChange(); });
}

void kvManualItem::getItemInfo(QString &name, bool &state) const
{
    name = m_label->text();
    state = m_switch->getBtnStatus();
}

void kvManualItem::setBtnStatus(bool on) { m_switch->setBtnStatus(on); }

kvmanualAlarmWidget::kvmanualAlarmWidget(QWidget *parent) : kvpopupwidget(parent)
{
    resize(250, 442);
    setMinimumWidth(250);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setMinimumHeight(30);
    m_label->setAlignment(Qt::AlignCenter);
    m_list = new QListWidget(this);
    m_list->setAlternatingRowColors(true);
    m_list->setStyleSheet(kvpv::schemeListStyle());
    grid->addWidget(m_label, 0, 0);
    grid->addWidget(m_list, 1, 0);
    setFixedWidth(kWidth);
}

QString kvmanualAlarmWidget::shownName(QString deviceName) const
{
    return deviceName.replace(kLocal, LoadStringFromID(kTextLocal));
}

void kvmanualAlarmWidget::SetManualInfo(DeviceIteminfo *device, const QJsonObject &reply)
{
    if (m_device)
        disconnect(m_device, &DeviceIteminfo::SetHttpObjSigPreviewManualAlarm, this,
                   &kvmanualAlarmWidget::analyseManualinfo);
    m_device = device;
    if (device && !device->m_name.isEmpty()) {
        m_label->setText(LoadStringFromID(kTextDevicePrefix) + QLatin1Char(' ') + device->m_name);
        m_label->show();
    } else {
        m_label->hide();
    }
    if (device)
        connect(device, &DeviceIteminfo::SetHttpObjSigPreviewManualAlarm, this, &kvmanualAlarmWidget::analyseManualinfo,
                Qt::UniqueConnection);
    analyseManualdataobj(reply);
}

void kvmanualAlarmWidget::analyseManualdataobj(const QJsonObject &reply)
{
    qDeleteAll(m_items);
    m_items.clear();
    m_list->clear();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    QList<_ManualAlarmInfo> outputs;
    for (auto it = data.begin(); it != data.end(); ++it)
        outputs.append({it.key(), it.value().toBool()});
    if (outputs.isEmpty()) {
        Msg()->setMsg(LoadStringFromID(kTextNoOutputs), kManualMsgMs);
        return;
    }
    std::sort(outputs.begin(), outputs.end(), &kvmanualAlarmWidget::SortManualData);
    addAllItem(outputs);
}

bool kvmanualAlarmWidget::SortManualData(const _ManualAlarmInfo &a, const _ManualAlarmInfo &b)
{
    const QString ch = QStringLiteral("CH");
    const QString arrow = QStringLiteral("->");
    const bool bothLocal = a.name.contains(kLocal) && b.name.contains(kLocal);
    const bool bothCh = a.name.contains(ch) && b.name.contains(ch);
    if (bothLocal || bothCh) {
        const QString sep = bothLocal ? arrow : ch;
        const QString pa = a.name.mid(a.name.indexOf(sep) + sep.size());
        const QString pb = b.name.mid(b.name.indexOf(sep) + sep.size());
        if (!pa.isEmpty() && !pb.isEmpty()) {
            if (bothLocal)
                return toNumber(pa) < toNumber(pb);
            const int ia = pa.indexOf(arrow);
            const int ib = pb.indexOf(arrow);
            const int chA = toNumber(pa.left(ia < 0 ? pa.size() : ia));
            const int chB = toNumber(pb.left(ib < 0 ? pb.size() : ib));
            if (chA != chB)
                return chA < chB;
            return toNumber(ia < 0 ? QString() : pa.mid(ia + 2)) < toNumber(ib < 0 ? QString() : pb.mid(ib + 2));
        }
        return a.name < b.name;
    }
    const bool aCh = a.name.contains(ch);
    const bool bCh = b.name.contains(ch);
    if (aCh != bCh)
        return bCh;
    return a.name < b.name;
}

void kvmanualAlarmWidget::addAllItem(const QList<_ManualAlarmInfo> &outputs)
{
    m_items.clear();
    for (const _ManualAlarmInfo &o : outputs)
        addlistItemsub(o.name, o.state);
    if (m_list->count() > 0)
        m_list->setMinimumHeight(m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) * m_list->count()
                                                               : kManualRowHeight * m_list->count());
}

void kvmanualAlarmWidget::addlistItemsub(const QString &name, bool state)
{
    auto *entry = new QListWidgetItem(m_list);
    entry->setSizeHint(QSize(0, kManualRowHeight));
    const QString shown = shownName(name);
    auto *item = new kvManualItem(shown, state, m_list);
    connect(item, &kvManualItem::sendAlarmChange, this, &kvmanualAlarmWidget::BtnAlarmStateChange, Qt::UniqueConnection);
    m_list->setItemWidget(entry, item);
    m_items.insert(shown, item);
}

void kvmanualAlarmWidget::BtnAlarmStateChange()
{
    QJsonObject data;
    const QString local = LoadStringFromID(kTextLocal);
    for (kvManualItem *item : m_items) {
        QString name;
        bool state = false;
        item->getItemInfo(name, state);
        if (!local.isEmpty())
            name.replace(local, kLocal);
        data.insert(name, state);
    }
    if (!m_device || !m_device->m_httpObj)
        return;
    const QJsonObject body{{QStringLiteral("data"), data}, {QStringLiteral("version"), QStringLiteral("1.0")}};
    m_device->m_httpObj->postAPI(QStringLiteral("/API/PreviewChannel/ManualAlarm/Set"), body, kWriteType, kTimeoutSec);
}

void kvmanualAlarmWidget::analyseManualinfo(int, QJsonObject obj, int status)
{
    if (status == 0 && obj.value(QStringLiteral("result")).toString() == QLatin1String("success"))
        qDebug() << LoadStringFromID(kTextWritten);
    else
        Msg()->setMsg(LoadStringFromID(kTextWriteFailed), kManualMsgMs);
}

void kvmanualAlarmWidget::ManualAlarmRes(QJsonObject report)
{
    const QJsonArray alarms = report.value(QStringLiteral("data")).toObject().value(QStringLiteral("alarm_list")).toArray();
    for (const QJsonValue &alarm : alarms) {
        const QJsonArray outs = alarm.toObject().value(QStringLiteral("alarm_out_state")).toArray();
        for (const QJsonValue &out : outs) {
            const QJsonObject states = out.toObject();
            for (auto it = states.begin(); it != states.end(); ++it) {
                kvManualItem *item = m_items.value(shownName(it.key()));
                if (!item)
                    continue;
                const QSignalBlocker block(item);
                const QSignalBlocker blockSwitch(item->switchButton());
                item->setBtnStatus(it.value().toBool());
            }
        }
    }
}
