#include "KvDeviceUpdateWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kWidth = 284;
constexpr int kHeight = 286;
constexpr int kButtonMinWidth = 80;
constexpr int kNoteMinHeight = 165;
constexpr int kPopupMs = 3000;
constexpr int kPercentDone = 100;
// Message types of the online upgrade's HTTP requests.
constexpr int kTypeUpgrade = 172;
constexpr int kTypeProgress = 234;
constexpr int kTypeTransKey = 236;
constexpr int kTypeAutoUpgradeSet = 243;
constexpr int kHttpOk = 200;
// Texts.
constexpr int kTextYes = 312;
constexpr int kTextNo = 148;
constexpr int kTextOk = 715;
constexpr int kTextUpgrading = 505;
constexpr int kTextFailed = 506;
constexpr int kTextDownloading = 507;
constexpr int kTextDone = 508;
constexpr int kTextWaiting = 932;
constexpr int kTextProgress = 1663;

QPushButton *button(QWidget *parent, int text)
{
    auto *b = new QPushButton(LoadStringFromID(text), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumWidth(kButtonMinWidth);
    return b;
}

QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

QLabel *wrappedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

bool isDirectLogin() { return Model_ServiceLocator::kv_nLoginType == 1; }
} // namespace

KvDeviceUpdateWidget::KvDeviceUpdateWidget(bool ftp, QWidget *parent) : Widget_DialogBase(parent), m_bFtp(ftp)
{
    setupUi();
    connect(m_BtnYes, &QPushButton::clicked, this, &KvDeviceUpdateWidget::OnBtnYesClicked);
    connect(m_BtnNo, &QPushButton::clicked, this, &KvDeviceUpdateWidget::OnBtnNoClicked);
    connect(m_BtnOK, &QPushButton::clicked, this, &KvDeviceUpdateWidget::OnBtnOKClicked);
    connect(m_BtnLatestOK, &QPushButton::clicked, this, &KvDeviceUpdateWidget::OnBtnOKClicked);
    if (DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin()) {
        connect(device, &DeviceIteminfo::updateProcessBar, this, &KvDeviceUpdateWidget::upgradeStatusResp);
        connect(device, &DeviceIteminfo::sendftpUpgradeInfo, this, &KvDeviceUpdateWidget::upgradeApiFtpStatusRes);
        // The device's progress poll is a private slot: reached by its name.
        connect(this, SIGNAL(StopGetPercent()), device, SLOT(stopftpTimer()));
    }
}

KvDeviceUpdateWidget::~KvDeviceUpdateWidget() { emit StopGetPercent(); }

void KvDeviceUpdateWidget::setupUi()
{
    setObjectName(QStringLiteral("KvDeviceUpdateWidget"));
    resize(kWidth, kHeight);
    auto *outer = new QVBoxLayout(this);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    outer->addWidget(stackedWidget);

    auto *offer = new QWidget;
    offer->setObjectName(QStringLiteral("page"));
    auto *grid = new QGridLayout(offer);
    m_LabDevType = wrappedLabel(offer);
    m_LabOldVer = wrappedLabel(offer);
    m_LabNewVer = wrappedLabel(offer);
    scrollArea = new QScrollArea(offer);
    scrollArea->setMinimumHeight(kNoteMinHeight);
    scrollArea->setWidgetResizable(true);
    m_LabNote = wrappedLabel(nullptr);
    m_LabNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scrollArea->setWidget(m_LabNote);
    m_BtnYes = button(offer, kTextYes);
    m_BtnNo = button(offer, kTextNo);
    grid->addWidget(m_LabDevType, 0, 0);
    grid->addWidget(m_LabOldVer, 1, 0);
    grid->addWidget(m_LabNewVer, 2, 0);
    grid->addWidget(scrollArea, 3, 0);
    grid->addLayout(buttonRow({m_BtnYes, m_BtnNo}), 4, 0);
    stackedWidget->addWidget(offer);

    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("page_3"));
    auto *infoLayout = new QVBoxLayout(info);
    m_LabLatest = wrappedLabel(info);
    m_BtnLatestOK = button(info, kTextOk);
    infoLayout->addWidget(m_LabLatest, 1);
    infoLayout->addLayout(buttonRow({m_BtnLatestOK}));
    stackedWidget->addWidget(info);

    auto *progress = new QWidget;
    progress->setObjectName(QStringLiteral("page_2"));
    auto *progressLayout = new QVBoxLayout(progress);
    m_progressBar = new QProgressBar(progress);
    m_progressBar->hide();
    m_LabTip = wrappedLabel(progress);
    m_BtnOK = button(progress, kTextOk);
    m_BtnOK->hide();
    progressLayout->addWidget(m_progressBar);
    progressLayout->addWidget(m_LabTip, 1);
    progressLayout->addLayout(buttonRow({m_BtnOK}));
    stackedWidget->addWidget(progress);

    stackedWidget->setCurrentIndex(PageOffer);
}

int KvDeviceUpdateWidget::currentPage() const { return stackedWidget->currentIndex(); }

QString KvDeviceUpdateWidget::tipText() const { return m_LabTip->text(); }

void KvDeviceUpdateWidget::SetLabel(const QString &model, const QString &oldVersion, const QString &newVersion,
                                    const QString &note)
{
    m_LabDevType->setText(model);
    m_LabOldVer->setText(oldVersion);
    m_LabNewVer->setText(newVersion);
    m_LabNote->setText(note);
    m_LabDevType->setVisible(!model.isEmpty());
    m_LabOldVer->setVisible(!oldVersion.isEmpty());
    m_LabNewVer->setVisible(!newVersion.isEmpty());
    scrollArea->setVisible(!note.isEmpty());
}

void KvDeviceUpdateWidget::SetInfo(const QString &text)
{
    m_LabLatest->setText(text);
    stackedWidget->setCurrentIndex(PageInfo);
}

void KvDeviceUpdateWidget::OnBtnYesClicked()
{
    DeviceIteminfo *device = isDirectLogin() ? Model_ServiceLocator::getDevForDevLogin() : nullptr;
    if (device)
        device->upgradeDevice(m_bFtp);
    else
        emit postUpgradeToDev(m_bFtp);
    stackedWidget->setCurrentIndex(PageProgress);
    m_LabTip->setText(LoadStringFromID(kTextUpgrading));
}

void KvDeviceUpdateWidget::OnBtnNoClicked() { emit doneRequest(ResultCancelled, nullptr); }

void KvDeviceUpdateWidget::OnBtnOKClicked() { emit doneRequest(ResultConfirmed, nullptr); }

void KvDeviceUpdateWidget::upgradeStatusResp(QJsonObject obj)
{
    switch (obj.value(QStringLiteral("UpgradeStatus")).toInt(-1)) {
    case 0:
        m_LabTip->setText(LoadStringFromID(kTextDone));
        m_BtnOK->show();
        break;
    case 1:
        m_LabTip->setText(LoadStringFromID(kTextWaiting));
        break;
    case 2:
        m_LabTip->setText(LoadStringFromID(kTextDownloading));
        break;
    case 3:
        m_LabTip->setText(LoadStringFromID(kTextFailed));
        break;
    default:
        break;
    }
}

void KvDeviceUpdateWidget::failed(const QJsonObject &obj, const char *reasonKey)
{
    m_LabTip->setText(LoadStringFromID(kTextFailed));
    const QString reason = obj.value(QLatin1String(reasonKey)).toString();
    if (!reason.isEmpty())
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(reason, false, 0, false, kPopupMs, true);
}

void KvDeviceUpdateWidget::upgradeApiFtpStatusRes(int index, QJsonObject obj, int res)
{
    const bool success = obj.value(QStringLiteral("result")).toString() == QLatin1String("success");
    switch (index) {
    case kTypeUpgrade:
    case kTypeTransKey:
        if (res == 0 && obj.value(QStringLiteral("htt_status")).toInt() == kHttpOk)
            m_LabTip->setText(LoadStringFromID(kTextUpgrading));
        else
            failed(obj, "reason");
        break;
    case kTypeAutoUpgradeSet:
        if (res == 0 && success)
            m_LabTip->setText(LoadStringFromID(kTextDone));
        else
            failed(obj, "error_code");
        break;
    case kTypeProgress: {
        if (!success) {
            failed(obj, "error_code");
            break;
        }
        const int percent =
            obj.value(QStringLiteral("data")).toObject().value(QStringLiteral("upgrade_percent")).toInt();
        if (percent >= kPercentDone) {
            m_LabTip->setText(LoadStringFromID(kTextDone));
            m_BtnOK->show();
            emit StopGetPercent();
        } else {
            m_LabTip->setText(QStringLiteral("%1%2: %3%")
                                  .arg(LoadStringFromID(kTextUpgrading), LoadStringFromID(kTextProgress))
                                  .arg(percent));
        }
        break;
    }
    default:
        break;
    }
}
