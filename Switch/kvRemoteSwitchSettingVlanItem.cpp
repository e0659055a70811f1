#include "kvRemoteSwitchSettingVlanItem.h"

#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvSwitchDevSimulation.h"
#include "kvSwitchPortTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <initializer_list>

namespace {
constexpr int kItemFormWidth = 1081;
constexpr int kItemFormHeight = 476;
constexpr int kItemLabelMinHeight = 25;
constexpr int kItemFieldMinHeight = 30;
constexpr int kItemFieldMaxWidth = 300;
constexpr int kItemRadioMinWidth = 80;
constexpr int kItemRadioMinHeight = 35;
constexpr int kItemPanelMinWidth = 800;
constexpr int kItemPanelMinHeight = 200;
constexpr int kItemLegendSize = 40;
constexpr int kItemSpacerWidth = 40;
constexpr int kItemSpacerHeight = 20;
constexpr int kIdItemName = 2471;
constexpr int kIdItemUntagged = 2464;
constexpr int kIdItemTagged = 2465;
constexpr int kIdItemSave = 221;
constexpr int kIdItemCancel = 28;
constexpr int kIdIdPlaceholder = 2472;
constexpr int kIdNamePlaceholder = 2473;
constexpr int kIdIdEmpty = 2474;
constexpr int kIdIdOutOfRange = 2475;
constexpr int kIdNameEmpty = 2476;
constexpr int kIdIdExists = 2477;
constexpr int kIdNameTaken = 2478;
// The switch's front panel layout that edits VLANs (16 ports and 2 uplinks).
constexpr int kVlanPanelLayout = 2;
// 1 to 12 characters: CJK ideographs, ASCII letters, digits, underscores.
const char *const kNamePattern = "^[\xe4\xb8\x80-\xe9\xbe\xa5_a-zA-Z0-9_]{1,12}$";

QSpacerItem *rowSpacer()
{
    return new QSpacerItem(kItemSpacerWidth, kItemSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum);
}
} // namespace

kvRemoteSwitchSettingVlanItem::kvRemoteSwitchSettingVlanItem(QWidget *parent) : Widget_DialogBase(parent)
{
    buildForm();
    Init();
    CreateConnect();
}

kvRemoteSwitchSettingVlanItem::~kvRemoteSwitchSettingVlanItem() = default;

void kvRemoteSwitchSettingVlanItem::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingVlanItem"));
    resize(kItemFormWidth, kItemFormHeight);
    setWindowTitle(tr("Form"));
    gridLayout = new QGridLayout(this);

    auto *fields = new QGridLayout;
    m_pLabPVIDN = new QLabel(this);
    m_pLabPVIDN->setObjectName(QStringLiteral("m_pLabPVIDN"));
    m_pLabPVIDN->setMinimumHeight(kItemLabelMinHeight);
    m_pLinePVID = new kvBaseLineEdit(this);
    m_pLinePVID->setObjectName(QStringLiteral("m_pLinePVID"));
    m_pLabEntryNameN = new QLabel(this);
    m_pLabEntryNameN->setObjectName(QStringLiteral("m_pLabEntryNameN"));
    m_pLabEntryNameN->setMinimumHeight(kItemLabelMinHeight);
    m_pLineEntryName = new kvBaseLineEdit(this);
    m_pLineEntryName->setObjectName(QStringLiteral("m_pLineEntryName"));
    for (kvBaseLineEdit *field : {m_pLinePVID, m_pLineEntryName}) {
        field->setMinimumHeight(kItemFieldMinHeight);
        field->setMaximumWidth(kItemFieldMaxWidth);
    }
    fields->addWidget(m_pLabPVIDN, 0, 0);
    fields->addWidget(m_pLinePVID, 0, 1);
    fields->addItem(rowSpacer(), 0, 2);
    fields->addWidget(m_pLabEntryNameN, 1, 0);
    fields->addWidget(m_pLineEntryName, 1, 1);
    fields->addItem(rowSpacer(), 1, 2);
    gridLayout->addLayout(fields, 0, 0);

    auto *kinds = new QHBoxLayout;
    m_pRadUntagged = new QRadioButton(this);
    m_pRadUntagged->setObjectName(QStringLiteral("m_pRadUntagged"));
    m_pRadTagged = new QRadioButton(this);
    m_pRadTagged->setObjectName(QStringLiteral("m_pRadTagged"));
    for (QRadioButton *radio : {m_pRadUntagged, m_pRadTagged}) {
        radio->setMinimumSize(kItemRadioMinWidth, kItemRadioMinHeight);
        kinds->addWidget(radio);
    }
    kinds->addItem(rowSpacer());
    gridLayout->addLayout(kinds, 1, 0);

    widget = new kvSwitchDevSimulation(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(kItemPanelMinWidth, kItemPanelMinHeight);
    gridLayout->addWidget(widget, 2, 0);

    auto *legend = new QHBoxLayout;
    m_pLabUntaggedImg = new QLabel(this);
    m_pLabUntaggedImg->setObjectName(QStringLiteral("m_pLabUntaggedImg"));
    m_pLabUntaggedLab = new QLabel(this);
    m_pLabUntaggedLab->setObjectName(QStringLiteral("m_pLabUntaggedLab"));
    m_pLabTaggedImg = new QLabel(this);
    m_pLabTaggedImg->setObjectName(QStringLiteral("m_pLabTaggedImg"));
    m_pLabTaggedLab = new QLabel(this);
    m_pLabTaggedLab->setObjectName(QStringLiteral("m_pLabTaggedLab"));
    for (QLabel *image : {m_pLabUntaggedImg, m_pLabTaggedImg}) {
        image->setMinimumSize(kItemLegendSize, kItemLegendSize);
        image->setScaledContents(true);
    }
    legend->addWidget(m_pLabUntaggedImg);
    legend->addWidget(m_pLabUntaggedLab);
    legend->addWidget(m_pLabTaggedImg);
    legend->addWidget(m_pLabTaggedLab);
    legend->addItem(rowSpacer());
    m_pBtnSave = new QPushButton(this);
    m_pBtnSave->setObjectName(QStringLiteral("m_pBtnSave"));
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    for (QPushButton *button : {m_pBtnSave, m_pBtnCancel}) {
        button->setMinimumSize(kItemRadioMinWidth, kItemRadioMinHeight);
        legend->addWidget(button);
    }
    gridLayout->addLayout(legend, 3, 0);
}

void kvRemoteSwitchSettingVlanItem::Init()
{
    m_pLabPVIDN->setText(QStringLiteral("VLAN ID:"));
    m_pLabEntryNameN->setText(LoadStringFromID(kIdItemName) + QLatin1Char(':'));
    m_pRadUntagged->setText(LoadStringFromID(kIdItemUntagged));
    m_pRadTagged->setText(LoadStringFromID(kIdItemTagged));
    m_pBtnSave->setText(LoadStringFromID(kIdItemSave));
    m_pBtnCancel->setText(LoadStringFromID(kIdItemCancel));
    m_pLinePVID->setPlaceholderText(LoadStringFromID(kIdIdPlaceholder));
    m_pLineEntryName->setPlaceholderText(LoadStringFromID(kIdNamePlaceholder));
    m_pLabUntaggedLab->setText(LoadStringFromID(kIdItemUntagged));
    m_pLabTaggedLab->setText(LoadStringFromID(kIdItemTagged));
    m_pLineEntryName->setValidator(
        new QRegExpValidator(QRegExp(QString::fromUtf8(kNamePattern), Qt::CaseSensitive), m_pLineEntryName));
    m_pLinePVID->setValidator(kvvlan::newVlanIdValidator(m_pLinePVID));
    m_pBtnSave->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    m_pLabUntaggedImg->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("Switch/switchBlue"))));
    m_pLabTaggedImg->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("Switch/switchGreen"))));
    m_pRadUntagged->setIconSize(QSize(kItemLegendSize, kItemLegendSize));
    m_pRadTagged->setIconSize(QSize(kItemLegendSize, kItemLegendSize));
    m_pRadUntagged->setChecked(true);
}

void kvRemoteSwitchSettingVlanItem::CreateConnect()
{
    connect(m_pLinePVID, &QLineEdit::textEdited, this, &kvRemoteSwitchSettingVlanItem::onPVIDchange);
    connect(m_pRadUntagged, &QRadioButton::clicked, this, &kvRemoteSwitchSettingVlanItem::onUntaggedClicked);
    connect(m_pRadTagged, &QRadioButton::clicked, this, &kvRemoteSwitchSettingVlanItem::onTaggedClicked);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingVlanItem::onSaveClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvRemoteSwitchSettingVlanItem::onCancelClicked);
    connect(this, &kvRemoteSwitchSettingVlanItem::unTagClicked, widget, &kvSwitchDevSimulation::setUnTaggedClicked);
}

void kvRemoteSwitchSettingVlanItem::setCurVlan(VlanStruct vlan)
{
    if (vlan.vlanId < kvvlan::kMinNewVlanId) {
        m_pLinePVID->clear();
        m_pLineEntryName->clear();
        m_pLinePVID->setEnabled(true);
        m_editMode = kCreating;
    } else {
        m_pLinePVID->setText(QString::number(vlan.vlanId));
        m_pLinePVID->setEnabled(false);
        m_pLineEntryName->setText(vlan.alias);
        m_editMode = kChanging;
    }
    widget->setCurVlan(vlan);
}

void kvRemoteSwitchSettingVlanItem::setData(QJsonArray members, QJsonArray pvids)
{
    widget->setCurSwitch(kVlanPanelLayout);
    widget->setVlanData(members, pvids);
    m_vlanMember = members;
}

QJsonArray kvRemoteSwitchSettingVlanItem::getData() { return widget->getVlanData(); }

QJsonArray kvRemoteSwitchSettingVlanItem::getPVIDlist() const { return widget->getPVIDlist(); }

int kvRemoteSwitchSettingVlanItem::getPVID() const { return m_pLinePVID->text().toInt(); }

QString kvRemoteSwitchSettingVlanItem::getGroupName() const { return m_pLineEntryName->text(); }

void kvRemoteSwitchSettingVlanItem::onUntaggedClicked() { emit unTagClicked(true); }

void kvRemoteSwitchSettingVlanItem::onTaggedClicked() { emit unTagClicked(false); }

void kvRemoteSwitchSettingVlanItem::onPVIDchange(const QString &pvid)
{
    VlanStruct vlan;
    vlan.vlanId = pvid.toInt();
    vlan.alias = m_pLineEntryName->text();
    widget->setCurVlan(vlan);
}

void kvRemoteSwitchSettingVlanItem::warn(int stringId)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(stringId), false, 0, false, kvswitchports::kNoticeMs, true);
}

void kvRemoteSwitchSettingVlanItem::onSaveClicked()
{
    const QString idText = m_pLinePVID->text();
    if (idText.isEmpty())
        return warn(kIdIdEmpty);
    const int id = idText.toInt();
    if (id < kvvlan::kMinNewVlanId || id > kvvlan::kMaxVlanId)
        return warn(kIdIdOutOfRange);
    const QString name = m_pLineEntryName->text();
    if (name.isEmpty())
        return warn(kIdNameEmpty);
    for (const QJsonValue &value : m_vlanMember) {
        const QJsonObject entry = value.toObject();
        const int entryId = entry.value(QStringLiteral("vlan_id")).toInt();
        if (entryId == id && m_editMode == kCreating)
            return warn(kIdIdExists);
        if (entry.value(QStringLiteral("custom_alias")).toString() == name &&
            (m_editMode == kCreating || entryId != id))
            return warn(kIdNameTaken);
    }
    emit doneRequest(ResultAccepted, nullptr);
}

void kvRemoteSwitchSettingVlanItem::onCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }
