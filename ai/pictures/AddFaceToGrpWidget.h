#pragma once
// Dialog content that picks the face group (kind 0) or plate group (kind 1)
// of a device that a face or plate is to be added to.
#include "Widget_DialogBase.h"

class DeviceIteminfo;
class KvXPComboBox;
class QPushButton;

class AddFaceToGrpWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    AddFaceToGrpWidget(DeviceIteminfo *device, int kind, QWidget *parent = nullptr);
    ~AddFaceToGrpWidget() override;

    // -1 until the Add button was clicked.
    int getGrpId() const { return m_grpId; }

    KvXPComboBox *groupBox() const { return m_ComGrp; }
    QPushButton *addButton() const { return m_BtnAdd; }

private:
    DeviceIteminfo *m_device = nullptr;
    const int m_kind;
    int m_grpId = -1;
    KvXPComboBox *m_ComGrp = nullptr;
    QPushButton *m_BtnAdd = nullptr;
};
