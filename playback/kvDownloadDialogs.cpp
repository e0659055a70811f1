#include "kvDownloadDialogs.h"

#include "CXmlLanguage.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvFileDialog.h"
#include "KvFolderAccess.h"
#include "KvLocalDiskInfo.h"
#include "Model_MsgHelper.h"
#include "devBase.h"
#include "kvBackupCalc.h"
#include "kvPlaybackBackup.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>

namespace kvdownloaddlg {

void checkFormatFromSetting(QRadioButton *privateFormat, QRadioButton *mp4)
{
    const int recordType = KvAppSettings::instance()->file_RecordType.value();
    if (recordType == kvplaybackbackup::kPrivateFormat || recordType == kvplaybackbackup::kExeFormat)
        privateFormat->setChecked(true);
    else if (recordType == kvplaybackbackup::kMp4Format)
        mp4->setChecked(true);
    // The edition without the private format hides its choice; a check the
    // setting gave it stays.
    if (KvAppSettings::instance()->hidePrivateFormatEdition)
        privateFormat->hide();
}

int checkedFormat(QRadioButton *privateFormat, QRadioButton *avi, QRadioButton *mp4, QRadioButton *exe, int current)
{
    if (privateFormat->isChecked())
        return kvplaybackbackup::kPrivateFormat;
    if (avi->isChecked())
        return 1;
    if (mp4->isChecked())
        return kvplaybackbackup::kMp4Format;
    if (exe->isChecked())
        return kvplaybackbackup::kExeFormat;
    return current;
}

quint64 showFreeSpace(const QString &folder, QLabel *title, QLabel *value)
{
    const quint64 mib = KvLocalDiskInfo::instance()->getDiskFreeSpace(folder);
    if (mib != 0)
        value->setText(kvbackup::freeSpaceText(mib));
    title->setVisible(mib != 0);
    value->setVisible(mib != 0);
    return mib;
}

bool chooseFolder(QString &folder)
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::Directory;
    dialog.m_strDir = folder;
    dialog.showDialog();
    if (dialog.m_fileList.isEmpty())
        return false;
    folder = dialog.m_fileList.first();
    kv::noteChosenFolder(folder);
    return true;
}

bool downloadFolderFits(const QString &folder, const QList<kvChannelData *> &channels)
{
    // The download's own limit, said where the folder is chosen: a longer
    // path is refused by the download's start, which says nothing.
    constexpr int kTextFolderPathTooLong = 4646;
    for (kvChannelData *channel : channels.isEmpty() ? QList<kvChannelData *>{nullptr} : channels) {
        if (devBase::downloadPathFits(FileSearch::longestDownloadPath(folder, channel)))
            continue;
        notice(LoadStringFromID(kTextFolderPathTooLong).arg(devBase::kDownloadPathBytes));
        return false;
    }
    return true;
}

void notice(const QString &text, bool success, int kind)
{
    constexpr int kNoticeMs = 3000;
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, success, kind, false, kNoticeMs, true);
}

QCheckBox *setUpFileTable(QTableView *table, QAbstractItemModel *model, QAbstractItemDelegate *delegate,
                          const FileTableLook &look)
{
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setFixedHeight(look.headerHeight);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setModel(model);
    table->setItemDelegate(delegate);
    int columnsWidth = 0;
    for (int c = 0; c < look.columns; ++c) {
        table->setColumnWidth(c, look.columnWidths[c]);
        columnsWidth += look.columnWidths[c];
    }
    table->horizontalHeader()->setStretchLastSection(true);
    // The table is at least as wide as its columns, with room for its frame
    // and a vertical scroll bar, so that the dialog that holds it grows to
    // show every column (the saved path included) without a horizontal
    // scroll bar.
    table->setMinimumWidth(columnsWidth + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width());
    auto *box = new QCheckBox(table->horizontalHeader()->viewport());
    box->setTristate(true);
    box->setCheckState(Qt::Unchecked);
    box->setMinimumSize(look.box, look.box);
    box->setGeometry(look.boxAt, look.boxAt, look.box, look.box);
    return box;
}

} // namespace kvdownloaddlg
