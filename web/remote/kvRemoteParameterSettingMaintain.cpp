#include "kvRemoteParameterSettingMaintain.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClock.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvHttp.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvVerifyPassWord.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int kMaintainMessageMs = 3000;
constexpr int kReadPieceBytes = 1024;
constexpr int kTextRestore = 358;
constexpr int kTextReboot = 356;
constexpr int kTextUpgradeGroup = 357;
constexpr int kTextMaintainGroup = 1659;
constexpr int kTextUpgradeFile = 1660;
constexpr int kTextUpgradeButton = 1661;
constexpr int kTextRestarting = 1662;
constexpr int kTextProgress = 1663;
constexpr int kTextPasswordTitle = 1664;
constexpr int kTextNoFile = 1665;
constexpr int kTextUploaded = 1666;
constexpr int kTextUploadFailed = 1667;
constexpr int kMaintainTextNotSupported = 1673;
constexpr int kTextUploading = 505;
constexpr int kFileModeExisting = 3;

std::function<bool(QWidget *)> &confirmRunner()
{
    static std::function<bool(QWidget *)> runner;
    return runner;
}

void maintainFailure(int text)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(text), false, 0, false, kMaintainMessageMs, true);
}
} // namespace

void kvRemoteParameterSettingMaintain::setConfirmRunner(std::function<bool(QWidget *)> runner)
{
    confirmRunner() = std::move(runner);
}

kvRemoteParameterSettingMaintain::kvRemoteParameterSettingMaintain(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvRemoteParameterSettingMaintain"));
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    groupBox_2 = new QGroupBox(this);
    auto *rowBox = new QHBoxLayout(groupBox_2);
    m_pBtnRestore = new QPushButton(groupBox_2);
    m_pBtnRestore->setMinimumSize(100, 24);
    m_pBtnReboot = new QPushButton(groupBox_2);
    m_pBtnReboot->setMinimumSize(100, 24);
    rowBox->addWidget(m_pBtnRestore);
    rowBox->addWidget(m_pBtnReboot);
    rowBox->addStretch(1);
    groupBox = new QGroupBox(this);
    auto *upgrade = new QGridLayout(groupBox);
    m_pLabUpgradeFile = new QLabel(groupBox);
    m_pLabUpgradeFile->setMinimumSize(120, 24);
    m_pLinePath = new QLineEdit(groupBox);
    m_pLinePath->setMinimumSize(280, 24);
    m_pBtnOpenFile = new QPushButton(groupBox);
    m_pBtnOpenFile->setMinimumHeight(24);
    m_pLabUpgrade = new QLabel(groupBox);
    m_pLabUpgrade->setMinimumSize(120, 24);
    m_pPgBar = new QProgressBar(groupBox);
    m_pPgBar->setRange(1, kProgressDone);
    m_pPgBar->setValue(1);
    m_pPgBar->setTextVisible(false);
    m_pPgBar->setStyleSheet(QStringLiteral("border:1px solid #808080;background: #f5f7f8;"));
    m_pBtnUpgrade = new QPushButton(groupBox);
    m_pBtnUpgrade->setMinimumSize(100, 24);
    upgrade->addWidget(m_pLabUpgradeFile, 0, 0);
    upgrade->addWidget(m_pLinePath, 0, 1);
    upgrade->addWidget(m_pBtnOpenFile, 0, 2);
    upgrade->addWidget(m_pLabUpgrade, 1, 0);
    upgrade->addWidget(m_pPgBar, 1, 1);
    upgrade->addWidget(m_pBtnUpgrade, 1, 2);
    groupBox_3 = new QGroupBox(this);
    auto *restart = new QHBoxLayout(groupBox_3);
    m_pLabRestart = new QLabel(groupBox_3);
    m_pLabCountdown = new QLabel(groupBox_3);
    m_pLabCountdown->setMinimumSize(100, 100);
    m_pLabCountdown->setStyleSheet(QStringLiteral("font-size: 50px;"));
    restart->addWidget(m_pLabRestart);
    restart->addWidget(m_pLabCountdown);
    m_pLabInformation = new QLabel(this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
    outer->addWidget(groupBox_2, 0, 0);
    outer->addWidget(groupBox, 1, 0);
    outer->addWidget(groupBox_3, 2, 0);
    outer->setRowStretch(3, 1);
    outer->addWidget(m_pLabInformation, 4, 0);
    init();
    CreateConnect();
}

kvRemoteParameterSettingMaintain::~kvRemoteParameterSettingMaintain() = default;

void kvRemoteParameterSettingMaintain::init()
{
    groupBox_2->setTitle(LoadStringFromID(kTextMaintainGroup));
    m_pBtnRestore->setText(LoadStringFromID(kTextRestore));
    m_pBtnReboot->setText(LoadStringFromID(kTextReboot));
    groupBox->setTitle(LoadStringFromID(kTextUpgradeGroup));
    m_pLabUpgradeFile->setText(LoadStringFromID(kTextUpgradeFile));
    m_pBtnOpenFile->setText(QStringLiteral("..."));
    m_pLabUpgrade->setText(LoadStringFromID(kTextProgress));
    m_pBtnUpgrade->setText(LoadStringFromID(kTextUpgradeButton));
    m_pLabRestart->setText(LoadStringFromID(kTextRestarting));
    for (QPushButton *b : {m_pBtnRestore, m_pBtnReboot, m_pBtnOpenFile, m_pBtnUpgrade})
        b->setObjectName(QStringLiteral("tablebtn"));
    groupBox->hide();
    groupBox_3->hide();
    m_pLabCountdown->hide();
    m_pLabRestart->hide();
    m_http = new KvHttp(this);
    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kv::scaledMs(kProgressMs));
    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setInterval(kv::scaledMs(kCountdownMs));
}

void kvRemoteParameterSettingMaintain::CreateConnect()
{
    connect(m_pBtnRestore, &QPushButton::clicked, this, &kvRemoteParameterSettingMaintain::onRestoreClicked);
    connect(m_pBtnReboot, &QPushButton::clicked, this, &kvRemoteParameterSettingMaintain::onRebootClicked);
    connect(m_pBtnOpenFile, &QPushButton::clicked, this, &kvRemoteParameterSettingMaintain::onOpenFileClicked);
    connect(m_pBtnUpgrade, &QPushButton::clicked, this, &kvRemoteParameterSettingMaintain::onUpgradeClicked);
    connect(m_http, &KvHttp::httpRespSig, this, &kvRemoteParameterSettingMaintain::httpRespSlot);
    connect(m_progressTimer, &QTimer::timeout, this, &kvRemoteParameterSettingMaintain::progressTick);
    connect(m_countdownTimer, &QTimer::timeout, this, &kvRemoteParameterSettingMaintain::countdownTick);
}

void kvRemoteParameterSettingMaintain::setCurDevice(DeviceIteminfo *device)
{
    if (device)
        m_device = device;
}

bool kvRemoteParameterSettingMaintain::confirm()
{
    auto *content = new kvVerifyPassWord(nullptr, 0);
    if (m_device && !m_device->m_password.isEmpty())
        content->setPassword(m_device->m_password);
    QPointer<kvVerifyPassWord> guard(content);
    Dialog_Base frame(content, LoadStringFromID(kTextPasswordTitle), this, true, 0);
    frame.setMaxOrMinEnable(true);
    if (confirmRunner())
        return confirmRunner()(content) && guard && guard->m_bAccepted;
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
    return guard && guard->m_bAccepted;
}

void kvRemoteParameterSettingMaintain::onRestoreClicked()
{
    if (confirm())
        emit restoreSig();
}

void kvRemoteParameterSettingMaintain::onRebootClicked()
{
    if (confirm())
        emit rebootSig();
}

void kvRemoteParameterSettingMaintain::onOpenFileClicked()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::FileMode(kFileModeExisting);
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.showDialog();
    const QString path = dialog.m_fileList.value(0);
    if (path.isEmpty()) {
        maintainFailure(kTextNoFile);
        return;
    }
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).absolutePath();
    m_pLinePath->setText(path);
    readUpgradeFile(path);
}

void kvRemoteParameterSettingMaintain::readUpgradeFile(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    m_size = 0;
    m_contents.clear();
    QFile file(path);
    ++m_reads;
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    QByteArray contents;
    contents.reserve(int(size));
    while (contents.size() < size) {
        const QByteArray piece = file.read(qMin<qint64>(kReadPieceBytes, size - contents.size()));
        if (piece.isEmpty())
            break;
        contents += piece;
    }
    // A file that could not be read whole is not held: a part of a firmware is no firmware.
    if (contents.size() != size)
        return;
    m_size = size;
    m_contents = contents;
}

void kvRemoteParameterSettingMaintain::onUpgradeClicked()
{
    // Nothing readable chosen: no question, nothing will be posted.
    if (m_pLinePath->text().isEmpty() || m_contents.isEmpty()) {
        maintainFailure(kTextNoFile);
        return;
    }
    if (confirm())
        emit upgradeSig();
}

void kvRemoteParameterSettingMaintain::sendHttp(const QString &url)
{
    if (!m_http || !m_device)
        return;
    if (m_contents.isEmpty()) {
        maintainFailure(kTextNoFile);
        return;
    }
    m_progressTimer->start();
    m_http->setUser(m_device->m_user, m_device->m_password);
    m_http->setDeviceHost(m_device->m_address);
    m_pLabInformation->setText(LoadStringFromID(kTextUploading));
    // A refused address reports 0 at once (status 1667), so the status is set before.
    m_http->postAPI(QNetworkRequest(), url, m_contents, 0);
}

void kvRemoteParameterSettingMaintain::progressTick()
{
    if (m_progress < kProgressDone) {
        m_pPgBar->setValue(m_progress);
        ++m_progress;
    } else {
        m_progress = 1;
    }
}

void kvRemoteParameterSettingMaintain::httpRespSlot(int result)
{
    m_progressTimer->stop();
    m_pPgBar->setValue(kProgressDone);
    if (result == 1) {
        m_pLabInformation->setText(LoadStringFromID(kTextUploaded));
        setCountdown();
        return;
    }
    m_pPgBar->setValue(1);
    m_pLabInformation->setText(LoadStringFromID(kTextUploadFailed));
}

void kvRemoteParameterSettingMaintain::prompt() { m_pLabInformation->setText(LoadStringFromID(kMaintainTextNotSupported)); }

void kvRemoteParameterSettingMaintain::disabled(bool disable)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnRestore), static_cast<QWidget *>(m_pBtnReboot),
                       static_cast<QWidget *>(m_pBtnUpgrade), static_cast<QWidget *>(m_pBtnOpenFile),
                       static_cast<QWidget *>(m_pLinePath)})
        w->setEnabled(!disable);
    emit disablebtn(disable);
}

void kvRemoteParameterSettingMaintain::setCountdown()
{
    groupBox_3->show();
    m_pLabCountdown->show();
    m_pLabRestart->show();
    disabled(true);
    m_countdownTimer->start();
}

void kvRemoteParameterSettingMaintain::countdownTick()
{
    if (m_countdown > 0) {
        m_pLabCountdown->setText(QString::number(m_countdown));
        --m_countdown;
        return;
    }
    disabled(false);
    m_countdownTimer->stop();
    m_pPgBar->setValue(1);
    m_pLabInformation->clear();
    groupBox_3->hide();
    m_pLabCountdown->hide();
    m_pLabRestart->hide();
    m_countdown = kCountdownStart;
    if (m_device)
        m_device->ResetLoginCurDev(false, false, true);
}
