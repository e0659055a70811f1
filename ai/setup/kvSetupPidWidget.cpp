#include "kvSetupPidWidget.h"

#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QPushButton>

kvSetupPidWidget::kvSetupPidWidget(QWidget *parent)
    : kvAiRuleSetupPage(Shape{"rule_rect", 4, "chn_pid", true}, parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSetupPidWidget"));
    resize(836, 684);
    // The zone editor follows the pointer between the clicks that place corners.
    setMouseTracking(true);
    setFocusOrder({m_BtnEnable, m_ComboxScene, m_ComboxDType, m_ComboxRNumber, m_BtnRSwitch, m_ComboxRType,
                   m_ComboxSensitivity, m_BtnDMaking, m_ComboxChannel, m_pChkPedestrian, m_pChkMotorVehicle,
                   m_pChkNomotorizedVehicle, m_BtnSave, m_BtnRefresh, m_BtnDelete, m_BtnDeleteAll});
}
