#pragma once
// The record schedule tab of the local recording page: the channel tree with
// check marks, the list of record strategies (at most ten) and the settings
// of the selected one (file length, stream, week schedule), above the table
// of the channels being recorded. One strategy is edited at a time: a click
// on it loads its week and marks its channels; Save writes the strategy and
// rebinds the channels whose marks changed.
#include <QWidget>

class KvAlarmConfigDelege;
class KvLocalRecordStrategy;
class KvTreeView;
class KvXPComboBox;
class LocalRecOperatModel;
class LocalRecShowModel;
class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableView;
class kvBaseLineEdit;
class kvScheduleFrame;
class kvTreeModel;
class kvTreeModelProxy;
class localrecordscheduleModelMng;

// What the recording pages work on (none owned; all outlive the pages).
struct KvLocalRecordPageServices {
    localrecordscheduleModelMng *strategies = nullptr;
    LocalRecOperatModel *operations = nullptr;
    LocalRecShowModel *shown = nullptr;
    kvTreeModel *tree = nullptr;
    class kvLocalRecDiskModel *disks = nullptr;
    class kvLocalDiskMng *diskMng = nullptr;
    // The local users; a change of the current user refilters the tree
    // (null: the client's, Model_ServiceLocator::getUsers).
    class kvAccountTableModel *users = nullptr;
};

class localrecordscheduleWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxStrategies = 10;
    static constexpr int kTooManyText = 538;
    static constexpr int kNameText = 491;
    static constexpr int kDeleteQuestionText = 970;
    static constexpr int kNoStrategyText = 971;
    static constexpr int kSavedText = 972;
    static constexpr int kSaveFailedText = 973;
    static constexpr int kWaitSeconds = 35;

    explicit localrecordscheduleWidget(const KvLocalRecordPageServices &services, QWidget *parent = nullptr);

    KvLocalRecordStrategy *currentStrategy() const { return m_currentStrategy; }
    QListWidget *strategyList() const { return m_list; }
    kvScheduleFrame *scheduleFrame() const { return m_frame; }
    QSpinBox *switchTime() const { return m_switchTime; }
    KvXPComboBox *streamBox() const { return m_stream; }
    KvTreeView *treeView() const { return m_treeView; }
    kvTreeModelProxy *treeProxy() const { return m_treeProxy; }
    QTableView *table() const { return m_table; }
    QPoint getCenterPos() const;

public slots:
    void clickTreeItemRes(const QModelIndex &index);
    void itemClickRes(QListWidgetItem *item);
    void addStrategy();
    void delStraTegy();
    void SaveConcreteStrategy();
    void RecordNormal();
    void RecordAlarm();
    void ClearSchedule();
    void StopWaiting(int operation, bool success);
    void SearchFilter();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void InitWidget();
    void CreateConnect();
    void fillStrategyList();
    void appendItem(const QString &name);

    KvLocalRecordPageServices m_services;
    kvTreeModelProxy *m_treeProxy = nullptr;
    KvAlarmConfigDelege *m_treeDelegate = nullptr;
    KvLocalRecordStrategy *m_currentStrategy = nullptr;
    quint64 m_shownStrategyId = 0;
    QAction *m_filterAction = nullptr;

    kvBaseLineEdit *m_filterEdit = nullptr;
    KvTreeView *m_treeView = nullptr;
    QListWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_switchLabel = nullptr;
    QSpinBox *m_switchTime = nullptr;
    QLabel *m_minuteLabel = nullptr;
    QLabel *m_streamLabel = nullptr;
    KvXPComboBox *m_stream = nullptr;
    QRadioButton *m_radioNormal = nullptr;
    QRadioButton *m_radioAlarm = nullptr;
    kvScheduleFrame *m_frame = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_save = nullptr;
    QTableView *m_table = nullptr;
};
