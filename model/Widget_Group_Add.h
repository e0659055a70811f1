#pragma once
// Content of the add-group and rename dialogs of the group trees: one name
// field above a confirm and a cancel button. Confirming refuses an empty
// name and a name in use (exact comparison) with a tool tip at the field.
#include "Widget_DialogBase.h"

#include <QStringList>

class QPushButton;
class kvBaseLineEdit;

class Widget_Group_Add : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kTextEmpty = 600;
    static constexpr int kTextInUse = 601;

    explicit Widget_Group_Add(QStringList namesInUse, QWidget *parent = nullptr);

    // Puts the name into the field and the text onto the confirm button; the
    // flag changes nothing.
    void setGroupName(const QString &name, const QString &confirmText, bool flag);
    // The field's text as typed.
    QString getGroupName() const;
    void setDefaultFouce();
    // True when confirming would accept this name.
    bool isNameAccepted(const QString &name) const;

    kvBaseLineEdit *m_plinedit = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnCancel = nullptr;
    kvBaseLineEdit *nameEdit() const { return m_plinedit; }
    QPushButton *confirmButton() const { return m_btnAdd; }
    QPushButton *cancelButton() const { return m_btnCancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void confirm();

    QStringList m_names;
};
