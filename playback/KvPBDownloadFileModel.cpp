/*
 * Lists record files in a six-column table and draws it. The model works on the caller's record
 * list through a pointer, writing state and progress straight into its entries, while ticks and
 * saved paths are kept beside it by row number. The delegate reads the model's own roles for box,
 * bar and link, and sends a click on the box back through setData(), which signals the new summary
 * to the header view; headerViewStateToTable() carries the header's state the other way. During a
 * download, updateDownloadState() and updateDownloadFilePath() feed rows from outside, and
 * IsDownloadCompleted() sums up the ticked ones.
 */
#include "KvPBDownloadFileModel.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvEquipmentModelEnv.h"
#include "KvRevealFile.h"
#include "KvTreeView.h"
#include "ResFun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace {

constexpr int kColumns = 6;
constexpr int kColumnCheck = 0;
constexpr int kColumnBegin = 1;
constexpr int kColumnEnd = 2;
constexpr int kColumnSize = 3;
constexpr int kColumnState = 4;
constexpr int kColumnPath = 5;
constexpr double kMiB = 1048576.0;
// Stands for "no path yet", so that m_paths can hold one entry per row; PathRole answers nothing
// for it.
const char *const kNoPath = "null";
constexpr int kInset = 8;
constexpr int kBoxImage = 14;

// Status texts by state 0..10; 2 (downloading) shows the bar instead.
constexpr int kStateTexts[] = {773, 774, 0, 776, 2938, 2600, 102, 2601, 2602, 291, 2603};
constexpr int kSavedText = 776;
// The first and last headers of the edition with the alternative headers.
// The path header has its own text: the other one names a failed save. The
// check header has a short "all" of its own: "Select all" runs under the
// header's check box in the 80-pixel column.
constexpr int kAltCheckHeader = 4061;
constexpr int kAltPathHeader = 4060;

void revealInFileManager(const QString &path) { kv::revealFile(path); }

std::function<void(const QString &)> &fileRevealer()
{
    // Shared by all delegates and built on first use, so the desktop revealer is in place before
    // anyone calls setFileRevealer().
    static std::function<void(const QString &)> r = revealInFileManager;
    return r;
}

// The plain text colour of the rows (the row numbers): black is made for
// light tables and cannot be read on the theme's dark rows, where the view's
// own text colour reads.
QColor plainTextColour(const QStyleOptionViewItem &option)
{
    if (kvedition::lightListText())
        return QColor(221, 221, 221);
    return option.widget ? option.widget->palette().color(QPalette::Text) : QColor(0, 0, 0);
}

// Formats a record time for display; a dst of 1 or 2 puts a mark in front of the time of day,
// other values add nothing. If the display text is "2024-03-05 07:08:09", dst 1 gives "2024-03-05
// DST1-07:08:09".
QString timeText(const DateTime &t, quint8 dst)
{
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                                           t.second);
    const QDateTime when = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QString shown = KvDateTime::display(when, KvDateTime::DisplayDateTimeFormat(0));
    if (dst == 1 || dst == 2) {
        const int blank = shown.lastIndexOf(QLatin1Char(' '));
        shown.insert(blank + 1, QStringLiteral("DST%1-").arg(dst));
    }
    return shown;
}

} // namespace

KvPBDownloadFileModel::KvPBDownloadFileModel() : KvTableModel(nullptr)
{
    const KvAppSettings *s = KvAppSettings::instance();
    const bool alternative = s && s->altDownloadHeadersEdition;
    for (int id : {alternative ? kAltCheckHeader : 106, 264, 77, 245, 265, alternative ? kAltPathHeader : 1010})
        m_headers << LoadStringFromID(id);
}

// The caller's entries go back to unselected with no progress, so the next model on the same list
// starts without old states. The list must therefore still exist when the model is destroyed.
KvPBDownloadFileModel::~KvPBDownloadFileModel()
{
    if (!m_list)
        return;
    for (_recfile_info_t &f : *m_list) {
        f.rowState = NotSelected;
        f.progress = 0;
    }
}

// Any state outside 0 to 10 reads as saved, which also keeps the index inside the table.
// Downloading has an empty text because the bar fills the cell.
QString KvPBDownloadFileModel::stateText(int state)
{
    if (state < 0 || state > LastFailure)
        return LoadStringFromID(kSavedText);
    return state == Downloading ? QString() : LoadStringFromID(kStateTexts[state]);
}

QModelIndex KvPBDownloadFileModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

int KvPBDownloadFileModel::rowCount(const QModelIndex &) const { return m_list ? m_list->size() : 0; }

int KvPBDownloadFileModel::columnCount(const QModelIndex &) const { return m_headers.size(); }

QVariant KvPBDownloadFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags KvPBDownloadFileModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == kColumnCheck)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant KvPBDownloadFileModel::data(const QModelIndex &index, int role) const
{
    // The list belongs to the caller and can change size behind the model, so the row is checked
    // against it again at every read.
    if (!index.isValid() || !inList(index.row()) || index.column() >= kColumns)
        return QVariant();
    const _recfile_info_t &f = m_list->at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == kColumnBegin)
            return timeText(f.detail.begin, f.beginDst);
        if (column == kColumnEnd)
            return timeText(f.detail.end, 0);
        // Bytes to MiB: 1572864 / 1048576 shows as "1.50M".
        if (column == kColumnSize)
            return QString::asprintf("%0.2fM", f.detail.fileSize / kMiB);
        if (column == kColumnState)
            return stateText(f.rowState);
        return QVariant();
    case Qt::ForegroundRole:
        if (column != kColumnState)
            return QVariant();
        if (f.rowState >= FirstFailure && f.rowState <= LastFailure)
            return QColor(255, 0, 0);
        return kvedition::lightListText() ? QColor(221, 221, 221) : QColor(0, 0, 0);
    case CheckRole:
        return column == kColumnCheck ? QVariant(m_checked.contains(index.row())) : QVariant();
    case ProgressRole:
        // No value at 0 percent: the cell stays empty until the first progress above zero arrives.
        if (column == kColumnState && f.rowState == Downloading && f.progress > 0)
            return f.progress;
        return QVariant();
    case PathRole:
        if (column == kColumnPath && index.row() < m_paths.size() && m_paths.at(index.row()) != QLatin1String(kNoPath))
            return m_paths.at(index.row());
        return QVariant();
    default:
        return QVariant();
    }
}

// State for the header's box: with five rows, no tick gives unchecked, five give checked, three
// give partial. An empty list counts as unchecked. The comparison of sizes relies on each row
// being in m_checked at most once.
int KvPBDownloadFileModel::summary() const
{
    if (m_checked.isEmpty())
        return Qt::Unchecked;
    return m_checked.size() == rowCount() ? Qt::Checked : Qt::PartiallyChecked;
}

// Ticks or unticks a row and moves its status along: a tick makes it Waiting, anything else
// NotSelected, whatever the status was before. Roles other than CheckRole go to the base class.
bool KvPBDownloadFileModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != CheckRole || !index.isValid() || !inList(index.row()))
        return KvTableModel::setData(index, value, role);
    const int row = index.row();
    if (value.toInt() == Qt::Checked) {
        // No lookup here, so Checked is meant for a row not yet ticked; the delegate reads
        // CheckRole first for that.
        m_checked.append(row);
        (*m_list)[row].rowState = Waiting;
    } else {
        m_checked.removeOne(row);
        (*m_list)[row].rowState = NotSelected;
    }
    beginResetModel();
    endResetModel();
    emit checkStateToHeaderView(summary());
    return true;
}

void KvPBDownloadFileModel::setRecfileInfo(QList<_recfile_info_t> *list)
{
    beginResetModel();
    m_list = list;
    if (list)
        for (int i = 0; i < list->size(); ++i)
            m_paths << QLatin1String(kNoPath);
    endResetModel();
}

void KvPBDownloadFileModel::updateHeaderView() { emit checkStateToHeaderView(summary()); }

void KvPBDownloadFileModel::updateDownloadState(int row, int progress, int state)
{
    if (inList(row)) {
        (*m_list)[row].rowState = state;
        (*m_list)[row].progress = progress;
    }
    beginResetModel();
    endResetModel();
}

// True when no ticked row is in a state other than Saved; failed rows also make it false, and with
// nothing ticked it is true. waiting is added to, not set, so the caller gives it a start value.
// Ticked rows in Saved, Waiting and Downloading raise it by one and return false.
bool KvPBDownloadFileModel::IsDownloadCompleted(int &waiting) const
{
    bool all = true;
    for (int row : m_checked) {
        if (!inList(row))
            continue;
        const int state = m_list->at(row).rowState;
        if (state == Waiting)
            ++waiting;
        if (state != Saved)
            all = false;
    }
    return all;
}

// Nothing is signalled here; the link appears when the view next redraws, for example after the
// reset in updateDownloadState().
void KvPBDownloadFileModel::updateDownloadFilePath(int row, const QString &path)
{
    if (row >= 0 && row < m_paths.size())
        m_paths[row] = path;
}

// Applies the header's box to every row; partial acts like unchecked. The ticks are rebuilt from
// nothing, so no row enters twice. Two files of 1 MiB and 0.5 MiB report 1.5 when ticked, and
// clearing reports 0. The summary signal is not sent back to the header.
void KvPBDownloadFileModel::headerViewStateToTable(int state)
{
    m_checked.clear();
    double total = 0.0;
    if (m_list) {
        for (int row = 0; row < m_list->size(); ++row) {
            (*m_list)[row].rowState = state == Qt::Checked ? Waiting : NotSelected;
            if (state == Qt::Checked) {
                m_checked.append(row);
                total += m_list->at(row).detail.fileSize / kMiB;
            }
        }
    }
    emit updateSelectFileSizeReq(state == Qt::Checked && total > 0.0 ? total : 0.0);
    beginResetModel();
    endResetModel();
}

KvPBDownloadFileDelegate::KvPBDownloadFileDelegate() : QStyledItemDelegate(nullptr) {}

void KvPBDownloadFileDelegate::setFileRevealer(std::function<void(const QString &)> revealer)
{
    fileRevealer() = revealer ? std::move(revealer) : std::function<void(const QString &)>(revealInFileManager);
}

// Painting and hit-testing both use this rectangle, so they must keep sharing it. Its centre lies
// a quarter into the cell, leaving room for the row number: in an 80 by 40 cell at the origin, a
// 16-pixel indicator starts at x = 20 - 8 = 12 and y = 20 - 8 = 12.
QRect KvPBDownloadFileDelegate::getCheckBoxRect(const QStyleOptionViewItem &option)
{
    QStyleOptionButton button;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button);
    const QRect &cell = option.rect;
    return QRect(cell.left() + cell.width() / 4 - indicator.width() / 2,
                 cell.top() + cell.height() / 2 - indicator.height() / 2, indicator.width(), indicator.height());
}

void KvPBDownloadFileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem plain(option);
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    const QRect inner = option.rect.adjusted(kInset, kInset, -kInset, -kInset);
    if (index.column() == kColumnPath) {
        const QVariant path = index.data(KvPBDownloadFileModel::PathRole);
        if (path.isValid()) {
            painter->save();
            painter->setPen(QPen(Qt::blue, 1));
            // Eliding in the middle keeps the start of the path and the end of the file name
            // readable.
            painter->drawText(inner, Qt::AlignLeft | Qt::AlignVCenter,
                              option.fontMetrics.elidedText(path.toString(), Qt::ElideMiddle,
                                                            option.rect.width() - 2 * kInset));
            painter->drawLine(QPoint(option.rect.left() + kInset, option.rect.bottom() - kInset),
                              QPoint(option.rect.right() - kInset, option.rect.bottom() - kInset));
            painter->restore();
        }
    } else if (index.column() == kColumnState) {
        const QVariant progress = index.data(KvPBDownloadFileModel::ProgressRole);
        if (progress.isValid()) {
            const int p = progress.toInt();
            painter->save();
            painter->setPen(Qt::white);
            painter->setBrush(QColor(189, 189, 189));
            painter->drawRect(inner);
            painter->setBrush(QColor(0, 255, 51));
            // Filled share in whole pixels: an inner width of 200 at 25 percent gives 50.
            painter->drawRect(QRect(inner.left(), inner.top(), inner.width() * p / 100, inner.height()));
            painter->restore();
            const QString text = QStringLiteral("%1%").arg(p);
            const int w = option.fontMetrics.horizontalAdvance(text) + 5;
            const int h = option.fontMetrics.height();
            painter->drawText(QRect(inner.center().x() - w / 2, inner.center().y() - h / 2, w, h), Qt::AlignCenter,
                              text);
        }
    } else if (index.column() == kColumnCheck) {
        const bool ticked = index.data(KvPBDownloadFileModel::CheckRole).toBool();
        QString image = ticked ? QStringLiteral("playback/Checkbox_selected") : QStringLiteral("playback/Checkbox_unselected");
        if (m_downloading)
            image += QStringLiteral("_disabled");
        const QRect box = getCheckBoxRect(option);
        const QPixmap picture(ResFun::GetPngResUrlByName(image));
        const QRect target(box.center().x() - kBoxImage / 2, box.center().y() - kBoxImage / 2, kBoxImage, kBoxImage);
        if (!picture.isNull()) {
            painter->drawPixmap(target, picture);
        } else {
            // Without the theme's pictures: a plain box, filled when ticked.
            painter->save();
            painter->setPen(m_downloading ? QColor(160, 160, 160) : QColor(0, 0, 0));
            // drawRect() with a one-pixel pen covers one pixel more than the rectangle's size, so
            // it is shrunk to stay within 14 by 14.
            painter->drawRect(target.adjusted(0, 0, -1, -1));
            if (ticked)
                painter->fillRect(target.adjusted(3, 3, -3, -3), painter->pen().color());
            painter->restore();
        }
        painter->save();
        painter->setPen(plainTextColour(option));
        painter->drawText(QRect(box.right() + 6, box.top() - 2, 50, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(index.row() + 1));
        painter->restore();
    }
}

void KvPBDownloadFileDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The model's black for a plain state ("Not selected", "Waiting") cannot
    // be read on the theme's dark rows: it takes the view's text colour. The
    // red of a failure stays.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    // An invalid value, which the model gives outside the status column, does not convert and is
    // left alone; so is the light grey of the light-text edition.
    if (foreground.canConvert<QColor>() && foreground.value<QColor>() == QColor(Qt::black))
        kvUseViewTextColour(option);
}

bool KvPBDownloadFileDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                           const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !model)
        return false;
    auto *mouse = event->type() == QEvent::MouseButtonPress ? static_cast<QMouseEvent *>(event) : nullptr;
    if (mouse && index.column() == kColumnPath) {
        QString path = index.data(KvPBDownloadFileModel::PathRole).toString();
        if (!path.isEmpty()) {
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (fileRevealer())
                fileRevealer()(path);
        }
    } else if (mouse && index.column() == kColumnCheck && mouse->button() == Qt::LeftButton) {
        // Ticks are locked while a download runs, matching the _disabled picture that paint()
        // picks.
        if (m_downloading)
            return false;
        if (getCheckBoxRect(option).contains(mouse->pos())) {
            const bool ticked = index.data(KvPBDownloadFileModel::CheckRole).toBool();
            // setData() resets the model, so index must not be used after it; returning at once
            // also keeps the base class out of the press.
            model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, KvPBDownloadFileModel::CheckRole);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
