#include "KvAttendanceDetailTableModel.h"

#include "DeviceIteminfo.h"
#include "KvAttendanceObj.h"
#include "KvAttendanceTableModel.h"
#include "KvDate.h"
#include "KvImageButtons.h"
#include "KvRegistrySingleton.h"
#include "CXmlLanguage.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {

constexpr int kHeaderIds[] = {106, 751, 264, 77, 2173};
constexpr int kChannelKind = 2;
constexpr int kPlaceholderStatus = KvAttendanceObj::Absence;
constexpr int kCheckIcon = 14;
constexpr int kRowNumberGap = 6;
constexpr int kRowNumberWidth = 50;
constexpr int kPlayCell = 48;
constexpr int kPlayKind = 6;
constexpr int kSlicesSideBySide = 3;
constexpr int kTipMs = 5000;
const QString kClockFormat = QStringLiteral("hh:mm:ss");

QDateTime onDate(const QDate &date, const QTime &time)
{
    QDateTime out;
    out.setDate(date);
    out.setTime(time.isValid() ? time : QTime(0, 0));
    return out;
}

QString cellText(const QDateTime &dt)
{
    return KvDate::display(dt.date(), KvDate::DisplayDateFormat(0)) + QLatin1Char(' ') +
           KvTime::toString(dt.time(), kClockFormat);
}

} // namespace

KvAttendanceDetailTableModel::KvAttendanceDetailTableModel(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
}

KvAttendanceDetailTableModel::~KvAttendanceDetailTableModel() { qDeleteAll(rows); }

void KvAttendanceDetailTableModel::installInRegistry()
{
    KvRegistrySingleton<KvAttendanceDetailTableModel>::install(
        [] {
            auto *model = new KvAttendanceDetailTableModel;
            QCoreApplication *app = QCoreApplication::instance();
            if (app && model->thread() != app->thread())
                model->moveToThread(app->thread());
            return model;
        },
        [](KvAttendanceDetailTableModel *model) { delete model; });
}

kvChannelData *KvAttendanceDetailTableModel::deviceChannel(DeviceIteminfo *device, int channelNo)
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !device)
        return nullptr;
    QList<kvChannelData *> channels;
    tree->getChsForDev(device->deviceId(), channels, channelNo, kChannelKind);
    return channels.isEmpty() ? nullptr : channels.first();
}

void KvAttendanceDetailTableModel::setHorizontalHeaderList()
{
    headers.clear();
    for (int id : kHeaderIds)
        headers << LoadStringFromID(id);
}

void KvAttendanceDetailTableModel::setInfo(qint64 personId, const QDate &date, DeviceIteminfo *device)
{
    // The rows go inside the reset: views hold indexes that point at them until then.
    beginResetModel();
    qDeleteAll(rows);
    rows.clear();
    KvAttendanceTableModel *attendance = Model_ServiceLocator::getAttendModel();
    KvAttendanceObj *obj = attendance ? attendance->objects.value(personId) : nullptr;
    if (!obj) {
        endResetModel();
        return;
    }
    // values() lists one date's records most recent first; the rows go oldest first.
    const QList<KvAttendanceObj::HumanType> day = obj->records.values(date);
    for (int i = day.size() - 1; i >= 0; --i) {
        const KvAttendanceObj::HumanType &h = day.at(i);
        if (h.status == kPlaceholderStatus)
            continue;
        auto *row = new KvAttendanceDetailObj;
        row->startDateTime = onDate(date, h.startTime);
        row->endDateTime = onDate(date, h.endTime);
        row->isChecked = 0;
        row->personId = personId;
        row->status = h.status;
        row->uuid = h.uuid;
        if (kvChannelData *channel = deviceChannel(device, h.channel))
            row->channelName = Model_ServiceLocator::getChName(channel);
        if (row->startDateTime == row->endDateTime &&
            KvTime::toString(row->startDateTime.time(), kClockFormat) == QLatin1String("00:00:00")) {
            delete row;
            continue;
        }
        rows.append(row);
    }
    endResetModel();
}

int KvAttendanceDetailTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int KvAttendanceDetailTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : headers.size();
}

QVariant KvAttendanceDetailTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers.size())
        return headers.at(section);
    return QVariant();
}

Qt::ItemFlags KvAttendanceDetailTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == ColumnCheck)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QModelIndex KvAttendanceDetailTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rows.size() || column < 0 || column >= headers.size())
        return QModelIndex();
    return createIndex(row, column, rows.at(row));
}

QVariant KvAttendanceDetailTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return QVariant();
    const KvAttendanceDetailObj *row = rows.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == CheckRole && index.column() == ColumnCheck) {
        if (chkList.isEmpty())
            return QVariant();
        return chkList.contains(index.row());
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ColumnChannel:
        return row->channelName;
    case ColumnStart:
        return cellText(row->startDateTime);
    case ColumnEnd:
        return cellText(row->endDateTime);
    default:
        return QVariant();
    }
}

bool KvAttendanceDetailTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rows.size() || role != CheckRole)
        return false;
    KvAttendanceDetailObj *row = rows.at(index.row());
    if (value.toInt() == Qt::Checked) {
        chkList.append(index.row());
        row->isChecked = 1;
    } else {
        chkList.removeOne(index.row());
        row->isChecked = 0;
    }
    emit dataChanged(index, index, {});
    emit checkStateToHeaderView(headerState());
    return true;
}

int KvAttendanceDetailTableModel::headerState() const
{
    if (chkList.isEmpty())
        return Qt::Unchecked;
    return chkList.size() == rows.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void KvAttendanceDetailTableModel::updateHeaderView() { emit checkStateToHeaderView(headerState()); }

void KvAttendanceDetailTableModel::headerViewStateToTable(int state)
{
    beginResetModel();
    chkList.clear();
    if (state == Qt::Checked) {
        for (int i = 0; i < rows.size(); ++i)
            chkList.append(i);
    }
    endResetModel();
}

// ---- delegate ----

KvAttendanceDetailDelegate::KvAttendanceDetailDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    playButton = new SSPushButton;
    playButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendanceplay"), true,
                                                          QStringLiteral("PNG")),
                               kSlicesSideBySide, kPlayCell, kPlayKind, 0);
}

KvAttendanceDetailDelegate::~KvAttendanceDetailDelegate() { delete playButton; }

QRect KvAttendanceDetailDelegate::getCheckBoxRect(const QStyleOptionViewItem &option)
{
    QStyleOptionButton box;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box);
    const QRect &r = option.rect;
    return QRect(r.left() + r.width() / 4 - indicator.width() / 2, r.top() + r.height() / 2 - indicator.height() / 2,
                 indicator.width(), indicator.height());
}

QRect KvAttendanceDetailDelegate::playButtonRect(const QRect &cell) const
{
    return QRect(cell.left() + (cell.width() - 2 * buttonWidth - buttonSpacing) / 2 + 3 * buttonSpacing,
                 cell.top() + (cell.height() - buttonHeight) / 2, buttonWidth, buttonHeight);
}

void KvAttendanceDetailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);

    if (index.column() == KvAttendanceDetailTableModel::ColumnCheck) {
        const bool ticked = index.data(KvAttendanceDetailTableModel::CheckRole).toBool();
        QStyleOptionButton box;
        box.iconSize = QSize(kCheckIcon, kCheckIcon);
        box.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
        box.icon = QIcon(ResFun::GetPngResUrlByName(ticked ? QStringLiteral("playback/Checkbox_selected")
                                                           : QStringLiteral("playback/Checkbox_unselected"),
                                                    true, QStringLiteral("svg")));
        box.rect = getCheckBoxRect(option);
        QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &box, painter, nullptr);
        painter->save();
        // The view's text colour: black is unreadable on the dark theme.
        painter->setPen(option.palette.color(QPalette::Text));
        // As high as the cell: the font is taller than the box.
        painter->drawText(QRect(box.rect.right() + kRowNumberGap, option.rect.top(), kRowNumberWidth,
                                option.rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, QString::number(index.row() + 1));
        painter->restore();
    } else if (index.column() == KvAttendanceDetailTableModel::ColumnPlay) {
        QStyleOptionButton button;
        button.state = QStyle::State_Enabled;
        button.rect = playButtonRect(option.rect);
        if (button.rect.contains(mousePos)) {
            if (playState == 0)
                button.state |= QStyle::State_MouseOver;
            else if (playState == 1)
                button.state |= QStyle::State_Sunken;
        }
        playButton->style()->drawControl(QStyle::CE_PushButton, &button, painter, playButton);
    }
}

bool KvAttendanceDetailDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    if (index.column() == KvAttendanceDetailTableModel::ColumnCheck) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !getCheckBoxRect(option).contains(mouse->pos()))
            return false;
        const bool ticked = index.data(KvAttendanceDetailTableModel::CheckRole).toBool();
        model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, KvAttendanceDetailTableModel::CheckRole);
        return true;
    }
    if (index.column() == KvAttendanceDetailTableModel::ColumnPlay)
        return PlayEvent(event, option, index);
    return false;
}

bool KvAttendanceDetailDelegate::PlayEvent(QEvent *event, const QStyleOptionViewItem &option,
                                           const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick) {
        playState = -1;
        return true;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    mousePos = mouse->pos();
    playState = -1;
    const QRect &cell = option.rect;
    const QRect button(cell.left() + (cell.width() - buttonWidth) / 2, cell.top() + (cell.height() - buttonHeight) / 2,
                       buttonWidth, buttonHeight);
    const bool inside = button.contains(mousePos);
    eventHandled = true;
    if (type == QEvent::MouseButtonPress) {
        eventHandled = false;
        if (mouse->button() == Qt::LeftButton && inside)
            playState = 1;
    } else if (type == QEvent::MouseButtonRelease) {
        if (mouse->button() == Qt::LeftButton && inside)
            emit playVideo(index.row());
    } else if (type == QEvent::MouseMove && inside) {
        playState = 0;
        QToolTip::showText(mouse->globalPos(), QStringLiteral("Play"), nullptr, QRect(), kTipMs);
    }
    return eventHandled;
}
