#pragma once
// Dialog content that asks which face group of a device a stranger is to be
// added to. Both buttons end the frame with 1; m_nResult tells OK (1) from
// Cancel (-1).
#include "Widget_DialogBase.h"

#include <QMap>

class DeviceIteminfo;
class KvXPComboBox;
class QLabel;
class QPushButton;

class KvRepeatVisitorsAddGroupDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    KvRepeatVisitorsAddGroupDialog(DeviceIteminfo *device, QWidget *parent = nullptr);
    ~KvRepeatVisitorsAddGroupDialog() override;

    int m_nResult = 0;
    qint64 m_nGroupId = 0;

    KvXPComboBox *groupBox() const { return m_pComboGroup; }
    QPushButton *okButton() const { return m_pBtnOk; }
    QPushButton *cancelButton() const { return m_pBtnCancel; }

private:
    QMap<qint64, QString> m_mapGroups;
    QLabel *m_pLabGroup = nullptr;
    KvXPComboBox *m_pComboGroup = nullptr;
    QPushButton *m_pBtnOk = nullptr;
    QPushButton *m_pBtnCancel = nullptr;
};
