#include "Widget_Playback.h"

#include "CXmlLanguage.h"
#include "Widget_Playback_Smart.h"
#include "kvPlayVideoBackupWidget.h"
#include "widget_basic_playback.h"

#include <QTimer>

namespace {

constexpr int kSearchTimeoutMs = 30000;
constexpr int kBasicTab = 0;
constexpr int kSmartTabText = 2362;
constexpr int kBackupTabText = 757;

} // namespace

Widget_Playback::Widget_Playback(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("Remote_PlayBack"));
    m_basic = new widget_basic_playback(this);
    addTab(m_basic, LoadStringFromID(2361));
    m_smart = new Widget_Playback_Smart(this);
    addTab(m_smart, LoadStringFromID(kSmartTabText));
    // Pages still to come: their tabs stay empty.
    for (int id : {2363, 79})
        addTab(new QWidget(this), LoadStringFromID(id));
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
    StopWaitForDialg();
}

void Widget_Playback::onTabChanged(int index)
{
    if (index != kBasicTab && m_lastTab == kBasicTab)
        m_basic->openOrCloseSoundForPageChange(true);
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
