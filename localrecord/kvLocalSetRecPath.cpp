#include "kvLocalSetRecPath.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "KvEquipmentHeadView.h"
#include "KvFileDialog.h"
#include "KvLocalDisk.h"
#include "KvRecordFolders.h"
#include "KvWriteFolder.h"
#include "KvXPComboBox.h"
#include "LocalRecDelegates.h"
#include "Model_MsgHelper.h"
#include "kvLocalRecDiskModel.h"

#include <QDir>
#include <QGridLayout>
#include <QLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QVector>

#include <numeric>

namespace {
constexpr int kPopupMs = 3000;
const char *const kOverwriteKey = "localRecord/overwriteIndex";
} // namespace

QVector<int> kvLocalSetRecPath::sharedColumnWidths(int columns, int tableWidth)
{
    constexpr int kCheckColumnWidth = 20;
    constexpr int kNumberColumnWidth = 40;
    constexpr int kWideColumnWidth = 150;
    constexpr int kFixedColumnsWidth = 360;
    constexpr int kFirstSharedColumn = 4;
    QVector<int> widths(columns, 0);
    if (columns <= 3)
        return widths;
    widths[0] = kCheckColumnWidth;
    widths[1] = kNumberColumnWidth;
    widths[2] = kWideColumnWidth;
    widths[3] = kWideColumnWidth;
    // A table narrower than the four fixed columns gives no negative widths.
    const int rest = qMax(0, (tableWidth - kFixedColumnsWidth) / (columns - 3));
    for (int c = kFirstSharedColumn; c < columns; ++c)
        widths[c] = rest;
    return widths;
}

void kvLocalSetRecPath::fitDiskColumns(QTableView *table, int tableWidth)
{
    constexpr int kCheckColumnWidth = 20;
    constexpr int kWideColumnWidth = 150;
    constexpr int kPathColumn = 2;
    // Room between a whole path and the next column's value, which would
    // read as one text with it.
    constexpr int kPathGap = 12;
    const int columns = table->model() ? table->model()->columnCount() : 0;
    if (columns <= 3 || tableWidth <= 0)
        return;
    QVector<int> widths = sharedColumnWidths(columns, tableWidth);
    // At 150 pixels a record folder's path is cut to its first letters: the
    // path column widens to hold the longest path, and the columns right of
    // it give way only as far as the path needs, never below their own title
    // or values.
    QHeaderView *header = table->horizontalHeader();
    // The table view makes the column size hint protected; its base has it public.
    const QAbstractItemView *view = table;
    const int pathNeed = qMax(view->sizeHintForColumn(kPathColumn) + kPathGap, header->sectionSizeHint(kPathColumn));
    const int path = qMax(widths[kPathColumn], pathNeed);
    widths[kPathColumn] = path;
    QVector<int> floors(columns, 0);
    for (int c = kPathColumn + 1; c < columns; ++c)
        floors[c] = qMin(widths[c], qMax(view->sizeHintForColumn(c), header->sectionSizeHint(c)));
    const int inner = tableWidth - 2 * table->frameWidth();
    int excess = std::accumulate(widths.cbegin(), widths.cend(), 0) - inner;
    // The last column stretches over what is left: it gives way first, so the
    // columns between keep their shared widths wherever the path leaves room.
    const int last = columns - 1;
    const int lastCut = qMax(0, qMin(excess, widths[last] - floors[last]));
    widths[last] -= lastCut;
    excess -= lastCut;
    while (excess > 0) {
        int shrinkable = 0;
        for (int c = kPathColumn + 1; c < columns; ++c)
            shrinkable += widths[c] > floors[c] ? 1 : 0;
        if (shrinkable == 0)
            break;
        const int step = qMax(1, excess / shrinkable);
        for (int c = kPathColumn + 1; c < columns && excess > 0; ++c) {
            const int cut = qMin(qMin(step, widths[c] - floors[c]), excess);
            widths[c] -= cut;
            excess -= cut;
        }
    }
    // Too narrow a table for every title: the path gives way last.
    if (excess > 0)
        widths[kPathColumn] = qMax(kWideColumnWidth, path - excess);
    // The style's minimum section would widen the check-box column past 20.
    header->setMinimumSectionSize(kCheckColumnWidth);
    for (int c = 0; c < columns; ++c)
        table->setColumnWidth(c, widths.at(c));
}

kvLocalSetRecPath::kvLocalSetRecPath(kvLocalRecDiskModel *model, QWidget *parent) : Widget_DialogBase(parent), m_model(model)
{
    setObjectName(QStringLiteral("kvLocalSetRecPath"));
    setMinimumSize(1015, 300);
    resize(1015, 300);
    auto *grid = new QGridLayout(this);
    auto *column = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_label = new QLabel(LoadStringFromID(994), this);
    m_label->setObjectName(QStringLiteral("m_pLabOverWrite"));
    row->addWidget(m_label);
    m_overwrite = new KvXPComboBox(this);
    m_overwrite->setObjectName(QStringLiteral("m_pComOverWrite"));
    m_overwrite->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_overwrite->setMinimumSize(kOverwriteMinWidth, kOverwriteMinHeight);
    fillOverwriteBox(m_overwrite);
    row->addWidget(m_overwrite);
    m_save = new QPushButton(LoadStringFromID(221), this);
    m_save->setObjectName(QStringLiteral("tablebtn"));
    m_save->setMinimumHeight(35);
    row->addWidget(m_save);
    column->addLayout(row);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("m_pTableDisk"));
    // A long folder keeps its end in sight (the day folders are below it).
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_header = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    kvlocalrecui::setUpTable(m_table, m_header);
    m_table->setModel(m_model);
    column->addWidget(m_table);
    grid->addLayout(column, 0, 0);
    connect(m_header, &KvEquipmentHeadView::checkStateChange, m_model, &kvLocalRecDiskModel::onCheckStateChange);
    connect(m_model, &kvLocalRecDiskModel::checkStateToHeaderView, m_header, &KvEquipmentHeadView::onCheckStateChangeToTable);
    m_model->updataCheck();
    // The edit button of a row, or a double click on its folder, picks another folder.
    auto *delegate = new kvlocaldiskdelegate(m_table);
    m_table->setItemDelegate(delegate);
    connect(delegate, &kvlocaldiskdelegate::ModifyPath, this, &kvLocalSetRecPath::ModifyVideoPath);
    connect(delegate, &kvlocaldiskdelegate::ChangePath, this, &kvLocalSetRecPath::ModifyVideoPath);
    connect(m_save, &QPushButton::clicked, this, &kvLocalSetRecPath::SaveDiskChange);
    // A folder added, changed or removed may need another path width.
    const auto refit = [this] { fitDiskColumns(m_table, m_tableWidth); };
    connect(m_model, &QAbstractItemModel::modelReset, this, refit);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, refit);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, refit);
    connect(m_model, &QAbstractItemModel::dataChanged, this, refit);
}

void kvLocalSetRecPath::fillOverwriteBox(KvXPComboBox *box)
{
    const KvAppSettings *settings = KvAppSettings::instance();
    struct Choice {
        int text;
        int days;
    };
    for (const Choice &c : {Choice{995, -1}, Choice{2183, 0}, Choice{996, 1}, Choice{1259, 2}, Choice{997, 3}, Choice{998, 7},
                            Choice{999, 14}, Choice{1000, 30}, Choice{1001, 90}, Choice{1002, 180}, Choice{1003, 365}}) {
        if (c.days == 2 && !(settings && settings->isQuarn))
            continue;
        box->addItem(QIcon(), LoadStringFromID(c.text), c.days);
    }
    // The box's size hint leaves out its line edit's text margins, which cut
    // the end of the longest choice: the box is made wide enough for it.
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QMargins margins = box->lineEdit() ? box->lineEdit()->textMargins() : QMargins();
    const QSize text(widest + margins.left() + margins.right(), box->fontMetrics().height());
    const int needed = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
    box->setMinimumWidth(qMax(box->minimumWidth(), needed));
    const int stored = KvAppSettingItemBase::settings() ? KvAppSettingItemBase::settings()->value(QLatin1String(kOverwriteKey), 0).toInt() : 0;
    box->setCurrentIndex(box->findData(stored));
}

bool kvLocalSetRecPath::storeOverwrite(const KvXPComboBox *box)
{
    QSettings *s = KvAppSettingItemBase::settings();
    if (!s)
        return false;
    const QVariant days = box->currentData();
    s->setValue(QLatin1String(kOverwriteKey), days.isValid() ? days.toInt() : 0);
    if (KvAppSettingItemBase::writeSettings())
        return true;
    if (Model_MsgHelper *m = Msg())
        m->setMsg(kvwritefolder::settingsHeldText(), false, 0, false, kPopupMs, true);
    return false;
}

QString kvLocalSetRecPath::pickFolderOnSameDisk(const QString &current, bool anyDisk, QWidget *near)
{
    KvFileDialog picker(near);
    picker.m_fileMode = QFileDialog::Directory;
    picker.m_bSetOption = true;
    picker.m_option = QFileDialog::ShowDirsOnly;
    picker.m_strDir = kvLocalRecDiskModel::isPlaceholder(current) ? QDir::homePath() : kvlocaldisk::nearestExistingFolder(current);
    picker.showDialog();
    const QString chosen = picker.m_strFile;
    if (chosen.isEmpty())
        return QString();
    // The folder's reserve belongs to its disk: another disk is refused.
    if (!anyDisk && !kvlocaldisk::sameVolume(chosen, picker.m_strDir)) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kOtherDiskText), kPopupMs);
        return QString();
    }
    return chosen;
}

void kvLocalSetRecPath::ModifyVideoPath(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const kvLocalRecDiskModel::Shown shown = m_model->shownRows().at(row);
    const QString chosen = pickFolderOnSameDisk(shown.path, shown.custom, this);
    if (chosen.isEmpty())
        return;
    m_model->setShownPath(row, chosen);
    // The model tells no one of a shown path: a longer one is fitted here.
    fitDiskColumns(m_table, m_tableWidth);
    m_table->viewport()->update();
}

void kvLocalSetRecPath::SaveDiskChange()
{
    QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
    storeOverwrite(m_overwrite);
    m_model->SaveDiskChangeState();
    emit doneRequest(ResultAccepted, nullptr);
}

void kvLocalSetRecPath::resizeEvent(QResizeEvent *event)
{
    Widget_DialogBase::resizeEvent(event);
    // Measured on the dialog: the table is laid out later.
    const int margins = layout() ? layout()->contentsMargins().left() + layout()->contentsMargins().right() : 0;
    m_tableWidth = event->size().width() - margins;
    fitDiskColumns(m_table, m_tableWidth);
}
