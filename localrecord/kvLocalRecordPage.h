#pragma once
// The local recording page (page 10): a recording tab with the overwrite
// choice, the record folders' table and the channel table with start and
// stop, and the record schedule tab. kvModifyLocalRecConfigWidget edits one
// record folder of the table: its path (on the same disk) and the reserve
// kept free, in GB.
#include "Widget_DialogBase.h"
#include "kvLocalRecDiskModel.h"
#include "localrecordscheduleWidget.h"

#include <QWidget>

class KvEquipmentHeadView;
class KvXPComboBox;
class LocalRecDelegate;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class kvBaseLineEdit;
class kvlocaldiskdelegate;

class kvModifyLocalRecConfigWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kBadSizeText = 2017;
    static constexpr quint64 kRootLeastGB = 3;

    // The row is edited in place when the dialog is saved.
    explicit kvModifyLocalRecConfigWidget(kvLocalRecDiskModel::Shown *row, QWidget *parent = nullptr);

    kvBaseLineEdit *sizeEdit() const { return m_editSize; }
    kvBaseLineEdit *pathEdit() const { return m_editPath; }
    QPushButton *saveButton() const { return m_save; }

public slots:
    void setdisenable(bool disable);
    void browse();
    // False (message, the dialog stays) when the reserve is no number, below
    // the least for the disk or above its free space.
    bool save();

private:
    kvLocalRecDiskModel::Shown *m_info;
    QLabel *m_labSize = nullptr;
    kvBaseLineEdit *m_editSize = nullptr;
    QLabel *m_labPath = nullptr;
    kvBaseLineEdit *m_editPath = nullptr;
    QToolButton *m_browse = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};

class kvLocalRecManger : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNoFolderText = 1021;
    static constexpr int kNoChannelCheckedText = 2237;
    static constexpr int kRecordingRunsText = 2018;
    static constexpr int kEditTitleText = 2019;

    explicit kvLocalRecManger(const KvLocalRecordPageServices &services, QWidget *parent = nullptr);

    bool isConfigLocalChn() const;
    void OpenOrCloseAllRecordChn(bool start);

    QTableView *diskTable() const { return m_diskTable; }
    QTableView *recordTable() const { return m_recordTable; }
    KvXPComboBox *overwriteBox() const { return m_overwrite; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    QLabel *infoLabel() const { return m_info; }
    kvlocaldiskdelegate *diskDelegate() const { return m_diskDelegate; }

public slots:
    void ModifyVideoPath(int row);
    void SaveDiskChange();
    void OnStartCheckedRecord();
    void OnStopCheckedRecord();
    void SetViewStatus(bool disable);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void InitWidget();
    void CreatConnect();

    KvLocalRecordPageServices m_services;
    QLabel *m_info = nullptr;
    QLabel *m_overwriteLabel = nullptr;
    KvXPComboBox *m_overwrite = nullptr;
    QPushButton *m_saveDiskInfo = nullptr;
    QTableView *m_diskTable = nullptr;
    QTableView *m_recordTable = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    KvEquipmentHeadView *m_recordHeader = nullptr;
    LocalRecDelegate *m_recordDelegate = nullptr;
    KvEquipmentHeadView *m_diskHeader = nullptr;
    kvlocaldiskdelegate *m_diskDelegate = nullptr;
    // The folder table's width at the last resize, before its layout runs.
    int m_folderTableWidth = 0;
};

class kvLocalRecordSchedule : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 10;
    static constexpr int kNoChannelText = 1361;

    explicit kvLocalRecordSchedule(const KvLocalRecordPageServices &services, QWidget *parent = nullptr);

    // The hot key's switch: with channels listed, starts every channel on the
    // first call and stops them on the next, and so on.
    void OpenOrCloseRecordSchedule();

    QTabWidget *tabs() const { return m_tabs; }
    kvLocalRecManger *recManager() const { return m_recManager; }
    localrecordscheduleWidget *scheduleWidget() const { return m_scheduleWidget; }

private:
    QTabWidget *m_tabs = nullptr;
    kvLocalRecManger *m_recManager = nullptr;
    localrecordscheduleWidget *m_scheduleWidget = nullptr;
    bool m_recordOn = false;
};
