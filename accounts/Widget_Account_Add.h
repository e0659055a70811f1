#pragma once
// The dialog that adds a local account or changes one: name, password,
// feature rights and the rights per channel, edited one right at a time as
// the check boxes of the shared device tree.
#include "Widget_DialogBase.h"

#include <QList>
#include <QMap>
#include <QStyledItemDelegate>

class KvChannelRight;
class KvTreeView;
class KvUser;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class Widget_CipherStrength;
class kvBaseLineEdit;
class kvLineEdit;
class kvTreeModelProxy;

// The tree's check boxes show the rights role of the nodes.
class KvChannelRightDelega : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void UpdataRightTree();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

class Widget_Account_Add : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kChannelRightCount = 8;
    static constexpr int kFeatureCount = 13;

    Widget_Account_Add(bool add, KvUser *user, int row, QWidget *parent = nullptr);
    ~Widget_Account_Add() override;

    bool checkInput();
    void SetChannelRights();
    void CheckChannelRights();
    void SetAllChkEnabled(bool enabled);
    void copyUserInfo(KvUser *target);
    void CopyChannelRights(KvUser *target, const QMap<quint64, KvChannelRight *> &rights);

    // Controls the tests drive.
    kvBaseLineEdit *nameField() const { return m_pEdtUserName; }
    kvLineEdit *currentPasswordField() const { return m_pEdtCurPwd; }
    kvLineEdit *newPasswordField() const { return m_pEdtNewPwd; }
    kvLineEdit *confirmField() const { return m_pEdtConfirm; }
    QLabel *tipLabel() const { return m_pLabTips; }
    QLabel *roleLabel() const { return m_pLabRoleRight; }
    QListWidget *rightsList() const { return m_pListRights; }
    KvTreeView *tree() const { return m_pTreeGroup; }
    QCheckBox *allBox() const { return m_pChkAll; }
    const QList<QCheckBox *> &featureBoxes() const { return m_boxes; }
    QPushButton *okButton() const { return m_pBtnOk; }
    QPushButton *defaultButton() const { return m_pBtnDefault; }
    QPushButton *copyButton() const { return m_pBtnCopy; }
    Widget_CipherStrength *strengthMeter() const { return m_pWidgetCipherStrength; }
    const QMap<quint64, KvChannelRight *> &rights() const { return m_rights; }

public slots:
    void OnBtnOk();
    void OnBtnCopy();
    void OnBtnDefault();
    void OnRoleComChanged() {}
    void OnListItemChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void OnChkAllClicked(bool checked);
    void OnChkRight(bool checked = false);

private:
    void buildForm();
    void Init();
    void CreatConnection();
    bool editsAnotherUser() const;
    QCheckBox *box(int textId);
    void releaseRights();

    bool m_add;
    int m_row;
    int m_selectedRight = 0;
    KvUser *m_user;
    bool m_ownsUser;
    bool m_keepPassword = false;
    QMap<quint64, KvChannelRight *> m_rights;
    QList<QCheckBox *> m_boxes;
    kvTreeModelProxy *m_proxy = nullptr;
    KvChannelRightDelega *m_delegate = nullptr;

    QLabel *m_pLabRoleRight = nullptr;
    QLabel *m_pLabCurPwd = nullptr;
    QLabel *m_pLabNewPwd = nullptr;
    QLabel *m_pLabTips = nullptr;
    kvBaseLineEdit *m_pEdtUserName = nullptr;
    kvLineEdit *m_pEdtCurPwd = nullptr;
    kvLineEdit *m_pEdtNewPwd = nullptr;
    kvLineEdit *m_pEdtConfirm = nullptr;
    Widget_CipherStrength *m_pWidgetCipherStrength = nullptr;
    QCheckBox *m_pChkAll = nullptr;
    QCheckBox *m_pChkRecordOP = nullptr;
    QCheckBox *m_pChkUploudCloudOP = nullptr;
    QListWidget *m_pListRights = nullptr;
    KvTreeView *m_pTreeGroup = nullptr;
    QPushButton *m_pBtnCopy = nullptr;
    QPushButton *m_pBtnDefault = nullptr;
    QPushButton *m_pBtnOk = nullptr;
};
