#include "KvEventPlayBack.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvImageButtons.h"
#include "KvRevealFile.h"
#include "KvTreeView.h"
#include "ResFun.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace kvctl_evtable {
constexpr int kHeaderIds[] = {-1, 154, 751, 481, 1233, 264, 77, 245, 2173, 73, 685};
constexpr double kBytesPerMB = 1048576.0;
constexpr int kBoxLeft = 3;
constexpr int kBoxTop = 9;
constexpr int kBoxSize = 13;
constexpr int kTileSmall = 20;
constexpr int kTileLarge = 48;
constexpr int kBarInset = 8;

std::function<void(const QString &)> &revealer()
{
    static std::function<void(const QString &)> r;
    return r;
}

void styleButton(SSPushButton *b, const char *image, int tile)
{
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("png")), 3, tile, 6, 0);
    b->hide();
}

void drawButton(QPainter *painter, const QRect &rect, int cellState, SSPushButton *widget)
{
    QStyleOptionButton opt;
    opt.rect = rect;
    opt.state = QStyle::State_Enabled;
    if (cellState == recordInfo::kCellHover)
        opt.state |= QStyle::State_MouseOver;
    else if (cellState == recordInfo::kCellPressed)
        opt.state |= QStyle::State_Sunken;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &opt, painter, widget);
}
} // namespace kvctl_evtable

// ---- model ----

KvEventPlayBackModel::KvEventPlayBackModel(QObject *parent) : QAbstractTableModel(parent)
{
    for (int id : kvctl_evtable::kHeaderIds)
        m_headers << (id < 0 ? QString() : LoadStringFromID(id));
}

int KvEventPlayBackModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_records.size();
}

int KvEventPlayBackModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KvEventPlayBackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size() || index.column() >= ColumnCount)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    const recordInfo &r = m_records.at(index.row());
    const int col = index.column();
    if (role == Qt::DisplayRole) {
        switch (col) {
        case ColNumber:
            return m_page * kRowsPerPage - (kRowsPerPage - 1) + index.row();
        case ColChannel:
            return QStringLiteral("CH%1").arg(r.channel + 1);
        case ColType:
            return r.typeText;
        case ColDate:
            return KvDate::display(QDate::fromString(r.dateText, QStringLiteral("dd/MM/yyyy")),
                                   KvDate::DisplayDateFormat(KvDate::FULL_DATE));
        case ColStart:
            return r.startTimeText;
        case ColEnd:
            return r.endTimeText;
        case ColSize:
            return QString::asprintf("%0.2fMB", r.sizeBytes / kvctl_evtable::kBytesPerMB);
        default:
            return {};
        }
    }
    if (role == kCheckRole && col == ColCheck)
        return m_checked.contains(index.row());
    if (role == Qt::UserRole) {
        if (col == ColTag)
            return uint(r.tagState);
        if (col == ColBackup)
            return uint(r.backupState);
        if (col == ColLock)
            return uint(r.lockState);
    }
    if (role == kLockFlagRole && col == ColLock)
        return r.lock;
    return {};
}

QVariant KvEventPlayBackModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}

Qt::ItemFlags KvEventPlayBackModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == ColCheck)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool KvEventPlayBackModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != kCheckRole || !index.isValid() || index.column() != ColCheck || index.row() >= m_records.size())
        return false;
    if (value.toBool()) {
        // A row is listed once, however often it is checked.
        if (!m_checked.contains(index.row()))
            m_checked.append(index.row());
    } else {
        m_checked.removeOne(index.row());
    }
    emit changeCheckBox(headerState());
    beginResetModel();
    endResetModel();
    return true;
}

Qt::CheckState KvEventPlayBackModel::headerState() const
{
    if (m_checked.isEmpty())
        return Qt::Unchecked;
    if (m_checked.size() == m_records.size())
        return Qt::Checked;
    return Qt::PartiallyChecked;
}

void KvEventPlayBackModel::setRecInfo(QList<recordInfo> records, int page)
{
    beginResetModel();
    m_records = records;
    m_page = page;
    m_checked.clear();
    endResetModel();
    emit changeCheckBox(Qt::Unchecked);
}

void KvEventPlayBackModel::changeSubCheckBox(Qt::CheckState state)
{
    m_checked.clear();
    if (state == Qt::Checked)
        for (int row = 0; row < m_records.size(); ++row)
            m_checked.append(row);
    if (!m_records.isEmpty())
        emit dataChanged(index(0, ColCheck), index(m_records.size() - 1, ColCheck));
}

void KvEventPlayBackModel::updateHeaderView() { emit changeCheckBox(headerState()); }

void KvEventPlayBackModel::ShowRecinfo()
{
    beginResetModel();
    endResetModel();
}

QList<recordInfo> KvEventPlayBackModel::getCheckRecinfoList() const
{
    QList<recordInfo> list;
    for (int row : m_checked)
        if (row >= 0 && row < m_records.size())
            list << m_records.at(row);
    return list;
}

void KvEventPlayBackModel::getCheckRemoveinfoList(QStringList &paths, QList<recordInfo> &records) const
{
    for (int row : m_checked) {
        if (row < 0 || row >= m_records.size())
            continue;
        const recordInfo &r = m_records.at(row);
        if (!r.localFilePath.isEmpty()) {
            paths << r.localFilePath;
            records << r;
        }
    }
}

void KvEventPlayBackModel::ChangeLockState(int recordId, int diskEventId, bool lock)
{
    for (int row = 0; row < m_records.size(); ++row) {
        if (m_records[row].recordId == recordId && m_records[row].diskEventId == diskEventId) {
            m_records[row].lock = lock;
            emit dataChanged(index(row, ColLock), index(row, ColLock));
            return;
        }
    }
}

void KvEventPlayBackModel::ChangeLockState(QString path, bool lock)
{
    for (int row = 0; row < m_records.size(); ++row) {
        if (m_records[row].localFilePath == path) {
            m_records[row].lock = lock;
            emit dataChanged(index(row, ColLock), index(row, ColLock));
            return;
        }
    }
}

quint8 *KvEventPlayBackModel::cellState(int row, int column)
{
    if (row < 0 || row >= m_records.size())
        return nullptr;
    recordInfo &r = m_records[row];
    switch (column) {
    case ColTag:
        return &r.tagState;
    case ColBackup:
        return &r.backupState;
    case ColLock:
        return &r.lockState;
    default:
        return nullptr;
    }
}

void KvEventPlayBackModel::setItemState(const QModelIndex &idx, int state)
{
    if (!idx.isValid())
        return;
    quint8 *cell = cellState(idx.row(), idx.column());
    if (cell) {
        if (*cell == recordInfo::kCellPressed || state == recordInfo::kCellPressed) {
            *cell = quint8(state);
        } else if (*cell == recordInfo::kCellHover) {
            return;
        } else {
            clearIconState();
            *cell = quint8(state);
        }
    }
    emit dataChanged(idx, idx);
}

void KvEventPlayBackModel::setFixItemState(const QModelIndex &idx, int state)
{
    quint8 *cell = idx.isValid() ? cellState(idx.row(), idx.column()) : nullptr;
    if (!cell || *cell == quint8(state))
        return;
    *cell = quint8(state);
    emit dataChanged(idx, idx);
}

void KvEventPlayBackModel::clearIconState()
{
    for (int row = 0; row < m_records.size(); ++row) {
        for (int col : {ColTag, ColBackup, ColLock}) {
            quint8 *cell = cellState(row, col);
            if (*cell != recordInfo::kCellNormal) {
                *cell = recordInfo::kCellNormal;
                emit dataChanged(index(row, col), index(row, col));
            }
        }
    }
}

// ---- header ----

KvEventPlayBackHeaderView::KvEventPlayBackHeaderView(Qt::Orientation orientation, QWidget *parent)
    : QHeaderView(orientation, parent)
{
    setSortIndicatorShown(true);
    setSectionsClickable(true);
    m_box = new QCheckBox(this);
    m_box->setObjectName(QStringLiteral("HeadercheckBox"));
    m_box->hide();
}

QRect KvEventPlayBackHeaderView::checkBoxRect(int section) const
{
    int x = kvctl_evtable::kBoxLeft;
    for (int i = 0; i < section; ++i)
        x += sectionSize(i);
    return QRect(x, kvctl_evtable::kBoxTop, kvctl_evtable::kBoxSize, kvctl_evtable::kBoxSize);
}

void KvEventPlayBackHeaderView::onCheckStateChangeToTable(Qt::CheckState state)
{
    m_state = int(state);
    updateSection(0);
}

void KvEventPlayBackHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (logicalIndex != 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    QStyleOptionButton opt;
    opt.rect = QRect(QPoint(3, 9), QPoint(15, 21));
    opt.state = QStyle::State_Enabled;
    if (m_state == 0)
        opt.state |= QStyle::State_Off;
    else if (m_state == 1)
        opt.state |= QStyle::State_NoChange;
    else
        opt.state |= QStyle::State_On;
    m_box->style()->drawControl(QStyle::CE_CheckBox, &opt, painter, m_box);
}

void KvEventPlayBackHeaderView::mousePressEvent(QMouseEvent *event)
{
    if (visualIndexAt(orientation() == Qt::Horizontal ? event->pos().x() : event->pos().y()) == 0 &&
        checkBoxRect(0).contains(event->pos())) {
        m_state = m_state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        emit checkStateChange(Qt::CheckState(m_state));
        updateSection(0);
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// ---- button cells ----

KvButtonCellDelegate::KvButtonCellDelegate(int firstColumn, QObject *parent)
    : QStyledItemDelegate(parent), m_first(firstColumn)
{
    for (auto &b : m_buttons)
        b = new SSPushButton;
}

KvButtonCellDelegate::~KvButtonCellDelegate()
{
    for (auto *b : m_buttons)
        delete b;
}

QRect KvButtonCellDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.left() + (cell.width() - kButtonSize) / 2, cell.top() + (cell.height() - kButtonSize) / 2,
                 kButtonSize, kButtonSize);
}

SSPushButton *KvButtonCellDelegate::buttonFor(const QModelIndex &index) const
{
    return m_buttons[index.column() - m_first];
}

void KvButtonCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    if (!isButtonColumn(index.column()))
        return;
    const int state = index.data(Qt::UserRole).toInt();
    kvctl_evtable::drawButton(painter, buttonRect(option.rect), state, buttonFor(index));
    m_lastPainted = index;
}

bool KvButtonCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (!(index.flags() & Qt::ItemIsEnabled))
        return false;
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (!isButtonColumn(index.column()))
        return false;
    auto *cells = dynamic_cast<KvButtonCellModel *>(model);
    const QRect button = buttonRect(option.rect);
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (mouse)
        m_lastPos = mouse->pos();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (cells && mouse->button() == Qt::LeftButton && button.contains(mouse->pos()))
            cells->setItemState(index, recordInfo::kCellPressed);
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && button.contains(mouse->pos())) {
            if (cells)
                cells->setItemState(index, recordInfo::kCellHover);
            emit SendOperatesig(index.row(), index.column());
        }
        return true;
    case QEvent::MouseMove:
        if (button.contains(mouse->pos())) {
            if (cells) {
                if (index == QModelIndex(m_lastPainted))
                    cells->setFixItemState(index, recordInfo::kCellHover);
                else
                    cells->setItemState(index, recordInfo::kCellHover);
            }
            QApplication::setOverrideCursor(Qt::PointingHandCursor);
        } else if (cells) {
            if (m_lastPainted.isValid())
                cells->setFixItemState(m_lastPainted, recordInfo::kCellNormal);
            else
                cells->clearIconState();
        }
        return true;
    default:
        return true;
    }
}

KvEventPlayBackDelegate::KvEventPlayBackDelegate(QObject *parent)
    : KvButtonCellDelegate(KvEventPlayBackModel::ColTag, parent)
{
    kvctl_evtable::styleButton(m_buttons[0], "playback/TagPlay", kvctl_evtable::kTileSmall);
    kvctl_evtable::styleButton(m_buttons[1], "playback/Backup", kvctl_evtable::kTileSmall);
    kvctl_evtable::styleButton(m_buttons[2], "playback/Unlock", kvctl_evtable::kTileSmall);
}

SSPushButton *KvEventPlayBackDelegate::buttonFor(const QModelIndex &index) const
{
    if (index.column() == KvEventPlayBackModel::ColLock) {
        const bool locked = index.data(KvEventPlayBackModel::kLockFlagRole).toBool();
        if (locked != m_lockShown) {
            m_lockShown = locked;
            kvctl_evtable::styleButton(m_buttons[2], locked ? "playback/Lock" : "playback/Unlock",
                                       kvctl_evtable::kTileSmall);
        }
    }
    return KvButtonCellDelegate::buttonFor(index);
}

void KvEventPlayBackDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == KvEventPlayBackModel::ColCheck) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState =
            index.data(KvEventPlayBackModel::kCheckRole).toBool() ? Qt::Checked : Qt::Unchecked;
    }
}

bool KvEventPlayBackDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                          const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (index.column() == KvEventPlayBackModel::ColCheck) {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        if (mouse->button() == Qt::LeftButton && box.contains(mouse->pos())) {
            model->setData(index, !index.data(KvEventPlayBackModel::kCheckRole).toBool(),
                           KvEventPlayBackModel::kCheckRole);
            return true;
        }
        return false;
    }
    return KvButtonCellDelegate::editorEvent(event, model, option, index);
}

KvTagdelegate::KvTagdelegate(QObject *parent) : KvButtonCellDelegate(5, parent)
{
    kvctl_evtable::styleButton(m_buttons[0], "playback/TagPlay", kvctl_evtable::kTileSmall);
    kvctl_evtable::styleButton(m_buttons[1], "Equipmentmanagement/Edit", kvctl_evtable::kTileSmall);
    kvctl_evtable::styleButton(m_buttons[2], "Equipmentmanagement/delete", kvctl_evtable::kTileSmall);
}

// ---- backup list ----

void kvPBBackUpRecordDelegate::setFileRevealer(std::function<void(const QString &)> revealer)
{
    kvctl_evtable::revealer() = std::move(revealer);
}

kvPBBackUpRecordDelegate::kvPBBackUpRecordDelegate(QObject *parent) : QStyledItemDelegate(parent)
{
    m_stop = new SSPushButton;
    m_delete = new SSPushButton;
    kvctl_evtable::styleButton(m_stop, "playback/Stop", kvctl_evtable::kTileLarge);
    kvctl_evtable::styleButton(m_delete, "playback/ClearSmart", kvctl_evtable::kTileLarge);
}

kvPBBackUpRecordDelegate::~kvPBBackUpRecordDelegate()
{
    delete m_stop;
    delete m_delete;
}

QList<QRect> kvPBBackUpRecordDelegate::buttonRects(const QRect &cell, bool downloading) const
{
    const int n = downloading ? 2 : 1;
    // A row lower than the buttons gets smaller buttons, not buttons over the
    // rows next to it.
    const int height = qMax(1, qMin(m_height, cell.height() - 2));
    const int width = m_width * height / m_height;
    const int total = n * width + (n - 1) * m_spacing;
    const int left = cell.left() + (cell.width() - total) / 2;
    const int top = cell.top() + (cell.height() - height) / 2;
    QList<QRect> rects;
    for (int i = 0; i < n; ++i)
        rects << QRect(left + i * (width + m_spacing), top, width, height);
    return rects;
}

void kvPBBackUpRecordDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);
    const int inset = kvctl_evtable::kBarInset;
    if (index.column() == 5) {
        const QVariant v = index.data(kProgressRole);
        if (v.isNull())
            return;
        const int progress = v.toInt();
        const QRect bar = option.rect.adjusted(inset, inset, -inset, -inset);
        painter->save();
        painter->setPen(Qt::white);
        painter->setBrush(QColor(189, 189, 189));
        painter->drawRect(bar);
        QRect done = bar;
        done.setWidth(int(bar.width() * progress / 100.0));
        painter->setBrush(QColor(0, 255, 51));
        painter->drawRect(done);
        const QString text = QStringLiteral("%1%").arg(progress);
        const QFontMetrics fm{QFont()};
        QRect textRect(0, 0, fm.horizontalAdvance(text) + 5, fm.height());
        textRect.moveCenter(bar.center());
        painter->drawText(textRect, Qt::AlignCenter, text);
        painter->restore();
    } else if (index.column() == 6) {
        const QVariant v = index.data(kDownloadingRole);
        if (v.isNull())
            return;
        const QList<QRect> rects = buttonRects(option.rect, v.toBool());
        kvctl_evtable::drawButton(painter, rects[0], recordInfo::kCellNormal, m_delete);
        if (rects.size() > 1)
            kvctl_evtable::drawButton(painter, rects[1], recordInfo::kCellNormal, m_stop);
    } else if (index.column() == 7) {
        const QVariant v = index.data(kPathRole);
        if (v.isNull())
            return;
        painter->save();
        painter->setPen(QPen(Qt::blue, 1));
        const QRect r = option.rect.adjusted(inset, inset, -inset, -inset);
        const QString text = painter->fontMetrics().elidedText(v.toString(), Qt::ElideMiddle, option.rect.width() - 15);
        painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
        const int y = option.rect.bottom() - inset;
        painter->drawLine(option.rect.left() + inset, y, option.rect.right() - inset, y);
        painter->restore();
    }
}

void kvPBBackUpRecordDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The model's plain state colour is black, made for light tables, and
    // cannot be read on the theme's dark rows: the state takes the view's
    // text colour. The red of a device error stays.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    if (foreground.canConvert<QColor>() && foreground.value<QColor>() == QColor(Qt::black))
        kvUseViewTextColour(option);
}

bool kvPBBackUpRecordDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (mouse && index.column() == 6 && event->type() == QEvent::MouseButtonRelease &&
        mouse->button() == Qt::LeftButton) {
        const QVariant v = index.data(kDownloadingRole);
        if (!v.isNull()) {
            const QList<QRect> rects = buttonRects(option.rect, v.toBool());
            if (rects[0].contains(mouse->pos()))
                emit SendStopOrDeleteRecordSig(index.row(), true);
            else if (rects.size() > 1 && rects[1].contains(mouse->pos()))
                emit SendStopOrDeleteRecordSig(index.row(), false);
        }
    } else if (mouse && index.column() == 7 && event->type() == QEvent::MouseButtonPress) {
        const QVariant v = index.data(kPathRole);
        if (!v.isNull()) {
            QString path = v.toString();
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (kvctl_evtable::revealer())
                kvctl_evtable::revealer()(path);
            else
                // The file manager shows the file itself, selected; no shell sees the path.
                kv::revealFile(path);
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
