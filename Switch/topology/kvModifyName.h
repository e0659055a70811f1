/*
 * Keeps the accepted name in m_name, apart from the text being edited, and reports the outcome
 * through doneRequest of the base class.
 */
#pragma once
// Renames a node of the topology map: one name field, OK and Cancel.
#include "Widget_DialogBase.h"

class QLabel;
class QPushButton;
class kvBaseLineEdit;

class kvModifyName : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kvModifyName(QWidget *parent = nullptr);

    void setName(const QString &name);
    // Returns the name from setName or the last accepted one, not the field's current text.
    QString getName() const { return m_name; }
    kvBaseLineEdit *nameField() const { return m_pLineName; }
    QPushButton *okButton() const { return m_pBtnOk; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }

public slots:
    void onOkclicked();
    void onCancelclicked();

private:
    QLabel *m_pLabNameN = nullptr;
    kvBaseLineEdit *m_pLineName = nullptr;
    QPushButton *m_pBtnOk = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
    QString m_name;
};
