#include "Widget_Config_General.h"

#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvLanguageTable.h"
#include "KvUser.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "CXmlLanguage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

constexpr int kLabelMinWidth = 245;
constexpr int kStreamLabelMinWidth = 155;
constexpr int kListWidth = 165;
constexpr int kListHeight = 35;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonMinHeight = 35;
constexpr int kBoxWidth = 322;
constexpr int kBoxHeight = 20;
constexpr int kGpuMax = 256;
constexpr int kDateFormats = 6;
constexpr int kAccountLogin = 0;

constexpr int kTextLanguage = 819;
constexpr int kTextLogKeeping = 824;
constexpr int kTextDateFormat = 3222;
constexpr int kTextSideBar = 2946;
constexpr int kTextDatabase = 2722;
constexpr int kTextExport = 1156;
constexpr int kTextImport = 758;
constexpr int kTextLiveStream = 825;
constexpr int kTextMainStream = 130;
constexpr int kTextSubStream = 272;
constexpr int kTextGpuNumber = 2198;
constexpr int kTextThreshold = 3126;
const int kLogKeepingTexts[] = {158, 101, 157};

struct SideBarEntry {
    int textId; // 0: the literal text
    const char *text;
    int seconds;
};
const SideBarEntry kSideBar[] = {{995, "", -1},        {2183, "", 0},        {0, "10s", 10},   {0, "20s", 20},
                                 {0, "50s", 50},       {0, "1min", 60},      {0, "2min", 120}, {0, "5min", 300}};
const int kCpuThresholds[] = {85, 90, 95};

std::function<bool()> &gpuProbe()
{
    static std::function<bool()> probe;
    return probe;
}

KvXPComboBox *makeList(QWidget *parent)
{
    auto *list = new KvXPComboBox(parent);
    list->setFixedSize(kListWidth, kListHeight);
    return list;
}

QLabel *makeLabel(int textId, QWidget *parent, int minWidth = kLabelMinWidth)
{
    auto *label = new QLabel(LoadStringFromID(textId), parent);
    label->setMinimumWidth(minWidth);
    return label;
}

bool accountLogin()
{
    return Model_ServiceLocator::kv_nLoginType == kAccountLogin;
}

} // namespace

Widget_Config_General::Widget_Config_General(QWidget *parent) : QWidget(parent)
{
    buildForm();
    init();
    InitText();
    initCloudShare();
}

void Widget_Config_General::setGpuDecodeProbe(std::function<bool()> probe)
{
    gpuProbe() = std::move(probe);
}

bool Widget_Config_General::gpuDecodeSupported()
{
    return gpuProbe() && gpuProbe()();
}

QString Widget_Config_General::InitLanguage(int bitIndex)
{
    return LoadStringFromID(kvlocalconfig::languageNameId(bitIndex));
}

void Widget_Config_General::buildForm()
{
    setObjectName(QStringLiteral("Widget_Config_General"));
    auto *grid = new QGridLayout(this);
    int row = 0;
    auto addRow = [&](QWidget *label, QWidget *control) {
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1, Qt::AlignLeft);
        ++row;
    };

    languagecomboBox = makeList(this);
    addRow(makeLabel(kTextLanguage, this), languagecomboBox);
    m_pLabLogKTime = makeLabel(kTextLogKeeping, this);
    logKTimecomboBox = makeList(this);
    addRow(m_pLabLogKTime, logKTimecomboBox);
    m_ComboBoxDateFormat = makeList(this);
    addRow(makeLabel(kTextDateFormat, this), m_ComboBoxDateFormat);

    m_pSideBar = new QWidget(this);
    auto *sideLayout = new QHBoxLayout(m_pSideBar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_pComBoxSideBar = makeList(m_pSideBar);
    sideLayout->addWidget(makeLabel(kTextSideBar, m_pSideBar));
    sideLayout->addWidget(m_pComBoxSideBar);
    sideLayout->addStretch();
    grid->addWidget(m_pSideBar, row++, 0, 1, 2);

    auto *dbButtons = new QWidget(this);
    auto *dbLayout = new QHBoxLayout(dbButtons);
    dbLayout->setContentsMargins(0, 0, 0, 0);
    m_pBtnExportDB = new QPushButton(LoadStringFromID(kTextExport), dbButtons);
    m_pBtnImportDB = new QPushButton(LoadStringFromID(kTextImport), dbButtons);
    for (QPushButton *b : {m_pBtnExportDB, m_pBtnImportDB}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(kButtonMinWidth, kButtonMinHeight);
        dbLayout->addWidget(b);
    }
    dbLayout->addStretch();
    addRow(makeLabel(kTextDatabase, this), dbButtons);

    m_pLabLiveStream = makeLabel(kTextLiveStream, this, kStreamLabelMinWidth);
    auto *streams = new QWidget(this);
    auto *streamLayout = new QHBoxLayout(streams);
    streamLayout->setContentsMargins(0, 0, 0, 0);
    m_pRadioMain = new QRadioButton(LoadStringFromID(kTextMainStream), streams);
    m_pRadioSub = new QRadioButton(LoadStringFromID(kTextSubStream), streams);
    streamLayout->addWidget(m_pRadioMain);
    streamLayout->addWidget(m_pRadioSub);
    streamLayout->addStretch();
    addRow(m_pLabLiveStream, streams);

    m_pGpuRow = new QWidget(this);
    auto *gpuLayout = new QHBoxLayout(m_pGpuRow);
    gpuLayout->setContentsMargins(0, 0, 0, 0);
    spinBox_GPUNumber = new QSpinBox(m_pGpuRow);
    gpuLayout->addWidget(makeLabel(kTextGpuNumber, m_pGpuRow));
    gpuLayout->addWidget(spinBox_GPUNumber);
    gpuLayout->addWidget(new QLabel(QStringLiteral("0~256"), m_pGpuRow));
    gpuLayout->addStretch();
    grid->addWidget(m_pGpuRow, row++, 0, 1, 2);

    thresholdBox = new QCheckBox(LoadStringFromID(kTextThreshold), this);
    m_pComCPU = makeList(this);
    addRow(thresholdBox, m_pComCPU);

    auto box = [&](int textId, bool fixed) {
        auto *b = new QCheckBox(LoadStringFromID(textId), this);
        if (fixed)
            b->setFixedSize(kBoxWidth, kBoxHeight);
        grid->addWidget(b, row++, 0, 1, 2);
        return b;
    };
    rememberPwdBox = box(884, true);
    autoOpenSoundBox = box(826, false);
    ignoreHddAlarmBox = box(2297, false);
    autoLoginBox = box(827, true);
    liveViewStatusBox = box(828, true);
    autoLiveBox = box(829, true);
    autoSwitchBox = box(830, false);
    subStreamBox = box(831, false);
    syncNameBox = box(1165, false);
    autoStartBox = box(1455, false);
    showSavePathBox = box(2239, false);
    autoLoginDevBox = box(2548, false);
    m_pLineCloudFolder = new QLineEdit(this);
    m_pLineCloudFolder->setObjectName(QStringLiteral("m_pLineCloudFolder"));
    m_pLineCloudFolder->hide();
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
}

void Widget_Config_General::init()
{
    m_settings = Model_ServiceLocator::getSettings();
    KvAppSettings *s = m_settings;

    kvlocalconfig::fillLanguageList(languagecomboBox, s->function_customize_LanguageMask.value(),
                                    s->function_customize_LanguageCurrent.value());
    for (int i = 0; i < 3; ++i)
        logKTimecomboBox->addItem(LoadStringFromID(kLogKeepingTexts[i]), i);
    logKTimecomboBox->setCurrentIndex(logKTimecomboBox->findData(s->gen_logkeepingtime.value()));
    for (int i = 0; i < kDateFormats; ++i)
        m_ComboBoxDateFormat->addItem(KvDate::getDateFormat(i), i);
    m_ComboBoxDateFormat->setCurrentIndex(m_ComboBoxDateFormat->findData(s->function_customize_DateFormat.value()));
    for (const SideBarEntry &e : kSideBar)
        m_pComBoxSideBar->addItem(e.textId ? LoadStringFromID(e.textId) : QLatin1String(e.text), e.seconds);
    m_pComBoxSideBar->setCurrentIndex(m_pComBoxSideBar->findData(s->gen_sidebarautohide.value()));
    m_pSideBar->setVisible(s->isSolmek);

    const bool hestal = s->isHestal;
    m_pLabLiveStream->setVisible(hestal);
    m_pRadioMain->setVisible(hestal);
    m_pRadioSub->setVisible(hestal);
    if (hestal) {
        if (s->gen_liveDefaultStream.value() == 1)
            m_pRadioSub->setChecked(true);
        else
            m_pRadioMain->setChecked(true);
    }

    KvUser *user = Model_ServiceLocator::getCurUser();
    const bool showRemember = user && s->isQuarn;
    rememberPwdBox->setVisible(showRemember);
    rememberPwdBox->setChecked(showRemember && s->Login_ShowRememberPwd.value());
    autoOpenSoundBox->setChecked(s->gen_autoopensound.value());
    autoOpenSoundBox->setVisible(false);
    ignoreHddAlarmBox->setChecked(s->gen_IgnoreAllHddAlarm.value());
    autoLoginBox->setChecked(user && user->autoLogin());
    liveViewStatusBox->setChecked(s->gen_liveviewstatus.value());
    liveViewStatusBox->setVisible(!s->isHobrane);
    autoLiveBox->setChecked(s->gen_autolive.value());
    autoLiveBox->setVisible(s->isFerrow);
    autoSwitchBox->setChecked(s->gen_autoswitch.value());
    autoSwitchBox->setVisible(s->isRuskel);
    subStreamBox->setChecked(s->gen_substream.value());
    subStreamBox->setVisible(s->isNelvar);
    syncNameBox->setChecked(s->gen_synchronize.value());
    autoStartBox->setChecked(s->gen_autostart.value());
    autoStartBox->setVisible(s->isSorvik);
    showSavePathBox->setChecked(s->gen_showsavepath.value());
    showSavePathBox->setVisible(s->isRuskel);
    autoLoginDevBox->setChecked(s->Login_FirstAutoLoginDev.value());

    if (!accountLogin()) {
        m_pLabLogKTime->setVisible(false);
        logKTimecomboBox->setVisible(false);
        autoLoginBox->setVisible(false);
        liveViewStatusBox->setVisible(false);
        autoLoginDevBox->setVisible(false);
    }

    connect(languagecomboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { Languageboxtip(languagecomboBox->itemText(index)); });
    connect(logKTimecomboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { LogKTimeboxtip(logKTimecomboBox->itemText(index)); });
    connect(m_pComBoxSideBar, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { SideBarTimeboxtip(m_pComBoxSideBar->itemText(index)); });
    connect(m_pBtnImportDB, &QPushButton::clicked, this, &Widget_Config_General::ImportLocalDB);
    connect(m_pBtnExportDB, &QPushButton::clicked, this, &Widget_Config_General::ExportLocalDB);
}

void Widget_Config_General::InitText()
{
    KvAppSettings *s = m_settings;
    for (int i = 0; i < 3; ++i)
        m_pComCPU->addItem(QStringLiteral("CPU/GPU:%1%").arg(kCpuThresholds[i]), i);
    int cpu = 0;
    for (int i = 0; i < 3; ++i)
        if (s->gen_cpuThreshold.value() == kCpuThresholds[i])
            cpu = i;
    m_pComCPU->setCurrentIndex(cpu);
    thresholdBox->setChecked(s->gen_checkcputhreshold.value());
    spinBox_GPUNumber->setRange(0, kGpuMax);
    m_pGpuRow->setVisible(false);
    if (accountLogin() && gpuDecodeSupported()) {
        spinBox_GPUNumber->setValue(s->gen_gpunumber.value());
        m_pGpuRow->setVisible(true);
    }
}

uint Widget_Config_General::language(QString &code) const
{
    const uint bit = languagecomboBox->currentData().toUInt();
    code = kvlocalconfig::languageCode(bit);
    return bit;
}

int Widget_Config_General::LogKTime() const { return logKTimecomboBox->currentData().toInt(); }
int Widget_Config_General::getDateFormat() const { return m_ComboBoxDateFormat->currentData().toInt(); }
int Widget_Config_General::sidebarAutoHideTime() const { return m_pComBoxSideBar->currentData().toInt(); }
int Widget_Config_General::liveDefaultStream() const { return m_pRadioMain->isChecked() ? 0 : 1; }
int Widget_Config_General::GpuNumSave() const { return spinBox_GPUNumber->value(); }

int Widget_Config_General::previewCpuThreshold() const
{
    const int index = m_pComCPU->currentIndex();
    return index == 2 ? kCpuThresholds[2] : index == 1 ? kCpuThresholds[1] : kCpuThresholds[0];
}

bool Widget_Config_General::cpuThreshold() const { return thresholdBox->isChecked(); }
bool Widget_Config_General::isRememberPwd() const { return rememberPwdBox->isChecked(); }
bool Widget_Config_General::enableAutoOpensound() const { return autoOpenSoundBox->isChecked(); }
bool Widget_Config_General::getIgnoreAllHddAlarm() const { return ignoreHddAlarmBox->isChecked(); }
bool Widget_Config_General::autologin() const { return autoLoginBox->isChecked(); }
bool Widget_Config_General::liveViewStatus() const { return liveViewStatusBox->isChecked(); }
bool Widget_Config_General::autoLiveStatus() const { return autoLiveBox->isChecked(); }
bool Widget_Config_General::autoSwitchStream() const { return autoSwitchBox->isChecked(); }
bool Widget_Config_General::substream() const { return subStreamBox->isChecked(); }
bool Widget_Config_General::SyncAllChnName() const { return syncNameBox->isChecked(); }
bool Widget_Config_General::autostart() const { return autoStartBox->isChecked(); }
bool Widget_Config_General::showsavePath() const { return showSavePathBox->isChecked(); }
bool Widget_Config_General::isAutoLogindev() const { return autoLoginDevBox->isChecked(); }

void Widget_Config_General::setDefault()
{
    m_settings = Model_ServiceLocator::getSettings();
    KvAppSettings *s = m_settings;
    languagecomboBox->setCurrentIndex(kvlocalconfig::languagePosition(
        s->function_customize_LanguageMask.value(), s->function_customize_LanguageDefault.value()));
    ignoreHddAlarmBox->setChecked(false);
    logKTimecomboBox->setCurrentIndex(0);
    autoOpenSoundBox->setChecked(false);
    autoLoginBox->setChecked(false);
    rememberPwdBox->setChecked(s->Login_ShowRememberPwd.defaultValue());
    m_pComBoxSideBar->setCurrentIndex(0);
    m_ComboBoxDateFormat->setCurrentIndex(
        m_ComboBoxDateFormat->findData(s->function_customize_DateFormat.defaultValue()));
    autoLoginDevBox->setChecked(!s->isWyndle);
    liveViewStatusBox->setChecked(!s->isHobrane);
    autoLiveBox->setChecked(false);
    autoSwitchBox->setChecked(true);
    m_pRadioSub->setChecked(true);
    syncNameBox->setChecked(s->gen_synchronize.defaultValue());
    const int cpuDefault = s->gen_cpuThreshold.defaultValue();
    for (int i = 0; i < 3; ++i)
        if (cpuDefault == kCpuThresholds[i])
            m_pComCPU->setCurrentIndex(i);
    thresholdBox->setChecked(s->gen_checkcputhreshold.defaultValue());
}

void Widget_Config_General::Languageboxtip(const QString &) { languagecomboBox->setToolTip(languagecomboBox->currentText()); }
void Widget_Config_General::LogKTimeboxtip(const QString &) { logKTimecomboBox->setToolTip(logKTimecomboBox->currentText()); }
void Widget_Config_General::SideBarTimeboxtip(const QString &)
{
    m_pComBoxSideBar->setToolTip(m_pComBoxSideBar->currentText());
}
