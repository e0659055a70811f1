#pragma once
// The channel selection dialog: the online channels in a selectable and a
// selected tree, each with check boxes; ">>" or "<<" moves the ticked
// channels of both trees to the other side.
#include <QDialog>

class KvAlarmConfigDelege;
class KvBaseToolBox;
class KvTreeView;
class QAction;
class QCheckBox;
class QLabel;
class QPushButton;
class kvBaseLineEdit;
class kvTreeModelProxy;

class Dialog_Alarm_SelDev : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 470;
    static constexpr int kAccepted = 1;
    static constexpr int kCancelled = -1;

    explicit Dialog_Alarm_SelDev(QWidget *parent = nullptr);
    ~Dialog_Alarm_SelDev() override;

    void setTitle(const QString &name, const QString &tag);
    QString title() const;
    bool getOnCheckState() const;
    void setOnCheckState(bool on);
    void refresh();
    KvTreeView *selectableTree() const { return m_pSelectableTree; }
    KvTreeView *selectedTree() const { return m_pSelectedTree; }
    kvTreeModelProxy *selectableProxy() const { return m_selectableProxy; }
    kvTreeModelProxy *selectedProxy() const { return m_selectedProxy; }
    QPushButton *addButton() const { return m_btnAdd; }
    QPushButton *deleteButton() const { return m_btnDelete; }
    QPushButton *okButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QCheckBox *onBox() const { return m_pCheckBox; }
    kvBaseLineEdit *filterEdit() const { return m_FilterEdit; }
    KvAlarmConfigDelege *selectableDelegate() const { return m_selectableDelegate; }

public slots:
    void addSelDev();
    void deleteSelDev();
    void SearchFilter();

private:
    void init();
    void createLayout();
    void createConnection();
    void moveTicked();
    void applyFilter();

    QLabel *m_title = nullptr;
    QCheckBox *m_pCheckBox = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    QAction *m_searchAction = nullptr;
    KvTreeView *m_pSelectableTree = nullptr;
    KvTreeView *m_pSelectedTree = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    KvBaseToolBox *m_selectableBox = nullptr;
    KvBaseToolBox *m_selectedBox = nullptr;
    kvTreeModelProxy *m_selectableProxy = nullptr;
    kvTreeModelProxy *m_selectedProxy = nullptr;
    KvAlarmConfigDelege *m_selectableDelegate = nullptr;
    KvAlarmConfigDelege *m_selectedDelegate = nullptr;
    class QHBoxLayout *m_treeRow = nullptr;
};
