#pragma once
// The leave-type page: leave groups in a list, the sub types of the chosen
// group in a table. Everything is held in memory; the settings window loads
// and takes back the names (shown texts).
#include <QMap>
#include <QModelIndex>
#include <QStringList>
#include <QWidget>

class KvLeaveTypeHeaderView;
class QAction;
class QLineEdit;
class QListView;
class QTableView;
class QToolButton;
class kvLeaveTypeDelegate;
class kvLeaveTypeListWidgetDelegate;
class kvLeaveTypeListWidgetModel;
class kvLeaveTypeModel;

class Attendance_LeaveSetupWidget : public QWidget {
    Q_OBJECT
public:
    explicit Attendance_LeaveSetupWidget(QWidget *parent = nullptr);
    ~Attendance_LeaveSetupWidget() override;

    void setLeaveTypeData(const QStringList &groups, const QMap<QString, QStringList> &types);
    QStringList saveGroupData();
    // Holds exactly the groups of the last saveGroupData.
    QMap<QString, QStringList> saveChirdData();

    kvLeaveTypeListWidgetModel *listModel() const { return m_ListModel; }
    kvLeaveTypeListWidgetDelegate *listDelegate() const { return m_ListDelegate; }
    kvLeaveTypeModel *typeModel() const { return m_TypeModel; }

    QToolButton *m_BtnGroupAdd = nullptr;
    QToolButton *m_BtnGroupDel = nullptr;
    QToolButton *m_BtnChirdAdd = nullptr;
    QToolButton *m_BtnChirdDel = nullptr;
    QListView *m_GroupView = nullptr;
    QTableView *m_ChirdView = nullptr;
    QLineEdit *m_LinEditSearch = nullptr;
    QAction *m_SearchAction = nullptr;

public slots:
    void GroupViewInit();
    void setTypeData(const QModelIndex &index, bool save = true);
    void addGroup();
    void deleteGroup();
    // Opens the name editor of a group row (remembers its old name).
    void renameGroup(int row);

private:
    void init();
    void CreateConnect();

    QStringList m_GroupList;
    QMap<QString, QStringList> m_ChirdMap;
    // The row of the group whose sub types the table shows; it outlives the
    // list's resets (a row, as the list is rebuilt on every change).
    int m_CurGroupRow = -1;
    QString m_OldGroupName;
    kvLeaveTypeListWidgetModel *m_ListModel = nullptr;
    kvLeaveTypeModel *m_TypeModel = nullptr;
    kvLeaveTypeListWidgetDelegate *m_ListDelegate = nullptr;
    kvLeaveTypeDelegate *m_TypeDelegate = nullptr;
    KvLeaveTypeHeaderView *m_HeaderView = nullptr;
};
