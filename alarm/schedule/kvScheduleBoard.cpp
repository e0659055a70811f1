/*
 * Draws and edits a week schedule held in two forms: a byte per half hour with one bit per record
 * type, and a list of exact periods per day. A drag is kept as two points, turned into cells on
 * release, tried against the day's periods and only then written to the bytes. The grid is drawn
 * into a pixmap, so painting copies it and adds the drag rectangle. The surrounding frame draws
 * the scale from its own copy of the cell sizes and opens the time dialog for a day.
 */
#include "kvScheduleBoard.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAlarmSchemes.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvSchTimeSettingWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
constexpr int kBoardWeekdayTexts = 1214; // Sunday; Saturday is 1220
constexpr int kPeriodMapKeys = 8;   // days 0 to 6 and the owner's key 7

// Time at the left edge of slot k: 17 gives 08:30. Slot 48 would be 24:00, which QTime cannot
// hold, so the day ends at 23:59.
QTime boundaryTime(int k)
{
    if (k >= kvScheduleBoard::kSlots)
        return QTime(23, 59);
    return QTime(k / 2, (k % 2) * 30);
}
} // namespace

const QColor kvScheduleFrame::kLightLabelColour(221, 221, 221, 200);

kvScheduleBoard::kvScheduleBoard(QWidget *parent)
    : QFrame(parent)
    // The orange scheme's edition fills normal cells in its own green.
    , m_normalColor(KvAlarmSchemes::fromSettings().orange ? QColor(101, 213, 75) : QColor(0, 150, 30))
    , m_alarmColor(200, 0, 0)
    , m_majorLineColor(100, 100, 100, 200)
    , m_minorLineColor(100, 100, 100, 80)
    , m_data(new quint8[kBytes])
{
    std::memset(m_data, 0, kBytes);
}

kvScheduleBoard::~kvScheduleBoard() { delete[] m_data; }

void kvScheduleBoard::setData(const quint8 *data, const KvPeriodMap &periods)
{
    // A null pointer keeps the current bytes, while the periods below are replaced in either case;
    // a day missing from the map gets an empty list.
    if (data)
        std::memcpy(m_data, data, kBytes);
    for (int day = 0; day < kPeriodMapKeys; ++day)
        m_periodMap.insert(day, periods.value(day));
    UpdateScheduleView();
}

void kvScheduleBoard::SetRecType(LocalScheduleType type)
{
    m_recType = type;
    UpdateScheduleView();
}

// Gives each listed day the same periods, replacing its list and the current type's bit in all 48
// cells. It emits no ChangeSchedule; the new bytes are read through getDataPointer.
void kvScheduleBoard::setdetailinfo(const QList<_KvPERIODTIME> &periods, const QList<int> &days)
{
    quint64 mask = 0;
    for (const _KvPERIODTIME &p : periods)
        mask |= kvperiod::halfHourMask(p);
    const quint8 bit = quint8(1u << int(m_recType));
    for (int day : days) {
        if (day < 0 || day >= kDays)
            continue;
        m_periodMap.insert(day, periods);
        for (int k = 0; k < kSlots; ++k) {
            quint8 &b = m_data[day * kSlots + k];
            // Other types keep their bits: for the alarm type the bit is 2, so a byte of 3 outside
            // the periods becomes 1.
            b = (mask >> k) & 1u ? quint8(b | bit) : quint8(b & ~bit);
        }
    }
    UpdateScheduleView();
}

void kvScheduleBoard::UpdateScheduleView()
{
    // No pixmap exists before the first resize; data set earlier is kept and drawn by resizeEvent.
    if (m_pixmap.isNull())
        return;
    m_pixmap.fill(Qt::transparent);
    QPainter p(&m_pixmap);
    DrawCell(p);
    DrawScale(p);
    update();
}

void kvScheduleBoard::DrawCell(QPainter &p)
{
    const int t = int(m_recType);
    if (t != kScheduleNormal && t != kScheduleAlarm)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(t == kScheduleNormal ? m_normalColor : m_alarmColor);
    for (int d = 0; d < kDays; ++d) {
        for (int k = 0; k < kSlots; ++k) {
            if (m_data[d * kSlots + k] & (1u << t))
                p.drawRect(QRect(int(k * m_cellWidth), int(d * m_rowHeight), int(m_cellWidth + 0.5f),
                                 int(m_cellHeight + 0.5f)));
        }
    }
}

void kvScheduleBoard::DrawScale(QPainter &p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(m_minorLineColor);
    for (int k = 1; k < kSlots; ++k) {
        // Every fourth line is drawn below in the major colour; both colours are translucent, so
        // drawing it here too would darken it.
        if (k % 4 != 0)
            p.drawLine(int(k * m_cellWidth), 0, int(k * m_cellWidth), m_height);
    }
    p.setPen(m_majorLineColor);
    for (int i = 0; i <= 12; ++i)
        p.drawLine(int(i * (4 * m_cellWidth)), 0, int(i * (4 * m_cellWidth)), m_height);
    for (int d = 0; d <= kDays; ++d)
        p.drawLine(0, int(d * m_rowHeight), m_width, int(d * m_rowHeight));
}

void kvScheduleBoard::paintEvent(QPaintEvent *event)
{
    if (m_pixmap.isNull())
        return;
    QFrame::paintEvent(event);
    QPainter p(this);
    p.drawPixmap(0, 0, m_pixmap);
    // The drag rectangle is painted over the pixmap and not into it, so a mouse move needs just a
    // repaint.
    if (!m_pressPos.isNull() || !m_movePos.isNull()) {
        p.setPen(QPen(QColor(0, 85, 225), 1));
        p.setBrush(QColor(0, 85, 255, 85));
        p.drawRect(std::min(m_pressPos.x(), m_movePos.x()), std::min(m_pressPos.y(), m_movePos.y()),
                   std::abs(m_pressPos.x() - m_movePos.x()), std::abs(m_pressPos.y() - m_movePos.y()));
    }
}

void kvScheduleBoard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_pixmap = QPixmap(size());
    m_width = width();
    m_height = height();
    m_cellWidth = float(width() - 1) / float(kSlots);
    m_rowHeight = float(height() - 1) / float(kDays);
    m_cellHeight = float(height()) / float(kDays);
    UpdateScheduleView();
}

void kvScheduleBoard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressPos = m_movePos = event->localPos().toPoint();
    event->accept();
}

void kvScheduleBoard::mouseMoveEvent(QMouseEvent *event)
{
    m_movePos = event->localPos().toPoint();
    update();
    event->accept();
}

void kvScheduleBoard::mouseReleaseEvent(QMouseEvent *event)
{
    // UpdateScheduleData needs the drag points, so they are cleared only after it. The signal
    // hands out the live buffer, not a copy.
    UpdateScheduleData();
    UpdateScheduleView();
    emit ChangeSchedule(m_data);
    m_pressPos = m_movePos = QPoint();
    event->accept();
}

void kvScheduleBoard::UpdateScheduleData()
{
    if (m_pressPos.isNull() && m_movePos.isNull())
        return;
    if (m_cellWidth <= 0 || m_rowHeight <= 0)
        return;
    const float x1 = float(std::min(m_pressPos.x(), m_movePos.x()));
    const float x2 = float(std::max(m_pressPos.x(), m_movePos.x()));
    const float y1 = float(std::min(m_pressPos.y(), m_movePos.y()));
    const float y2 = float(std::max(m_pressPos.y(), m_movePos.y()));
    // Cells touched by the drag, end excluded and clamped to the grid. With cells 10 wide, a drag
    // from x 25 to 47 gives firstCol 2 and endCol 5, so cells 2, 3 and 4.
    const int firstCol = std::max(0, int(x1 / m_cellWidth));
    const int endCol = std::min(kSlots, int(x2 / m_cellWidth + 1));
    const int firstRow = std::max(0, int(y1 / m_rowHeight));
    const int endRow = std::min(kDays, int(y2 / m_rowHeight + 1));
    if (firstCol >= endCol || firstRow >= endRow)
        return;
    const int t = int(m_recType);
    bool refused = false;
    for (int d = firstRow; d < endRow; ++d) {
        quint8 next[kSlots];
        bool on[kSlots];
        for (int k = firstCol; k < endCol; ++k) {
            const quint8 old = m_data[d * kSlots + k];
            // Each cell is inverted by itself, not set to one common value. The arrays are filled
            // from firstCol up to endCol; their other entries are uninitialised and must not be
            // read.
            on[k] = !((old >> t) & 1u);
            next[k] = quint8(old ^ (1u << t));
        }
        QList<_KvPERIODTIME> onList;
        QList<_KvPERIODTIME> offList;
        int a = firstCol;
        // Neighbouring cells that change the same way become one period. If cells 2 and 3 were set
        // and 4 was not, the drag yields 01:00 to 02:00 to remove and 02:00 to 02:30 to add.
        while (a < endCol) {
            int b = a;
            while (b + 1 < endCol && on[b + 1] == on[a])
                ++b;
            const _KvPERIODTIME run{boundaryTime(a), boundaryTime(b + 1)};
            (on[a] ? onList : offList) << run;
            a = b + 1;
        }
        // The periods decide first: a refused day keeps its old bytes, and days already accepted
        // keep their change. The message comes once, after the loop.
        if (ChangeDetailSchedule(d, onList, offList)) {
            for (int k = firstCol; k < endCol; ++k)
                m_data[d * kSlots + k] = next[k];
        } else {
            refused = true;
        }
    }
    if (refused)
        Msg()->setMsg(LoadStringFromID(kTooManyPeriodsText).arg(kMaxPeriods), false, 0, false, kMessageMs, true);
}

// Takes the off periods out of the day's list, adds the on periods and merges. Returns false with
// the map untouched when more than kMaxPeriods remain.
bool kvScheduleBoard::ChangeDetailSchedule(int day, const QList<_KvPERIODTIME> &on, const QList<_KvPERIODTIME> &off)
{
    QList<_KvPERIODTIME> next;
    for (const _KvPERIODTIME &e : m_periodMap.value(day)) {
        if (!e.isValid())
            continue;
        bool cut = false;
        for (const _KvPERIODTIME &o : off) {
            // Periods that only touch at an end do not overlap and are not cut.
            if (!o.isValid() || !(o.startTime < e.endTime && e.startTime < o.endTime))
                continue;
            cut = true;
            // What sticks out on either side of the cut survives: 08:00 to 12:00 less 09:00 to
            // 10:00 leaves 08:00 to 09:00 and 10:00 to 12:00.
            if (e.startTime < o.startTime)
                next << _KvPERIODTIME{e.startTime, o.startTime};
            if (o.endTime < e.endTime)
                next << _KvPERIODTIME{o.endTime, e.endTime};
        }
        if (!cut)
            next << e;
    }
    for (const _KvPERIODTIME &p : on) {
        if (p.isValid())
            next << p;
    }
    QList<_KvPERIODTIME> joined = kvperiod::MergePeriodTime(next);
    if (joined.size() > kMaxPeriods)
        return false;
    std::sort(joined.begin(), joined.end(), kvperiod::CompareSchSort);
    m_periodMap.insert(day, joined);
    return true;
}

// ---------------------------------------------------------------------------

kvScheduleFrame::kvScheduleFrame(QWidget *parent)
    : QFrame(parent)
    // The dark scheme's edition draws the scale and the day names light.
    , m_textColor(KvAlarmSchemes::fromSettings().dark ? kLightLabelColour : QColor(72, 72, 72, 200))
{
    for (int i = 0; i < kvScheduleBoard::kDays; ++i)
        m_weekdayNames << LoadStringFromID(kBoardWeekdayTexts + i);
    m_board = new kvScheduleBoard(this);
    auto *buttons = new QVBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    for (int day = 0; day < kvScheduleBoard::kDays; ++day) {
        auto *btn = new KvClientSvgPushBtn(this);
        btn->setIconSize(QSize(20, 20));
        btn->setFixedSize(20, 20); // the column is 40 wide with its margins, as the scale assumes
        btn->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Setting")), QString(), 4, 2);
        connect(btn, &QAbstractButton::clicked, this, &kvScheduleFrame::SetDetailSchedule);
        buttons->addWidget(btn);
        // All day buttons share one slot, which finds its day through this map.
        m_dayButtons.insert(btn, day);
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kLeftMargin, kTopMargin, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_board, 1);
    row->addLayout(buttons);
    connect(m_board, &kvScheduleBoard::ChangeSchedule, this, &kvScheduleFrame::ChangeScheduleReq);
}

QAbstractButton *kvScheduleFrame::dayButton(int day) const { return m_dayButtons.key(day, nullptr); }

void kvScheduleFrame::SetDetailSchedule()
{
    // Meant to be run by a day button's signal; without such a sender it returns and opens
    // nothing.
    auto *btn = qobject_cast<QAbstractButton *>(sender());
    if (!btn || !m_dayButtons.contains(btn))
        return;
    const int day = m_dayButtons.value(btn);
    auto *content = new kvSchTimeSettingWidget(day, m_board->getDetailDataByIndex(day));
    std::unique_ptr<Dialog_Base> dialog(new Dialog_Base(content, LoadStringFromID(kDayTitleText), nullptr, true, 0));
    dialog->activateWindow();
    dialog->raise();
    // The content was handed to the dialog, so it is read here, before the unique_ptr destroys the
    // dialog at the end of the function.
    if (kvwidgets::runDialog(dialog.get()) == ResultAccepted) {
        const QList<int> days = content->getWeekdays();
        if (!days.isEmpty())
            m_board->setdetailinfo(content->periods(), days);
    }
}

void kvScheduleFrame::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // Repeats the board's own sum: 30 left margin, 40 button column and 1 held-back pixel make 71;
    // 30 top margin and 1 pixel make 31. If the layout changes these must follow, or the scale
    // drifts from the cells.
    m_cellWidth = float(width() - 71) / float(kvScheduleBoard::kSlots);
    m_rowHeight = float(height() - 31) / float(kvScheduleBoard::kDays);
}

QColor kvScheduleFrame::labelColour() const
{
    // The dark labels are meant for a light background: on a dark style the
    // scale and the day names take the light colour, or they cannot be read.
    if (palette().color(QPalette::Window).lightness() < kDarkBackgroundLightness)
        return kLightLabelColour;
    return m_textColor;
}

void kvScheduleFrame::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter p(this);
    p.setPen(labelColour());
    for (int k = 0; k <= kvScheduleBoard::kSlots; ++k) {
        const int x = int(k * m_cellWidth + kLeftMargin);
        // A slot is half an hour, so every two hours get a long tick with a label from 0 to 22;
        // the tick at 24 has no text.
        if (k % 4 != 0) {
            p.drawLine(x, 25, x, 30);
            continue;
        }
        p.drawLine(x, 20, x, 30);
        if (k < kvScheduleBoard::kSlots)
            p.drawText(QPoint(x - 4, 15), QString::number(k / 2));
    }
    // The day names share the board's left margin: a font too wide for it is
    // made smaller, so that no name runs under the board.
    QFont dayFont = p.font();
    int widest = 0;
    for (const QString &name : qAsConst(m_weekdayNames))
        widest = qMax(widest, QFontMetrics(dayFont).horizontalAdvance(name));
    // With 28 pixels free, a widest name of 42 pixels at 9 points gives 6 points. A font sized in
    // pixels reports a point size of -1 and stays as it is.
    if (widest > kLeftMargin - kDayNameGap && dayFont.pointSizeF() > 0)
        dayFont.setPointSizeF(dayFont.pointSizeF() * qreal(kLeftMargin - kDayNameGap) / qreal(widest));
    p.setFont(dayFont);
    for (int j = 1; j <= kvScheduleBoard::kDays; ++j) {
        const int y = int(j * m_rowHeight + kTopMargin);
        // The name's baseline sits 5 pixels above the lower edge of its day row.
        p.drawText(QPoint(0, y - 5), m_weekdayNames.value(j - 1));
        p.drawLine(0, y, kLeftMargin, y);
    }
}
