#pragma once
// A small fixed form with the device's own output and three IP channels, a
// "Select All" box kept in step with them, and "Exit".
#include "Widget_DialogBase.h"

class QCheckBox;
class QPushButton;

class Widget_Channel : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_Channel(QWidget *parent = nullptr);
    ~Widget_Channel() override;

    QCheckBox *selectAllBox() const { return m_chkSelectAll; }
    QList<QCheckBox *> channelBoxes() const;
    QPushButton *exitButton() const { return m_btnExit; }

private slots:
    void on_chkSelectAll_clicked();
    void on_chkLocal_clicked();
    void on_chkIPCH2_clicked();
    void on_chkIPCH3_clicked();
    void on_chkIPCH5_clicked();
    void on_btnExit_clicked();

private:
    void init();
    void channelClicked();

    QCheckBox *m_chkSelectAll = nullptr;
    QCheckBox *m_chkLocal = nullptr;
    QCheckBox *m_chkIPCH2 = nullptr;
    QCheckBox *m_chkIPCH3 = nullptr;
    QCheckBox *m_chkIPCH5 = nullptr;
    QPushButton *m_btnExit = nullptr;
};
