#include "kvImportDeviceImageInfo.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvFacePicWidget.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "TimeList.h"
#include "Widget_VoicePrompts.h"
#include "kvFaceRules.h"
#include "kvFaceSideDialogs.h"
#include "kvFacesEnv.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kImportWidth = 613;
constexpr int kImportHeight = 413;
constexpr int kFieldHeight = 35;
constexpr int kSettingSize = 20;
constexpr int kButtonWidth = 80;
// Only the age is required here; the name may stay empty.
constexpr int kAgeMissingText = 4374;

KvClientSvgPushBtn *settingButton(QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setMaximumSize(kSettingSize, kSettingSize);
    b->setIconSize(QSize(kSettingSize, kSettingSize));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Setting"), true,
                                                QStringLiteral("svg")),
                     QString(), 4, 2);
    return b;
}
} // namespace

kvImportDeviceImageInfo::kvImportDeviceImageInfo(const QByteArray &picture, QWidget *parent)
    : Widget_DialogBase(parent), m_PicData(picture)
{
    setObjectName(QStringLiteral("kvImportDeviceImageInfo"));
    resize(kImportWidth, kImportHeight);
    auto *outer = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_EdtName = addField(grid, 717, 0, 0, 1);
    auto *sexLabel = new QLabel(LoadStringFromID(941), this);
    grid->addWidget(sexLabel, 0, 2);
    m_ComSex = new KvXPComboBox(this);
    m_ComSex->setMinimumHeight(kFieldHeight);
    m_ComSex->addItem(LoadStringFromID(926));
    m_ComSex->addItem(LoadStringFromID(927));
    m_ComSex->setCurrentIndex(0);
    grid->addWidget(m_ComSex, 0, 3);
    m_EdtAge = addField(grid, 942, 1, 0, 1);
    m_EdtCountry = addField(grid, 943, 1, 2, 1);
    m_EdtNation = addField(grid, 944, 2, 0, 1);
    m_EdtNativePlace = addField(grid, 945, 2, 2, 1);
    m_EdtPhoneNum = addField(grid, 946, 3, 0, 1);
    m_EdtEmail = addField(grid, 833, 3, 2, 1);
    m_EdtIdCode = addField(grid, 947, 4, 0, 4);
    m_EdtOccupation = addField(grid, 948, 5, 0, 4);
    m_EdtDomicile = addField(grid, 949, 6, 0, 4);
    m_EdtRemark = addField(grid, 950, 7, 0, 4);
    m_LabMatchedPic = new KvFacePicWidget(this);
    m_LabMatchedPic->setMinimumSize(130, 140);
    m_LabMatchedPic->m_picData = m_PicData;
    grid->addWidget(m_LabMatchedPic, 0, 4, 4, 1);
    outer->addLayout(grid);

    auto *settings = new QHBoxLayout;
    m_labAlarm = new QLabel(LoadStringFromID(1425), this);
    m_AlarmChannelbtn = settingButton(this);
    m_LabPrompts = new QLabel(LoadStringFromID(2233), this);
    m_PromptsBtn = settingButton(this);
    settings->addWidget(m_labAlarm);
    settings->addWidget(m_AlarmChannelbtn);
    settings->addStretch();
    settings->addWidget(m_LabPrompts);
    settings->addWidget(m_PromptsBtn);
    settings->addStretch();
    outer->addLayout(settings);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pBtnAdd = new QPushButton(LoadStringFromID(720), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(28), this);
    for (QPushButton *b : {m_pBtnAdd, m_pBtnCancel}) {
        b->setMinimumSize(kButtonWidth, kFieldHeight);
        b->setObjectName(QStringLiteral("tablebtn"));
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    kvfaces::env().topWindow(this, true);
    connect(m_AlarmChannelbtn, &QPushButton::clicked, this, &kvImportDeviceImageInfo::ShowChannelList);
    connect(m_PromptsBtn, &QPushButton::clicked, this, &kvImportDeviceImageInfo::VoicePrompts);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &kvImportDeviceImageInfo::OnAddBtnClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvImportDeviceImageInfo::OnCancelBtnClicked);
}

kvImportDeviceImageInfo::~kvImportDeviceImageInfo() { kvfaces::env().topWindow(this, false); }

QLineEdit *kvImportDeviceImageInfo::addField(QGridLayout *grid, int labelId, int row, int column, int span)
{
    grid->addWidget(new QLabel(LoadStringFromID(labelId), this), row, column);
    auto *edit = new QLineEdit(this);
    edit->setMinimumHeight(kFieldHeight);
    grid->addWidget(edit, row, column + 1, 1, span);
    return edit;
}

QWidget *kvImportDeviceImageInfo::alarmButton() const { return m_AlarmChannelbtn; }
QWidget *kvImportDeviceImageInfo::promptsButton() const { return m_PromptsBtn; }

void kvImportDeviceImageInfo::setDevice(DeviceIteminfo *device)
{
    m_pDevice = device;
    if (!device)
        return;
    if (device->isIPCDevice())
        for (QWidget *w : std::initializer_list<QWidget *>{m_AlarmChannelbtn, m_PromptsBtn, m_labAlarm, m_LabPrompts})
            w->hide();
    connect(device, &DeviceIteminfo::sendPromptsPageRes, this, &kvImportDeviceImageInfo::sendwidgetPromptsRes,
            Qt::UniqueConnection);
}

void kvImportDeviceImageInfo::setSimpleInfo(const QString &name, const QString &age, int sex)
{
    m_EdtName->setText(name);
    m_EdtAge->setText(age);
    m_ComSex->setCurrentIndex(sex != 0 ? 1 : 0);
}

void kvImportDeviceImageInfo::OnAddBtnClicked()
{
    if (m_EdtAge->text().isEmpty()) {
        kvfaces::notice(kAgeMissingText);
        return;
    }
    m_JsonFaceInfo = QJsonObject();
    QJsonObject face{{QStringLiteral("Name"), m_EdtName->text()},
                     {QStringLiteral("Age"), m_EdtAge->text().toInt()},
                     {QStringLiteral("Nation"), m_EdtNation->text()},
                     {QStringLiteral("Phone"), m_EdtPhoneNum->text()},
                     {QStringLiteral("Sex"), m_ComSex->currentIndex()},
                     {QStringLiteral("Country"), m_EdtCountry->text()},
                     {QStringLiteral("NativePlace"), m_EdtNativePlace->text()},
                     {QStringLiteral("IdCode"), m_EdtIdCode->text()},
                     {QStringLiteral("Job"), m_EdtOccupation->text()},
                     {QStringLiteral("Domicile"), m_EdtDomicile->text()},
                     {QStringLiteral("Remark"), m_EdtRemark->text()},
                     {QStringLiteral("Email"), m_EdtEmail->text()},
                     {QStringLiteral("GrpId"), m_nGroupId},
                     {QStringLiteral("VoicePromptsSel"), m_VoicePromptsSel},
                     {QStringLiteral("EnableChnAlarm"), m_EnableChnAlarm},
                     {QStringLiteral("Image1"), QString::fromLatin1(m_PicData.toBase64())}};
    if (!m_VoicePromptsTm.isEmpty()) {
        face.insert(QStringLiteral("VoicePromptsTm"), m_VoicePromptsTm);
        face.insert(QStringLiteral("VoicePromptsChn"), m_VoicePromptsChn);
    } else {
        const QJsonObject defaults = kvfaces::bulkAddInit();
        face.insert(QStringLiteral("VoicePromptsTm"), defaults.value(QStringLiteral("VoicePromptsTm")));
        face.insert(QStringLiteral("VoicePromptsChn"), defaults.value(QStringLiteral("VoicePromptsChn")));
        if (m_VoicePromptsSel.isEmpty())
            face.insert(QStringLiteral("VoicePromptsSel"), defaults.value(QStringLiteral("VoicePromptsSel")));
    }
    m_JsonFaceInfo = kvfaces::importRequest(QJsonArray{face});
    emit doneRequest(ResultAccepted, nullptr);
}

void kvImportDeviceImageInfo::OnCancelBtnClicked() { emit doneRequest(ResultCancelled, nullptr); }

void kvImportDeviceImageInfo::ShowChannelList()
{
    kvfaces::runChannelAlarm(this, m_pDevice, QJsonArray(), m_EnableChnAlarm);
}

void kvImportDeviceImageInfo::VoicePrompts()
{
    kvfaces::VoicePrompts prompts{m_VoicePromptsTm, m_VoicePromptsChn, m_VoicePromptsSel};
    if (kvfaces::runVoicePrompts(this, m_pDevice, prompts, [this](Widget_VoicePrompts *editor) {
            connect(this, &kvImportDeviceImageInfo::sendwidgetPromptsRes, editor, &Widget_VoicePrompts::ParseSendJson);
        })) {
        m_VoicePromptsTm = prompts.tm;
        m_VoicePromptsChn = prompts.chn;
        m_VoicePromptsSel = prompts.sel;
    }
}
