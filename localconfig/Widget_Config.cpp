#include "Widget_Config.h"

#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvEMailManager.h"
#include "KvRecordFolders.h"
#include "KvUser.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Config_Email.h"
#include "Widget_Config_File.h"
#include "Widget_Config_General.h"
#include "Widget_DialogBase.h"
#include "CXmlLanguage.h"
#include "kvAccountTableModel.h"
#include "widget_config_hotkey.h"

#include <QCoreApplication>
#include <QDebug>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDirectDeviceLogin = 1;
constexpr int kGeneralTab = 0;
constexpr int kStorageTab = 1;
constexpr int kButtonWidth = 180;
constexpr int kButtonHeight = 25;
constexpr int kBarHeight = 30;
constexpr int kInfoMinHeight = 60;
constexpr int kTextGeneral = 100;
constexpr int kTextStorage = 86;
constexpr int kTextHotkeys = 1415;
constexpr int kTextEmail = 2695;
constexpr int kTextInfo = 233;
constexpr int kTextDefault = 53;
constexpr int kTextSave = 221;
constexpr int kTextDiskBelowMinimum = 314;
constexpr int kTextRestartQuestion = 2721;
constexpr int kTextRestartTitle = 863;
constexpr int kTextSaved = 225;
constexpr int kTextDecodingChanged = 900;
constexpr int kTextStoredFolderNotWritable = 4581;
constexpr int kTextAutostartNotChanged = 4529;

void put(const QString &key, const QVariant &value) { KvAppSettingItemBase::settings()->setValue(key, value); }

} // namespace

Widget_Config::Widget_Config(QWidget *parent) : QFrame(parent)
{
    m_deviceLogin = Model_ServiceLocator::kv_nLoginType == kDirectDeviceLogin;
    buildForm();
    connect(m_save, &QPushButton::clicked, this, &Widget_Config::SaveSet);
    connect(m_default, &QPushButton::clicked, this, &Widget_Config::DefaultSet);
    connect(m_general, &Widget_Config_General::rebootVMS, this, &Widget_Config::rebootVMSSig);
}

void Widget_Config::buildForm()
{
    setObjectName(QStringLiteral("Widget_Config"));
    resize(835, 560);
    setLayoutDirection(Qt::LeftToRight);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(grid->contentsMargins().left(), 6, grid->contentsMargins().right(), 6);
    auto *column = new QVBoxLayout;
    grid->addLayout(column, 0, 0);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab{min-width:200}"));
    column->addWidget(m_tabs, 1);

    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("configframe"));
    info->setFrameShape(QFrame::StyledPanel);
    info->setFrameShadow(QFrame::Raised);
    info->setMinimumHeight(kInfoMinHeight);
    auto *infoLayout = new QVBoxLayout(info);
    // Two lines of text must fit the frame's minimum height: the default
    // margins cut the first line's descenders once the tabs took the rest.
    infoLayout->setContentsMargins(infoLayout->contentsMargins().left(), 4, infoLayout->contentsMargins().right(), 4);
    infoLayout->setSpacing(2);
    auto *label1 = new QLabel(LoadStringFromID(kTextInfo), info);
    label1->setObjectName(QStringLiteral("configlabel"));
    // Text id 0 is the empty text.
    auto *label2 = new QLabel(info);
    label2->setObjectName(QStringLiteral("configlabel_2"));
    infoLayout->addWidget(label1);
    infoLayout->addWidget(label2);
    column->addWidget(info);
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        if (s->isGarrow)
            info->setStyleSheet(QStringLiteral("QFrame {background:#d4d4d4;}"));
        else if (s->isHestal)
            info->setStyleSheet(QStringLiteral("QFrame {background:#b9b9b9;}"));
    }

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("configframe_2"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setFixedHeight(kBarHeight);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(barLayout->contentsMargins().left(), 0, barLayout->contentsMargins().right(), 0);
    barLayout->setSpacing(12);
    barLayout->addStretch();
    m_default = new QPushButton(LoadStringFromID(kTextDefault), bar);
    m_default->setFixedSize(kButtonWidth, kButtonHeight);
    m_save = new QPushButton(LoadStringFromID(kTextSave), bar);
    m_save->setMinimumSize(kButtonWidth, kButtonHeight);
    m_save->setFixedHeight(kButtonHeight);
    for (QPushButton *b : {m_default, m_save}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        barLayout->addWidget(b);
    }
    column->addWidget(bar);

    m_general = new Widget_Config_General(nullptr);
    m_file = new Widget_Config_File(nullptr);
    m_hotkey = new widget_config_hotkey(nullptr);
    m_tabs->addTab(m_general, LoadStringFromID(kTextGeneral));
    m_tabs->addTab(m_file, LoadStringFromID(kTextStorage));
    m_tabs->addTab(m_hotkey, LoadStringFromID(kTextHotkeys));
    if (m_deviceLogin) {
        m_tabs->removeTab(0);
        m_tabs->removeTab(1);
        // Out of the tab widget the two pages would have no owner.
        m_general->setParent(this);
        m_general->hide();
        m_hotkey->setParent(this);
        m_hotkey->hide();
    }
    if (KvEMailManager::isSupportEmail()) {
        m_email = new Widget_Config_Email(nullptr);
        m_tabs->addTab(m_email, LoadStringFromID(kTextEmail));
    }
}

void Widget_Config::SwitchFileWidget() { m_tabs->setCurrentWidget(m_file); }

void Widget_Config::SaveSet()
{
    KvAppSettings *s = Model_ServiceLocator::getSettings();
    // A folder the operator chose that the client cannot write stops
    // everything first: the disk limits below are measured on these
    // folders' disks. One kept from before (a removable disk that is away)
    // is saved as it was and said with the outcome.
    if (m_file->refuseUnwritableFolder() || m_file->refuseTooLongRecordFolder())
        return;
    const QStringList unwritable = m_file->unwritableStoredFolders();
    // 1. The low-disk limit stops everything below its minimum.
    if (m_file->diskFreeAlarm() < Widget_Config_File::kDiskFreeMinimum) {
        m_file->setDiskFreeAlarmDefault();
        return;
    }
    // A limit above the size of the folders' disk would have the client call
    // it full whatever it holds: it stops the save the same way.
    if (m_file->diskFreeAlarm() > m_file->diskFreeMaximum()) {
        m_file->refuseDiskFreeAboveMaximum();
        return;
    }
    // 2-3. Language and date format.
    const uint language = m_deviceLogin ? m_file->language(s->languageCode) : m_general->language(s->languageCode);
    const bool languageChanged = s->isTolva && language != s->function_customize_LanguageCurrent.value();
    put(s->function_customize_LanguageCurrent.key, language);
    put(s->function_customize_DateFormat.key, m_general->getDateFormat());

    // 4. The folders and, under an account login, the general options.
    if (m_deviceLogin) {
        put(s->file_device_video.key, m_file->videoPath());
        put(s->file_device_picture.key, m_file->picturePath());
    } else {
        put(s->gen_logkeepingtime.key, m_general->LogKTime());
        if (KvUser *user = Model_ServiceLocator::getCurUser()) {
            user->AutoLogin = m_general->autologin();
            KvUserTable table;
            if (table.modifyUserAutoLogin(*user)) {
                if (kvAccountTableModel *users = Model_ServiceLocator::getUsers())
                    users->setUserAutoLogin(*user);
            }
        }
        put(s->Login_ShowRememberPwd.key, m_general->isRememberPwd());
        put(s->gen_IgnoreAllHddAlarm.key, m_general->getIgnoreAllHddAlarm());
        put(s->gen_autoopensound.key, m_general->enableAutoOpensound());
        put(s->gen_liveviewstatus.key, m_general->liveViewStatus());
        put(s->gen_synchronize.key, m_general->SyncAllChnName());
        put(s->gen_autolive.key, m_general->autoLiveStatus());
        put(s->gen_autoswitch.key, m_general->autoSwitchStream());
        put(s->gen_substream.key, m_general->substream());
        put(s->gen_liveDefaultStream.key, m_general->liveDefaultStream());
        put(s->gen_autostart.key, m_general->autostart());
        put(s->gen_showsavepath.key, m_general->showsavePath());
        put(s->gen_checkcputhreshold.key, m_general->cpuThreshold());
        put(s->file_video.key, m_file->videoPath());
        put(s->file_picture.key, m_file->picturePath());
        put(s->Login_FirstAutoLoginDev.key, m_general->isAutoLogindev());
        put(s->gen_sidebarautohide.key, m_general->sidebarAutoHideTime());
        put(s->gen_cpuThreshold.key, m_general->previewCpuThreshold());
    }

    // 5. Storage and alarm sounds, in both modes.
    put(s->file_DiskFree.key, m_file->diskFreeAlarm());
    put(s->file_IsSetDiskFree.key, m_file->isSetDiskFreeAlarm());
    put(s->file_RecordType.key, m_file->RecordType());
    put(s->file_report.key, m_file->reportPath());
    put(s->file_MaxSize.key, m_file->RecordSize());
    put(s->file_CaptureType.key, m_file->CaptureType());
    put(s->file_VideoStorageTime.key, m_file->RecordStorage());
    for (int row = 0; row < Widget_Config_File::kSoundRows; ++row)
        put(Widget_Config_File::soundKey(row), m_file->soundPath(row));

    // 6-7. Folders to local recording; decoding under an account login.
    m_file->makeChosenFolders();
    m_file->foldersSaved();
    SetVideoPath(s);
    bool decodingChanged = false;
    if (!m_deviceLogin && Widget_Config_General::gpuDecodeSupported()) {
        const int gpu = m_general->GpuNumSave();
        if (gpu != s->gen_gpunumber.value()) {
            put(s->gen_gpunumber.key, gpu);
            decodingChanged = true;
        }
    }

    // 8-10.
    emit recordFilePathSwitchReq();
    emit triggerTimer();
    const bool hotkeysSaved = m_hotkey->SaveCurHotConfig();
    const bool emailSaved = m_email ? m_email->SaveSetting() : true;
    const bool autostartSaved = SetAutostart();

    // Every value above is in use now; the settings file takes them whole or
    // keeps what it held, and a file that did not take them is said instead
    // of "Saved": the handle keeps them and writes them at its next write
    // with room. A restart now would come up without them: none is offered.
    if (!s->sync()) {
        Msg()->setMsg(kvwritefolder::settingsHeldText(), false, 0, false, kSavedMessageMs, true);
        return;
    }
    // The autostart entry lies outside the settings file, which took the
    // settings: its failure is said in words of its own, beside the rest.
    const QString autostartFolder = QFileInfo(autostartEntryPath()).absolutePath();
    const QString autostartText =
        autostartSaved ? QString() : LoadStringFromID(kTextAutostartNotChanged).arg(kvwritefolder::shortPath(autostartFolder));

    // 11. The language of this edition takes effect at a restart offered now.
    if (languageChanged) {
        if (!autostartText.isEmpty())
            Msg()->setMsg(autostartText, false, 0, false, kSavedMessageMs, true);
        auto *box = new Widget_ConfirmBox(LoadStringFromID(kTextRestartQuestion), nullptr);
        Dialog_Base dialog(box, LoadStringFromID(kTextRestartTitle), this);
        if (kvwidgets::runDialog(&dialog) == ResultConfirmed) {
            emit rebootVMSSig();
            return;
        }
    }
    // 12.
    if (emailSaved && hotkeysSaved) {
        QString text = LoadStringFromID(kTextSaved);
        if (decodingChanged)
            text += LoadStringFromID(kTextDecodingChanged);
        // A folder that cannot be written is a warning, as a full disk is.
        QStringList folders;
        for (const QString &folder : unwritable)
            folders << kvwritefolder::shortPath(folder);
        if (!folders.isEmpty())
            text += QLatin1Char('\n') + LoadStringFromID(kTextStoredFolderNotWritable).arg(folders.join(QStringLiteral(", ")));
        if (!autostartText.isEmpty())
            text += QLatin1Char('\n') + autostartText;
        Msg()->setMsg(text, unwritable.isEmpty() && autostartSaved, 0, false, kSavedMessageMs, true);
    } else if (!autostartText.isEmpty()) {
        Msg()->setMsg(autostartText, false, 0, false, kSavedMessageMs, true);
    }
}

void Widget_Config::DefaultSet()
{
    const int index = m_tabs->currentIndex();
    if (m_deviceLogin || index == kStorageTab)
        m_file->setDefault();
    else if (index == kGeneralTab)
        m_general->setDefault();
    else if (m_email && m_tabs->currentWidget() == m_email)
        m_email->SetDefault();
    m_hotkey->setDefault();
}

void Widget_Config::SetVideoPath(const KvAppSettings *settings)
{
    if (!settings)
        return;
    QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
    KvRecordFolders *list = KvRecordFolders::instance();
    QList<KvRecordFolderEntry> folders = list->folders();
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const KvRecordFolderEntry &e) {
                                     return e.kind == KvRecordFolderEntry::kClientFolderKind;
                                 }),
                  folders.end());
    for (const QString &path : {settings->getCapturePath(), settings->getRecordPath()}) {
        KvRecordFolderEntry entry;
        entry.path = path;
        entry.kind = KvRecordFolderEntry::kClientFolderKind;
        folders.append(entry);
    }
    list->setFolders(folders);
}

QString Widget_Config::autostartExecValue(const QString &program)
{
    // Desktop entry Exec: an argument with a reserved character is quoted,
    // with ", `, $ and \ escaped inside; the value's own escaping then
    // doubles every backslash.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (QChar ch : program)
        quote = quote || reserved.contains(ch);
    if (!quote)
        return program;
    QString arg;
    for (QChar ch : program) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            arg += QLatin1Char('\\');
        arg += ch;
    }
    arg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    arg.replace(QLatin1Char('\n'), QStringLiteral("\\n")).replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return QLatin1Char('"') + arg + QLatin1Char('"');
}

QString Widget_Config::autostartEntryPath()
{
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/") + QCoreApplication::applicationName() + QStringLiteral(".desktop");
}

bool Widget_Config::SetAutostart() { return SetAutostart(m_general->autostart()); }

bool Widget_Config::SetAutostart(bool on)
{
    const QString path = autostartEntryPath();
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            qWarning() << "autostart: cannot remove" << path;
            return false;
        }
        return true;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString exec = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    QByteArray entry;
    entry += "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + QCoreApplication::applicationName().toUtf8() + '\n';
    entry += "Exec=" + autostartExecValue(exec).toUtf8() + '\n';
    entry += "X-GNOME-Autostart-enabled=true\n";
    // Whole or not at all: the entry before stays when the disk is full.
    if (kvwritefolder::writeWhole(path, entry, kvwritefolder::Existing::Replace) == kvwritefolder::WholeFile::Saved)
        return true;
    qWarning() << "autostart: cannot write" << path;
    return false;
}
