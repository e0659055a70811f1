#include "Widget_Playback.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEditionLook.h"
#include "kvItemData.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Image.h"
#include "Widget_Playback_Smart.h"
#include "kvPlayVideoBackupWidget.h"
#include "widget_basic_playback.h"
#include "Widget_Event_Playback.h"
#include "widget_tag_playback.h"
#include "kvChannelData.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int kSearchTimeoutMs = 30000;
constexpr int kWaitSeconds = 30;
constexpr int kBasicTab = 0;
constexpr int kBasicTabText = 2361;
constexpr int kSmartTabText = 2362;
constexpr int kBackupTabText = 757;
constexpr int kEventTabText = 79;
constexpr int kTagTabText = 2364;
constexpr int kImageTabText = 2363;
constexpr int kHostDirectLogin = 1;
// Each search page sits in a tab page of its own, alone in that page's layout.
struct TabPage {
    const char *tab;    // the tab page's object name
    const char *layout; // its layout's
    bool box;           // a horizontal box (spacing 2), else a grid
    bool spaced;        // the grid's spacing: 2 across, 0 down
    const char *page;   // the search page's object name
    int text;           // the tab's text
};
constexpr TabPage kBasicPage{"Basic", "gridLayout_4", false, true, "BasicWidget", kBasicTabText};
constexpr TabPage kSmartPage{"Smart", "gridLayout_3", false, true, "SmartWidget", kSmartTabText};
constexpr TabPage kImagePage{"Image", "gridLayout", false, true, "ImageWidget", kImageTabText};
constexpr TabPage kTagPage{"Tag", "horizontalLayout_12", true, false, "TagWidget", kTagTabText};
constexpr TabPage kEventPage{"Event", "gridLayout_5", false, true, "EventWidget", kEventTabText};
constexpr TabPage kBackupPage{"Backup", "gridLayout_6", false, false, "BackupWidget", kBackupTabText};
constexpr int kPageSpacing = 2;
// Margins of -1 are the style's own.
constexpr int kStyleMargin = -1;

// The tab widget's icons.
constexpr int kTabIconSize = 20;

// The waiting dialog's centre, from the page's centre.
constexpr int kWaitDx = 140;
constexpr int kWaitDy = -90;

// A tab page of its own for a search page, added as the last tab; the
// search page is made in it, then put into its layout by holdPage.
QWidget *addPage(QTabWidget *tabs, const TabPage &t)
{
    auto *holder = new QWidget(tabs);
    holder->setObjectName(QLatin1String(t.tab));
    QLayout *layout = nullptr;
    if (t.box) {
        auto *box = new QHBoxLayout(holder);
        box->setSpacing(kPageSpacing);
        layout = box;
    } else {
        auto *grid = new QGridLayout(holder);
        if (t.spaced) {
            grid->setHorizontalSpacing(kPageSpacing);
            grid->setVerticalSpacing(0);
        }
        layout = grid;
    }
    layout->setObjectName(QLatin1String(t.layout));
    layout->setContentsMargins(0, kStyleMargin, kStyleMargin, kStyleMargin);
    tabs->addTab(holder, LoadStringFromID(t.text));
    return holder;
}

void holdPage(QWidget *page, const TabPage &t)
{
    page->setObjectName(QLatin1String(t.page));
    page->parentWidget()->layout()->addWidget(page);
}

} // namespace

Widget_Playback::Widget_Playback(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Remote_PlayBack"));
    // The tabs fill the page inside the style's margins.
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setIconSize(QSize(kTabIconSize, kTabIconSize));
    grid->addWidget(m_tabs, 0, 0);
    // The colour schemes of some editions give the page a grey of their own.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, kvSchemeBackground());
    setPalette(pal);
    // Logged in to one device directly, the operator has the basic, smart
    // and backup tabs only.
    const bool full = Model_ServiceLocator::kv_nLoginType != kHostDirectLogin;
    m_basic = new widget_basic_playback(addPage(m_tabs, kBasicPage));
    holdPage(m_basic, kBasicPage);
    m_smart = new Widget_Playback_Smart(addPage(m_tabs, kSmartPage));
    holdPage(m_smart, kSmartPage);
    if (full) {
        m_image = new Widget_Playback_Image(addPage(m_tabs, kImagePage));
        holdPage(m_image, kImagePage);
        m_tag = new widget_tag_playback(addPage(m_tabs, kTagPage));
        holdPage(m_tag, kTagPage);
        m_event = new Widget_Event_Playback(addPage(m_tabs, kEventPage));
        holdPage(m_event, kEventPage);
    }
    // Every download of the playback pages ends up in the backup page's tasks.
    m_backup = new kvPlayVideoBackupWidget(addPage(m_tabs, kBackupPage));
    holdPage(m_backup, kBackupPage);
    m_tabs->setCurrentIndex(kBasicTab);
    connect(m_basic, &widget_basic_playback::SendBackupByTimeCutSig, this,
            &Widget_Playback::addRemotePlaybackBackupByTime);
    connect(m_basic, &widget_basic_playback::SendBackupByFileSig, this, &Widget_Playback::addRemotePlaybackBackupByFile);
    connect(m_basic, &widget_basic_playback::SendLocalBackupByFileSig, this,
            &Widget_Playback::addLocalPlayBackBackupByFile);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setInterval(kSearchTimeoutMs);
    connect(m_searchTimer, &QTimer::timeout, this, &Widget_Playback::searchTimeOut);
    connect(m_basic, &widget_basic_playback::basicStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_basic, &widget_basic_playback::basicStopDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(m_smart, &Widget_Playback_Smart::smartStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_smart, &Widget_Playback_Smart::smartStopDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(m_smart, &Widget_Playback_Smart::smartPlayBackSig, this, &Widget_Playback::smartPlayBackSig);
    if (m_event) {
        connect(m_event, &Widget_Event_Playback::EventStartDialog, this, &Widget_Playback::StartWaitForDialg);
        connect(m_event, &Widget_Event_Playback::EventStopDialog, this, &Widget_Playback::StopWaitForDialg);
        connect(m_event, &Widget_Event_Playback::SendBackupRecordSig, this, &Widget_Playback::addEventPlaybackBackup);
    }
    if (m_image) {
        connect(m_image, &Widget_Playback_Image::imgStartDialog, this, &Widget_Playback::StartWaitForDialg);
        connect(m_image, &Widget_Playback_Image::imgStopDialog, this, &Widget_Playback::StopWaitForDialg);
    }
    if (m_tag) {
        connect(m_tag, &widget_tag_playback::tagStartDialog, this, &Widget_Playback::StartWaitForDialg);
        connect(m_tag, &widget_tag_playback::tagStopDialog, this, &Widget_Playback::StopWaitForDialg);
        connect(m_tag, &widget_tag_playback::SendTagBackupByTimeSig, this,
                &Widget_Playback::addRemotePlaybackBackupByTime);
    }
    connect(m_backup, &kvPlayVideoBackupWidget::BackupStartDialog, this, &Widget_Playback::StartWaitForDialg);
    connect(m_backup, &kvPlayVideoBackupWidget::BackupEndDialog, this, &Widget_Playback::StopWaitForDialg);
    connect(m_tabs, &QTabWidget::currentChanged, this, &Widget_Playback::curPageChange);
}

Widget_Playback::~Widget_Playback()
{
    // The pages' check boxes live in the shared device tree: a closed tab
    // would leave channels checked for pages that are gone, and a reopened
    // tab would start with them. Logged in to one device directly the tree
    // is that device's and keeps its checks.
    if (Model_ServiceLocator::kv_nLoginType == kHostDirectLogin)
        return;
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel()) {
        tree->resetPlaybackCheckLs();
        tree->resetsmartPlaybackCheckLs();
        tree->resetImagePlaybackCheckLs();
        tree->resetTagPlaybackCheckLs();
        tree->resetEventPlaybackCheckLs();
        tree->resetBackupPlaybackCheckLs();
    }
}

void Widget_Playback::showPage(QWidget *page)
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->widget(i)->isAncestorOf(page))
            m_tabs->setCurrentIndex(i);
}

bool Widget_Playback::tabIs(int index, int textId) const { return m_tabs->tabText(index) == LoadStringFromID(textId); }

void Widget_Playback::addRemotePlaybackBackupByFile(kvChannelData *channel, QMap<QString, _recfile_info_t> files,
                                                    void *session, bool encrypt)
{
    m_backup->addRemoteBackupByFile(channel, files, session, encrypt);
}

void Widget_Playback::addRemotePlaybackBackupByTime(QMap<QString, KvDownload_Cut> cuts, bool encrypt)
{
    m_backup->addRemoteBackupByTime(cuts, encrypt);
}

void Widget_Playback::addLocalPlayBackBackupByFile(kvChannelData *channel, QMap<QString, KvLocalRecordFileInfo *> files)
{
    m_backup->addLocalBackupByFile(channel, files);
}

void Widget_Playback::addEventPlaybackBackup(QMultiMap<kvChannelData *, recordInfo> records, bool remote,
                                             bool encrypt)
{
    m_backup->addEventBackup(Widget_Event_Playback::toBackupRecords(records), remote, encrypt);
}

void Widget_Playback::addFaceRecordBackup(DeviceIteminfo *device, QList<_KvFaceRecordTimeInfo> spans, bool encrypt)
{
    showPage(m_backup);
    m_backup->addFaceRecordBackup(device, spans, encrypt);
}

bool Widget_Playback::isSearchTimerActive() const { return m_searchTimer->isActive(); }

bool Widget_Playback::isSmartSearch() const { return tabIs(m_tabs->currentIndex(), kSmartTabText); }

void Widget_Playback::updateSmartWidgetSate() { m_smart->stopVideo(); }

void Widget_Playback::windowBaseMoveRes() { m_smart->moveSmartWidget(); }

void Widget_Playback::StartWaitForDialg()
{
    if (!m_searchTimer->isActive())
        m_searchTimer->start();
    kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog();
    if (!wait)
        return;
    const QPoint centre = mapToGlobal(pos()) + QPoint(width() / 2 + kWaitDx, height() / 2 + kWaitDy);
    wait->startWaitForDialg(centre, nullptr, kWaitSeconds);
}

void Widget_Playback::StopWaitForDialg()
{
    m_searchTimer->stop();
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

void Widget_Playback::searchTimeOut()
{
    const int tab = m_tabs->currentIndex();
    if (tabIs(tab, kBasicTabText))
        m_basic->searchTimeOut();
    else if (tabIs(tab, kSmartTabText))
        m_smart->searchTimeOut();
    else if (tabIs(tab, kEventTabText) && m_event)
        m_event->searchTimeOut();
    else if (tabIs(tab, kBackupTabText))
        m_backup->searchTimeOut();
    StopWaitForDialg();
}

void Widget_Playback::curPageChange(int index)
{
    const QString name = m_tabs->tabText(index);
    // Playback goes on only in the page that stays visible.
    if (name != LoadStringFromID(kSmartTabText))
        m_smart->stopVideo();
    if (name != LoadStringFromID(kBasicTabText))
        m_basic->openOrCloseSoundForPageChange(true);
    LocalMonthSearch(name);
}

void Widget_Playback::openDragDevResp(kvGroupData *group)
{
    showPage(m_basic);
    m_basic->openDragDevResp(group);
}

void Widget_Playback::LocalMonthSearch(QString name)
{
    if (name.isEmpty())
        name = m_tabs->tabText(m_tabs->currentIndex());
    if (name == LoadStringFromID(kBasicTabText))
        m_basic->RepeatMonthSearch();
    else if (name == LoadStringFromID(kImageTabText) && m_image)
        m_image->RepeatMonthSearch();
    else if (name == LoadStringFromID(kEventTabText) && m_event)
        m_event->RepeatMonthSearch();
}

void Widget_Playback::searchRecFilesByMonth(DeviceIteminfo *device)
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    // A logout that a new session follows leaves the device's channels
    // checked: their windows play again on that session.
    if (!device || !tree || device->replacesSession())
        return;
    bool unchecked = false;
    for (kvChannelData *channel : tree->getChannelbyDevID(device->deviceId())) {
        if (!channel || channel->checkState(kvTree::PlaybackRole) != Qt::Checked)
            continue;
        const QModelIndex index = tree->indexFromObject(channel);
        if (index.isValid() && tree->setData(index, 0, kvTree::PlaybackByProgramRole))
            unchecked = true;
    }
    if (unchecked)
        m_basic->searchCalendarRecFilesByMonth();
}

void Widget_Playback::closeVideos()
{
    m_basic->closeVideos();
}

void Widget_Playback::stopAllPlayBack(bool stop)
{
    m_basic->stopAllPlayBack(stop);
    m_smart->stopVideo();
}

void Widget_Playback::openOrCloseSoundForPageChange(bool close)
{
    m_basic->openOrCloseSoundForPageChange(close);
    m_smart->stopVideo();
    if (!close)
        LocalMonthSearch(QString());
}
