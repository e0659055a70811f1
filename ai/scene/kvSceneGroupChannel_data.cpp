// The data side of the group view: real-time replies and live pushes, the
// group list and the group screen, the day statistics and their table, and
// the clear requests.
#include "kvSceneGroupChannel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvVideoScreenLayout.h"
#include "KvXPComboBox.h"
#include "httpObj.h"
#include "kvAISceneEnv.h"
#include "kvAISceneScreen.h"
#include "kvChannelData.h"
#include "kvScenePreview.h"
#include "kvSceneSingleEmap.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QColor>

namespace {
constexpr int kEmptiedLayout = 1;
const char kRealTimeSetPath[] = "/API/AI/Scenario/CC/RealTime/Set";
const QColor kTitleCellColour(25, 48, 66);

bool replyUsable(const QJsonObject &reply)
{
    if (reply.isEmpty())
        return false;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull())
        return false;
    return reply.value(QStringLiteral("result")).toString() != QLatin1String("failed");
}

int readInt(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toInt(0); }

QString groupName(quint64 groupId) { return LoadStringFromID(940) + QString::number(groupId + 1); }
} // namespace

QList<kvChannelData *> kvSceneGroupChannel::channelNodes(quint64 channel) const
{
    QList<kvChannelData *> out;
    if (!m_pCurDevice)
        return out;
    for (kvChannelData *node : kvaiscene::channelsOf(m_pCurDevice->deviceId()))
        if (node && node->getNO() == channel && !node->isCustomGroupChannel())
            out << node;
    return out;
}

displayNumbar kvSceneGroupChannel::channelRecord(const QJsonObject &o) const
{
    displayNumbar n;
    n.available = readInt(o, "AvailableCnt");
    n.enter = readInt(o, "EnterCnt");
    n.exit = readInt(o, "ExitCnt");
    n.stay = readInt(o, "StayCnt");
    n.objType = readInt(o, "ObjType");
    n.chnId = qint64(readInt(o, "ChnId"));
    return n;
}

quint64 kvSceneGroupChannel::currentGroupId() const
{
    return m_pComGroup->currentIndex() >= 0 ? quint64(m_pComGroup->currentData().toUInt()) : 0;
}

void kvSceneGroupChannel::showPanelCounts(const QList<displayNumbar> &records)
{
    if (records.isEmpty())
        return;
    if (m_bNumberRefresh) {
        setnumber(records.first());
        return;
    }
    kvScenePreview *w = m_ChannelScreen->getCurFrame();
    if (!w || !w->getCurChannel())
        return;
    for (const displayNumbar &n : records)
        if (quint64(n.chnId) == w->getCurChannel()->getNO())
            setnumber(n);
}

void kvSceneGroupChannel::analyseGetCCScenario(QJsonObject reply, bool viewShown, bool replaceGroups)
{
    if (!replyUsable(reply))
        return;
    const QJsonArray infos =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("CCScenarioRTInfo")).toArray();
    for (const QJsonValue &v : infos) {
        const QJsonObject info = v.toObject();
        if (info.isEmpty())
            continue;
        const QJsonArray groups = info.value(QStringLiteral("Groups")).toArray();
        if (replaceGroups && !groups.isEmpty())
            m_groupInfos.clear();
        QList<displayNumbar> records;
        QList<kvChannelData *> nodes;
        for (const QJsonValue &c : info.value(QStringLiteral("Channels")).toArray()) {
            const QJsonObject o = c.toObject();
            if (o.isEmpty())
                continue;
            const displayNumbar n = channelRecord(o);
            records << n;
            nodes << channelNodes(quint64(n.chnId));
        }
        QMap<quint64, QString> names;
        for (const QJsonValue &g : groups) {
            const QJsonObject o = g.toObject();
            if (o.isEmpty())
                continue;
            const quint64 id = quint64(quint32(readInt(o, "GroupId")));
            m_groupInfos.insert(id, o);
            if (!o.value(QStringLiteral("ChnDetail")).toArray().isEmpty())
                names.insert(id, groupName(id));
        }
        if (names != m_groupNames) {
            m_groupNames = names;
            m_pComGroup->clear();
            for (auto it = names.cbegin(); it != names.cend(); ++it)
                m_pComGroup->addItem(it.value(), QVariant::fromValue(uint(it.key())));
            if (m_pComGroup->count() == 0) {
                m_GroupScreen->clearVideo();
                if (KvVideoScreenLayout *quad = KvVideoScreenLayoutManager::instance()->getLayout(kEmptiedLayout))
                    m_GroupScreen->setLayout(*quad);
            }
        }
        m_ChannelScreen->setChannelVideo(nodes);
        if (!records.isEmpty()) {
            m_ChannelScreen->setnumber(records);
            showPanelCounts(records);
        }
    }
    analyseGroupChannel(currentGroupId());
    if (!viewShown) {
        m_GroupScreen->setdisplaybar(false);
        m_ChannelScreen->setdisplaybar(false);
    }
    if (channelScreenShown())
        m_GroupScreen->setdisplaybar(false);
    else
        m_ChannelScreen->setdisplaybar(false);
    updateClearButtons();
}

void kvSceneGroupChannel::analyseAppealobj(QJsonObject push)
{
    if (push.isEmpty())
        return;
    for (const QJsonValue &v : push.value(QStringLiteral("CCScenarioRTInfo")).toArray()) {
        const QJsonObject info = v.toObject();
        QList<displayNumbar> records;
        for (const QJsonValue &c : info.value(QStringLiteral("Channels")).toArray()) {
            const QJsonObject o = c.toObject();
            if (!o.isEmpty())
                records << channelRecord(o);
        }
        for (const QJsonValue &g : info.value(QStringLiteral("Groups")).toArray()) {
            const QJsonObject pushed = g.toObject();
            if (pushed.isEmpty())
                continue;
            const quint64 id = quint64(quint32(readInt(pushed, "GroupId")));
            QJsonObject stored = m_groupInfos.value(id);
            if (stored.isEmpty())
                continue;
            for (const char *key : {"AvailableCnt", "EnterCnt", "ExitCnt", "StayCnt", "ObjType"})
                stored.insert(QLatin1String(key), pushed.value(QLatin1String(key)));
            QJsonArray details = stored.value(QStringLiteral("ChnDetail")).toArray();
            const QJsonArray pushedDetails = pushed.value(QStringLiteral("ChnDetail")).toArray();
            for (int i = 0; i < details.size(); ++i) {
                QJsonObject d = details.at(i).toObject();
                for (const QJsonValue &p : pushedDetails) {
                    const QJsonObject po = p.toObject();
                    if (po.value(QStringLiteral("ChnId")) == d.value(QStringLiteral("ChnId"))) {
                        d.insert(QStringLiteral("EnterCnt"), po.value(QStringLiteral("EnterCnt")));
                        d.insert(QStringLiteral("ExitCnt"), po.value(QStringLiteral("ExitCnt")));
                    }
                }
                details.replace(i, d);
            }
            stored.insert(QStringLiteral("ChnDetail"), details);
            m_groupInfos.insert(id, stored);
        }
        if (!records.isEmpty()) {
            m_ChannelScreen->setnumber(records);
            showPanelCounts(records);
        }
        analyseGroupChannel(currentGroupId());
    }
}

void kvSceneGroupChannel::analyseGroupChannel(quint64 groupId)
{
    const QJsonObject group = m_groupInfos.value(groupId);
    if (group.isEmpty()) {
        m_GroupScreen->stopAllVideo();
        return;
    }
    displayNumbar record = channelRecord(group);
    record.chnId = qint64(quint32(readInt(group, "GroupId")));
    if (!channelScreenShown())
        setnumber(record);
    m_groupChannelNumbers.clear();
    QList<displayNumbar> records;
    QList<kvChannelData *> nodes;
    for (const QJsonValue &v : group.value(QStringLiteral("ChnDetail")).toArray()) {
        const QJsonObject o = v.toObject();
        displayNumbar n;
        n.enter = readInt(o, "EnterCnt");
        n.exit = readInt(o, "ExitCnt");
        n.chnId = qint64(readInt(o, "ChnId"));
        m_groupChannelNumbers.insert(quint64(n.chnId), n);
        records << n;
        nodes << channelNodes(quint64(n.chnId));
    }
    m_GroupScreen->setChannelVideo(nodes);
    m_GroupScreen->setnumber(records);
    for (kvEditSceneObject *camera : qAsConst(m_Emap->m_listObjects)) {
        const auto it = m_groupChannelNumbers.constFind(quint64(camera->chnId));
        if (it == m_groupChannelNumbers.cend())
            continue;
        camera->enterCnt = it->enter;
        camera->exitCnt = it->exit;
    }
    emit m_Emap->updateChannelinfo();
}

void kvSceneGroupChannel::changeCurGroup(int index)
{
    if (index < 0)
        m_GroupScreen->stopAllVideo();
    else
        analyseGroupChannel(quint64(m_pComGroup->itemData(index).toUInt()));
    if (stackedWidget->currentIndex() == 1)
        getCCGroupEmap();
    updateClearButtons();
}

void kvSceneGroupChannel::setCurDevice(DeviceIteminfo *device)
{
    if (m_pCurDevice) {
        if (m_pBoundFaceOperate)
            disconnect(m_pBoundFaceOperate, SIGNAL(QueryFaceScene(QJsonObject)), this,
                       SLOT(analyseAppealobj(QJsonObject)));
        m_pBoundFaceOperate = nullptr;
        m_ChannelScreen->clearVideo();
        m_GroupScreen->clearVideo();
        m_channelStatistics.clear();
        m_groupStatistics.clear();
        m_pComGroup->clear();
        m_groupInfos.clear();
        m_groupNames.clear();
        tableViewInit();
        setnumber(displayNumbar());
    }
    m_pCurDevice = device;
    m_ChannelScreen->m_pCurDevice = device;
    m_GroupScreen->m_pCurDevice = device;
    if (KvVideoScreenLayout *quad = KvVideoScreenLayoutManager::instance()->getLayout(kEmptiedLayout)) {
        m_ChannelScreen->setLayout(*quad);
        m_GroupScreen->setLayout(*quad);
    }
    if (channelScreenShown())
        setCurScreen(0);
    if (device && device->m_loginResult == 0 && device->m_faceOperate) {
        m_pBoundFaceOperate = device->m_faceOperate;
        connect(device->m_faceOperate, SIGNAL(QueryFaceScene(QJsonObject)), this, SLOT(analyseAppealobj(QJsonObject)),
                Qt::UniqueConnection);
    }
    updateClearButtons();
}

void kvSceneGroupChannel::analyseSearchCCScenario(QJsonObject reply)
{
    if (!replyUsable(reply))
        return;
    m_channelStatistics.clear();
    m_groupStatistics.clear();
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    for (const QJsonValue &v : data.value(QStringLiteral("Channels")).toArray()) {
        const QJsonObject o = v.toObject();
        m_channelStatistics.insert(quint64(quint32(readInt(o, "ChnId"))), o.value(QStringLiteral("Num")).toArray());
    }
    for (const QJsonValue &v : data.value(QStringLiteral("Groups")).toArray()) {
        const QJsonObject o = v.toObject();
        m_groupStatistics.insert(quint64(quint32(readInt(o, "GroupId"))), o.value(QStringLiteral("Num")).toArray());
    }
    tableViewInit();
}

void kvSceneGroupChannel::tableViewInit()
{
    if (m_pTableModel) {
        m_DatatableView->setModel(nullptr);
        m_pTableModel->clear();
        delete m_pTableModel;
    }
    m_pTableModel = new QStandardItemModel(0, kTableColumns, m_DatatableView);
    const bool groups = !channelScreenShown();
    const QMap<quint64, QJsonArray> source = groups ? m_groupStatistics : m_channelStatistics;
    QStringList headers{LoadStringFromID(groups ? 940 : 751), LoadStringFromID(481)};
    for (int h = 0; h < kHourColumns; ++h)
        headers << QStringLiteral("%1:00").arg(h);
    m_pTableModel->setHorizontalHeaderLabels(headers);
    const int kinds[3] = {1510, 938, 1511};
    const char *keys[3] = {"EnterCnt", "ExitCnt", "StayCnt"};
    int row = 0;
    for (auto it = source.cbegin(); it != source.cend(); ++it, row += 3) {
        QString title;
        if (groups) {
            title = groupName(it.key());
        } else if (m_pCurDevice) {
            title = m_pCurDevice->getBoardChName(int(it.key()));
            title.replace(QLatin1Char('_'), QLatin1Char(' '));
            title.replace(QStringLiteral("CH"), LoadStringFromID(1051));
        }
        m_pTableModel->setRowCount(row + 3);
        auto *titleItem = new QStandardItem(title);
        titleItem->setTextAlignment(Qt::AlignCenter);
        titleItem->setBackground(kTitleCellColour);
        m_pTableModel->setItem(row, 0, titleItem);
        for (int k = 0; k < 3; ++k) {
            auto *kind = new QStandardItem(LoadStringFromID(kinds[k]));
            kind->setTextAlignment(Qt::AlignCenter);
            kind->setBackground(kTitleCellColour);
            m_pTableModel->setItem(row + k, 1, kind);
        }
        const QJsonArray hours = it.value();
        for (int h = 0; h < kHourColumns; ++h) {
            const QJsonObject hour = h < hours.size() ? hours.at(h).toObject() : QJsonObject();
            for (int k = 0; k < 3; ++k) {
                const QString text = hour.isEmpty() ? QStringLiteral("-") : QString::number(readInt(hour, keys[k]));
                auto *cell = new QStandardItem(text);
                cell->setTextAlignment(Qt::AlignCenter);
                m_pTableModel->setItem(row + k, h + 2, cell);
            }
        }
    }
    m_DatatableView->setModel(m_pTableModel);
    m_DatatableView->clearSpans();
    for (int r = 0; r < m_pTableModel->rowCount(); r += 3)
        m_DatatableView->setSpan(r, 0, 3, 1);
    setTableColumnWidths();
}

void kvSceneGroupChannel::setTableColumnWidths()
{
    for (int c = 0; c < kTableColumns; ++c)
        m_DatatableView->setColumnWidth(c, kColumnWidth);
}

void kvSceneGroupChannel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setTableColumnWidths();
}

bool kvSceneGroupChannel::post(const QString &path, const QJsonObject &body, int msgType)
{
    if (!m_pCurDevice || !m_pCurDevice->m_httpObj)
        return false;
    return m_pCurDevice->m_httpObj->postAPI(path, body, msgType, kRequestTimeoutSec, -1);
}

void kvSceneGroupChannel::sendClear(bool one)
{
    const bool channels = channelScreenShown();
    QJsonObject data{{QStringLiteral("msgType"), QStringLiteral("clear_CCScenario_RTData")}};
    if (one) {
        // Clearing one needs a choice; without it channel or group 0 would go.
        if (channels) {
            kvScenePreview *w = m_ChannelScreen->getCurFrame();
            if (!w || !w->getCurChannel())
                return;
            data.insert(QStringLiteral("clear_type"), QStringLiteral("Channel"));
            data.insert(QStringLiteral("chnId"), int(w->getCurChannel()->getNO()));
        } else {
            if (m_pComGroup->currentIndex() < 0)
                return;
            data.insert(QStringLiteral("clear_type"), QStringLiteral("Group"));
            data.insert(QStringLiteral("groupId"), m_pComGroup->currentData().toInt());
        }
    } else {
        data.insert(QStringLiteral("clear_type"), channels ? QStringLiteral("All Channels") : QStringLiteral("All Groups"));
    }
    post(QString::fromLatin1(kRealTimeSetPath), QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                                                            {QStringLiteral("data"), data}},
         kClearMsgType);
}

void kvSceneGroupChannel::onClearOneClicked() { sendClear(true); }

void kvSceneGroupChannel::onClearAllClicked() { sendClear(false); }
