#include "Widget_Playback.h"

#include "CXmlLanguage.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Image.h"
#include "Widget_Playback_Smart.h"
#include "kvPlayVideoBackupWidget.h"
#include "widget_basic_playback.h"
#include "Widget_Event_Playback.h"
#include "widget_tag_playback.h"
#include "kvChannelData.h"

#include <QTimer>

namespace {

constexpr int kSearchTimeoutMs = 30000;
constexpr int kBasicTab = 0;
constexpr int kSmartTabText = 2362;
constexpr int kBackupTabText = 757;
constexpr int kEventTabText = 79;
constexpr int kTagTabText = 2364;
constexpr int kImageTabText = 2363;
constexpr int kHostDirectLogin = 1;

} // namespace

Widget_Playback::Widget_Playback(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("Remote_PlayBack"));
    m_basic = new widget_basic_playback(this);
    addTab(m_basic, LoadStringFromID(2361));
    m_smart = new Widget_Playback_Smart(this);
    addTab(m_smart, LoadStringFromID(kSmartTabText));
    // Logged in to one device directly, the operator has no picture tab.
    if (Model_ServiceLocator::kv_nLoginType != kHostDirectLogin) {
        m_image = new Widget_Playback_Image(this);
        addTab(m_image, LoadStringFromID(kImageTabText));
    }
    m_tag = new widget_tag_playback(this);
    addTab(m_tag, LoadStringFromID(kTagTabText));
    m_event = new Widget_Event_Playback(this);
    addTab(m_event, LoadStringFromID(kEventTabText));
    // Every download of the playback pages ends up in the backup page's tasks.
    m_backup = new kvPlayVideoBackupWidget(this);
    addTab(m_backup, LoadStringFromID(kBackupTabText));
    connect(m_basic, &widget_basic_playback::SendBackupByTimeCutSig, m_backup,
            &kvPlayVideoBackupWidget::addRemoteBackupByTime);
    connect(m_basic, &widget_basic_playback::SendBackupByFileSig, this, &Widget_Playback::addRemotePlaybackBackupByFile);
    connect(m_basic, &widget_basic_playback::SendLocalBackupByFileSig, m_backup,
            &kvPlayVideoBackupWidget::addLocalBackupByFile);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(kSearchTimeoutMs);
    connect(m_searchTimer, &QTimer::timeout, this, &Widget_Playback::onSearchTimeOut);
    connect(m_basic, &widget_basic_playback::basicStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_basic, &widget_basic_playback::basicStopDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(m_smart, &Widget_Playback_Smart::smartStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_smart, &Widget_Playback_Smart::smartStopDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(m_event, &Widget_Event_Playback::EventStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_event, &Widget_Event_Playback::EventStopDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(m_event, &Widget_Event_Playback::SendBackupRecordSig, this, &Widget_Playback::addEventPlaybackBackup);
    if (m_image) {
        connect(m_image, &Widget_Playback_Image::imgStartDialog, this, &Widget_Playback::StartWaitForDialg);
        connect(m_image, &Widget_Playback_Image::imgStopDialog, this, &Widget_Playback::StopWaitForDialg);
    }
    connect(m_tag, &widget_tag_playback::tagStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_tag, &widget_tag_playback::tagStopDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(m_backup, &kvPlayVideoBackupWidget::BackupStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_backup, &kvPlayVideoBackupWidget::BackupEndDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(this, &QTabWidget::currentChanged, this, &Widget_Playback::onTabChanged);
}

Widget_Playback::~Widget_Playback() = default;

void Widget_Playback::addRemotePlaybackBackupByFile(kvChannelData *channel, QMap<QString, _recfile_info_t> files,
                                                    void *session, bool encrypt)
{
    m_backup->addRemoteBackupByFile(channel, files, session, encrypt);
}

void Widget_Playback::addEventPlaybackBackup(QMultiMap<kvChannelData *, recordInfo> records, bool remote,
                                             bool encrypt)
{
    m_backup->addEventBackup(Widget_Event_Playback::toBackupRecords(records), remote, encrypt);
}

bool Widget_Playback::isSearchTimerActive() const { return m_searchTimer->isActive(); }

bool Widget_Playback::isSmartSearch() const { return tabText(currentIndex()) == LoadStringFromID(kSmartTabText); }

void Widget_Playback::windowBaseMoveRes() { m_smart->moveSmartWidget(); }

void Widget_Playback::StartWaitForDialg()
{
    if (!m_searchTimer->isActive())
        m_searchTimer->start();
}

void Widget_Playback::StopWaitForDialg() { m_searchTimer->stop(); }

void Widget_Playback::onSearchTimeOut()
{
    if (currentIndex() == kBasicTab)
        m_basic->searchTimeOut();
    else if (currentWidget() == m_smart)
        m_smart->searchTimeOut();
    else if (currentWidget() == m_backup)
        m_backup->searchTimeOut();
    else if (currentWidget() == m_event)
        m_event->searchTimeOut();
    StopWaitForDialg();
}

void Widget_Playback::onTabChanged(int index)
{
    if (index != kBasicTab && m_lastTab == kBasicTab)
        m_basic->openOrCloseSoundForPageChange(true);
    if (m_image && widget(index) == m_image)
        m_image->RepeatMonthSearch();
    // The smart page plays only while it is shown.
    if (widget(index) != m_smart)
        m_smart->stopVideo();
    m_lastTab = index;
}

void Widget_Playback::stopAllPlayBack(bool stop) { m_basic->stopAllPlayBack(stop); }

void Widget_Playback::openOrCloseSoundForPageChange(bool close)
{
    if (currentIndex() == kBasicTab)
        m_basic->openOrCloseSoundForPageChange(close);
}
