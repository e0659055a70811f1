#include "kvModifyLPInfoWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "Widget_VoicePrompts.h"
#include "kvAlarmOutWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

namespace {

constexpr int kLabelWidth = 160;
constexpr int kEditWidth = 280;
constexpr int kEditHeight = 35;
constexpr int kSmallButton = 20;
constexpr int kPlateKind = 2;

} // namespace

QValidator::State LPNumberValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    const QString upper = input.toUpper();
    if (upper.toUtf8().size() > kMaxBytes)
        return Invalid;
    if (upper != input)
        input = upper;
    return Acceptable;
}

kvModifyLPInfoWidget::kvModifyLPInfoWidget(_LICENSEPLATEINFO *info, DeviceIteminfo *device, int mode, bool isNew,
                                           QWidget *parent)
    : Widget_DialogBase(parent), m_info(info), m_device(device), m_mode(mode), m_isNew(isNew)
{
    buildForm();
    if (m_device && !m_info->pDevice)
        m_info->pDevice = m_device;
    kvdialogs::registerTopWidget(this, true);

    m_LabLPNumber->setText(LoadStringFromID(2020));
    m_LabTips->setText(LoadStringFromID(2609));
    m_LabTips->hide();
    m_LabtColor->setText(LoadStringFromID(796));
    m_LabCarBrand->setText(LoadStringFromID(2234));
    m_LabCarType->setText(LoadStringFromID(2235));
    m_LabOwner->setText(LoadStringFromID(2228));
    m_LabGender->setText(LoadStringFromID(1342));
    m_LabIdCode->setText(LoadStringFromID(947));
    m_LabAddress->setText(LoadStringFromID(4371));
    m_LabPhone->setText(LoadStringFromID(2236));
    m_LabJob->setText(LoadStringFromID(4372));
    m_LabRemark->setText(LoadStringFromID(950));
    m_labAlarm->setText(LoadStringFromID(1425));
    m_LabPrompts->setText(LoadStringFromID(2233));
    m_BtnSave->setText(LoadStringFromID(221));
    m_BtnExit->setText(LoadStringFromID(938));
    m_BtnSave->setObjectName(QStringLiteral("tablebtn"));
    m_BtnExit->setObjectName(QStringLiteral("tablebtn"));
    for (int id : kvplate::sexStringIds())
        m_ComGender->insertItem(m_ComGender->count(), LoadStringFromID(id));
    for (int id : kvplate::colorStringIds())
        m_EidtColor->insertItem(m_EidtColor->count(), LoadStringFromID(id));
    const QString icon = ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Setting"), true,
                                                    QStringLiteral("svg"));
    m_AlarmChannelbtn->LoadImagePath(icon, QString(), 4, 2);
    m_PromptsBtn->LoadImagePath(icon, QString(), 4, 2);

    if (m_isNew) {
        m_ComGender->setCurrentIndex(0);
        m_EidtColor->setCurrentIndex(0);
    } else {
        m_ComGender->setCurrentIndex(m_info->nSex >= 0 && m_info->nSex < m_ComGender->count() ? m_info->nSex : 0);
        m_EidtColor->setCurrentIndex(m_info->nColor >= 0 && m_info->nColor < m_EidtColor->count() ? m_info->nColor
                                                                                                  : 0);
        m_EditOwner->setText(m_info->strOwner);
        m_EditPhone->setText(m_info->strPhone);
        m_EditCarType->setText(m_info->strCarType);
        m_EditIdCode->setText(m_info->strIdCode);
        m_EditCarBrand->setText(m_info->strCarBrand);
        m_EditLPNumber->setText(m_info->strPlate);
        m_EditJob->setText(m_info->strJob);
        m_EditAddress->setText(m_info->strDomicile);
        m_EditRemark->setText(m_info->strRemark);
    }
    if (!m_info->strPlate.isEmpty())
        m_EditLPNumber->setText(m_info->strPlate);
    if (m_device && m_device->isIPCDevice()) {
        m_AlarmChannelbtn->hide();
        m_PromptsBtn->hide();
        m_labAlarm->hide();
        m_LabPrompts->hide();
    }
    m_EditLPNumber->setValidator(new LPNumberValidator(m_EditLPNumber));

    connect(m_BtnSave, &QPushButton::clicked, this, &kvModifyLPInfoWidget::onSave);
    connect(m_BtnExit, &QPushButton::clicked, this, &kvModifyLPInfoWidget::onExit);
    connect(m_AlarmChannelbtn, &QPushButton::clicked, this, &kvModifyLPInfoWidget::ShowChannelList);
    connect(m_PromptsBtn, &QPushButton::clicked, this, &kvModifyLPInfoWidget::VoicePrompts);
    if (m_device)
        connect(m_device, &DeviceIteminfo::sendPromptsPageRes, this, &kvModifyLPInfoWidget::sendwidgetPromptsRes);
}

kvModifyLPInfoWidget::~kvModifyLPInfoWidget() { kvdialogs::registerTopWidget(this, false); }

QLineEdit *kvModifyLPInfoWidget::lineEdit(int width)
{
    auto *e = new QLineEdit(this);
    e->setMinimumHeight(kEditHeight);
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QLabel *kvModifyLPInfoWidget::label(int width)
{
    auto *l = new QLabel(QStringLiteral("TextLabel"), this);
    if (width > 0)
        l->setFixedWidth(width);
    return l;
}

void kvModifyLPInfoWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvModifyLPInfoWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(831, 540);
    auto *grid = new QGridLayout(this);

    m_LabLPNumber = label(kLabelWidth);
    m_EditLPNumber = lineEdit(kEditWidth);
    m_LabTips = label();
    grid->addWidget(m_LabLPNumber, 0, 0, 1, 2);
    grid->addWidget(m_EditLPNumber, 0, 2);
    grid->addWidget(m_LabTips, 0, 3);

    m_LabtColor = label();
    m_EidtColor = new KvXPComboBox(this);
    m_EidtColor->setFixedWidth(kEditWidth);
    m_EidtColor->setMinimumHeight(kEditHeight);
    grid->addWidget(m_LabtColor, 1, 0);
    grid->addWidget(m_EidtColor, 1, 2, 1, 2);

    auto pairRow = [&](int row, QLabel *&l1, QWidget *w1, QLabel *&l2, QWidget *w2) {
        auto *h = new QHBoxLayout;
        l1 = label(kLabelWidth);
        l2 = label(kLabelWidth);
        h->addWidget(l1);
        h->addWidget(w1);
        h->addWidget(l2);
        h->addWidget(w2);
        grid->addLayout(h, row, 0, 1, 6);
    };
    m_EditCarBrand = lineEdit(kEditWidth);
    m_EditCarType = lineEdit();
    pairRow(2, m_LabCarBrand, m_EditCarBrand, m_LabCarType, m_EditCarType);
    m_EditOwner = lineEdit(kEditWidth);
    m_ComGender = new KvXPComboBox(this);
    m_ComGender->setMinimumHeight(kEditHeight);
    pairRow(3, m_LabOwner, m_EditOwner, m_LabGender, m_ComGender);

    auto single = [&](int row, QLabel *&l, QLineEdit *&e) {
        l = label();
        e = lineEdit();
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row, 2, 1, 4);
    };
    single(4, m_LabIdCode, m_EditIdCode);
    single(5, m_LabAddress, m_EditAddress);
    single(6, m_LabPhone, m_EditPhone);
    single(7, m_LabJob, m_EditJob);
    single(8, m_LabRemark, m_EditRemark);

    auto smallButton = [&](QLabel *&l, KvClientSvgPushBtn *&b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        l = label();
        b = new KvClientSvgPushBtn(this);
        b->setMaximumSize(kSmallButton, kSmallButton);
        b->setIconSize(QSize(kSmallButton, kSmallButton));
        h->addWidget(l);
        h->addWidget(b);
        return h;
    };
    grid->addLayout(smallButton(m_labAlarm, m_AlarmChannelbtn), 9, 0);
    grid->addLayout(smallButton(m_LabPrompts, m_PromptsBtn), 9, 3, 1, 2);
    grid->addItem(new QSpacerItem(228, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 9, 5);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_BtnSave = new QPushButton(QStringLiteral("Save"), this);
    m_BtnExit = new QPushButton(QStringLiteral("Exit"), this);
    for (QPushButton *b : {m_BtnSave, m_BtnExit}) {
        b->setMinimumHeight(kEditHeight);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 10, 4, 1, 2);
}

QJsonArray kvModifyLPInfoWidget::getGroupChn() const
{
    if (m_groupId == -1 || !m_device)
        return QJsonArray();
    const auto it = m_device->m_plateGroups.constFind(m_groupId);
    if (it == m_device->m_plateGroups.constEnd())
        return QJsonArray();
    return it->value(QStringLiteral("EnableChnAlarm")).toArray();
}

void kvModifyLPInfoWidget::ShowChannelList()
{
    if (!m_device)
        return;
    const QStringList names = m_device->getChannelListString();
    const QJsonArray current = m_info->EnableChnAlarm.isEmpty() ? getGroupChn() : m_info->EnableChnAlarm;
    QStringList checked;
    for (int index : kvplate::alarmChannels(current))
        checked << m_device->getBoardChName(index);
    auto *chooser = new kvAlarmOutWidget(names, checked, false, nullptr);
    Dialog_Base frame(chooser, LoadStringFromID(1425), this);
    if (kvwidgets::runDialog(&frame) != ResultConfirmed)
        return;
    const QList<quint8> bytes = chooser->getValueSelectedItems();
    const int n = names.size() / 8 + (names.size() % 8 ? 1 : 0);
    for (int j = 0; j < n; ++j) {
        const int value = j < bytes.size() ? bytes.at(j) : 0;
        if (j < m_info->EnableChnAlarm.size())
            m_info->EnableChnAlarm.replace(j, value);
        else
            m_info->EnableChnAlarm.append(value);
    }
    // An entry whose channels equal its group's follows the group again.
    const QJsonArray group = getGroupChn();
    bool same = !m_info->EnableChnAlarm.isEmpty();
    for (int j = 0; same && j < m_info->EnableChnAlarm.size(); ++j)
        same = j < group.size() && m_info->EnableChnAlarm.at(j).toInt() == group.at(j).toInt();
    if (same)
        m_info->EnableChnAlarm = QJsonArray();
}

void kvModifyLPInfoWidget::VoicePrompts()
{
    auto *page = new Widget_VoicePrompts(m_info, kPlateKind, nullptr);
    connect(this, &kvModifyLPInfoWidget::sendwidgetPromptsRes, page, &Widget_VoicePrompts::ParseSendJson);
    Dialog_Base frame(page, LoadStringFromID(2233), this);
    frame.raise();
    frame.activateWindow();
    kvwidgets::runDialog(&frame);
}

void kvModifyLPInfoWidget::onSave()
{
    m_info->nColor = m_EidtColor->currentIndex();
    m_info->nSex = m_ComGender->currentIndex();
    m_info->strOwner = m_EditOwner->text();
    m_info->strPhone = m_EditPhone->text();
    m_info->strIdCode = m_EditIdCode->text();
    m_info->strPlate = m_EditLPNumber->text();
    m_info->strRemark = m_EditRemark->text();
    m_info->strCarType = m_EditCarType->text();
    m_info->strCarBrand = m_EditCarBrand->text();
    m_info->strJob = m_EditJob->text();
    m_info->strDomicile = m_EditAddress->text();
    kvplate::applyVoiceTemplate(*m_info);
    emit doneRequest(ResultAccepted, nullptr);
}

void kvModifyLPInfoWidget::onExit() { emit doneRequest(ResultCancelled, nullptr); }
