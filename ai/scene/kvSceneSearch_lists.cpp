// The search side of the statistics page: the channel and group lists with
// their tick rules, the search request and the reading of its reply.
#include "kvSceneSearch.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "httpObj.h"
#include "kvAISceneEnv.h"
#include "kvHollowPieChart.h"
#include "kvSceneSearchData.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>

namespace {
constexpr int kListAllType = -1;
constexpr int kListMaxChannels = 8;
constexpr int kListGroupsSmall = 4;
constexpr int kListGroupsLarge = 8;
constexpr int kListStatisticsType = 91;
constexpr int kListTimeoutSec = 20;
constexpr int kListBusySec = 35;
constexpr int kListTextAll = 14;
constexpr int kListTextChannel = 1051;
constexpr int kListTextChannelTab = 751;
constexpr int kListTextGroup = 940;
constexpr int kListTextNoDevice = 474;
constexpr int kListTextNoChannel = 605;
constexpr int kListTextNoGroup = 193;
constexpr int kListTextPerson = 1381;
constexpr int kListTextVehicle = 917;
const char kListStatisticsPath[] = "/API/AI/Scenario/CC/Statistics/Set";
const char *const kListReportTypes[] = {"Day", "Week", "Month", "Year"};

QListWidgetItem *addTickItem(QListWidget *list, const QString &text, int type)
{
    auto *item = new QListWidgetItem(text, list, type);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    return item;
}

// The checked items other than the all-item, in list order.
QList<int> checkedIds(const QListWidget *list)
{
    QList<int> ids;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        if (item->type() != kListAllType && item->checkState() == Qt::Checked)
            ids << item->type();
    }
    return ids;
}

QJsonArray toArray(const QList<int> &values)
{
    QJsonArray out;
    for (int v : values)
        out << v;
    return out;
}

QString displayName(QString boardName)
{
    boardName.replace(QLatin1Char('_'), QLatin1Char(' '));
    boardName.replace(QStringLiteral("CH"), LoadStringFromID(kListTextChannel));
    return boardName;
}
} // namespace

QString kvSceneSearch::boardName(int id) const
{
    return m_pCurDevice ? m_pCurDevice->getBoardChName(id) : QStringLiteral("CH%1").arg(qint64(id) + 1);
}

void kvSceneSearch::setDevice(DeviceIteminfo *device)
{
    m_pListWidgetGroup->clear();
    m_pCurDevice = device;
    addTickItem(m_pListWidgetGroup, LoadStringFromID(kListTextAll), kListAllType);
    if (!device)
        return;
    const int groups = device->m_channelNum + device->m_analogNum <= 4 ? kListGroupsSmall : kListGroupsLarge;
    for (int i = 0; i < groups; ++i)
        addTickItem(m_pListWidgetGroup, LoadStringFromID(kListTextGroup) + QString::number(i + 1), i);
}

void kvSceneSearch::analyseAppealobj(QJsonObject reply)
{
    if (reply.isEmpty())
        return;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (data.isUndefined() || data.isNull() || reply.value(QStringLiteral("result")).toString() == QLatin1String("failed"))
        return;
    QList<int> ids;
    for (const QJsonValue &scene : data.toObject().value(QStringLiteral("CCScenarioRTInfo")).toArray()) {
        ids.clear();
        const QJsonObject o = scene.toObject();
        for (const QJsonValue &c : o.value(QStringLiteral("Channels")).toArray()) {
            const QJsonObject channel = c.toObject();
            if (!channel.isEmpty())
                ids << channel.value(QStringLiteral("ChnId")).toInt();
        }
    }
    if (ids == m_listChnId)
        return; // the same channels in the same order: the ticks stay
    m_listChnId = ids;
    setItemdate();
}

void kvSceneSearch::setItemdate()
{
    m_pListWidgetChannel->clear();
    if (m_listChnId.isEmpty())
        return;
    addTickItem(m_pListWidgetChannel, LoadStringFromID(kListTextAll), kListAllType);
    for (int id : m_listChnId)
        addTickItem(m_pListWidgetChannel, displayName(boardName(id)), id);
}

void kvSceneSearch::selectChannelList(QListWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    QListWidget *list = m_pListWidgetChannel;
    int n = checkedIds(list).size();
    if (item->type() == kListAllType) {
        if (item->checkState() == Qt::Unchecked) {
            for (int i = 1; i < list->count(); ++i) {
                list->item(i)->setCheckState(Qt::Unchecked);
                list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsEnabled);
            }
        } else if (item->checkState() == Qt::Checked) {
            for (int i = 1; i < list->count(); ++i) {
                QListWidgetItem *c = list->item(i);
                if (c->checkState() == Qt::Checked)
                    continue;
                if (n < kListMaxChannels) {
                    c->setCheckState(Qt::Checked);
                    ++n;
                } else {
                    c->setFlags(c->flags() & ~Qt::ItemIsEnabled);
                }
            }
        }
        return;
    }
    for (int i = 1; i < list->count(); ++i) {
        QListWidgetItem *c = list->item(i);
        if (c->checkState() != Qt::Checked)
            c->setFlags(n < kListMaxChannels ? c->flags() | Qt::ItemIsEnabled : c->flags() & ~Qt::ItemIsEnabled);
    }
    const int limit = list->count() > kListMaxChannels ? kListMaxChannels : list->count() - 1;
    QListWidgetItem *all = list->item(0);
    all->setCheckState(n >= limit ? Qt::Checked : n > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void kvSceneSearch::selectGroupList(QListWidgetItem *item)
{
    if (!item)
        return;
    QListWidget *list = m_pListWidgetGroup;
    if (item->type() == kListAllType) {
        // A click on the text of a partly ticked all-item changes nothing:
        // single groups have no partly ticked state.
        if (item->checkState() == Qt::PartiallyChecked)
            return;
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(item->checkState());
        return;
    }
    const int n = checkedIds(list).size();
    const int groups = list->count() - 1;
    list->item(0)->setCheckState(n == groups ? Qt::Checked : n > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
}

void kvSceneSearch::onSearchClicked()
{
    const QString typeText = m_pComType->currentText();
    const int objectType = typeText == LoadStringFromID(kListTextPerson)    ? 1
                           : typeText == LoadStringFromID(kListTextVehicle) ? 2
                                                                            : 0;
    const QList<int> channels = checkedIds(m_pListWidgetChannel);
    if (!m_pCurDevice) {
        kvaiscene::message(LoadStringFromID(kListTextNoDevice), false);
        return;
    }
    if (m_pTabWidget->currentIndex() == 0 && channels.isEmpty()) {
        kvaiscene::message(LoadStringFromID(kListTextNoChannel), false);
        return;
    }
    const QList<int> groups = checkedIds(m_pListWidgetGroup);
    if (m_pTabWidget->currentIndex() == 1 && groups.isEmpty()) {
        kvaiscene::message(LoadStringFromID(kListTextNoGroup), false);
        return;
    }
    const QDate date = m_pDateTimeEdit->getDateTime().date();
    const int report = qBound(0, m_pComDate->currentIndex(), 3);
    const int slotCounts[] = {24, 7, date.daysInMonth(), 12};
    setSearchedPeriod(date, slotCounts[report]);
    const QJsonObject body{
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("Channels"), toArray(channels)},
                     {QStringLiteral("Groups"), toArray(groups)},
                     {QStringLiteral("ReportType"), QLatin1String(kListReportTypes[report])},
                     {QStringLiteral("Date"), KvDate::toString(date, QStringLiteral("yyyy-MM-dd"))},
                     {QStringLiteral("ChnObjType"), toArray(QVector<int>(channels.size(), objectType).toList())},
                     {QStringLiteral("GrpObjType"), toArray(QVector<int>(groups.size(), objectType).toList())}}}};
    if (!m_pCurDevice->m_httpObj)
        return;
    if (m_pCurDevice->m_httpObj->postAPI(QLatin1String(kListStatisticsPath), body, kListStatisticsType,
                                         kListTimeoutSec, -1))
        kvaiscene::startBusy(this, kListBusySec);
}

void kvSceneSearch::setSearchedPeriod(const QDate &date, int slotCount)
{
    m_searchDate = date;
    m_nTimeNum = slotCount;
}

double kvSceneSearch::setAverage(double total, int slotCount) const
{
    return scenesearch::average(total, slotCount, m_searchDate, kvaiscene::now());
}

QStringList kvSceneSearch::getTypeTime(int count) const
{
    return scenesearch::slotLabels(count, m_searchDate);
}

void kvSceneSearch::analyseSearchCCScenario(QJsonObject reply)
{
    if (reply.isEmpty())
        return;
    m_mapChnData.clear();
    m_mapGrpData.clear();
    m_pComSelect->clear();
    // The tab on show when the reply arrives decides which list it reads.
    const bool groups = m_pTabWidget->currentIndex() == 1;
    const scenesearch::Figures f = scenesearch::readStatistics(
        reply, groups, [this](int id) { return boardName(id); }, LoadStringFromID(kListTextChannel),
        LoadStringFromID(kListTextGroup), m_searchDate, kvaiscene::now());
    (groups ? m_mapGrpData : m_mapChnData) = f.slotCounts;
    for (const scenesearch::Entry &e : f.entries)
        m_pComSelect->addItem(e.text, e.id);
    const QString prefix = LoadStringFromID(groups ? kListTextGroup : kListTextChannelTab);
    m_pLabSelect->setText(prefix);
    for (kvHollowPieChart *chart : {m_pWidEnter, m_pWidExit, m_pWidInside})
        chart->m_legendPrefix = prefix;
    if (f.entries.isEmpty())
        return;
    m_pWidEnter->setData(f.enter, f.enterTotal, true);
    m_pWidExit->setData(f.exit, f.exitTotal, true);
    m_pWidInside->setData(f.inside, f.insideTotal, true);
}

void kvSceneSearch::setAverageData(QMap<quint64, double> values, double total)
{
    auto *chart = qobject_cast<kvHollowPieChart *>(sender());
    if (!chart || values.isEmpty() || total <= 0)
        return;
    for (auto it = values.begin(); it != values.end(); ++it)
        it.value() = setAverage(it.value(), m_nTimeNum);
    chart->setData(values, setAverage(total, m_nTimeNum), false);
}
