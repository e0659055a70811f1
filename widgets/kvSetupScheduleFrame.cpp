/*
 * Draws a weekly grid into two cached pixmaps and turns mouse drags into bit flips in its own copy
 * of the schedule bytes; a second widget gathers the choices for a copy. New data and resizing go
 * through updatePaintInfo, which derives the cell sizes and rebuilds both pictures, so painting
 * only blits them and adds the drag rectangle. A release maps the drag to cells, flips them,
 * redraws the grid and emits ChangeSchedule. In the copy widget the days gate the channel boxes,
 * and two counters keep the "all" boxes in step with the single ones. Its result leaves through
 * copyRequest, followed by doneRequest.
 */
#include "kvSetupScheduleFrame.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cmath>

namespace {
const int kScheduleFirstDayText = 1214;
const int kScheduleLabelPad = 10;
const int kScheduleFontPoints = 7;
// Sizes the buffer before the first setData: 6 x 336 = 2016 zero bytes behind getDataPointer.
// m_count is still 0 then, so nothing is drawn or edited.
const int kScheduleInitialKinds = 6;
const int kScheduleColumnsPerHour = 2;
// Used as a number of columns: every fourth column gets a long tick and a coarse line, which at
// two columns per hour is one mark every two hours.
const int kScheduleHoursPerMark = 4;
// Both tick values are the y where a tick starts; it runs down to kRulerHeight (30), so the short
// tick is 5 pixels long and the long one 10.
const int kScheduleTickShort = 25;
const int kScheduleTickLong = 20;
const int kScheduleHourTextY = 15;
const int kScheduleHourTextDx = 4;
const int kScheduleDayTextDy = 5;
const QColor kScheduleDragPen(0, 85, 225);
const QColor kScheduleDragFill(0, 85, 255, 85);
// The position in this list is the kind index. It selects the row within a day block and the entry
// in m_kindColours, so the order must match both.
const char *const kScheduleKindKeys[] = {"fd", "pvd", "pld_lcd", "cc", "cd", "qd", "lpd", "rsd"};

const int kCopyWidth = 449;
const int kCopyHeight = 272;
const int kCopySaveText = 221;
const int kCopyCancelText = 28;
const int kCopyAllText = 227;
const int kCopyChannelText = 751;
const int kCopyParamTypeText = 1506;
const int kCopyTargetText = 1507;
const int kCopyComboMinHeight = 35;
const int kCopyComboMinWidth = 120;
const int kCopyButtonWidth = 60;
const int kCopyButtonHeight = 30;
const int kCopyRowSpacing = 20;
const int kCopyBlockSpacing = 10;

// Shared by the constructor, which measures the day names, and DrawLines, which draws them; with
// different fonts the names could outgrow the label column.
QFont scheduleFont()
{
    QFont f(QStringLiteral("Verdana"));
    f.setPointSize(kScheduleFontPoints);
    return f;
}
} // namespace

// ---- schedule frame -------------------------------------------------------

kvSetupScheduleFrame::kvSetupScheduleFrame(QWidget *parent)
    : QFrame(parent), m_data(kScheduleInitialKinds * kBytesPerKind, '\0')
{
    // Lets the pointer type of ChangeSchedule travel through queued connections, which need a
    // registered type.
    qRegisterMetaType<quint8 *>("quint8*");
    m_kindColours[0] = QColor(33, 210, 55);
    m_kindColours[1] = QColor(0, 179, 242);
    m_kindColours[2] = QColor(255, 254, 78);
    m_kindColours[3] = QColor(0, 19, 255);
    m_kindColours[4] = QColor(124, 0, 247);
    m_kindColours[5] = QColor(231, 0, 62);
    m_kindColours[6] = QColor(255, 128, 0);
    m_kindColours[7] = QColor(255, 255, 255);
    const QFontMetrics metrics(scheduleFont());
    int widest = 0;
    for (int d = 0; d < kDays; ++d) {
        // The seven day names must have consecutive text ids, here 1214 to 1220.
        m_dayNames << LoadStringFromID(kScheduleFirstDayText + d);
        widest = qMax(widest, metrics.boundingRect(m_dayNames.last()).width());
    }
    m_labelWidth = widest + kScheduleLabelPad;
}

int kvSetupScheduleFrame::kindIndex(const QString &key)
{
    for (int i = 0; i < int(sizeof(kScheduleKindKeys) / sizeof(kScheduleKindKeys[0])); ++i)
        if (key == QLatin1String(kScheduleKindKeys[i]))
            return i;
    return -1;
}

// Copies m_count x 336 bytes, so data must hold at least that many (2016 for six kinds) and may be
// released afterwards. Edits stay in the copy and are read through getDataPointer or
// ChangeSchedule. The changed pointer is kept, not copied, and has to stay valid until the next
// setData or the last mouse release.
void kvSetupScheduleFrame::setData(uchar *data, bool *changed, int count)
{
    // A device without categories (count 0) leaves no rows of the last
    // device's schedule behind; a missing schedule reads as all zeros.
    m_count = count > 0 ? count : 0;
    m_data = data ? QByteArray(reinterpret_cast<const char *>(data), m_count * kBytesPerKind)
                  : QByteArray(m_count * kBytesPerKind, '\0');
    m_changed = changed;
    updatePaintInfo();
    update();
}

// Takes a bit number, not a mask. Cells are single bytes, so the range is 0 to 7. The other bits
// of a cell keep their values while one record type is shown and edited.
void kvSetupScheduleFrame::SetRecType(int recordBit)
{
    m_recordBit = recordBit;
    UpdateScheduleView();
}

void kvSetupScheduleFrame::resizeEvent(QResizeEvent *event)
{
    updatePaintInfo();
    QWidget::resizeEvent(event);
}

void kvSetupScheduleFrame::updatePaintInfo()
{
    m_width = width();
    m_height = height();
    m_cells = QPixmap(size());
    m_ruler = QPixmap(size());
    // Nothing has rows before the first setData gives the number of kinds.
    if (m_count <= 0 || m_cells.isNull())
        return;
    const int rows = kDays * m_count;
    // The subtracted pixel leaves room for the closing line at column 48. With a width of 560 and
    // a label width of 79, a column is 480 / 48 = 10 pixels wide.
    m_cellWidth = float(m_width - m_labelWidth - 1) / kColumns;
    // The division is done in integers before the cast, so rows are whole pixels high: with six
    // kinds (42 rows) and a height of 430, 399 / 42 gives 9. In a very low widget it gives 0,
    // which UpdateScheduleData tests for before dividing.
    m_rowHeight = float((m_height - kRulerHeight - 1) / rows);
    m_cellHeight = float(m_height / rows);
    // A new pixmap has undefined content. The cell pixmap is cleared in UpdateScheduleView
    // instead, because that one is also redrawn without a resize.
    m_ruler.fill(Qt::transparent);
    UpdateScheduleView();
    DrawLines();
}

void kvSetupScheduleFrame::UpdateScheduleView()
{
    if (m_cells.isNull() || m_count <= 0)
        return;
    m_cells.fill(Qt::transparent);
    QPainter p(&m_cells);
    p.setPen(Qt::NoPen);
    const int rows = kDays * m_count;
    const auto *bytes = reinterpret_cast<const uchar *>(m_data.constData());
    QColor brush = m_kindColours[0];
    for (int r = 0; r < rows; ++r) {
        const int kind = r % m_count;
        // Kinds beyond the eighth have no colour of their own and keep the brush of the row
        // before: with ten kinds, rows 8 and 9 are drawn in colour 7, and row 10 starts again with
        // colour 0.
        if (kind < 8)
            brush = m_kindColours[kind];
        p.setBrush(brush);
        for (int c = 0; c < kColumns; ++c)
            if (bytes[r * kColumns + c] & (1u << m_recordBit))
                p.drawRect(QRectF(c * m_cellWidth, r * m_rowHeight, m_cellWidth + 0.5, m_cellHeight + 0.5));
    }
    const int gridHeight = int(rows * m_rowHeight);
    // The grid goes on after the cells so that filled cells don't cover it. Fine lines leave out
    // the coarse positions because both pens are translucent and would add up there.
    p.setPen(m_fineGrid);
    for (int i = 0; i <= kColumns; ++i)
        if (i % kScheduleHoursPerMark != 0) {
            const int x = int(std::floor(i * m_cellWidth));
            p.drawLine(x, 0, x, gridHeight);
        }
    p.setPen(m_coarseGrid);
    for (int i = 0; i <= kColumns / kScheduleHoursPerMark; ++i) {
        const int x = int(std::floor(i * kScheduleHoursPerMark * m_cellWidth));
        p.drawLine(x, 0, x, gridHeight);
    }
    for (int i = 0; i <= rows; ++i) {
        const int y = int(std::floor(i * m_rowHeight));
        p.drawLine(0, y, m_width, y);
    }
    p.end();
    update();
}

void kvSetupScheduleFrame::DrawLines()
{
    // Draws over what the ruler pixmap holds without clearing it, so it relies on the transparent
    // fill in updatePaintInfo just before.
    QPainter p(&m_ruler);
    p.setPen(m_rulerColour);
    p.setFont(scheduleFont());
    for (int i = 0; i <= kColumns; ++i) {
        const int x = int(std::floor(m_labelWidth + i * m_cellWidth));
        if (i % kScheduleHoursPerMark != 0) {
            p.drawLine(x, kScheduleTickShort, x, kRulerHeight);
            continue;
        }
        // The hour is the column divided by two, so column 8 reads 4. The last column gets a tick
        // but no text, which would run past the right edge.
        if (i != kColumns)
            p.drawText(x - kScheduleHourTextDx, kScheduleHourTextY, QString::number(i / kScheduleColumnsPerHour));
        p.drawLine(x, kScheduleTickLong, x, kRulerHeight);
    }
    for (int d = 0; d < kDays; ++d) {
        // The bottom edge of day d's block. With six kinds and 10-pixel rows, day 0 ends at 6 x 10
        // + 30 = 90 and its name has its baseline at 85.
        const int y = int(std::floor((m_count * (d + 1)) * m_rowHeight + kRulerHeight));
        p.drawText(0, y - kScheduleDayTextDy, m_dayNames.value(d));
        p.drawLine(0, y, m_labelWidth, y);
    }
}

void kvSetupScheduleFrame::paintEvent(QPaintEvent *event)
{
    if (m_cells.isNull())
        return;
    QFrame::paintEvent(event);
    if (m_count <= 0)
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, m_ruler);
    p.drawPixmap(m_labelWidth, kRulerHeight, m_cells);
    // A null point, which for QPoint means (0, 0), stands for "no drag". That position lies in the
    // corner beside the ruler, outside the grid, so no cell is lost to this marker.
    if (!m_pressPoint.isNull() || !m_curPoint.isNull()) {
        p.setPen(QPen(kScheduleDragPen, 1, Qt::SolidLine));
        p.setBrush(kScheduleDragFill);
        p.drawRect(qMin(m_pressPoint.x(), m_curPoint.x()), qMin(m_pressPoint.y(), m_curPoint.y()),
                   std::abs(m_curPoint.x() - m_pressPoint.x()), std::abs(m_curPoint.y() - m_pressPoint.y()));
    }
}

void kvSetupScheduleFrame::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_count <= 0) {
        event->ignore();
        return;
    }
    // Both corners start at the same point, so a click without movement still covers one cell.
    m_pressPoint = m_curPoint = event->localPos().toPoint();
    event->accept();
}

void kvSetupScheduleFrame::mouseMoveEvent(QMouseEvent *event)
{
    if (m_count <= 0)
        return;
    m_curPoint = event->localPos().toPoint();
    update();
    event->accept();
}

void kvSetupScheduleFrame::UpdateScheduleData()
{
    if (m_pressPoint.isNull() && m_curPoint.isNull())
        return;
    const QPoint a = m_pressPoint - QPoint(m_labelWidth, kRulerHeight);
    const QPoint b = m_curPoint - QPoint(m_labelWidth, kRulerHeight);
    // Each end of the drag must lie right of the labels and below the ruler, otherwise the whole
    // drag is dropped. Overshooting to the right or bottom is only clipped by the limits below.
    if (a.x() < 0 || a.y() < 0 || b.x() < 0 || b.y() < 0 || m_cellWidth <= 0 || m_rowHeight <= 0)
        return;
    const int rows = kDays * m_count;
    const int c0 = qMax(0, int(std::floor(qMin(a.x(), b.x()) / m_cellWidth)));
    // The upper bounds are exclusive, and the added 1 includes the cell under the pointer. With
    // 10-pixel columns, a drag from 5 to 25 gives c0 = 0 and c1 = floor(3.5) = 3, so columns 0 to
    // 2 flip.
    const int c1 = qMin(kColumns, int(std::floor(qMax(a.x(), b.x()) / m_cellWidth + 1)));
    const int r0 = qMax(0, int(std::floor(qMin(a.y(), b.y()) / m_rowHeight)));
    const int r1 = qMin(rows, int(std::floor(qMax(a.y(), b.y()) / m_rowHeight + 1)));
    const int kind = kindIndex(m_kindKey);
    // An unknown key leaves the kind of the previous edit selected.
    if (kind >= 0)
        m_editedKind = kind;
    auto *bytes = reinterpret_cast<uchar *>(m_data.data());
    for (int r = r0; r < r1; ++r) {
        // A drag may span several days, but only the rows of the selected kind change: with six
        // kinds and kind 1, rows 0 to 7 flip in rows 1 and 7, the first two days.
        if (r % m_count != m_editedKind)
            continue;
        for (int c = c0; c < c1; ++c)
            bytes[r * kColumns + c] ^= uchar(1u << m_recordBit);
    }
}

void kvSetupScheduleFrame::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_count <= 0)
        return;
    UpdateScheduleData();
    UpdateScheduleView();
    // Receivers get a pointer into m_data, not a copy; setData replaces that buffer, so the
    // pointer must not be kept beyond it.
    emit ChangeSchedule(reinterpret_cast<quint8 *>(m_data.data()));
    if (m_changed)
        *m_changed = true;
    // The repaint requested above runs later from the event loop, so clearing the points here is
    // early enough for the drag rectangle to vanish with it.
    m_pressPoint = m_curPoint = QPoint();
    event->accept();
}

// ---- copy dialog content --------------------------------------------------

kvSetupCopyWidget::kvSetupCopyWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvSetupCopyWidget"));
    resize(kCopyWidth, kCopyHeight);
    auto *main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("verticalLayout_5"));

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(kCopyRowSpacing);
    row->setContentsMargins(0, 0, 0, 0);
    m_Labchannel = new QLabel(this);
    m_Labchannel->setObjectName(QStringLiteral("m_Labchannel"));
    m_Combchannel = new KvXPComboBox(this);
    m_Combchannel->setObjectName(QStringLiteral("m_Combchannel"));
    m_Combchannel->setMinimumSize(kCopyComboMinWidth, kCopyComboMinHeight);
    row->addWidget(m_Labchannel);
    row->addWidget(m_Combchannel);
    row->addStretch();
    main->addLayout(row);

    auto *days = new QVBoxLayout;
    days->setObjectName(QStringLiteral("verticalLayout_2"));
    days->setSpacing(kCopyBlockSpacing);
    m_LabTargetParam = new QLabel(this);
    m_LabTargetParam->setObjectName(QStringLiteral("m_LabTargetParam"));
    m_BoxDayAll = new QCheckBox(this);
    m_BoxDayAll->setObjectName(QStringLiteral("m_BoxDayAll"));
    days->addWidget(m_LabTargetParam);
    days->addWidget(m_BoxDayAll);
    m_BoxDayWidget = new QWidget(this);
    m_BoxDayWidget->setObjectName(QStringLiteral("m_BoxDayWidget"));
    // The layout becomes a child of the box widget, so children() returns the boxes plus one. The
    // counters start at 1 to allow for this; another child in either box widget would upset the
    // "all" tests.
    m_BoxDayLayout = new QHBoxLayout(m_BoxDayWidget);
    m_BoxDayLayout->setObjectName(QStringLiteral("m_BoxDayLayout"));
    m_BoxDayLayout->setSpacing(kCopyBlockSpacing);
    m_BoxDayLayout->setContentsMargins(0, 0, 0, 0);
    days->addWidget(m_BoxDayWidget);
    main->addLayout(days);

    auto *channels = new QVBoxLayout;
    channels->setObjectName(QStringLiteral("verticalLayout_4"));
    channels->setSpacing(kCopyBlockSpacing);
    m_LabParamType = new QLabel(this);
    m_LabParamType->setObjectName(QStringLiteral("m_LabParamType"));
    m_BoxChannelAll = new QCheckBox(this);
    m_BoxChannelAll->setObjectName(QStringLiteral("m_BoxChannelAll"));
    channels->addWidget(m_LabParamType);
    channels->addWidget(m_BoxChannelAll);
    m_BoxChannelWidget = new QWidget(this);
    m_BoxChannelWidget->setObjectName(QStringLiteral("m_BoxChannelWidget"));
    m_BoxChannelLayout = new QGridLayout(m_BoxChannelWidget);
    m_BoxChannelLayout->setObjectName(QStringLiteral("m_BoxChannelLayout"));
    m_BoxChannelLayout->setContentsMargins(0, 0, 0, 0);
    channels->addWidget(m_BoxChannelWidget);
    main->addLayout(channels);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->addStretch();
    m_BtnSave = new QPushButton(this);
    m_BtnSave->setObjectName(QStringLiteral("m_BtnSave"));
    m_BtnCancel = new QPushButton(this);
    m_BtnCancel->setObjectName(QStringLiteral("m_BtnCancel"));
    for (QPushButton *b : {m_BtnSave, m_BtnCancel}) {
        b->setMinimumSize(kCopyButtonWidth, kCopyButtonHeight);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);

    m_BtnSave->setText(LoadStringFromID(kCopySaveText));
    m_BtnCancel->setText(LoadStringFromID(kCopyCancelText));
    for (QCheckBox *all : {m_BoxDayAll, m_BoxChannelAll}) {
        all->setText(LoadStringFromID(kCopyAllText));
        all->setTristate(false);
    }
    m_Labchannel->setText(LoadStringFromID(kCopyChannelText));
    m_LabParamType->setText(LoadStringFromID(kCopyParamTypeText));
    m_LabTargetParam->setText(LoadStringFromID(kCopyTargetText));

    connect(m_Combchannel, &QComboBox::currentTextChanged, this, &kvSetupCopyWidget::curItemChange);
    connect(m_BoxDayAll, &QCheckBox::stateChanged, this, &kvSetupCopyWidget::dayAllChanged);
    connect(m_BoxChannelAll, &QCheckBox::stateChanged, this, &kvSetupCopyWidget::channelAllChanged);
    connect(m_BtnSave, &QPushButton::clicked, this, &kvSetupCopyWidget::save);
    connect(m_BtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

QList<QCheckBox *> kvSetupCopyWidget::dayBoxes() const
{
    return m_BoxDayWidget->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<QCheckBox *> kvSetupCopyWidget::channelBoxes() const
{
    return m_BoxChannelWidget->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
}

void kvSetupCopyWidget::setDayItems(QStringList days)
{
    for (const QString &day : days) {
        auto *box = new QCheckBox(day, m_BoxDayWidget);
        box->setTristate(false);
        m_BoxDayLayout->addWidget(box);
        connect(box, &QCheckBox::stateChanged, this, &kvSetupCopyWidget::dayChanged, Qt::UniqueConnection);
    }
}

void kvSetupCopyWidget::setChannelItems(QStringList channels, QString current, QString label)
{
    if (channels.isEmpty())
        return;
    // The boxes must exist before the combo box is filled: filling it emits currentTextChanged,
    // and curItemChange then disables the box of the source channel. If setDayItems ran earlier,
    // its seven unchecked days disable all the channel boxes at this point.
    for (int i = 0; i < channels.size(); ++i) {
        auto *box = new QCheckBox(channels[i], m_BoxChannelWidget);
        box->setTristate(false);
        // Eight boxes per row: index 10 lands in row 1, column 2.
        m_BoxChannelLayout->addWidget(box, i / kChannelsPerRow, i % kChannelsPerRow);
        connect(box, &QCheckBox::stateChanged, this, &kvSetupCopyWidget::channelChanged, Qt::UniqueConnection);
    }
    m_Combchannel->clear();
    m_Combchannel->addItems(channels);
    // The combo box is editable (its line edit read-only): the entry is
    // chosen by index, so that its current item is the source channel too.
    if (!current.isEmpty() && channels.contains(current, Qt::CaseSensitive))
        m_Combchannel->setCurrentIndex(channels.indexOf(current));
    if (!label.isEmpty())
        m_Labchannel->setText(label);
}

// Runs on a new source channel and, through dayChanged, on each day toggle. While at least one day
// is checked it clears the target channels and disables the source's own box, so a channel can't
// be picked as its own target. With all seven days unchecked it locks the channel boxes and leaves
// their check marks as they are.
void kvSetupCopyWidget::curItemChange(QString curItem)
{
    m_uncheckedDays = 0;
    for (QCheckBox *day : dayBoxes())
        m_uncheckedDays += !day->isChecked();
    for (QCheckBox *box : channelBoxes()) {
        if (m_uncheckedDays == kvSetupScheduleFrame::kDays) {
            box->setEnabled(false);
            m_BoxChannelAll->setEnabled(false);
            continue;
        }
        m_BoxChannelAll->setEnabled(true);
        box->setChecked(false);
        box->setEnabled(true);
        if (box->text() == curItem)
            box->setEnabled(false);
    }
}

void kvSetupCopyWidget::dayChanged(int state)
{
    if (state == Qt::Unchecked)
        --m_dayCount;
    else if (state == Qt::Checked)
        ++m_dayCount;
    // With seven days there are eight children, and the counter reaches 1 + 7 = 8 only when each
    // day is checked.
    m_BoxDayAll->setChecked(m_dayCount == m_BoxDayWidget->children().size());
    curItemChange(m_Combchannel->currentText());
}

void kvSetupCopyWidget::channelChanged(int state)
{
    if (state == Qt::Unchecked)
        --m_channelCount;
    else if (state == Qt::Checked)
        ++m_channelCount;
    // One less than for the days, because the source channel's box is disabled and stays
    // unchecked: four channels make five children, and three checked targets bring the counter to
    // 1 + 3 = 4.
    m_BoxChannelAll->setChecked(m_channelCount == m_BoxChannelWidget->children().size() - 1);
}

void kvSetupCopyWidget::dayAllChanged(int state)
{
    // Read before the loop, since each setChecked changes the counter through dayChanged. A full
    // counter means the user cleared the "all" box, so each day is cleared; a lower one means a
    // single day was unchecked and the rest must stay.
    const bool allWereChecked = m_dayCount == m_BoxDayWidget->children().size();
    for (QCheckBox *day : dayBoxes()) {
        if (!day->isEnabled())
            continue;
        if (state == Qt::Checked)
            day->setChecked(true);
        else if (state == Qt::Unchecked && allWereChecked)
            day->setChecked(false);
    }
}

void kvSetupCopyWidget::channelAllChanged(int state)
{
    // Checking the first box makes channelChanged reset the "all" box, which calls this slot again
    // with Unchecked. The counter isn't full then, so that nested call does nothing and the outer
    // loop goes on; the last box sets "all" again.
    const bool allWereChecked = m_channelCount == m_BoxChannelWidget->children().size() - 1;
    for (QCheckBox *box : channelBoxes()) {
        if (!box->isEnabled())
            continue;
        if (state == Qt::Checked)
            box->setChecked(true);
        else if (state == Qt::Unchecked && allWereChecked)
            box->setChecked(false);
    }
}

void kvSetupCopyWidget::save()
{
    QStringList targets;
    for (QCheckBox *box : channelBoxes())
        if (box->isChecked())
            targets << box->text();
    QStringList days;
    for (QCheckBox *day : dayBoxes())
        if (day->isChecked())
            days << day->text();
    // The selection goes out before doneRequest, so a receiver has it before the dialog is told to
    // end. Either list may be empty.
    emit copyRequest(m_Combchannel->currentText(), targets, days);
    emit doneRequest(ResultConfirmed, nullptr);
}
