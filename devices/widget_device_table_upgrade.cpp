// Batch firmware upgrade of the checked devices of the table: one file, at
// most ten devices in parallel, stopped after a question.
#include "widget_device_table.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"
#include "kvBaseLineEdit.h"

#include <QFileInfo>
#include <QPushButton>
#include <QToolTip>

namespace {
constexpr int kNoUpgradeFileText = 2367;
constexpr int kStopQuestionText = 2368;
constexpr int kStopQuestionTitle = 45;
constexpr int kBatchStopText = 266;
constexpr int kBatchUpgradeText = 1661;
const char kUpgradeFilter[] = " Upgrade File(*.*)";
} // namespace

void widget_device_table::openUpgradeFile()
{
    const QString path = chooseFile(false, {QString::fromLatin1(kUpgradeFilter)}, nullptr);
    if (path.isEmpty())
        return;
    m_upgradeFilePath = path;
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).absolutePath();
    m_FileEdit->setText(path);
}

void widget_device_table::batchUpgrade()
{
    if (m_FileEdit->text().isEmpty()) {
        QToolTip::showText(m_FileEdit->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kNoUpgradeFileText), m_FileEdit);
        return;
    }
    const bool wasUpgrading = m_bUpgrading;
    m_bUpgrading = !m_bUpgrading;
    if (!wasUpgrading) {
        // The model unchecks devices that cannot take part and says why; the
        // operator then starts again with what is left.
        if (!m_pModel || !m_pModel->startBatchUpgrade()) {
            m_bUpgrading = false;
            return;
        }
        m_pbtnUpdate->setText(LoadStringFromID(kBatchStopText));
        m_pbtnOpenFile->setEnabled(false);
        m_pdeleteDevice->setEnabled(false);
        m_upgradeDevices.clear();
        const QList<DeviceIteminfo *> checked = m_pModel->getSelectDevice();
        for (DeviceIteminfo *device : checked)
            connect(device, &DeviceIteminfo::upgradeOver, this, &widget_device_table::updateUpgradeStatus,
                    Qt::UniqueConnection);
        m_upgradeDevices = checked;
        for (DeviceIteminfo *device : checked)
            device->startUpgrade(m_upgradeFilePath);
        return;
    }
    if (!confirm(kStopQuestionText, kStopQuestionTitle)) {
        if (!m_pbtnOpenFile->isEnabled())
            m_bUpgrading = true;
        return;
    }
    setUpgradeIdle();
    // Each device releases its own copy of the file when it stops.
    const QList<DeviceIteminfo *> started = m_upgradeDevices;
    for (DeviceIteminfo *device : started)
        device->stopUpgrade();
}

void widget_device_table::updateUpgradeStatus(qulonglong deviceId)
{
    for (int i = 0; i < m_upgradeDevices.size(); ++i) {
        if (quint64(m_upgradeDevices.at(i)->m_id) != deviceId)
            continue;
        m_upgradeDevices.removeAt(i);
        if (m_upgradeDevices.isEmpty())
            setUpgradeIdle();
        return;
    }
}

void widget_device_table::setUpgradeIdle()
{
    m_bUpgrading = false;
    m_pbtnUpdate->setText(LoadStringFromID(kBatchUpgradeText));
    m_pbtnOpenFile->setEnabled(true);
    m_pdeleteDevice->setEnabled(true);
}
