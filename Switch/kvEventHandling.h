#pragma once
// The alarm and event rows of one PoE switch: the shared switch event model
// pointed at the switch, a select-all header and a clear button that drops
// the checked rows.
#include "Widget_DialogBase.h"

#include <QPointer>

class DeviceIteminfo;
class KvEquipmentHeadView;
class QPushButton;
class QTableView;
class QTimer;
class kvEventHandlingModel;

class kvEventHandling : public Widget_DialogBase {
    Q_OBJECT
public:
    kvEventHandling(DeviceIteminfo *device, const QString &name, QWidget *parent = nullptr);
    ~kvEventHandling() override;

    QPushButton *m_pBtnClear = nullptr;
    QTableView *m_pTableViewEvent = nullptr;
    KvEquipmentHeadView *header() const { return m_pHeadView; }
    // Fits the columns to their header and visible cells now (else shortly after rows change).
    void fitColumns();

private:
    void Init();

    KvEquipmentHeadView *m_pHeadView = nullptr;
    QTimer *m_fitTimer = nullptr;
    QTimer *m_paintTimer = nullptr;
    kvEventHandlingModel *m_pModel = nullptr;
    QPointer<DeviceIteminfo> m_pDevice;
    QString m_strName;
};
