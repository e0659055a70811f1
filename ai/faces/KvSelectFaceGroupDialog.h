#pragma once
// Picks the face group into which one face is moved: the device's groups as
// it last reported them, without the stranger group and group 4.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QMap>

class DeviceIteminfo;
class KvXPComboBox;
class QPushButton;

class KvSelectFaceGroupDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    KvSelectFaceGroupDialog(QWidget *parent, DeviceIteminfo *device);

    KvXPComboBox *groupCombo() const { return m_pComboxGroup; }
    QPushButton *moveButton() const { return m_pBtnMoveto; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }

    int m_nGroupId = -1;

public slots:
    void moveToclicked();
    void cancelclicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QMap<qint64, QJsonObject> m_groupMap;
    KvXPComboBox *m_pComboxGroup = nullptr;
    QPushButton *m_pBtnMoveto = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
};
