// Month marks of the face search page's date fields: the days of the month
// shown in a calendar that hold records of the page's kind, asked of every
// tab device; under the Persian calendar the month before too.
#include "KvFaceID.h"

#include "DeviceIteminfo.h"
#include "KvDateTimeEdit.h"

#include <QDebug>

using namespace kvfacesearch;

void KvFaceID::searchByMonth(QDate date, int kind, DeviceIteminfo *dev)
{
    QDate searched = date;
    if (kind == 1) {
        (m_bStartCalendar ? ui->m_pDateStart : ui->m_pDateEnd)->clearAllRecordFlag();
    } else {
        searched = date.addMonths(-1);
    }
    if (dev) {
        m_session.sendMonthSearch(dev, searched, kind);
        return;
    }
    for (FaceDevTab *tab : qAsConst(m_devBtnMap))
        m_session.sendMonthSearch(tab->device, searched, kind);
}

void KvFaceID::recvFaceMonthSearch(int msgType, QJsonObject reply, int error, qlonglong userData)
{
    if (error != 0) {
        qDebug() << "recvFaceMonthSearch" << __LINE__ << "search face month record fail!";
        return;
    }
    if (msgType != (m_bFaceSearch ? kMsgTypeFaceMonth : kMsgTypeObjectMonth))
        return;
    const MonthContext context = unpackMonthContext(userData);
    if (!context.valid())
        return;
    auto *dev = qobject_cast<DeviceIteminfo *>(sender());
    // The Persian calendar shows parts of two Gregorian months.
    if (m_bPersian && context.kind == 1 && dev && deviceHasTab(dev))
        searchByMonth(context.date, 2, dev);
    KvDateTimeEdit *field = m_bStartCalendar ? ui->m_pDateStart : ui->m_pDateEnd;
    const QJsonArray days = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("is_has_rec")).toArray();
    for (int day : markedDays(days))
        field->setRecordFlag(QDate(context.date.year(), context.date.month(), day));
}
