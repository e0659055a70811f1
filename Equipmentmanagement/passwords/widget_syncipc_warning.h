#pragma once
// The confirmation shown when the operator lets the cameras take the device
// password as their activation password; and the camera-password boxes'
// common reaction to being ticked.
#include "Widget_DialogBase.h"

class QCheckBox;
class QLabel;
class QPushButton;

class widget_syncipc_warning : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kInfoWidth = 380;
    explicit widget_syncipc_warning(QWidget *parent = nullptr);

    QLabel *m_pLabInfo = nullptr;
    QPushButton *m_pBtnOK = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

    // A ticked box clears and disables the activation field and its label and
    // asks the warning (parented to page); a refused warning unticks the box
    // without a second call and enables both again. An unticked box enables them.
    static void onActivationBox(QCheckBox *box, QWidget *field, QLabel *label, QWidget *page);

public slots:
    void onOKclicked();
    void onCancelClicked();
};
