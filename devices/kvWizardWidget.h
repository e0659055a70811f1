#pragma once
// The start choice of adding devices: search the local network, or add a
// device by hand. Ends with 1 (search), 0 (by hand) or -1 (closed).
#include "Widget_DialogBase.h"

class QLabel;
class QPushButton;

class kvWizardWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kResultSearch = 1;
    static constexpr int kResultManual = 0;

    explicit kvWizardWidget(QWidget *parent = nullptr);

    QLabel *label = nullptr;
    QPushButton *m_pAutobtn = nullptr;
    QLabel *m_Autolab = nullptr;
    QPushButton *m_pManualbtn = nullptr;
    QLabel *m_Manuallab = nullptr;
};
