#include "kvRemoteSwitchSettingSysMain.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvFileDialog.h"
#include "Model_ServiceLocator.h"
#include "kvBaseLineEdit.h"
#include "kvSwitchPageLook.h"
#include "kvSwitchPortTables.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>
#include <initializer_list>

using namespace kvswitchports;

namespace {
constexpr int kSysFormWidth = 559;
constexpr int kSysFormHeight = 530;
constexpr int kSysProgressMs = 500;
constexpr int kSysCountdownMs = 1000;
constexpr int kSysProgressMax = 100;
constexpr int kSysReadPiece = 1024;
const QSize kSysTitleMin(140, 25);
const QSize kSysButtonMin(100, 24);
const QSize kSysCaptionMin(120, 24);
const QSize kSysPathMin(280, 35);
const QSize kSysCountdownMin(100, 100);
constexpr int kSysBarMinHeight = 24;
constexpr int kIdSysTitle = 1659;
constexpr int kIdSysReset = 358;
constexpr int kIdSysReboot = 356;
constexpr int kIdSysDownloadLog = 2003;
constexpr int kIdSysUpgradeTitle = 357;
constexpr int kIdSysUpgradeFile = 1660;
constexpr int kIdSysUpgradeProgress = 1663;
constexpr int kIdSysUpgrade = 1661;
constexpr int kIdSysWaiting = 1662;
// While the file goes up the switch is not restarting yet.
constexpr int kIdSysUpgrading = 4055;
// No file chosen, and also a chosen file with no bytes held to send (empty,
// unreadable or too large): its text says both, as the sibling pages show it.
constexpr int kIdSysNoFile = 1665;
constexpr int kIdSysRestarting = 2004;
// The progress text is also the tail of other pages' status lines (", progress"):
// standing alone as a caption it starts at its first letter, in upper case.
QString captionText(const QString &text)
{
    int start = 0;
    while (start < text.size() && !text.at(start).isLetterOrNumber())
        ++start;
    QString caption = text.mid(start);
    if (!caption.isEmpty())
        caption[0] = caption.at(0).toUpper();
    return caption;
}
} // namespace

QString kvRemoteSwitchSettingSysMain::progressBarSheet()
{
    // The dark Grey edition draws the bar dark; every other edition light.
    const KvAppSettings *s = Model_ServiceLocator::getSettings();
    if (s && s->isGrey)
        return QStringLiteral("border:1px solid #dddddd;background: #282828;");
    return QStringLiteral("border:1px solid #808080;background: #f5f7f8;");
}

qint64 kvRemoteSwitchSettingSysMain::maxUpgradeBytes()
{
    // What one byte array can hold, less its header.
    return std::numeric_limits<int>::max() - 32;
}

kvRemoteSwitchSettingSysMain::kvRemoteSwitchSettingSysMain(QWidget *parent)
    : QWidget(parent)
    , progressTimer(this)
    , countdownTimer(this)
{
    buildForm();
    Init();
    CreateConnect();
}

kvRemoteSwitchSettingSysMain::~kvRemoteSwitchSettingSysMain() = default;

void kvRemoteSwitchSettingSysMain::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingSysMain"));
    resize(kSysFormWidth, kSysFormHeight);
    setWindowTitle(QStringLiteral("Form"));
    auto *gridLayout_2 = new QGridLayout(this);
    auto *gridLayout = new QGridLayout;
    gridLayout_2->addLayout(gridLayout, 0, 0);
    gridLayout_2->addItem(new QSpacerItem(20, 101, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    auto titleRow = [this](const char *labelName, const char *lineName, int textId) {
        auto *row = new QHBoxLayout;
        auto *title = namedChild<QLabel>(this, labelName, kSysTitleMin);
        title->setText(LoadStringFromID(textId));
        row->addWidget(title);
        row->addWidget(kvswitchlook::dividerLine(this, lineName), 1);
        return row;
    };
    gridLayout->addLayout(titleRow("label", "line", kIdSysTitle), 0, 0);
    auto *buttons = new QHBoxLayout;
    auto *verticalLayout_2 = new QVBoxLayout;
    m_pBtnRestore = namedChild<QPushButton>(this, "m_pBtnRestore", kSysButtonMin);
    m_pBtnReboot = namedChild<QPushButton>(this, "m_pBtnReboot", kSysButtonMin);
    m_pBtnDownLoadLog = namedChild<QPushButton>(this, "m_pBtnDownLoadLog");
    verticalLayout_2->addWidget(m_pBtnRestore);
    verticalLayout_2->addWidget(m_pBtnReboot);
    verticalLayout_2->addWidget(m_pBtnDownLoadLog);
    buttons->addStretch(1);
    buttons->addLayout(verticalLayout_2);
    buttons->addStretch(1);
    gridLayout->addLayout(buttons, 1, 0);
    gridLayout->addLayout(titleRow("label_2", "line_2", kIdSysUpgradeTitle), 2, 0);

    auto *verticalLayout = new QVBoxLayout;
    auto *fileRow = new QHBoxLayout;
    auto *fileLabel = namedChild<QLabel>(this, "m_pLabUpgradeFile", kSysCaptionMin);
    fileLabel->setText(LoadStringFromID(kIdSysUpgradeFile));
    m_pLinePath = namedChild<kvBaseLineEdit>(this, "m_pLinePath", kSysPathMin);
    m_pLinePath->setReadOnly(true);
    m_pBtnOpenFile = namedChild<QPushButton>(this, "m_pBtnOpenFile");
    m_pBtnOpenFile->setText(QStringLiteral("..."));
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(m_pLinePath);
    fileRow->addWidget(m_pBtnOpenFile);
    auto *upgradeRow = new QHBoxLayout;
    auto *upgradeLabel = namedChild<QLabel>(this, "m_pLabUpgrade", kSysCaptionMin);
    upgradeLabel->setText(captionText(LoadStringFromID(kIdSysUpgradeProgress)));
    m_pPgBar = namedChild<QProgressBar>(this, "m_pPgBar");
    m_pPgBar->setMinimumHeight(kSysBarMinHeight);
    m_pBtnUpgrade = namedChild<QPushButton>(this, "m_pBtnUpgrade", kSysButtonMin);
    upgradeRow->addWidget(upgradeLabel);
    upgradeRow->addWidget(m_pPgBar);
    upgradeRow->addWidget(m_pBtnUpgrade);
    verticalLayout->addLayout(fileRow);
    verticalLayout->addLayout(upgradeRow);
    gridLayout->addLayout(verticalLayout, 3, 0);

    auto *statusRow = new QHBoxLayout;
    m_pLabRestart = namedChild<QLabel>(this, "m_pLabRestart");
    m_pLabCountdown = namedChild<QLabel>(this, "m_pLabCountdown", kSysCountdownMin);
    m_pLabCountdown->setStyleSheet(QStringLiteral("font-size: 50px;"));
    statusRow->addWidget(m_pLabRestart);
    statusRow->addStretch(1);
    statusRow->addWidget(m_pLabCountdown);
    statusRow->addStretch(1);
    gridLayout->addLayout(statusRow, 4, 0);
}

void kvRemoteSwitchSettingSysMain::Init()
{
    m_pBtnRestore->setText(LoadStringFromID(kIdSysReset));
    m_pBtnReboot->setText(LoadStringFromID(kIdSysReboot));
    m_pBtnDownLoadLog->setText(LoadStringFromID(kIdSysDownloadLog));
    m_pBtnUpgrade->setText(LoadStringFromID(kIdSysUpgrade));
    m_pBtnDownLoadLog->hide();
    for (QPushButton *b : {m_pBtnDownLoadLog, m_pBtnReboot, m_pBtnRestore, m_pBtnUpgrade, m_pBtnOpenFile})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pPgBar->setTextVisible(false);
    m_pPgBar->setRange(1, kSysProgressMax);
    m_pPgBar->setValue(1);
    m_pPgBar->setStyleSheet(progressBarSheet());
    progressTimer.setInterval(kv::scaledMs(kSysProgressMs));
    countdownTimer.setInterval(kv::scaledMs(kSysCountdownMs));
}

void kvRemoteSwitchSettingSysMain::CreateConnect()
{
    connect(&progressTimer, &QTimer::timeout, this, &kvRemoteSwitchSettingSysMain::progressStep);
    connect(&countdownTimer, &QTimer::timeout, this, &kvRemoteSwitchSettingSysMain::countdownStep);
    connect(m_pBtnRestore, &QPushButton::clicked, this, &kvRemoteSwitchSettingSysMain::onRestoreClicked);
    connect(m_pBtnReboot, &QPushButton::clicked, this, &kvRemoteSwitchSettingSysMain::onRebootClicked);
    connect(m_pBtnDownLoadLog, &QPushButton::clicked, this, &kvRemoteSwitchSettingSysMain::onDownLoadLogClicked);
    connect(m_pBtnOpenFile, &QPushButton::clicked, this, &kvRemoteSwitchSettingSysMain::onOpenFileClicked);
    connect(m_pBtnUpgrade, &QPushButton::clicked, this, &kvRemoteSwitchSettingSysMain::onUpgradeClicked);
}

void kvRemoteSwitchSettingSysMain::setPassword(QString password) { loginPassword = password; }

bool kvRemoteSwitchSettingSysMain::verifyPassword() { return kvswitchlook::confirmPassword(this, loginPassword); }

void kvRemoteSwitchSettingSysMain::onRestoreClicked()
{
    if (verifyPassword())
        emit UserOperatesig(kOpReset);
}

void kvRemoteSwitchSettingSysMain::onRebootClicked()
{
    if (!verifyPassword())
        return;
    setCountdown();
    countdownSeconds = kRebootWaitSeconds;
    m_pLabRestart->setText(LoadStringFromID(kIdSysWaiting));
    emit UserOperatesig(kOpReboot);
}

void kvRemoteSwitchSettingSysMain::onDownLoadLogClicked()
{
    if (verifyPassword())
        emit DownLoadLogSig();
}

void kvRemoteSwitchSettingSysMain::onOpenFileClicked()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_strFilter = QStringLiteral("*.sw");
    dialog.showDialog();
    if (dialog.m_strFile.isEmpty()) {
        kvswitchlook::notice(kIdSysNoFile, false);
        return;
    }
    const QString path = dialog.m_strFile;
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).path();
    upgradeFileName = path.split(QLatin1Char('/')).last();
    m_pLinePath->setText(path);
    readUpgradeFile(path);
}

void kvRemoteSwitchSettingSysMain::readUpgradeFile(QString path)
{
    // The same file unchanged keeps its bytes; a file replaced under the
    // same name (other size or time) is read again, or the switch would be
    // sent the old firmware that the operator has replaced.
    const QFileInfo info(path);
    if (path == upgradeFilePath && info.size() == upgradeFileSize && info.lastModified() == upgradeFileTime
        && !upgradeFileData.isEmpty())
        return;
    upgradeFilePath = path;
    upgradeFileTime = info.lastModified();
    upgradeFileSize = 0;
    upgradeFileData.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    if (size > maxUpgradeBytes()) {
        kvswitchlook::notice(kIdSysNoFile, false);
        return;
    }
    upgradeFileData.resize(int(size));
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(upgradeFileData.data() + done, qMin<qint64>(kSysReadPiece, size - done));
        if (got <= 0)
            break;
        done += got;
    }
    upgradeFileData.resize(int(done));
    upgradeFileSize = done;
}

void kvRemoteSwitchSettingSysMain::onUpgradeClicked()
{
    if (m_pLinePath->text().isEmpty() || upgradeFileData.isEmpty()) {
        kvswitchlook::notice(kIdSysNoFile, false);
        return;
    }
    if (!verifyPassword())
        return;
    disabled(true);
    progressTimer.start();
    m_pLabRestart->setText(LoadStringFromID(kIdSysUpgrading));
    emit UserOperatesig(kOpUpgrade);
}

void kvRemoteSwitchSettingSysMain::setCountdown()
{
    disabled(true);
    countdownTimer.start();
}

void kvRemoteSwitchSettingSysMain::disabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnRestore, m_pBtnReboot, m_pBtnUpgrade, m_pBtnOpenFile,
                                                       m_pLinePath, m_pBtnDownLoadLog})
        w->setEnabled(!on);
    emit disablebtn(on);
}

void kvRemoteSwitchSettingSysMain::upgradeToreboot()
{
    m_pLabRestart->setText(LoadStringFromID(kIdSysRestarting));
    progressTimer.stop();
    m_pPgBar->setValue(kSysProgressMax);
    countdownSeconds = kUpgradeWaitSeconds;
    setCountdown();
}

void kvRemoteSwitchSettingSysMain::progressStep()
{
    if (progressValue >= kSysProgressMax)
        return;
    m_pPgBar->setValue(progressValue);
    ++progressValue;
}

void kvRemoteSwitchSettingSysMain::countdownStep()
{
    if (countdownSeconds > 0) {
        m_pLabCountdown->setText(QString::number(countdownSeconds));
        --countdownSeconds;
        return;
    }
    stopSwUpgrade();
    emit loginDevice();
}

void kvRemoteSwitchSettingSysMain::stopSwUpgrade()
{
    progressTimer.stop();
    disabled(false);
    countdownTimer.stop();
    m_pPgBar->setValue(1);
    progressValue = 1;
    m_pLabCountdown->clear();
    m_pLabRestart->clear();
    countdownSeconds = kUpgradeWaitSeconds;
}

void kvRemoteSwitchSettingSysMain::showStatus(QString text) { m_pLabRestart->setText(text); }
