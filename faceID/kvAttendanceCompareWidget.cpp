/*
 * Builds one tile per face record and keeps the pair in m_mapPicWidget, which the selecting and
 * deleting calls then walk. That map is sorted by tile pointer, so list order comes from each
 * tile's m_nIndex. Check changes of the tiles are passed on as picSelReq.
 */
#include "kvAttendanceCompareWidget.h"

#include "KvFlowlayout.h"
#include "kvAttendanceFaceImageWidget.h"

#include <QByteArray>
#include <QVariant>

kvAttendanceCompareWidget::kvAttendanceCompareWidget(QWidget *parent) : QFrame(parent)
{
    m_layout = new KvFlowlayout(this, -1);
    setLayout(m_layout);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

kvAttendanceCompareWidget::~kvAttendanceCompareWidget() = default;

void kvAttendanceCompareWidget::AddPicWidget(const QList<QJsonObject> &records)
{
    removeTiles(false, nullptr);
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject &record = records.at(i);
        const QByteArray picture =
            QByteArray::fromBase64(record.value(QStringLiteral("Image1")).toString().toLatin1());
        auto *tile = new kvAttendanceFaceImageWidget(picture, m_nType, this);
        // Checked before it is connected: the initial check is not a choice.
        tile->setChkState(record.value(QStringLiteral("bSelOnUi")).toBool(false));
        connect(tile, &kvAttendanceFaceImageWidget::sendChkStatus, this, &kvAttendanceCompareWidget::picSelReq);
        // Titles count from 1 and indexes from 0: the third record is titled 3 and has index 2.
        tile->setTitleText(QString::number(i + 1));
        tile->m_nIndex = i;
        m_layout->addWidget(tile);
        m_mapPicWidget.insert(tile, record);
    }
    // Sent once per fill, also for an empty list and whatever the initial checks are.
    emit picSelReq(0);
    emit addPicFinish();
}

void kvAttendanceCompareWidget::getSelPic(QList<QJsonObject> &records, bool checkedOnly) const
{
    // Sorting by index restores list order. Indexes are unique because a fill removes the old
    // tiles first; after deleting index 1 of three, the result holds 0 and 2.
    QMap<int, QJsonObject> byIndex;
    for (auto it = m_mapPicWidget.constBegin(); it != m_mapPicWidget.constEnd(); ++it) {
        if (!checkedOnly || it.key()->isSel())
            byIndex.insert(it.key()->m_nIndex, it.value());
    }
    records = byIndex.values();
}

void kvAttendanceCompareWidget::setAllPicChkStates(bool checked)
{
    // Each tile whose state really changes sends its own picSelReq, so checking five unchecked
    // tiles reports five times.
    for (kvAttendanceFaceImageWidget *tile : m_mapPicWidget.keys())
        tile->setChkState(checked);
}

void kvAttendanceCompareWidget::delAllPic()
{
    removeTiles(false, nullptr);
}

void kvAttendanceCompareWidget::delSelPic(QList<QJsonObject> &removed)
{
    removeTiles(true, &removed);
}

void kvAttendanceCompareWidget::removeTiles(bool checkedOnly, QList<QJsonObject> *removed)
{
    for (auto it = m_mapPicWidget.begin(); it != m_mapPicWidget.end();) {
        kvAttendanceFaceImageWidget *tile = it.key();
        if (checkedOnly && !tile->isSel()) {
            ++it;
            continue;
        }
        // The record is copied out before erase destroys the entry, and the tile leaves layout and
        // map before it is deleted. The delete is immediate, so a slot running on a tile's own
        // signal must not get here.
        if (removed)
            removed->append(it.value());
        m_layout->removeWidget(tile);
        it = m_mapPicWidget.erase(it);
        delete tile;
    }
}

void kvAttendanceCompareWidget::setType(int kind)
{
    // Existing tiles keep the kind they were built with.
    m_nType = kind;
}

bool kvAttendanceCompareWidget::eventFilter(QObject *, QEvent *)
{
    // False lets the event go on to its target.
    return false;
}
