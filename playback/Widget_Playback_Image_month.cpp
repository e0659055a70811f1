// Month marks of the picture tab: device months over the HTTP interface
// (one request at a time, later refreshes wait for the delay timer), and
// workstation months from the day flags of the "Local" database.
#include "Widget_Playback_Image.h"

#include "DeviceIteminfo.h"
#include "KvCalendars.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvLocalAlarmTable.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Option.h"
#include "httpObj.h"
#include "kvLocalFlagDays.h"
#include "kvChannelData.h"

#include <QJsonArray>
#include <QTimer>

#include <memory>

namespace kvpb_imagemonth {

const char kPicMonthDate[] = "MM/dd/yyyy";
const char kPicMainStream[] = "main stream";

} // namespace kvpb_imagemonth

using namespace kvpb_imagemonth;

void Widget_Playback_Image::DelayImageSearch()
{
    if (m_local)
        return searchLocalIamgebyMonth();
    if (m_monthBusy) {
        if (!m_monthTimer->isActive())
            m_monthTimer->start();
        return;
    }
    searchImagePlayBackbyMonth(1);
}

void Widget_Playback_Image::RepeatMonthSearch()
{
    if (m_local)
        searchLocalIamgebyMonth();
}

void Widget_Playback_Image::searchImagePlayBackbyMonth(int callIndex)
{
    if (callIndex == 1)
        m_calendar->clearAllRecordFlag();
    if (m_monthDevice)
        disconnect(m_monthDevice, &DeviceIteminfo::sendGetPicRecordByMonth, this,
                   &Widget_Playback_Image::AnalysePicMonth);
    DeviceIteminfo *device = selectedDevice();
    m_monthDevice = device;
    if (!device || device->m_realProtocol == kMediaProtocol || !device->m_httpObj || !device->m_paramWrap ||
        !device->m_paramWrap->isSupportPicPlayBack())
        return;
    connect(device, &DeviceIteminfo::sendGetPicRecordByMonth, this, &Widget_Playback_Image::AnalysePicMonth,
            Qt::UniqueConnection);
    const bool main = m_optionDevice->getStreamType(device->isSupportSubType()) == QLatin1String(kPicMainStream);
    QDate month = m_calendar->GetCurrentDate();
    if (callIndex != 1)
        month = month.addMonths(-1);
    QJsonArray names;
    for (kvChannelData *c : checkedChannels())
        if (c)
            names << device->getBoardChName(int(c->getNO()));
    const QJsonObject data{{QStringLiteral("stream_type"), main ? QStringLiteral("Mainstream") : QStringLiteral("Substream")},
                           {QStringLiteral("start_date"), KvDate::toString(month, QLatin1String(kPicMonthDate))},
                           {QStringLiteral("search_type"), QStringLiteral("Picture")},
                           {QStringLiteral("channel"), names}};
    m_monthBusy = true;
    auto *param = new MonthParam{month, callIndex};
    device->m_httpObj->postAPIwithParam(
        QStringLiteral("/API/Playback/SearchMonth/Get"),
        QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}}, kMonthType,
        reinterpret_cast<long long>(param), kHttpTimeoutSec, -1);
}

void Widget_Playback_Image::AnalysePicMonth(int, QJsonObject reply, int status, qlonglong param)
{
    m_monthBusy = false;
    qDebug() << "AnalysePicMonth" << reply << status;
    std::unique_ptr<MonthParam> block(reinterpret_cast<MonthParam *>(param));
    if (!block || status != 0 || reply.value(QStringLiteral("result")).toString() != QLatin1String("success") ||
        !m_monthDevice)
        return;
    if (m_persian && block->callIndex == 1 && block->month == m_calendar->GetCurrentDate())
        searchImagePlayBackbyMonth(2);
    const QJsonArray days = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("is_has_rec")).toArray();
    for (int i = 0; i < days.size(); ++i) {
        const QDate day(block->month.year(), block->month.month(), i + 1);
        if (days.at(i).toInt() == 1 && day.isValid())
            m_calendar->setRecordFlag(day);
    }
}

void Widget_Playback_Image::searchLocalIamgebyMonth()
{
    m_localFlagSent = 0;
    m_localFlagAnswered = 0;
    m_curMonthFlags.clear();
    m_prevMonthFlags.clear();
    m_calendar->clearAllRecordFlag();
    KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags();
    if (!flags)
        return;
    const QDate month = m_calendar->GetCurrentDate();
    for (kvChannelData *c : checkedChannels()) {
        if (!c)
            continue;
        flags->searchFlagsByMon(month, c->getID(), this);
        ++m_localFlagSent;
        if (m_persian) {
            flags->searchFlagsByMon(month.addMonths(-1), c->getID(), this);
            ++m_localFlagSent;
        }
    }
}

void Widget_Playback_Image::customEvent(QEvent *event)
{
    if (int(event->type()) != KvLocalAlarmTable::kMonthFlagsEvent)
        return;
    auto *e = static_cast<QLocalPbDataEvent *>(event);
    const QList<localflag> days = e->payload.value<QList<localflag>>();
    if (e->date == m_calendar->GetCurrentDate())
        m_curMonthFlags[e->first] = days;
    else
        m_prevMonthFlags[e->first] = days;
    // Answers of an earlier pass (after a reset) are stored but not counted.
    if (m_localFlagSent == 0 || ++m_localFlagAnswered != m_localFlagSent)
        return;
    m_localFlagSent = 0;
    m_localFlagAnswered = 0;
    setLocalImageFlags(1);
    if (m_persian)
        setLocalImageFlags(2);
}

void Widget_Playback_Image::setLocalImageFlags(int which)
{
    QDate first;
    QDate last;
    m_calendar->GetFirstAndLastOfMonth(first, last);
    for (const QDate &day : kvpb::localFlagDatesOf(m_curMonthFlags, m_prevMonthFlags, m_optionLocal->getLocalType(),
                                                   m_calendar->GetCurrentDate(), first, last, which, true))
        m_calendar->setRecordFlag(day);
}
