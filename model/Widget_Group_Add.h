#pragma once
// Content of the add-group and rename dialogs of the group trees: one name
// field and a confirm button that stays off while the name is empty or one
// of the names the caller refuses (the siblings' names).
#include "Widget_DialogBase.h"

#include <QStringList>

class QLineEdit;
class QPushButton;

class Widget_Group_Add : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_Group_Add(QStringList refusedNames, QWidget *parent = nullptr);

    // Puts the name into the field and the text onto the confirm button.
    void setGroupName(const QString &name, const QString &confirmText, bool selectAll);
    QString getGroupName() const;
    bool isNameAccepted(const QString &name) const;

    QLineEdit *nameEdit() const { return m_edit; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void updateConfirm();

    QStringList m_refused;
    QLineEdit *m_edit = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
