#pragma once
// Asks for a device's HTTP port (0 to 65535). OK with a number ends the
// frame with result 1 and leaves it in `port`; OK on an empty field shows a
// tool tip and keeps the dialog open; Cancel ends it with -1.
#include "Widget_DialogBase.h"

class QGridLayout;
class QLabel;
class QPushButton;
class kvBaseLineEdit;

class kvCorrectionsPortWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxPort = 65535;

    kvCorrectionsPortWidget(unsigned short port, bool hasPort, QWidget *parent = nullptr);

    // The given port; the entered one once accepted.
    quint16 port = 0;

    QLabel *label = nullptr;
    kvBaseLineEdit *lineEdit = nullptr;
    QPushButton *m_BtnOk = nullptr;
    QPushButton *m_BtnCancel = nullptr;
    // The text of the last tool tip shown (empty when none was).
    QString lastToolTip() const { return m_lastToolTip; }

public slots:
    void ModifyHttpPort();
    void CancelModify();

private:
    QString m_lastToolTip;
};
