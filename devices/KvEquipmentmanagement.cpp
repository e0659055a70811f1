#include "KvEquipmentmanagement.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvEquipmentModelEnv.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "widget_device_group.h"
#include "widget_device_table.h"
#include "DeviceIteminfo.h"

#include <QGridLayout>
#include <QMap>
#include <QMetaMethod>
#include <QTabWidget>

namespace {

constexpr int kTableCaption = 558;
constexpr int kOnlineCaption = 559;
constexpr int kGroupCaption = 560;
constexpr int kCustomGroupCaption = 1721;
constexpr int kHealthCaption = 2830;
constexpr int kOpenPreviewText = 1172;
constexpr int kMessageMs = 3000;

QMap<int, KvEquipmentmanagement::TabCreator> &creators()
{
    static QMap<int, KvEquipmentmanagement::TabCreator> map;
    return map;
}

std::function<void(DeviceIteminfo *)> &liveViewOpener()
{
    static std::function<void(DeviceIteminfo *)> opener;
    return opener;
}

QColor pageColour()
{
    if (kvedition::is("QUELBAR"))
        return QColor(119, 119, 119);
    if (kvedition::is("KRANDEL"))
        return QColor(185, 185, 185);
    if (kvedition::is("YESTREL"))
        return QColor(73, 73, 73);
    if (kvedition::is("TRAVEK"))
        return QColor(83, 83, 83);
    return QColor(245, 247, 248);
}

bool isTolva()
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    return settings && settings->isTolva;
}

bool showsCustomGroups()
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    if (settings && (settings->isNormal || settings->isSorvik || settings->isQuarn))
        return true;
    for (const char *name : {"NORMAL", "SORVIK", "ZELMOT", "QUARN", "KRANDEL", "BROSK", "MALLIT"})
        if (kvedition::is(name))
            return true;
    return false;
}

// Connects a signal of a tab made elsewhere when the tab has it.
void connectIfPresent(QObject *sender, const char *signal, QObject *receiver, const char *member)
{
    if (!sender || !receiver)
        return;
    const QByteArray normalised = QMetaObject::normalizedSignature(signal + 1);
    if (sender->metaObject()->indexOfSignal(normalised.constData()) < 0)
        return;
    // A member is a slot (code 1) or a signal (code 2) of the receiver.
    const QByteArray target = QMetaObject::normalizedSignature(member + 1);
    const QMetaObject *meta = receiver->metaObject();
    const bool present = member[0] == '2' ? meta->indexOfSignal(target.constData()) >= 0
                                          : meta->indexOfMethod(target.constData()) >= 0;
    if (present)
        QObject::connect(sender, signal, receiver, member);
}

// Calls a method of a tab made elsewhere when the tab has it.
void invokeIfPresent(QObject *object, const char *signature, const char *name,
                     QGenericArgument argument = QGenericArgument())
{
    if (object && object->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData()) >= 0)
        QMetaObject::invokeMethod(object, name, argument);
}

} // namespace

void KvEquipmentmanagement::setTabCreator(Tab tab, TabCreator creator) { creators()[tab] = std::move(creator); }

void KvEquipmentmanagement::setLiveViewOpener(std::function<void(DeviceIteminfo *)> opener)
{
    liveViewOpener() = std::move(opener);
}

QWidget *KvEquipmentmanagement::createTab(Tab tab, QWidget *parent)
{
    const TabCreator creator = creators().value(tab);
    QWidget *content = creator ? creator(parent) : nullptr;
    if (!content)
        content = new QWidget(parent);
    return content;
}

KvEquipmentmanagement::KvEquipmentmanagement(QWidget *parent, KvEquipmentModel *model) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvEquipmentmanagement"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1129, 515);
    gridLayout = new QGridLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setMinimumSize(1000, 380);
    tabWidget->setTabShape(QTabWidget::Rounded);
    gridLayout->addWidget(tabWidget, 0, 0);

    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, QPalette::Window, QBrush(pageColour()));
    setPalette(palette);

    const bool travek = kvedition::is("TRAVEK");
    m_deviceTable = new widget_device_table(this, model);
    m_onlineDevices = createTab(OnlineTab, this);
    m_groups = new widget_device_group(this);
    m_customGroups = createTab(CustomGroupTab, this);
    if (travek)
        m_deviceHealth = createTab(HealthTab, this);

    tabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{min-width:200}"));
    tabWidget->addTab(m_deviceTable, LoadStringFromID(kTableCaption));
    tabWidget->addTab(m_onlineDevices, LoadStringFromID(kOnlineCaption));
    if (travek || kvedition::is("VEXLOR") || (Model_ServiceLocator::getSettings() && Model_ServiceLocator::getSettings()->isVexlor))
        m_groups->setVisible(false);
    else
        tabWidget->addTab(m_groups, LoadStringFromID(kGroupCaption));
    if (showsCustomGroups())
        tabWidget->addTab(m_customGroups, LoadStringFromID(kCustomGroupCaption));
    else
        m_customGroups->setVisible(false);
    if (m_deviceHealth)
        tabWidget->addTab(m_deviceHealth, LoadStringFromID(kHealthCaption));
    tabWidget->setCurrentIndex(0);

    connectIfPresent(m_onlineDevices, SIGNAL(AddOnlineDeviceRequest()), this, SLOT(AddOnlineDeviceRespone()));
    connectIfPresent(m_onlineDevices, SIGNAL(OpenPreviewSig(DeviceIteminfo *)), this,
                     SLOT(OpenMainview(DeviceIteminfo *)));
    connectIfPresent(m_onlineDevices, SIGNAL(delLoginFailDev(DeviceIteminfo *)), m_deviceTable,
                     SLOT(DeleteLoginDevRes(DeviceIteminfo *)));
    connect(m_deviceTable, &widget_device_table::UpdataChannelTable, m_groups, &widget_device_group::updatachnTable);
    connect(m_deviceTable, &widget_device_table::OpenPreviewSig, this, &KvEquipmentmanagement::OpenMainview);
    connectIfPresent(m_deviceTable, SIGNAL(sendDeviceSig(DeviceIteminfo *)), m_onlineDevices,
                     SIGNAL(sendOnlineDeviceSig(DeviceIteminfo *)));
}

KvEquipmentmanagement::~KvEquipmentmanagement() = default;

void KvEquipmentmanagement::OpenWizard(bool search)
{
    if (search) {
        tabWidget->setCurrentWidget(m_onlineDevices);
        // The online tab marks the search as the wizard's and runs it.
        invokeIfPresent(m_onlineDevices, "setFromWizard(bool)", "setFromWizard", Q_ARG(bool, true));
        invokeIfPresent(m_onlineDevices, "SearchOnlineDev()", "SearchOnlineDev");
        return;
    }
    tabWidget->setCurrentWidget(m_deviceTable);
    if (m_deviceTable->addDevice())
        OpenMainview(nullptr);
}

// Adding found devices is the online tab's: it hands its choice to the
// device table (getAddDeviceLs, addOnlineDevice) once it exists.
void KvEquipmentmanagement::AddOnlineDeviceRespone()
{
    invokeIfPresent(m_onlineDevices, "addChosenDevices(QObject*)", "addChosenDevices", Q_ARG(QObject *, m_deviceTable));
}

void KvEquipmentmanagement::OpenMainview(DeviceIteminfo *device)
{
    if (!isTolva())
        return;
    Msg()->setMsg(LoadStringFromID(kOpenPreviewText), true, 0, false, kMessageMs, true);
    if (liveViewOpener())
        liveViewOpener()(device);
}
