#pragma once
// The page of local user accounts: one table with a check-box header, row
// buttons to modify and delete, and buttons to add and to delete the
// checked accounts.
#include "Widget_DialogBase.h"
#include "kvDevTableView.h"

#include <QHeaderView>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTableView>

class QCheckBox;
class QPushButton;
class SSPushButton;

class KvAccountTableView : public QTableView {
    Q_OBJECT
public:
    explicit KvAccountTableView(QWidget *parent = nullptr);
    int hoverRow() const { return m_hoverRow; }
    void updateRow(int row);

signals:
    void changePwdToReboot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int m_hoverRow = -1;
};

// The page's header: the device table's check-box header whose check
// section shows the box alone.
class AccountCheckBoxHeaderView : public CheckBoxHeaderView {
    Q_OBJECT
public:
    AccountCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget *parent = nullptr);
    ~AccountCheckBoxHeaderView() override;
    Qt::CheckState state() const { return headerCheckState(); }
    QRect boxRect() const { return checkBoxRect(); }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QCheckBox *m_box;
};

class kvAccountTableBtnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 20;
    static constexpr int kButtonHeight = 20;
    static constexpr int kButtonCount = 2;
    static constexpr int kButtonSpacing = 3;
    enum Button { ModifyButton = 0, DeleteButton = 1 };

    explicit kvAccountTableBtnDelegate(int checkColumn, QObject *parent = nullptr);
    ~kvAccountTableBtnDelegate() override;
    // Button i of the operation cell r.
    static QRect buttonRect(const QRect &r, int i);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void delChnRow(int row);
    void modifyRow(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    int m_checkColumn;
    int m_pressState = -1;
    QPoint m_lastPos;
    bool m_handled = false;
    QPushButton *m_plain;
    SSPushButton *m_delete;
    SSPushButton *m_edit;
};

class AccountCheckBoxTableView : public KvAccountTableView {
    Q_OBJECT
public:
    explicit AccountCheckBoxTableView(QWidget *parent = nullptr);
    void setModelAndDelegate(QAbstractItemModel *model, int checkColumn, bool flag, int extra);
    AccountCheckBoxHeaderView *getHeaderView() const { return m_header; }
    kvAccountTableBtnDelegate *delegate() const { return m_delegate; }

public slots:
    void checkStateChange(Qt::CheckState state);
    void headerCheckBoxChange(Qt::CheckState state);
    void sortByColumnRes(int column);
    void ShowCurrentChannel();
    // The delegate's row requests.
    void modifyRow(int row);
    void deleteRow(int row);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Widens each column but the stretched last one to its texts.
    void fitColumns();

    AccountCheckBoxHeaderView *m_header;
    kvAccountTableBtnDelegate *m_delegate = nullptr;
    bool m_flag = false;
    int m_extra = -1;
};

class Widget_Account_Table : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_Account_Table(QWidget *parent = nullptr);
    AccountCheckBoxTableView *table() const { return m_table; }
    QPushButton *addButton() const { return m_pBtnAdd; }
    QPushButton *deleteButton() const { return m_pBtnDel; }

public slots:
    void OnAddBtnClicked();
    void CheckUserRights();
    void OnDelBtnClicked();

signals:
    void rebootduechangepwd();
    void StartWaitForDialgRequest(int x, int y);

private:
    void Init();
    void CreatConnection();

    AccountCheckBoxTableView *m_table;
    QPushButton *m_pBtnAdd;
    QPushButton *m_pBtnDel;
};
