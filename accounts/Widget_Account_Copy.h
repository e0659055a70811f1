#pragma once
// Chooses the accounts that receive a copy of another account's rights.
#include "Widget_DialogBase.h"

#include <QList>

class KvUser;
class QListWidget;
class QPushButton;

class Widget_Account_Copy : public Widget_DialogBase {
    Q_OBJECT
public:
    // Lists every user but the source (the caller keeps the records).
    Widget_Account_Copy(KvUser *source, const QList<KvUser *> &users, QWidget *parent = nullptr);

    void getUserlist(const QList<KvUser *> &users);
    // The checked users after a save.
    QList<KvUser *> chosenUsers() const { return m_chosen; }
    QListWidget *list() const { return m_list; }
    QPushButton *saveButton() const { return m_save; }

public slots:
    void OnBtnSave();

private:
    KvUser *m_source;
    QList<KvUser *> m_users;
    QList<KvUser *> m_chosen;
    QListWidget *m_list = nullptr;
    QPushButton *m_save = nullptr;
};
