#include "Widget_Config_File.h"

#include "KvConfigPageForward.h"
#include "KvElidedPathEdit.h"
#include "KvFolderAccess.h"

#include "DeviceIteminfo.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvComboBox.h"
#include "KvDevParamWrap.h"
#include "KvLanguageTable.h"
#include "KvLocalDiskInfo.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "devBase.h"
#include "kvTreeModel.h"
#include "CXmlLanguage.h"

#include <QColor>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSettings>
#include <QSound>
#include <QToolTip>
#include <algorithm>
#include <climits>
#include <tuple>

namespace {

constexpr int kStorageDeviceLogin = 1;
// Panels lighter than this get dark labels.
constexpr int kLightPanel = 160;
constexpr const char *kDarkLabels = "QLabel{color:#1f2226;}QCheckBox{color:#1f2226;}";
constexpr int kStorageLabelMinWidth = 125;
constexpr int kLabelMinHeight = 23;
constexpr int kListMinHeight = 35;
constexpr int kListMaxWidth = 350;
// Wide enough for four digits in the default font; wider where the font
// needs it for the size of a large disk in MB (16 TB: eight digits).
constexpr int kFieldWidth = 60;
constexpr int kFieldDigits = 8;
constexpr int kFieldTextMargin = 16;
constexpr int kStorageFieldHeight = 25;
constexpr int kPngFormat = 2;
constexpr int kAviType = 1;
constexpr int kTextStorageGroup = 817;
constexpr int kTextPathGroup = 818;
constexpr int kStorageTextLanguage = 819;
constexpr int kTextRecordType = 87;
constexpr int kTextRecordSize = 820;
constexpr int kTextKeeping = 2570;
constexpr int kTextPicture = 223;
constexpr int kTextVideo = 224;
constexpr int kTextDiskAlarm = 13;
constexpr int kTextNotNumber = 97;
constexpr int kTextBelowMinimum = 314;
constexpr int kTextAboveMaximum = 4151;
constexpr int kTextOnlyMinimum = 4530;
constexpr int kTextFolderNotWritable = 4420;
constexpr int kTextTooLongForDownloads = 4646;
// Whole megabytes only, short enough to stay an int.
const char *const kThresholdDigits = "[0-9]{0,9}";

struct ListEntry {
    const char *text;
    int textId;
    int data;
};
const ListEntry kKeeping[] = {{"", 2183, 0}, {"", 998, 7}, {"", 1000, 30}, {"", 1001, 90}, {"", 1002, 180},
                              {"", 1003, 365}};

const char *const kSoundKeys[Widget_Config_File::kSoundRows] = {
    "sound/alarminput",   "sound/videoexception",  "sound/motiondetection", "sound/persondetection",
    "sound/pirexception", "sound/offlineexception", "sound/pidexception",   "sound/lcdexception",
    "sound/sodexception", "sound/pdexception",     "sound/fdexception",     "sound/ccexception",
    "sound/sdexception",  "sound/cdexception",     "sound/qdexception",     "sound/lpdexception",
    "sound/rsdexception", "sound/pvdexception",    "sound/adexception",     "sound/sensorexception",
    "sound/firedetectexception", "sound/measureexception", "sound/vtrexception", "sound/intrusion",
    "sound/regionentrance", "sound/regionexiting"};
const int kSoundTexts[Widget_Config_File::kSoundRows] = {821,  822,  823,  1314, 187,  1720, 183,  119,  247,
                                                         176,  83,   33,   254,  2022, 2023, 2024, 2025, 2026,
                                                         2027, 230,  2675, 2678, 2654, 2630, 2631, 2632};
constexpr int kBasicRows = 6;
constexpr int kTextBasicGroup = 9;
constexpr int kTextDetectionGroup = 110;
constexpr int kDetectionLabelMinWidth = 210;
constexpr int kDetectionListMaxWidth = 320;
constexpr int kTestButtonWidth = 30;
constexpr int kTestButtonHeight = 35;
constexpr int kTestIconSize = 18;
constexpr int kDetectionAreaMinWidth = 500;
constexpr int kChooserMinChars = 12;

using Kind = Widget_Config_File::SoundKind;

std::function<void(const QString &)> &soundPlayer()
{
    static std::function<void(const QString &)> player;
    return player;
}

KvAppSettings *settings() { return Model_ServiceLocator::getSettings(); }

std::function<const KvDevParamWrap *()> &loginDeviceSource()
{
    static std::function<const KvDevParamWrap *()> source;
    return source;
}

const KvDevParamWrap *loginDevice()
{
    if (loginDeviceSource())
        return loginDeviceSource()();
    const DeviceIteminfo *device = Model_ServiceLocator::getDevForDevLogin();
    return device ? device->m_paramWrap : nullptr;
}

bool directLogin() { return Model_ServiceLocator::kv_nLoginType == kStorageDeviceLogin; }

QString folderOf(const QString &path) { return QFileInfo(path).absolutePath(); }

void selectData(QComboBox *list, int data) { list->setCurrentIndex(list->findData(data)); }

void putFirst(KvFileComboBox *chooser, const QString &path)
{
    chooser->insertItem(0, path);
    chooser->setCurrentIndex(0);
    chooser->setToolTip(path);
}

} // namespace

Widget_Config_File::Widget_Config_File(QWidget *parent) : QWidget(parent)
{
    buildForm();
    InitWindows();
    CreateConnection();
}

const QStringList &Widget_Config_File::miradPersonOnlyModels()
{
    static const QStringList models{QStringLiteral("MR-PD01"), QStringLiteral("MR-PD02"),
                                    QStringLiteral("MR-PD03W"), QStringLiteral("MR-PD04W")};
    return models;
}

QString Widget_Config_File::miradAlarmInputModel() { return QStringLiteral("MR-AI01"); }

QString Widget_Config_File::soundKey(int row)
{
    return row >= 0 && row < kSoundRows ? QLatin1String(kSoundKeys[row]) : QString();
}

void Widget_Config_File::setLoginDeviceSource(std::function<const KvDevParamWrap *()> source)
{
    loginDeviceSource() = std::move(source);
}

void Widget_Config_File::setSoundPlayer(std::function<void(const QString &)> player)
{
    soundPlayer() = std::move(player);
}

void Widget_Config_File::buildForm()
{
    setObjectName(QStringLiteral("Widget_Config_File"));
    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);

    groupBox = new QGroupBox(LoadStringFromID(kTextStorageGroup), this);
    auto *storage = new QGridLayout(groupBox);
    auto label = [&](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setMinimumSize(kStorageLabelMinWidth, kLabelMinHeight);
        return l;
    };
    auto list = [&](QWidget *parent) {
        auto *c = new KvXPComboBox(parent);
        c->setMinimumHeight(kListMinHeight);
        c->setMaximumWidth(kListMaxWidth);
        return c;
    };
    LanguageLab = label(LoadStringFromID(kStorageTextLanguage), groupBox);
    languagecomboBox = list(groupBox);
    RecordTypeLab = label(LoadStringFromID(kTextRecordType), groupBox);
    RecordTypeCombox = list(groupBox);
    CaptureTypeLab = label(QStringLiteral("Capture Type"), groupBox);
    CaptureTypeComboBox = new QComboBox(groupBox);
    RecordSizeCombox = list(groupBox);
    RecordStorage_ = label(LoadStringFromID(kTextKeeping), groupBox);
    RecordStorageCombox = list(groupBox);
    storage->addWidget(LanguageLab, 0, 0);
    storage->addWidget(languagecomboBox, 0, 1);
    storage->addWidget(RecordTypeLab, 1, 0);
    storage->addWidget(RecordTypeCombox, 1, 1);
    storage->addWidget(CaptureTypeLab, 2, 0);
    storage->addWidget(CaptureTypeComboBox, 2, 1);
    storage->addWidget(label(LoadStringFromID(kTextRecordSize), groupBox), 3, 0);
    storage->addWidget(RecordSizeCombox, 3, 1);
    storage->addWidget(RecordStorage_, 4, 0);
    storage->addWidget(RecordStorageCombox, 4, 1);
    storage->setColumnStretch(1, 1);
    m_DiskFrame = new QFrame(groupBox);
    m_DiskFrame->setFrameShape(QFrame::StyledPanel);
    storage->addWidget(m_DiskFrame, 5, 0, 1, 2);

    groupBox_filePath = new QGroupBox(LoadStringFromID(kTextPathGroup), this);
    auto *paths = new QGridLayout(groupBox_filePath);
    configfilepictureBox = new KvFileComboBox(groupBox_filePath);
    configfilevideoBox = new KvFileComboBox(groupBox_filePath);
    for (KvFileComboBox *c : {configfilepictureBox, configfilevideoBox}) {
        KvElidedPathEdit::install(c);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(kChooserMinChars);
        c->setMinimumHeight(kListMinHeight);
        c->setMaximumWidth(kListMaxWidth);
    }
    paths->addWidget(label(LoadStringFromID(kTextPicture), groupBox_filePath), 0, 0);
    paths->addWidget(configfilepictureBox, 0, 1);
    paths->addWidget(label(LoadStringFromID(kTextVideo), groupBox_filePath), 1, 0);
    paths->addWidget(configfilevideoBox, 1, 1);
    auto *diskRow = new QHBoxLayout;
    diskRow->setContentsMargins(0, 6, 0, 0);
    m_DiskFreecheckBox = new QCheckBox(LoadStringFromID(kTextDiskAlarm), groupBox_filePath);
    m_DiskFreecheckBox->setMaximumHeight(kStorageFieldHeight);
    lineEdit = new QLineEdit(QStringLiteral("500"), groupBox_filePath);
    lineEdit->setFixedSize(std::max(kFieldWidth, lineEdit->fontMetrics().horizontalAdvance(QString(kFieldDigits, QLatin1Char('9')))
                                                     + kFieldTextMargin),
                           kStorageFieldHeight);
    lineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kThresholdDigits)), lineEdit));
    diskRow->addWidget(m_DiskFreecheckBox);
    diskRow->addWidget(lineEdit);
    diskRow->addWidget(new QLabel(tr("MB"), groupBox_filePath));
    diskRow->addStretch();
    paths->addLayout(diskRow, 2, 0, 1, 2);
    paths->setColumnStretch(1, 1);

    groupBox_alarmsound = new QGroupBox(LoadStringFromID(kTextBasicGroup), this);
    groupBox_2 = new QGroupBox(LoadStringFromID(kTextDetectionGroup), this);
    buildSoundRows();

    outer->addWidget(groupBox, 0, 0);
    outer->addWidget(groupBox_filePath, 1, 0);
    outer->addWidget(groupBox_alarmsound, 2, 0);
    outer->addItem(new QSpacerItem(20, 25, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    outer->addWidget(groupBox_2, 0, 1, 4, 1);
}

void Widget_Config_File::buildSoundRows()
{
    // Each group scrolls its rows where the window is too low for them all
    // (a 1280 x 800 screen); the content widgets carry the edition colours.
    scrollAreaWidgetContents_3 = new QWidget;
    scrollAreaWidgetContents_2 = new QWidget;
    for (auto group : {std::make_tuple(groupBox_alarmsound, scrollAreaWidgetContents_3, "scrollArea_3"),
                       std::make_tuple(groupBox_2, scrollAreaWidgetContents_2, "scrollArea_2")}) {
        auto *l = new QVBoxLayout(std::get<0>(group));
        l->setContentsMargins(2, 2, 2, 2);
        auto *area = new QScrollArea(std::get<0>(group));
        area->setObjectName(QLatin1String(std::get<2>(group)));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setWidget(std::get<1>(group));
        l->addWidget(area);
        if (std::get<1>(group) == scrollAreaWidgetContents_2)
            area->setMinimumWidth(kDetectionAreaMinWidth);
    }
    auto *basic = new QGridLayout(scrollAreaWidgetContents_3);
    auto *detection = new QGridLayout(scrollAreaWidgetContents_2);
    const QIcon icon(ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/Config_volume")));
    m_sounds.resize(kSoundRows);
    for (int row = 0; row < kSoundRows; ++row) {
        const bool isBasic = row < kBasicRows;
        QWidget *parent = isBasic ? scrollAreaWidgetContents_3 : scrollAreaWidgetContents_2;
        QGridLayout *grid = isBasic ? basic : detection;
        const int gridRow = isBasic ? row : row - kBasicRows;
        SoundRow &r = m_sounds[row];
        r.label = new QLabel(LoadStringFromID(kSoundTexts[row]), parent);
        r.chooser = new KvFileComboBox(parent);
        KvElidedPathEdit::install(r.chooser);
        r.test = new QPushButton(parent);
        // Long paths must not push the labels out of sight.
        r.chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        r.chooser->setMinimumContentsLength(kChooserMinChars);
        r.label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        if (isBasic) {
            r.label->setMinimumSize(kStorageLabelMinWidth, kLabelMinHeight);
            r.chooser->setMinimumHeight(kListMinHeight);
            r.chooser->setMaximumWidth(kListMaxWidth);
        } else {
            r.label->setMinimumWidth(kDetectionLabelMinWidth);
            r.chooser->setMaximumWidth(kDetectionListMaxWidth);
        }
        r.test->setFixedSize(kTestButtonWidth, kTestButtonHeight);
        r.test->setIcon(icon);
        r.test->setIconSize(QSize(kTestIconSize, kTestIconSize));
        r.test->setObjectName(QStringLiteral("tablebtn"));
        grid->addWidget(r.label, gridRow, 0);
        grid->addWidget(r.chooser, gridRow, 1);
        grid->addWidget(r.test, gridRow, 2);
        grid->addItem(new QSpacerItem(4, 4), gridRow, 3);
    }
    basic->setColumnStretch(1, 1);
    detection->setColumnStretch(1, 1);
    detection->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding),
                       kSoundRows - kBasicRows, 0, 1, 4);
}

void Widget_Config_File::InitWindows()
{
    KvAppSettings *s = settings();
    const bool direct = directLogin();

    // Always hidden: the snapshot format, person detection and sensor rows.
    CaptureTypeLab->setVisible(false);
    CaptureTypeComboBox->setVisible(false);

    if (!s->isMirad) {
        RecordTypeCombox->addItem(QStringLiteral("rf"), 0);
        RecordTypeCombox->addItem(QStringLiteral("mp4"), 2);
    } else if (direct) {
        const KvDevParamWrap *wrap = loginDevice();
        const bool reduced =
            wrap && (wrap->isWirelessDev() || miradPersonOnlyModels().contains(wrap->m_DeviceNameType));
        RecordTypeCombox->addItem(QStringLiteral("LF"), 0);
        if (!reduced)
            RecordTypeCombox->addItem(QStringLiteral("AVI"), 1);
        RecordTypeCombox->addItem(QStringLiteral("mp4"), 2);
        groupBox_2->setVisible(false);
    }

    CaptureTypeComboBox->addItem(QStringLiteral("JPG"), 0);
    CaptureTypeComboBox->addItem(QStringLiteral("BMP"), 1);
    CaptureTypeComboBox->addItem(QStringLiteral("PNG"), 2);
    const int capture = CaptureTypeComboBox->findData(s->file_CaptureType.value());
    CaptureTypeComboBox->setCurrentIndex(capture >= 0 ? capture : kPngFormat);
    if (!direct)
        KvAppSettingItemBase::settings()->setValue(s->file_CaptureType.key, kPngFormat);

    selectData(RecordTypeCombox, s->file_RecordType.value());
    if (direct) {
        RecordStorage_->setVisible(false);
        RecordStorageCombox->setVisible(false);
    }
    fillSizeList(s->file_RecordType.value());
    selectData(RecordSizeCombox, s->file_MaxSize.value());
    for (const ListEntry &e : kKeeping)
        RecordStorageCombox->addItem(LoadStringFromID(e.textId), e.data);
    selectData(RecordStorageCombox, s->file_VideoStorageTime.value());

    configfilevideoBox->addItem(s->getRecordPath());
    configfilepictureBox->addItem(s->getCapturePath());
    foldersSaved();
    doComboBoxTextChanged();
    for (KvFileComboBox *c : {configfilevideoBox, configfilepictureBox}) {
        c->setFileMode(QFileDialog::Directory);
        c->setFileOption(QFileDialog::ShowDirsOnly);
        c->setCurrentDir(c->currentText());
    }

    m_DiskFreecheckBox->setChecked(s->file_IsSetDiskFree.value());
    lineEdit->setText(QString::number(s->file_DiskFree.value()));
    m_diskFreeKept = std::max(s->file_DiskFree.value(), int(kDiskFreeMinimum));
    lineEdit->setEnabled(m_DiskFreecheckBox->isChecked());

    for (int row = 0; row < kSoundRows; ++row) {
        KvFileComboBox *chooser = m_sounds[row].chooser;
        chooser->setFileMode(QFileDialog::ExistingFile);
        chooser->setNameFilter(tr("Audio File(*.wav)"));
        const auto *item = static_cast<KvAppSettingItem<QString> *>(s->item(soundKey(row)));
        QString path = item ? item->value() : QString();
        if (path.isEmpty() && item)
            path = item->defaultValue();
        chooser->addItem(path);
        chooser->setToolTip(path);
        chooser->setCurrentDir(folderOf(path));
    }

    LanguageLab->setVisible(false);
    languagecomboBox->setVisible(false);
    if (direct) {
        m_DiskFrame->setVisible(false);
        LanguageLab->setVisible(true);
        languagecomboBox->setVisible(true);
    }
    kvlocalconfig::fillLanguageList(languagecomboBox, s->function_customize_LanguageMask.value(),
                                    s->function_customize_LanguageCurrent.value());
    applyColours();
    applyRowRules();
}

void Widget_Config_File::applyRowRules()
{
    const KvAppSettings *s = settings();
    setSoundRowShown(Kind::Person, false);
    setSoundRowShown(Kind::Sensor, false);
    if (!s->isMirad) {
        if (s->isDenvar)
            for (int row : {int(Kind::Pir), int(Kind::Pid), int(Kind::Lcd), int(Kind::Sod), int(Kind::Pd),
                            int(Kind::Fd), int(Kind::Cc), int(Kind::SoundAlarm), int(Kind::Cd), int(Kind::Qd),
                            int(Kind::Lpd), int(Kind::Rsd)})
                setSoundRowShown(row, false);
    } else if (directLogin()) {
        const KvDevParamWrap *wrap = loginDevice();
        const QString model = wrap ? wrap->m_DeviceNameType : QString();
        if (wrap && (wrap->isIPCDevice() || wrap->isWirelessDev()))
            setSoundRowShown(Kind::VideoException, false);
        if (miradPersonOnlyModels().contains(model)) {
            for (int row : {int(Kind::Pir), int(Kind::AlarmInput), int(Kind::VideoException)})
                setSoundRowShown(row, false);
            setSoundRowShown(Kind::Person, true);
        } else if (model == miradAlarmInputModel()) {
            setSoundRowShown(Kind::Pir, true);
            setSoundRowShown(Kind::AlarmInput, true);
        } else {
            setSoundRowShown(Kind::Pir, false);
            setSoundRowShown(Kind::AlarmInput, false);
        }
        groupBox_2->setVisible(false);
    }
    if (s->isTolva) {
        for (int row : {int(Kind::AlarmInput), int(Kind::VideoException), int(Kind::SoundAlarm), int(Kind::Cd),
                        int(Kind::Qd), int(Kind::Lpd), int(Kind::Rsd), int(Kind::Ad), int(Kind::FireDetect),
                        int(Kind::Measure), int(Kind::Vt), int(Kind::Intrusion), int(Kind::RegionEntrance),
                        int(Kind::RegionExiting)})
            setSoundRowShown(row, false);
        setSoundRowShown(Kind::Person, true);
        setSoundRowShown(Kind::Sensor, true);
    }
}

void Widget_Config_File::applyColours()
{
    const KvAppSettings *s = settings();
    struct EditionColour {
        bool on;
        const char *sheet;
        QColor background; // the colour the sheet names
    };
    const EditionColour colours[] = {
        {s->isGarrow, ".QWidget{background-color:#494949;}", QColor(0x49, 0x49, 0x49)},
        {s->isKestrin, ".QWidget{background-color:#424242;}", QColor(0x42, 0x42, 0x42)},
        {s->isDostrel, ".QWidget{background-color:#818284;}", QColor(0x81, 0x82, 0x84)},
        {s->isKemro, ".QWidget{background-color:rgb(230,231,231);}", QColor(230, 231, 231)},
        {s->isWyndle, ".QWidget{background-color:#EAEAEA;}", QColor(0xEA, 0xEA, 0xEA)},
        {s->isHestal, ".QWidget{background-color:#b9b9b9;}", QColor(0xb9, 0xb9, 0xb9)},
        {s->isVarnel, ".QWidget{background-color:#d3e5da;}", QColor(0xd3, 0xe5, 0xda)},
        {s->isPellum, ".QWidget{background-color:#ddd0e7;}", QColor(0xdd, 0xd0, 0xe7)},
        {s->isRastov, ".QWidget{background-color:#f2e1cf;}", QColor(0xf2, 0xe1, 0xcf)},
        {s->isQuisk, ".QWidget{background-color:#dfdfdf;}", QColor(0xdf, 0xdf, 0xdf)},
        {true, ".QWidget{background-color:#d6e2ec;}", QColor(0xd6, 0xe2, 0xec)},
    };
    for (const EditionColour &c : colours) {
        if (!c.on)
            continue;
        // The theme's labels are light; on a light panel they take the
        // theme's dark field colour so that they stay readable.
        QString sheet = QLatin1String(c.sheet);
        if (c.background.lightness() > kLightPanel)
            sheet += QLatin1String(kDarkLabels);
        scrollAreaWidgetContents_2->setStyleSheet(sheet);
        scrollAreaWidgetContents_3->setStyleSheet(sheet);
        break;
    }
    if (s->isGarrow)
        setStyleSheet(QStringLiteral("QLabel {color:#ffffff;}QCheckBox {color:#ffffff;}QGroupBox::title {color:#ffffff;}"));
}

void Widget_Config_File::setSoundRowShown(int row, bool shown)
{
    SoundRow &r = m_sounds[row];
    r.label->setVisible(shown);
    r.chooser->setVisible(shown);
    r.test->setVisible(shown);
}

bool Widget_Config_File::isSoundRowShown(int row) const
{
    const SoundRow &r = m_sounds.at(row);
    const QWidget *group = row < kBasicRows ? groupBox_alarmsound : groupBox_2;
    return !r.chooser->isHidden() && !group->isHidden();
}

void Widget_Config_File::CreateConnection()
{
    using Play = void (Widget_Config_File::*)();
    const Play play[kSoundRows] = {
        &Widget_Config_File::playalarmsound,  &Widget_Config_File::playvideosound,
        &Widget_Config_File::playmotionsound, &Widget_Config_File::playpersonsound,
        &Widget_Config_File::playpirsound,    &Widget_Config_File::playofflinesound,
        &Widget_Config_File::playpidsound,    &Widget_Config_File::playlcdsound,
        &Widget_Config_File::playsodsound,    &Widget_Config_File::playpdsound,
        &Widget_Config_File::playfdsound,     &Widget_Config_File::playccsound,
        &Widget_Config_File::playsoundsound,  &Widget_Config_File::playcdsound,
        &Widget_Config_File::playqdsound,     &Widget_Config_File::playlpdsound,
        &Widget_Config_File::playrsdsound,    &Widget_Config_File::playpvdsound,
        &Widget_Config_File::playadsound,     &Widget_Config_File::playsensorsound,
        &Widget_Config_File::playfiredetectsound, &Widget_Config_File::playmeasuresound,
        &Widget_Config_File::playvtsound,     &Widget_Config_File::playintrusion,
        &Widget_Config_File::playentrance,    &Widget_Config_File::playexiting};
    for (int row = 0; row < kSoundRows; ++row)
        connect(m_sounds[row].test, &QPushButton::clicked, this, play[row]);
    connect(configfilevideoBox, &KvFileComboBox::currentTextChanged, this, &Widget_Config_File::doComboBoxTextChanged);
    connect(configfilepictureBox, &KvFileComboBox::currentTextChanged, this,
            &Widget_Config_File::doComboBoxTextChanged);
    connect(lineEdit, &QLineEdit::textEdited, this, &Widget_Config_File::dotextEditedResponse);
    // The value a refused Save puts back is one the page set or the operator
    // left the field with, never a step of typing (1200 on the way to 120).
    const auto keep = [this] {
        bool ok = false;
        const int value = lineEdit->text().toInt(&ok, 10);
        if (ok && value >= kDiskFreeMinimum && value <= diskFreeMaximum())
            m_diskFreeKept = value;
    };
    connect(lineEdit, &QLineEdit::textChanged, this, [this, keep] {
        if (!lineEdit->isModified())
            keep();
    });
    connect(lineEdit, &QLineEdit::editingFinished, this, keep);
    // A key the field does not take (a sign, a letter) is said at once.
    connect(lineEdit, &QLineEdit::inputRejected, this, [this] {
        lineEdit->setFocus();
        showThresholdTip(kTextNotNumber);
    });
    connect(m_DiskFreecheckBox, &QCheckBox::stateChanged, this, &Widget_Config_File::StateChangeRes);
    connect(languagecomboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { Languageboxtip(languagecomboBox->itemText(index)); });
    connect(RecordTypeCombox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_Config_File::RecordTypeChange);
    for (KvFileComboBox *c : {configfilevideoBox, configfilepictureBox}) {
        connect(c, &KvFileComboBox::currentTextChanged, this, &Widget_Config_File::AlarmToolTip);
        // After the tool tips above: a refusal's tip is the one that stays.
        connect(c, &KvFileComboBox::currentTextChanged, this, [this, c] { checkPickedFolder(c); });
    }
    for (int row = 0; row < kSoundRows; ++row) {
        connect(m_sounds[row].chooser, &KvFileComboBox::currentTextChanged, this, &Widget_Config_File::AlarmToolTip);
    }
}

QString Widget_Config_File::videoPath() const { return configfilevideoBox->currentText(); }
QString Widget_Config_File::picturePath() const { return configfilepictureBox->currentText(); }
int Widget_Config_File::RecordType() const { return RecordTypeCombox->currentData().toInt(); }
int Widget_Config_File::RecordSize() const { return RecordSizeCombox->currentData().toInt(); }
int Widget_Config_File::CaptureType() const { return CaptureTypeComboBox->currentData().toInt(); }
int Widget_Config_File::RecordStorage() const { return RecordStorageCombox->currentData().toInt(); }
int Widget_Config_File::diskFreeAlarm() const { return lineEdit->text().toInt(nullptr, 10); }
bool Widget_Config_File::isSetDiskFreeAlarm() const { return m_DiskFreecheckBox->isChecked(); }
QString Widget_Config_File::soundPath(int row) const { return m_sounds.at(row).chooser->currentText(); }

uint Widget_Config_File::language(QString &code) const
{
    const uint bit = languagecomboBox->currentData().toUInt();
    code = kvlocalconfig::languageCode(bit);
    return bit;
}

void Widget_Config_File::fillSizeList(int recordType)
{
    RecordSizeCombox->clear();
    RecordSizeCombox->addItem(QStringLiteral("1G"), 0);
    if (recordType != kAviType)
        RecordSizeCombox->addItem(QStringLiteral("2G"), 1);
}

void Widget_Config_File::RecordTypeChange(int)
{
    fillSizeList(RecordTypeCombox->currentData().toInt());
    RecordSizeCombox->setCurrentIndex(0);
}

void Widget_Config_File::doComboBoxTextChanged()
{
    configfilevideoBox->setToolTip(configfilevideoBox->currentText());
    configfilepictureBox->setToolTip(configfilepictureBox->currentText());
    m_DiskFreecheckBox->setChecked(true);
}

void Widget_Config_File::showThresholdTip(int textId) { showThresholdTip(textId ? LoadStringFromID(textId) : QString()); }

void Widget_Config_File::showThresholdTip(const QString &text)
{
    lineEdit->setToolTip(text);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(lineEdit->mapToGlobal(QPoint(0, 0)), text, lineEdit);
}

void Widget_Config_File::dotextEditedResponse(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    lineEdit->setFocus();
    if (!ok)
        showThresholdTip(kTextNotNumber);
    else if (value < kDiskFreeMinimum)
        showThresholdTip(kTextBelowMinimum);
    else if (value > diskFreeMaximum())
        showThresholdTip(aboveMaximumText());
    else
        showThresholdTip(0);
}

int Widget_Config_File::diskFreeMaximum() const
{
    // A disk smaller than the minimum leaves the minimum as the one value.
    return int(std::max(smallestFolderDiskMiB(), quint64(kDiskFreeMinimum)));
}

QString Widget_Config_File::aboveMaximumText() const
{
    if (smallestFolderDiskMiB() < quint64(kDiskFreeMinimum))
        return LoadStringFromID(kTextOnlyMinimum).arg(kDiskFreeMinimum);
    return LoadStringFromID(kTextAboveMaximum).arg(diskFreeMaximum());
}

quint64 Widget_Config_File::smallestFolderDiskMiB() const
{
    quint64 smallest = quint64(INT_MAX);
    for (const KvFileComboBox *chooser : {configfilepictureBox, configfilevideoBox}) {
        const QString folder = chooser->currentText();
        quint64 total = 0;
        quint64 free = 0;
        // A folder the client cannot write is refused at Save; its disk (/proc
        // says 0 MB) must not bound the threshold on the way there, nor the
        // disk under a kept folder that is away.
        const bool usable = isStoredFolder(chooser) ? kv::canWriteIntoKept(folder) : kv::canWriteInto(folder);
        if (!folder.isEmpty() && usable && KvLocalDiskInfo::instance()->getDiskSizeInfo(folder, total, free))
            smallest = std::min(smallest, total);
    }
    return smallest;
}

void Widget_Config_File::StateChangeRes(int state)
{
    const bool on = state != Qt::Unchecked;
    lineEdit->setEnabled(on);
    if (!on && diskFreeAlarm() < kDiskFreeMinimum)
        lineEdit->setText(QString::number(kDiskFreeMinimum));
    // Save refuses a value above the disk's size, which a disabled field
    // could no longer correct.
    else if (!on && diskFreeAlarm() > diskFreeMaximum())
        lineEdit->setText(QString::number(diskFreeMaximum()));
}

void Widget_Config_File::setDiskFreeAlarmDefault()
{
    // The field goes back to the value it held before, not to the minimum:
    // a refused Save must not turn 3000 into 500 behind the operator's back.
    kvlocalconfig::bringPageForward(lineEdit);
    lineEdit->setFocus();
    lineEdit->setText(QString::number(keptThreshold()));
    showThresholdTip(kTextBelowMinimum);
}

void Widget_Config_File::refuseDiskFreeAboveMaximum()
{
    kvlocalconfig::bringPageForward(lineEdit);
    lineEdit->setFocus();
    lineEdit->setText(QString::number(keptThreshold()));
    showThresholdTip(aboveMaximumText());
}

bool Widget_Config_File::refuseUnwritableFolder()
{
    for (KvFileComboBox *chooser : {configfilepictureBox, configfilevideoBox}) {
        if (isStoredFolder(chooser) || kv::canWriteInto(chooser->currentText()))
            continue;
        kvlocalconfig::bringPageForward(chooser);
        chooser->setFocus();
        tellUnwritable(chooser);
        return true;
    }
    return false;
}

bool Widget_Config_File::refuseTooLongRecordFolder()
{
    if (!tooLongForDownloads(configfilevideoBox))
        return false;
    kvlocalconfig::bringPageForward(configfilevideoBox);
    configfilevideoBox->setFocus();
    tellTooLongForDownloads(configfilevideoBox);
    return true;
}

bool Widget_Config_File::tooLongForDownloads(const KvFileComboBox *chooser) const
{
    if (chooser != configfilevideoBox || isStoredFolder(chooser))
        return false;
    // The names of the tree's channels make the paths; without any, the
    // shortest name still counts.
    kvTreeModel *tree = kvTreeModel::getGroupModel();
    if (!tree)
        tree = Model_ServiceLocator::getGroupModel();
    QList<kvChannelData *> channels = tree ? tree->getAllChannel(kvTreeModel::AllChannels) : QList<kvChannelData *>();
    if (channels.isEmpty())
        channels << nullptr;
    const QString folder = chooser->currentText();
    return std::any_of(channels.cbegin(), channels.cend(), [&folder](kvChannelData *channel) {
        return !devBase::downloadPathFits(FileSearch::longestDownloadPath(folder, channel, true));
    });
}

QStringList Widget_Config_File::unwritableStoredFolders() const
{
    QStringList folders;
    for (const KvFileComboBox *chooser : {configfilepictureBox, configfilevideoBox}) {
        const QString folder = chooser->currentText();
        if (isStoredFolder(chooser) && !folder.isEmpty() && !kv::canWriteIntoKept(folder) && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

void Widget_Config_File::makeChosenFolders() const
{
    for (const KvFileComboBox *chooser : {configfilepictureBox, configfilevideoBox}) {
        const QString folder = chooser->currentText();
        if (isStoredFolder(chooser) || folder.isEmpty())
            continue;
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            qWarning() << "storage: cannot make the chosen folder" << folder;
        // Whether it is a disk's mount point now goes with the setting: once
        // that disk is unmounted the folder is away, not a plain folder.
        kv::noteChosenFolder(folder);
    }
}

void Widget_Config_File::foldersSaved()
{
    m_storedPicture = configfilepictureBox->currentText();
    m_storedVideo = configfilevideoBox->currentText();
}

QString Widget_Config_File::storedFolder(const KvFileComboBox *chooser) const
{
    return chooser == configfilepictureBox ? m_storedPicture : m_storedVideo;
}

bool Widget_Config_File::isStoredFolder(const KvFileComboBox *chooser) const
{
    return chooser->currentText() == storedFolder(chooser);
}

void Widget_Config_File::checkPickedFolder(KvFileComboBox *chooser)
{
    if (!isStoredFolder(chooser) && !kv::canWriteInto(chooser->currentText()))
        tellUnwritable(chooser);
    else if (tooLongForDownloads(chooser))
        tellTooLongForDownloads(chooser);
}

void Widget_Config_File::tellUnwritable(KvFileComboBox *chooser)
{
    tellAtChooser(chooser, LoadStringFromID(kTextFolderNotWritable));
}

void Widget_Config_File::tellTooLongForDownloads(KvFileComboBox *chooser)
{
    tellAtChooser(chooser, LoadStringFromID(kTextTooLongForDownloads).arg(devBase::kDownloadPathBytes));
}

void Widget_Config_File::tellAtChooser(KvFileComboBox *chooser, const QString &text)
{
    chooser->setToolTip(text);
    QToolTip::showText(chooser->mapToGlobal(QPoint(0, 0)), text, chooser);
}

int Widget_Config_File::keptThreshold() const
{
    // A value stored before the bound, or held for a folder on a larger
    // disk, is put back as the largest one these folders allow.
    return std::min(m_diskFreeKept, diskFreeMaximum());
}

void Widget_Config_File::Languageboxtip(const QString &) { languagecomboBox->setToolTip(languagecomboBox->currentText()); }

void Widget_Config_File::AlarmToolTip()
{
    auto *chooser = qobject_cast<KvFileComboBox *>(sender());
    if (chooser)
        chooser->setToolTip(chooser->itemText(0));
}

void Widget_Config_File::setDefault()
{
    KvAppSettings *s = settings();
    const std::pair<KvFileComboBox *, QString> folders[] = {{configfilevideoBox, s->getdefaultRecordPath()},
                                                            {configfilepictureBox, s->getdefaultCapturePath()}};
    for (const auto &f : folders) {
        putFirst(f.first, f.second);
        f.first->setCurrentDir(f.second);
    }
    lineEdit->setText(QString::number(s->file_DiskFree.defaultValue()));
    m_DiskFreecheckBox->setChecked(s->file_IsSetDiskFree.defaultValue());
    selectData(RecordTypeCombox, s->file_RecordType.defaultValue());
    selectData(RecordStorageCombox, s->file_VideoStorageTime.defaultValue());
    for (int row = 0; row < kSoundRows; ++row) {
        const auto *item = static_cast<KvAppSettingItem<QString> *>(s->item(soundKey(row)));
        const QString path = item ? item->defaultValue() : QString();
        putFirst(m_sounds[row].chooser, path);
        m_sounds[row].chooser->setCurrentDir(folderOf(path));
    }
    const uint mask = s->function_customize_LanguageMask.value();
    languagecomboBox->setCurrentIndex(
        kvlocalconfig::languagePosition(mask, s->function_customize_LanguageDefault.value()));
    RecordSizeCombox->setCurrentIndex(s->file_MaxSize.defaultValue());
    CaptureTypeComboBox->setCurrentIndex(s->file_CaptureType.defaultValue());
}

void Widget_Config_File::playSound(int row)
{
    if (row < 0 || row >= kSoundRows)
        return;
    // The entry the Save writes is the one tried: playing the newest entry
    // instead would let the operator hear one file and store another.
    const QString file = m_sounds.at(row).chooser->currentText();
    if (soundPlayer()) {
        soundPlayer()(file);
        return;
    }
    if (!m_testSound) {
        m_testSound = new QSound(file, this);
        m_testSound->play();
        return;
    }
    m_testSound->stop();
    QSound::play(file);
}
