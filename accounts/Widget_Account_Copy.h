#pragma once
// Chooses the accounts that receive a copy of another account's rights: a
// table of every other account with a check box, Cancel and Save. Save ends
// with result 0 and the picked accounts; the caller does the copying.
#include "Widget_DialogBase.h"

#include <QList>

class KvUser;
class QPushButton;
class QTableWidget;

class Widget_Account_Copy : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kCheckColumnWidth = 20;

    explicit Widget_Account_Copy(QWidget *parent = nullptr);
    // Lists every user but the source (the caller keeps the records).
    Widget_Account_Copy(KvUser *source, const QList<KvUser *> &users, QWidget *parent = nullptr);

    // Accounts named like the source are not offered; set before getUserlist.
    void setSourceUser(KvUser *source) { m_source = source; }
    void getUserlist(const QList<KvUser *> &users);
    // The accounts picked by the last save.
    QList<KvUser *> chosenUsers() const { return m_chosen; }
    QTableWidget *table() const { return tableWidget; }
    QPushButton *saveButton() const { return m_pBtnSave; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }

public slots:
    void OnBtnCancel();
    void OnBtnSave();

private:
    KvUser *m_source = nullptr;
    QList<KvUser *> m_users;
    QList<KvUser *> m_chosen;
    QTableWidget *tableWidget = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    QPushButton *m_pBtnSave = nullptr;
};
