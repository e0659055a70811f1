#include "kvLocalSetRecPath.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvAppSettingItem.h"
#include "KvEquipmentHeadView.h"
#include "KvFileDialog.h"
#include "KvLocalDisk.h"
#include "KvRecordFolders.h"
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

namespace {
constexpr int kPopupMs = 3000;
const char *const kOverwriteKey = "localRecord/overwriteIndex";
} // namespace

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
    m_overwrite->setMinimumSize(140, 35);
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

void kvLocalSetRecPath::storeOverwrite(const KvXPComboBox *box)
{
    if (QSettings *s = KvAppSettingItemBase::settings()) {
        const QVariant days = box->currentData();
        s->setValue(QLatin1String(kOverwriteKey), days.isValid() ? days.toInt() : 0);
        s->sync();
    }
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
    if (m_header->count() < kvLocalRecDiskModel::kColumns)
        return;
    // The folder column takes what the fixed columns leave, so that a
    // record folder's path stays readable; the status column stretches.
    const int fixed[] = {20, 40, 0, 125, 125, 125, 80};
    int used = 120; // the status column's least width
    for (int c = 0; c < 7; ++c) {
        if (c != 2)
            m_table->setColumnWidth(c, fixed[c]);
        used += fixed[c];
    }
    // Measured on the dialog: the table is laid out later.
    const int margins = layout() ? layout()->contentsMargins().left() + layout()->contentsMargins().right() : 0;
    m_table->setColumnWidth(2, qMax(150, event->size().width() - margins - 2 * m_table->frameWidth() - used));
}
