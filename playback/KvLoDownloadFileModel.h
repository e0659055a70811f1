#pragma once
// The table of the export dialog of the workstation's recordings: one row per
// record file with a check box and the row number, start and end, the size
// and the check state. The checked rows are kept in the order they were
// checked; the delegate turns a left press on a row's box into a check change.
#include "KvTableView.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

class KvLocalRecordFileInfo;

namespace kvlocalexport {
// Size of the file in MiB; a file that cannot be opened for reading counts
// as 0 so that one unreadable file neither stops a sum nor blocks an export.
double fileSizeMiB(const QString &path);
} // namespace kvlocalexport

class KvLoDownloadFileModel : public KvTableModel {
    Q_OBJECT
public:
    static constexpr int CheckRole = Qt::UserRole + 1024;
    enum Column { ColumnCheck = 0, ColumnStart, ColumnEnd, ColumnSize, ColumnState, ColumnSpare, ColumnCount };

    KvLoDownloadFileModel();
    ~KvLoDownloadFileModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Replaces the rows; every row starts unchecked for export.
    void setRecfileInfo(const QList<KvLocalRecordFileInfo *> &files);
    // The checked rows in the order they were checked.
    QList<int> getChkFileLs() const { return m_lstCheckedRow; }
    // Whether the row is marked for export (the "state" column).
    bool isMarked(int row) const { return m_marked.contains(row); }

public slots:
    // 2 checks every row, any other value clears them all.
    void headerViewStateToTable(int state);

signals:
    // 0 no row, 1 some rows, 2 every row checked.
    void checkStateToHeaderView(int state);
    // Total MiB of the checked files after check-all or clear-all.
    void updateSelectFileSizeReq(double mib);

private:
    bool validRow(int row) const { return row >= 0 && row < m_lstRecordFile.size(); }

    QStringList m_lstHeader;
    QList<KvLocalRecordFileInfo *> m_lstRecordFile;
    QList<int> m_lstCheckedRow;
    QSet<int> m_marked;
};

class KvLoDownloadFileDelegate : public QStyledItemDelegate {
public:
    KvLoDownloadFileDelegate();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect getCheckBoxRect(const QStyleOptionViewItem &option);
};
