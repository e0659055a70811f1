#pragma once
// What the two download dialogs (by file and by cut) share: the format
// buttons set from the record-type setting and read back as a format code,
// the free-space labels of the download folder, and the folder choice.
#include <QList>
#include <QString>

class QAbstractItemDelegate;
class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QRadioButton;
class QTableView;
class kvChannelData;

namespace kvdownloaddlg {

// "file/RecordType" 0 and 3 check the private format, 2 MP4, others none.
void checkFormatFromSetting(QRadioButton *privateFormat, QRadioButton *mp4);
// The code of the checked button (0 private, 1 AVI, 2 MP4, 3 exe), else `current`.
int checkedFormat(QRadioButton *privateFormat, QRadioButton *avi, QRadioButton *mp4, QRadioButton *exe, int current);
// Free MiB of the folder's volume (0 when it cannot be read), shown in the
// two labels, which are visible only when it could be read.
quint64 showFreeSpace(const QString &folder, QLabel *title, QLabel *value);
// Asks for a folder starting at `folder`; true with the choice, which is
// noted as the operator's (kv::noteChosenFolder: a disk mounted on it now
// is away once unmounted, not a plain folder).
bool chooseFolder(QString &folder);
// Whether downloads of these channels' recordings into `folder` get paths
// a download can take (devBase::downloadPathFits); otherwise the operator
// is told why, and false.
bool downloadFolderFits(const QString &folder, const QList<kvChannelData *> &channels);
// A notice of the download dialogs at the bottom right for 3000 ms.
void notice(const QString &text, bool success = false, int kind = 0);

// The file table of a download dialog: read-only rows chosen one at a time,
// a grid, the column widths (the last stretches) and a tri-state check box
// of `box` px at (`boxAt`, `boxAt`) in the header, which is returned.
struct FileTableLook {
    int headerHeight;
    const int *columnWidths;
    int columns;
    int box;
    int boxAt;
};
QCheckBox *setUpFileTable(QTableView *table, QAbstractItemModel *model, QAbstractItemDelegate *delegate,
                          const FileTableLook &look);

} // namespace kvdownloaddlg
