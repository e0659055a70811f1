/*
 * Collects urgent alarms and shows them on demand in a modal list. inSertAlarmList files reports
 * in Dialog_Alarm's m_list; a left click on the red bar emits ViewAlarm, which runs openAlarmlist,
 * and the bar's close button emits closeRequest, which runs closeDialog. openAlarmlist drops the
 * alarms of devices already marked, copies the rest into a new AlarmListDialog and runs it inside
 * a frame. Marks set there live in the devices, so they filter m_list at the next opening.
 */
#include "Dialog_Alarm.h"

#include "AlarmListDialogModel.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvEquipmentHeadView.h"
#include "ResFun.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTableView>
#include <QToolButton>

namespace {
constexpr int kTitleWidth = 200;
constexpr int kListTitleText = 1;
constexpr int kListTitleBarKind = 1;
constexpr int kListWidth = 700;
constexpr int kListHeight = 300;
// Columns 0 to 5; the last column takes the rest. The time column holds a
// whole date and time and the kind column "P2P ID conflict" (at 120 pixels
// both were cut); the room comes from the row numbers (three digits fit in
// 40), the description (free text, cut at any width) and the empty last
// column, whose 58 pixels at 700 still hold its title with a scroll bar shown.
constexpr int kColumnWidths[] = {40, 130, 120, 190, 126, 20};
// The six widths above add up to 626. At the initial width the last column is given 700 - 642 =
// 58, before the header's stretch setting adjusts it.
constexpr int kFixedColumnsWidth = 642;
// The style's minimum section would widen the check-box column past 20.
constexpr int kMinimumSectionWidth = 20;

// Shared by all Dialog_Alarm objects. While it is empty, openAlarmlist falls back to frame.exec,
// so setting an empty runner restores the normal behaviour.
Dialog_Alarm::Runner s_runner;

QString svgPath(const char *name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg"));
}
} // namespace

Dialog_AlarmBar::Dialog_AlarmBar(QWidget *parent)
    : QFrame(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    m_icon = new QLabel(this);
    m_icon->setPixmap(QPixmap(svgPath("common/CustomDialog/urgentAlarm")));
    m_icon->setStyleSheet(QStringLiteral("background: transparent;"));
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("toolbutton"));
    m_close->setIcon(QIcon(svgPath("common/CustomDialog/dialog-closebutton")));
    layout->addWidget(m_icon);
    layout->addStretch();
    layout->addWidget(m_close);
    // Centred by resizeEvent, outside the layout.
    m_title = new QLabel(this);
    m_title->setFixedWidth(kTitleWidth);
    m_title->setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("background: #e43333;color: white;"));
    setFixedSize(kWidth, kHeight);
    connect(m_close, &QToolButton::clicked, this, &Dialog_AlarmBar::closeRequest);
}

void Dialog_AlarmBar::setTitle(const QString &title) { m_title->setText(title); }

void Dialog_AlarmBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Connected to openAlarmlist in the same thread, this is a direct call: the emit returns
        // only after the modal list has closed, and the lines below run then.
        emit ViewAlarm();
        qDebug() << "show Alarm info";
    }
    event->ignore();
}

void Dialog_AlarmBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // A 200 pixel title on a 252 pixel bar starts at x = 26. m_title is used without a null test,
    // so it must be created before a resize event can arrive.
    m_title->move((width() - m_title->width()) / 2, (height() - m_title->height()) / 2);
}

AlarmListDialog::AlarmListDialog(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("AlarmListDialog"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kListWidth, kListHeight);
    setMinimumSize(kListWidth, kListHeight);
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->setContentsMargins(2, 2, 2, 2);
    m_pAlarm = new QTableView(this);
    m_pAlarm->setObjectName(QStringLiteral("m_pAlarm"));
    m_pAlarm->setMinimumSize(kListWidth, kListHeight);
    layout->addWidget(m_pAlarm, 0, 0);

    m_model = new AlarmListDialogModel(this);
    m_header = new KvEquipmentHeadView(AlarmListDialogModel::kCheckColumn, Qt::Horizontal, m_pAlarm);
    // The new header goes in before the widths and header options are set, because the header
    // itself stores them.
    m_pAlarm->setHorizontalHeader(m_header);
    // The header has sections only once a model is set, so the setColumnWidth calls must come
    // after this.
    m_pAlarm->setModel(m_model);
    // A view does not own its delegate; the dialog, as its parent, deletes it.
    m_pAlarm->setItemDelegate(new AlarmListDialogDelegate(this));
    m_pAlarm->verticalHeader()->hide();
    m_pAlarm->setMouseTracking(true);
    m_header->setMouseTracking(true);
    m_pAlarm->setFocusPolicy(Qt::NoFocus);
    m_pAlarm->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pAlarm->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pAlarm->setAlternatingRowColors(true);
    m_pAlarm->setShowGrid(false);
    m_header->setStretchLastSection(true);
    // Must precede the width calls: a section cannot be resized below the header's minimum, and
    // the check-box column is 20 wide.
    m_header->setMinimumSectionSize(kMinimumSectionWidth);
    m_pAlarm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int c = 0; c < int(std::size(kColumnWidths)); ++c)
        m_pAlarm->setColumnWidth(c, kColumnWidths[c]);
    m_pAlarm->setColumnWidth(int(std::size(kColumnWidths)), width() - kFixedColumnsWidth);

    // The two connections form no loop: onCheckStateChange does not emit checkStateToHeaderView,
    // which comes from setData after a single row's tick.
    connect(m_header, &KvEquipmentHeadView::checkStateChange, m_model, &AlarmListDialogModel::onCheckStateChange);
    connect(m_model, &AlarmListDialogModel::checkStateToHeaderView, m_header,
            &KvEquipmentHeadView::onCheckStateChangeToTable);
}

void AlarmListDialog::toRowItems(QList<EagerAlarm> alarms) { m_model->init(alarms); }

Dialog_Alarm::Dialog_Alarm(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Dialog_Alarm"));
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_pTitleBar = new Dialog_AlarmBar(this);
    m_pTitleBar->setObjectName(QStringLiteral("m_pTitleBar"));
    m_pTitleBar->setFrameShape(QFrame::StyledPanel);
    m_pTitleBar->setFrameShadow(QFrame::Raised);
    // Name lookup finds Dialog_Alarm's own kHeight here, so the bar goes from the 32 pixels it
    // gave itself to 24.
    m_pTitleBar->setFixedSize(kWidth, kHeight);
    layout->addWidget(m_pTitleBar, 0, 0);
    setFixedSize(kWidth, kHeight);
    connect(m_pTitleBar, &Dialog_AlarmBar::closeRequest, this, &Dialog_Alarm::closeDialog);
    connect(m_pTitleBar, &Dialog_AlarmBar::ViewAlarm, this, &Dialog_Alarm::openAlarmlist);
    m_pTitleBar->setTitle(title);
}

void Dialog_Alarm::setRunner(Runner runner) { s_runner = std::move(runner); }

void Dialog_Alarm::inSertAlarmList(EagerAlarm alarm)
{
    // Walks backwards so that a removal does not shift entries still to be visited. Device, name
    // and kind must all match; time and description do not count. With A/disk and B/disk held, a
    // new A/disk leaves B, A: the latest report is last.
    for (int i = m_list.size() - 1; i >= 0; --i) {
        const EagerAlarm &old = m_list.at(i);
        if (old.devName == alarm.devName && old.alarmType == alarm.alarmType && old.device == alarm.device)
            m_list.removeAt(i);
    }
    m_list.append(alarm);
}

void Dialog_Alarm::closeDialog()
{
    // Closing the bar discards the collected alarms instead of keeping them for later.
    m_list.clear();
    hide();
}

void Dialog_Alarm::openAlarmlist()
{
    hide();
    // Drops alarms of devices that were marked before this opening; an alarm without a device
    // stays.
    for (int i = m_list.size() - 1; i >= 0; --i) {
        const DeviceIteminfo *device = m_list.at(i).device;
        if (device && device->m_alarmPopupOff != 0)
            m_list.removeAt(i);
    }
    auto *dialog = new AlarmListDialog;
    // The table works on a copy, so an alarm inserted while the modal loop runs does not appear in
    // the open list.
    dialog->toRowItems(m_list);
    Dialog_Base frame(dialog, LoadStringFromID(kListTitleText), this, true, kListTitleBarKind);
    frame.activateWindow();
    frame.raise();
    // Blocks until the dialog ends. The frame lives on this stack, so a runner must not keep its
    // reference after returning.
    const int result = s_runner ? s_runner(frame, *dialog) : frame.exec();
    // Only the close button's result, -1, empties the list; with another result the alarms remain
    // for the next opening.
    if (result == kClosedResult) {
        m_list.clear();
        hide();
    }
}
