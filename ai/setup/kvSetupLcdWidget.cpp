/*
 * Sets up the line-crossing page by giving the base class a two-point rule_line shape, then fixes
 * the page's size and the order in which its controls take the focus.
 */
#include "kvSetupLcdWidget.h"

#include "KvAlarmConfigBtn.h"
#include "KvXPComboBox.h"

#include <QCheckBox>
#include <QPushButton>

kvSetupLcdWidget::kvSetupLcdWidget(QWidget *parent)
    : kvAiRuleSetupPage(Shape{"rule_line", 2, "chn_lcd", false}, parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSetupLcdWidget"));
    resize(946, 715);
    setFocusOrder({m_ComboxRNumber, m_ComboxRType, m_ComboxChannel, m_ComboxDType, m_BtnEnable, m_BtnDMaking,
                   m_ComboxSensitivity, m_BtnRSwitch, m_ComboxScene, m_pChkPedestrian, m_pChkMotorVehicle,
                   m_pChkNomotorizedVehicle, m_BtnSave, m_BtnRefresh, m_BtnDelete, m_BtnDeleteAll});
}
