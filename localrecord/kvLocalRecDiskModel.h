#pragma once
// The record folders of local recording as the settings file keeps them
// (array "LocalRecordSaveMng") and as the disk table shows them: one
// displayed row per folder with its check mark (checked folders record, the
// upper one is current), sizes in GB and the reserve kept free. Saving
// applies the displayed rows to the folder rows and writes them, except
// that the current folder cannot be changed while recording runs.
#include "KvRecordFolders.h"
#include "kvLocalDiskMng.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

class kvLocalRecDiskModel : public QAbstractTableModel, public KvRecordFolders {
    Q_OBJECT
public:
    static constexpr int kColumns = 8;
    static constexpr int kRefusedWhileRecordingText = 1016;
    static constexpr int kRecordingText = 1015;
    static constexpr quint64 kDefaultReserveMiB = 3072;
    // The reserve text of a saved folder without one (the number 3.0 read back).
    static constexpr const char *kDefaultReserveText = "3";
    static constexpr quint64 kSmallestDiskMiB = 100;
    static constexpr int kPlaceholderText = 3292;
    static constexpr int kPlaceholderRefusedText = 3293;
    static constexpr int kPlaceholderState = 3;

    struct Shown {
        QString path;
        quint64 totalMiB = 0;
        quint64 freeMiB = 0;
        quint64 reservedMiB = 0;
        bool isCurrent = false;
        int checkState = Qt::Unchecked;
        bool isRoot = false;
        QString sizeText;
        bool custom = false;
    };

    // The row that editions with a free folder offer until one is chosen.
    static bool isPlaceholder(const QString &path);

    explicit kvLocalRecDiskModel(QObject *parent = nullptr);

    // Reads the saved folders (a first start gets the default folder in the
    // home folder; an edition with a free folder gets its placeholder row
    // while none is saved) and builds the displayed rows.
    void load();
    // The folder rows for the disk manager, and the current folder.
    QList<KvRecordDiskRow> folderRows() const { return m_rows; }
    QString currentFolder() const;
    QList<Shown> shownRows() const { return m_shown; }
    // Whether scheduled recording runs (the save guard); none: it does not.
    void setRecordingProbe(std::function<bool()> probe) { m_recording = std::move(probe); }
    // Whether scheduled recording runs, as the disk scan found (told to
    // the page through SendRecordStatus).
    void setRecording(bool on);
    bool isRecording() const { return m_isRecording; }
    // Edits of the displayed rows (the page's editor).
    void setShownPath(int row, const QString &path);
    // The reserve in MiB and its text as the operator typed it (in GB).
    void setShownReserve(int row, quint64 reservedMiB, const QString &sizeText);
    // Applies and stores the displayed rows; false (and the message) when
    // the current folder would change while recording runs. Rows the
    // settings file could not take are in use all the same and said not saved.
    bool SaveDiskChangeState();
    // The free sizes the disk manager measured, for the rows of the same folder.
    void UpdataDiskFreesize(const QList<KvRecordDiskRow> &rows);
    // The folder rows after the disk manager switched folders.
    void SwitchPath(const QList<KvRecordDiskRow> &rows);

    // The folder list of the configuration window: the record folders and
    // the client's own picture and video folders (kind 3), of which only the
    // latter are taken from it.
    QList<KvRecordFolderEntry> folders() const override;
    void setFolders(const QList<KvRecordFolderEntry> &folders) override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Tells the header box the rows' check state.
    void updataCheck() { analyseDataChange(); }

public slots:
    void onCheckStateChange(int state);
    // Measures every folder again: its free space and whether it has room.
    void updateDiskSizeRsp();

signals:
    void checkStateToHeaderView(int state);
    void CheckPathModify();
    void SendRecordStatus(bool recording);
    // The folder rows were saved (the disk scan and the engine take them).
    void foldersSaved();

private:
    void analyseDataChange();
    // False when the settings file could not take the rows.
    bool write();
    QList<KvRecordDiskRow> m_rows;
    QList<KvRecordFolderEntry> m_clientFolders;
    QList<Shown> m_shown;
    QStringList m_headers;
    std::function<bool()> m_recording;
    bool m_isRecording = false;
};
