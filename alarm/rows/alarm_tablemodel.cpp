#include "KvAlarmEventModel.h"
#include "KvAlarmLinkageEnv.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"

#include <QTimer>

namespace {
// Classes shown whatever the operator chose.
const ALARM_TYPE kAlwaysShown[] = {ALARM_HDD, ALARM_CHMODE, ALARM_DEVICE_LOG, ALARM_OFFLINE};
} // namespace

alarm_tablemodel *alarm_tablemodel::getATModel()
{
    static alarm_tablemodel *engine = new alarm_tablemodel;
    return engine;
}

alarm_tablemodel::alarm_tablemodel(QObject *parent)
    : QObject(parent)
    , m_eventModel(new KvAlarmEventModel(this))
{
    m_soundTimer = new QTimer(this);
    m_soundTimer->setInterval(kSoundPollMs);
    connect(m_soundTimer, &QTimer::timeout, this, &alarm_tablemodel::pollSound);
    Init(KvAlarmLinkageEnv::get()->edition().restrictAlarmTypes);
}

alarm_tablemodel::~alarm_tablemodel()
{
    qDeleteAll(m_soundQueue);
    delete m_currentSound;
    m_eventModel->clearAllAlarm();
    for (alarm_modelitem *row : qAsConst(m_rows))
        dropRow(row);
    m_rows.clear();
}

void alarm_tablemodel::Init(bool restrictAlarmTypes)
{
    m_showTypes = {ALARM_MOTION, ALARM_IO,     ALARM_VIDEO_LOSS, ALARM_INTELLIGENT, ALARM_VIDEO_TAMPER, ALARM_HDD,
                   ALARM_CHMODE, ALARM_PIR,    ALARM_DEVICE_LOG, ALARM_PERSON,      ALARM_THERMAL,      ALARM_OFFLINE};
    if (restrictAlarmTypes)
        m_showTypes << ALARM_SENSOR;
    m_showLevels = {0, 1, 2, 3};
}

bool alarm_tablemodel::shown(const alarm_modelitem *row) const
{
    return m_showTypes.contains(ALARM_TYPE(row->alarmType())) && m_showLevels.contains(row->m_level);
}

void alarm_tablemodel::dropRow(alarm_modelitem *row)
{
    row->m_inList = false;
    if (!row->m_capturePending)
        delete row;
}

void alarm_tablemodel::addAlarmRow(alarm_modelitem *row)
{
    if (!row)
        return;
    m_rows.prepend(row);
    row->m_inList = true;
    if (shown(row)) {
        if (alarm_modelitem *evicted = m_eventModel->addAlarmItem(row)) {
            m_rows.removeOne(evicted);
            dropRow(evicted);
        }
    }
    // Rows the filter hides are not counted by the model: trim them here, or
    // a hidden alarm storm grows the list without bound.
    while (m_rows.size() > kMaxListRows) {
        alarm_modelitem *oldest = m_rows.takeLast();
        m_eventModel->removeAlarmItem(oldest);
        dropRow(oldest);
    }
}

void alarm_tablemodel::setShowAlarmType(const QVector<ALARM_TYPE> &types, const QVector<int> &levels)
{
    m_showTypes = types;
    for (ALARM_TYPE type : kAlwaysShown)
        m_showTypes << type;
    m_showLevels = levels;
    refresh();
}

void alarm_tablemodel::refresh()
{
    m_eventModel->clearAllAlarm();
    QList<alarm_modelitem *> shownRows;
    for (int i = 0; i < m_rows.size(); ++i) {
        alarm_modelitem *row = m_rows.at(i);
        if (i >= kMaxListRows)
            dropRow(row);
        else if (shown(row))
            shownRows << row;
    }
    if (m_rows.size() > kMaxListRows)
        m_rows = m_rows.mid(0, kMaxListRows);
    m_eventModel->refreshAlarmList(shownRows);
}

void alarm_tablemodel::RefreshTable()
{
    refresh();
    emit SetTableColumnWidth();
}

void alarm_tablemodel::clearList()
{
    // Cleared alarms get no snapshots; a row whose snapshot is being taken
    // leaves the list now and is deleted once the snapshot ended.
    KvAlarmLinkageEnv::get()->discardAllCaptures();
    // The model points at the rows: empty it before they go.
    m_eventModel->clearAllAlarm();
    const QList<alarm_modelitem *> rows = m_rows;
    m_rows.clear();
    for (alarm_modelitem *row : rows)
        dropRow(row);
    refresh();
    emit clearAllAlarmForEmap();
}

void alarm_tablemodel::updateProcess(unsigned long long id, const ProcessInfo &note)
{
    for (alarm_modelitem *row : qAsConst(m_rows)) {
        if (row->m_id == id) {
            row->addProcessRecord(note);
            emit updateProcessReq(id);
            return;
        }
    }
}

void alarm_tablemodel::releaseCapture(alarm_modelitem *row)
{
    if (!row)
        return;
    row->m_capturePending = false;
    if (!row->m_inList)
        delete row;
}
