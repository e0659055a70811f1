#include "KvVideoScreen.h"
#include "KvFaceAlarmReport.h"
#include "kvTreeViewModel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvIpSpeakerFacade.h"
#include "KvPreview.h"
#include "KvPreviewCommon.h"
#include "KvPreviewDrag.h"
#include "KvPreviewEnv.h"
#include "KvVolumeWidget.h"
#include "previewTalkWidget.h"
#include "KvVideoScreenLayout.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewMap.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "ResFun.h"
#include "VideoControlBarManager.h"
#include "Widget_DialogBase.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"
#include "KvScreenWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDesktopWidget>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>

using namespace kvpv;

namespace {
// A menu item whose row widgets the grid can reach (a hidden item's row must
// be hidden with it).
class PreviewMenuAction : public KvWidgetAction {
public:
    using KvWidgetAction::KvWidgetAction;
    QList<QWidget *> rows() const { return {actionWidget()}; }
};
} // namespace

namespace {
constexpr int kMenuItemW = 240;
constexpr int kMenuItemH = 40;
constexpr int kLogoMs = 500;
// The border of the windows that are not selected, by colour scheme.
QString unselectedStyle()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->graphiteSchemeEdition)
        return QStringLiteral(".PreviewVideoFrame { border: 1px solid rgb(73, 73, 73); }");
    if (s && s->darkSchemeEdition)
        return QStringLiteral("PreviewVideoFrame { border: 1px solid rgb(0, 0, 0); }");
    return QStringLiteral(".PreviewVideoFrame { border: 1px solid rgb(245, 247, 248); }");
}
// The grid's background between the windows, by colour scheme.
QColor gridBackground()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->graphiteSchemeEdition)
        return QColor(73, 73, 73);
    if (s && s->darkSchemeEdition)
        return QColor(0, 0, 0);
    return QColor(18, 27, 35);
}
const char *const kSelected = ".PreviewVideoFrame { border:1px solid #ffd237; }";

bool loginIsDevice() { return Model_ServiceLocator::kv_nLoginType != 0; }

bool isMirad()
{
    KvAppSettings *s = KvAppSettings::instance();
    return s && s->isMirad;
}
} // namespace

KvVideoScreen::KvVideoScreen(QWidget *parent) : QWidget(parent)
{
    KvAppSettings *s = KvAppSettings::instance();
    m_bHideAlarmPic = s ? (s->hideAlarmPictureEdition || !s->alarm_ShowImage.value()) : false;
    m_pLogoTimer = new QTimer(this);
    m_pLogoTimer->setSingleShot(true);
    m_pLogoTimer->setInterval(kLogoMs);
    connect(m_pLogoTimer, &QTimer::timeout, this, &KvVideoScreen::removeNextRecordLogo);
    m_pViewDelayTimer = new QTimer(this);
    m_pViewDelayTimer->setInterval(kViewIntervalMs);
    connect(m_pViewDelayTimer, &QTimer::timeout, this, &KvVideoScreen::OpenViewByDelay);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, gridBackground());
    setPalette(pal);
    setAcceptDrops(true);
    m_pControlBarManager = new VideoControlBarManager(this);
    m_pControlBarManager->setVideoScreen(this);
    m_pOneLayout = KvVideoScreenLayoutManager::instance()->getLayout(0);
    m_pRestoreTimer = new QTimer(this);
    buildMenu();
    m_pTalkWidget = previewTalkWidget::GetInstance();
    connect(m_pControlBarManager, &VideoControlBarManager::setVideoSelRequest, this, &KvVideoScreen::setSelectedVideo);
    connect(m_pControlBarManager, &VideoControlBarManager::OpenDevTalkSig, this, &KvVideoScreen::OpenDevVideoTalkSig);
    connect(m_pRestoreTimer, &QTimer::timeout, this, &KvVideoScreen::doRestorePreview);
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel()) {
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this](quint64 id) {
            KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel();
            DeviceIteminfo *dev = model ? model->deviceById(id) : nullptr;
            if (!dev || !dev->isOnlineDev() || dev->m_devType != 1000)
                return;
            if (m_pPopMenu->isVisible() || m_pControlBarManager->isControlBarVisible()) {
                updateTalkActions();
                m_pControlBarManager->updateControlBar();
            }
        });
    }
    setAttribute(Qt::WA_NativeWindow);
}

KvVideoScreen::~KvVideoScreen()
{
    m_pRestoreTimer->stop();
    m_pViewDelayTimer->stop();
    // The windows are destroyed after this grid, by its widget base: from now
    // on each one ends its stream on its own and reports nothing to the grid.
    for (PreviewVideoFrame *frame : qAsConst(m_videoList))
        if (frame && frame->video())
            frame->video()->setGrid(nullptr);
}

void KvVideoScreen::message(const QString &t, bool success)
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(t, success, 0, false, kMsgMs);
}

// ---- windows, layout and pages ------------------------------------------------------------

PreviewVideoFrame *KvVideoScreen::createVideoFrame(bool fromLayout)
{
    auto *frame = new PreviewVideoFrame(this, false);
    frame->installEventFilter(m_pControlBarManager);
    connect(frame, &PreviewVideoFrame::videoStatusChanged, m_pControlBarManager, &VideoControlBarManager::updateControlBar);
    connect(frame, &PreviewVideoFrame::switchVideoFrame, this, &KvVideoScreen::doSwitchVideoFrame);
    connect(frame, &PreviewVideoFrame::ChNStalkStatusChangedreq, this, &KvVideoScreen::updateDevStalkStatus);
    // Every window reports its stop, whoever made it: the page information
    // must follow a window that empties itself.
    connect(frame, &PreviewVideoFrame::previewStoped, this, &KvVideoScreen::doPreviewStoped);
    if (fromLayout)
        connect(frame, &PreviewVideoFrame::switchCh4kResolutionreq, this, &KvVideoScreen::updata4kStreamType);
    frame->hide();
    frame->video()->setGrid(this);
    frame->installEventFilter(this);
    frame->setStyleSheet(unselectedStyle());
    m_videoList.append(frame);
    return frame;
}

int KvVideoScreen::windowsPerPage() const { return m_pCurLayout ? qMax(1, m_pCurLayout->count()) : 1; }

int KvVideoScreen::lastUsedWindow() const
{
    for (int i = m_videoList.size() - 1; i >= 0; --i)
        if (m_videoList[i]->channel())
            return i;
    return 0;
}

int KvVideoScreen::windowLimit() const
{
    if (loginIsDevice() || isMirad())
        return kSmallWindowLimit;
    return kClientWindowLimit;
}

int KvVideoScreen::screenPageCount() const { return lastUsedWindow() / windowsPerPage() + 1; }

bool KvVideoScreen::isMaximized() const { return m_pCurLayout == m_pOneLayout && m_pSetLayout != m_pOneLayout; }

bool KvVideoScreen::isShown(PreviewVideoFrame *frame) const { return frame && frame->isVisibleTo(const_cast<KvVideoScreen *>(this)); }

void KvVideoScreen::setLayout(KvVideoScreenLayout &layout)
{
    // A layout without windows would leave no page to show (and nothing to
    // divide the window numbers by): refused.
    if (layout.count() <= 0)
        return;
    m_pSetLayout = &layout;
    m_pCurLayout = &layout;
    m_nPageStart = 0;
    restoreLayout(0);
    if (!m_videoList.isEmpty() && m_pSelectedVideo && !isShown(m_pSelectedVideo))
        setSelectedVideo(m_videoList.first());
}

int KvVideoScreen::restoreLayout(int first)
{
    if (!m_pCurLayout)
        return first;
    // A directly logged-in Mirad recorder streams only what is shown: windows
    // leaving the page stop, except the selected one.
    const bool showOnlyStreams = isMirad() && loginIsDevice();
    for (PreviewVideoFrame *f : qAsConst(m_videoList)) {
        if (showOnlyStreams && f != m_pSelectedVideo && f->video()->isPlaying())
            f->video()->pausePlayer(false);
        f->hide();
    }
    if (QLayout *old = QWidget::layout())
        delete old;
    auto *box = new QHBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(0);
    quint8 rows = 0;
    quint8 columns = 0;
    m_pCurLayout->dimension(rows, columns);
    const bool custom = m_pCurLayout->isCustom();
    int k = first;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int v = custom ? m_pCurLayout->getScreenValue(r, c) : m_pCurLayout->cellSize(quint8(r), quint8(c));
            if ((v & 0xff) == 0)
                continue;
            while (m_videoList.size() <= k)
                createVideoFrame(true);
            const int rs = custom ? m_pCurLayout->getScreenRowSize(r, c) : v;
            const int cs = custom ? m_pCurLayout->getScreencolumnSize(r, c) : v;
            grid->addWidget(m_videoList[k], r, c, qMax(1, rs), qMax(1, cs));
            ++k;
        }
    }
    auto showWindows = [&] {
        for (int i = first; i < k && i < m_videoList.size(); ++i) {
            PreviewVideo *video = m_videoList[i]->video();
            if (showOnlyStreams && video->channel() && !video->isPlaying())
                video->startPreview(false);
            m_videoList[i]->setVisible(true);
        }
    };
    const bool normal = m_pCurLayout == m_pSetLayout && m_pCurLayout != m_pOneLayout;
    if (normal)
        showWindows();
    box->addLayout(grid);
    QWidget::setLayout(box);
    updatePageInfo();
    if (!normal)
        showWindows();
    emit RestoreSwitchScaleScreen();
    QCoreApplication::processEvents();
    int withChannel = 0;
    for (PreviewVideoFrame *f : qAsConst(m_videoList))
        if (f->channel())
            ++withChannel;
    if (withChannel >= kPauseHiddenFrom)
        for (PreviewVideoFrame *f : qAsConst(m_videoList))
            if (!isShown(f) && f->video()->isPlaying())
                f->video()->pausePlayer(true);
    for (PreviewVideoFrame *f : qAsConst(m_videoList))
        if (isShown(f) && f->video()->channel() && f->video()->channel()->getPreviewStatus() == kStatusPlaying)
            f->video()->startPreview(true);
    return k;
}

void KvVideoScreen::setUnselectedBorder(PreviewVideoFrame *frame)
{
    if (frame)
        frame->setStyleSheet(unselectedStyle());
}

void KvVideoScreen::setSelectedVideo(PreviewVideoFrame *w)
{
    if (w && w == m_pSelectedVideo) {
        syncGroupTree();
        emit curVideoStatusChanged(w);
        return;
    }
    if (!w) {
        if (m_pSelectedVideo) {
            setUnselectedBorder(m_pSelectedVideo);
            m_pSelectedVideo->openOrCloseSound(false);
        }
        m_pControlBarManager->hidePtzPanel();
        m_pSelectedVideo = nullptr;
        syncGroupTree();
        emit curVideoStatusChanged(nullptr);
        updatePageInfo();
        return;
    }
    if (PreviewVideoFrame *o = m_pSelectedVideo) {
        setUnselectedBorder(o);
        o->openOrCloseSound(false);
        // The instant playback's sound follows the selection: it is kept in
        // mind and turned off while another window is selected.
        if (o->isPlayback(true)) {
            o->m_bPlaybackSoundWasOn = o->isOpenPlaybackSound();
            if (o->m_bPlaybackSoundWasOn)
                o->setPlaybackSound();
        }
    }
    m_pSelectedVideo = w;
    if (w->isPlayback(true) && !w->isOpenPlaybackSound() && w->m_bPlaybackSoundWasOn)
        w->setPlaybackSound();
    m_pControlBarManager->setSelectedVideo(w);
    syncGroupTree();
    emit curVideoStatusChanged(w);
    updatePageInfo();
    w->setStyleSheet(QString::fromLatin1(kSelected));
    if (!isShown(w) && m_pCurLayout)
        turnToPage(m_videoList.indexOf(w) / windowsPerPage());
}

void KvVideoScreen::updatePageInfo()
{
    const int n = windowsPerPage();
    const int last = lastUsedWindow();
    if (m_nPageStart > last) {
        turnToPage(last / n);
        if (last < m_videoList.size())
            setSelectedVideo(m_videoList[last]);
    }
    emit updatePageInfoRequest(m_nPageStart / n, screenPageCount());
}

void KvVideoScreen::layOutAndSelect()
{
    restoreLayout(m_nPageStart);
    if ((!m_pSelectedVideo || !isShown(m_pSelectedVideo)) && m_nPageStart < m_videoList.size())
        setSelectedVideo(m_videoList[m_nPageStart]);
}

void KvVideoScreen::turnToPage(int page)
{
    m_nPageStart = qMax(0, page) * windowsPerPage();
    layOutAndSelect();
}

void KvVideoScreen::prevScreenPage()
{
    m_pPopMenu->hide();
    const int n = windowsPerPage();
    m_nPageStart -= n;
    if (m_nPageStart < 0)
        m_nPageStart = (screenPageCount() - 1) * n;
    layOutAndSelect();
}

void KvVideoScreen::nextScreenPage()
{
    m_pPopMenu->hide();
    m_nPageStart += windowsPerPage();
    if (lastUsedWindow() < m_nPageStart)
        m_nPageStart = 0;
    layOutAndSelect();
}

void KvVideoScreen::firstScreenPage()
{
    m_pPopMenu->hide();
    m_nPageStart = 0;
    layOutAndSelect();
}

void KvVideoScreen::lastScreenPage()
{
    m_pPopMenu->hide();
    const int n = windowsPerPage();
    while (lastUsedWindow() >= m_nPageStart + n)
        m_nPageStart += n;
    layOutAndSelect();
}

void KvVideoScreen::maxmizeOrRestoreVideo(bool bIgnoreZeroChn)
{
    if (!m_pSelectedVideo || !m_pSelectedVideo->channel())
        return;
    kvChannelData *ch = m_pSelectedVideo->channel();
    DeviceIteminfo *dev = ch->getDevice();
    const bool zero = dev && dev->m_paramWrap && dev->m_paramWrap->isZeroChn(int(ch->getNO()));
    if (!bIgnoreZeroChn && zero) {
        m_pSelectedVideo->video()->processZeroChnPlay(m_pCurLayout == m_pOneLayout);
        return;
    }
    if (m_pSetLayout == m_pOneLayout)
        return;
    const bool maximise = m_pCurLayout == m_pSetLayout;
    if (maximise) {
        m_pCurLayout = m_pOneLayout;
        m_nPageStart = m_videoList.indexOf(m_pSelectedVideo);
        restoreLayout(m_nPageStart);
        m_pSelectedVideo->video()->setStreamType(zero ? 1 : 0);
    } else {
        m_pCurLayout = m_pSetLayout;
        KvPreview *page = getKvPreviewWidget();
        m_pSelectedVideo->video()->setStreamType(zero ? 1 : page ? page->getCurStreamStrategy() : 0);
        turnToPage(m_videoList.indexOf(m_pSelectedVideo) / windowsPerPage());
    }
    emit updateStreamBtnStatusReq(maximise);
    emit curVideoStatusChanged(m_pSelectedVideo);
    m_pControlBarManager->updateControlBar();
}

void KvVideoScreen::dofullOrRestoreScreen()
{
    if (!m_pStackedWidget && parentWidget())
        m_pStackedWidget = qobject_cast<QStackedWidget *>(parentWidget()->parentWidget());
    m_pPopMenu->hide();
    if (!m_pStackedWidget)
        return;
    if (m_bOnFullScreen) {
        showNormal();
        setWindowFlags(Qt::SubWindow);
        if (auto *splitter = qobject_cast<QSplitter *>(m_pStackedWidget->widget(0)))
            splitter->insertWidget(0, this);
        m_pStackedWidget->window()->show();
        m_bOnFullScreen = false;
        if (isFaceWidgetHidden())
            emit UpdataStrip(true);
        show();
        if (m_pTalkWidget->isVisible() && m_pTalkWidget->widgetParent() == this)
            m_pTalkWidget->ConnectWindowMove(window());
    } else {
        setParent(nullptr);
        const QRect area = QApplication::desktop()->availableGeometry(-1);
        setGeometry(QRect(QPoint(0, 0), area.size()));
        m_pStackedWidget->window()->hide();
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() >= 2)
            if (QScreen *screen = QGuiApplication::screenAt(m_pStackedWidget->mapToGlobal(QPoint(0, 0))))
                setGeometry(screen->geometry());
        kvwidgets::showBypassingWindowManager(this);
        activateWindow();
        raise();
        setFocus(Qt::OtherFocusReason);
        m_bOnFullScreen = true;
    }
    if (m_pFaceAlarmReport)
        m_pFaceAlarmReport->SetFullScreen(m_bOnFullScreen);
}

void KvVideoScreen::syncGroupTree()
{
    if (!m_pSelectedVideo)
        return;
    kvChannelData *ch = m_pSelectedVideo->channel();
    if (!loginIsDevice()) {
        kvTreeModel *model = Model_ServiceLocator::getGroupModel();
        emit syncGroupTreeRequest(ch && model ? model->indexFromObject(ch) : QModelIndex());
    } else if (ch) {
        emit syncChannelReq(int(ch->getNO()));
    }
}

bool KvVideoScreen::isAllPreviewStop() const
{
    for (PreviewVideoFrame *f : m_videoList)
        if (f->channel())
            return false;
    return true;
}

KvPreview *KvVideoScreen::getKvPreviewWidget()
{
    if (!m_pStackedWidget && parentWidget())
        m_pStackedWidget = qobject_cast<QStackedWidget *>(parentWidget()->parentWidget());
    return m_pStackedWidget ? qobject_cast<KvPreview *>(m_pStackedWidget->parentWidget()) : nullptr;
}

void KvVideoScreen::doSwitchVideoFrame(PreviewVideoFrame *a, PreviewVideoFrame *b)
{
    if (isFullScreen() || !a || !b)
        return;
    if (a->parentWidget() == b->parentWidget()) {
        const int ia = m_videoList.indexOf(a);
        const int ib = m_videoList.indexOf(b);
        if (ia < 0 || ib < 0)
            return;
        m_videoList.swapItemsAt(ia, ib);
        restoreLayout(m_nPageStart);
        return;
    }
    kvChannelData *ca = a->channel();
    kvChannelData *cb = b->channel();
    a->setChannel(nullptr, true, false);
    b->setChannel(ca, true, true);
    a->setChannel(cb, true, true);
    if (auto *grid = qobject_cast<KvVideoScreen *>(a->parentWidget()))
        grid->m_pControlBarManager->hideControlBar();
}

void KvVideoScreen::doPreviewStoped(PreviewVideoFrame *frame)
{
    updatePageInfo();
    syncGroupTree();
    if (frame == m_pSelectedVideo)
        emit curVideoStatusChanged(frame);
}

// ---- events ----------------------------------------------------------------------------------

bool KvVideoScreen::eventFilter(QObject *watched, QEvent *event)
{
    auto *frame = qobject_cast<PreviewVideoFrame *>(watched);
    if (frame && m_videoList.contains(frame)) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->buttons() == Qt::LeftButton)
                frame->m_bLeftButtonPressed = true;
            setSelectedVideo(frame);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (m_pSelectedVideo && me->buttons() == Qt::LeftButton)
                m_pSelectedVideo->m_bLeftButtonPressed = false;
            maxmizeOrRestoreVideo(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KvVideoScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_bOnFullScreen)
        dofullOrRestoreScreen();
    event->ignore();
}

void KvVideoScreen::resizeEvent(QResizeEvent *event)
{
    if (m_pTalkWidget->isVisible() && m_pTalkWidget->widgetParent() == this)
        m_pTalkWidget->AdjustPos();
    QWidget::resizeEvent(event);
}

void KvVideoScreen::mouseMoveEvent(QMouseEvent *event) { event->accept(); }

void KvVideoScreen::closeEvent(QCloseEvent *event)
{
    qDebug() << "m_bOnFullScreen: " << m_bOnFullScreen;
    if (m_bOnFullScreen) {
        event->ignore();
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text(1758), false, 0, false, kMsgMs, true);
        return;
    }
    auto *box = new Widget_ConfirmBox(text(kTextCloseAsk), nullptr, false, QString(), Widget_ConfirmBox::kNoCountDown);
    Dialog_Base dialog(box, text(kTextCloseTitle), this, true, 0);
    dialog.activateWindow();
    if (kvwidgets::runDialog(&dialog) != 0) {
        event->ignore();
        return;
    }
    if (Model_ServiceLocator::kv_nLoginType != 0) {
        if (DeviceIteminfo *dev = KvPreviewEnv::loginDevice())
            dev->logout(false, false, true, true);
    } else {
        for (DeviceIteminfo *dev : kvTreeEnv::instance()->devices())
            dev->logout(false, false, true, true);
    }
    event->accept();
    QWidget::closeEvent(event);
}

void KvVideoScreen::showEvent(QShowEvent *event)
{
    const int n = windowsPerPage();
    for (int i = 0; i < m_videoList.size(); ++i)
        if (i < m_nPageStart || i >= m_nPageStart + n)
            m_videoList[i]->hide();
    QWidget::showEvent(event);
}

void KvVideoScreen::hideEvent(QHideEvent *event)
{
    m_pPopMenu->hide();
    QWidget::hideEvent(event);
}

// ---- opening channels --------------------------------------------------------------------

bool KvVideoScreen::canOpen(kvChannelData *ch)
{
    return ch && ch->getPreviewStatus() != kStatusOffline && ch->getPreviewStatus() != kStatusOfflineShown;
}

void KvVideoScreen::report(int offline, int noRight, const QString &oneName)
{
    if (offline + noRight <= 0)
        return;
    QString t = offline + noRight == 1 ? text(279) + oneName + QLatin1Char(' ') : text(251);
    if (noRight == 0)
        t += text(37);
    else if (offline == 0)
        t += text(180);
    else
        t += text(179);
    message(t);
}

static qint64 defaultStreamFor(kvChannelData *ch, bool openChannel)
{
    DeviceIteminfo *dev = ch ? ch->getDevice() : nullptr;
    if (!dev || dev->getfactoryType() != 0)
        return 0;
    const int s = KvAppSettings::instance() ? KvAppSettings::instance()->gen_liveDefaultStream.value() : 1;
    if (s == 1)
        return 1;
    return openChannel && s == 2 ? 2 : 0;
}

QList<kvChannelData *> KvVideoScreen::openableReported(const QList<kvChannelData *> &chs,
                                                      const std::function<qint64(kvChannelData *)> &stream)
{
    QList<kvChannelData *> open;
    int offline = 0;
    int noRight = 0;
    QString oneName;
    for (kvChannelData *ch : chs) {
        if (!ch)
            continue;
        ch->setStreamType(stream(ch));
        if (!canOpen(ch)) {
            ++offline;
            oneName = ch->itemName();
        } else if (!KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, ch)) {
            ++noRight;
            oneName = ch->itemName();
        } else {
            open << ch;
        }
    }
    report(offline, noRight, oneName);
    return open;
}

void KvVideoScreen::openChannel(kvChannelData *channel)
{
    if (!channel)
        return;
    channel->setStreamType(loginIsDevice() ? KvPreview::s_streamType : defaultStreamFor(channel, true));
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, channel)) {
        message(text(180));
        return;
    }
    if (!canOpen(channel)) {
        message(text(161));
        return;
    }
    if (m_videoList.isEmpty())
        return;
    if (m_pSelectedVideo) {
        m_pSelectedVideo->setChannel(channel, true, true);
    } else {
        PreviewVideoFrame *target = m_videoList.last();
        for (PreviewVideoFrame *f : qAsConst(m_videoList))
            if (!f->channel()) {
                target = f;
                break;
            }
        target->setChannel(channel, true, true);
        setSelectedVideo(target);
    }
    syncGroupTree();
    updatePageInfo();
}

void KvVideoScreen::openChannels(const QList<kvChannelData *> &chs, int widgetNum, bool bSend)
{
    if (bSend) {
        int wanted = chs.size();
        for (PreviewVideoFrame *f : qAsConst(m_videoList))
            if (f->channel() && !chs.contains(f->channel()))
                ++wanted;
        KvVideoScreenLayoutManager *layouts = KvVideoScreenLayoutManager::instance();
        if (widgetNum >= 0 && widgetNum < layouts->count())
            if (KvVideoScreenLayout *l = layouts->getLayout(widgetNum))
                wanted = l->count();
        emit ChangeScreenLayoutRequest(wanted);
        // The Plumvane page shows the stream its windows get for that many.
        if (KvAppSettings::instance() && KvAppSettings::instance()->isPlumvane)
            emit sendsetmainstream(wanted);
    }
    const int limit = windowLimit();
    if (!chs.isEmpty() && !m_videoList.isEmpty()) {
        int e = 0;
        int f = 0;
        for (;;) {
            // Channels this grid already shows are refreshed, not opened twice.
            while (e < chs.size()) {
                bool shownHere = false;
                for (PreviewVideo *v : PreviewMap::getPreviewVideo(chs[e])) {
                    if (v->grid() != this)
                        continue;
                    shownHere = true;
                    const int st = chs[e]->getPreviewStatus();
                    if (st == 1 || st == 4 || st == 6) {
                        if (isShown(v->frame()))
                            v->frame()->setChannel(chs[e], true, true);
                        else
                            v->pausePlayer(true);
                    }
                }
                if (!shownHere)
                    break;
                ++e;
            }
            if (e >= chs.size())
                break;
            while (f < m_videoList.size() && m_videoList[f]->channel())
                ++f;
            if (f >= limit)
                break;
            if (f == m_videoList.size())
                createVideoFrame(false);
            PreviewVideoFrame *w = m_videoList[f];
            w->setChannel(chs[e], true, true);
            if (!isShown(w))
                w->video()->pausePlayer(true);
            ++e;
            if (e >= chs.size())
                break;
        }
    }
    updatePageInfo();
}

void KvVideoScreen::getCanPlayChs(QList<kvChannelData *> &chs, int &noRight, bool)
{
    QList<kvChannelData *> kept;
    for (kvChannelData *ch : qAsConst(chs)) {
        if (ch)
            ch->setStreamType(KvPreview::s_streamType);
        const bool candidate = isMirad() ? ch != nullptr : canOpen(ch);
        if (!candidate)
            continue;
        if (KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, ch))
            kept << ch;
        else
            ++noRight;
    }
    chs = kept;
}

void KvVideoScreen::openGroupRequest(kvItemData *item, bool bResetScreenLayout)
{
    m_pRestoreTimer->stop();
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!model || !item)
        return;
    auto *group = qobject_cast<kvGroupData *>(item);
    const int kind = group && group->isCustomGroup() ? 1 : 2;
    const QList<kvChannelData *> open =
        openableReported(model->getAllChannel(item, kind), [](kvChannelData *ch) { return defaultStreamFor(ch, false); });
    openChannels(open, -1, bResetScreenLayout);
}

void KvVideoScreen::openRootRequest(kvItemData *root)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!root || root->childCount() == 0 || !model) {
        emit ChangeScreenLayoutRequest(0);
        return;
    }
    int count = 0;
    for (int i = 0; i < root->childCount(); ++i)
        for (kvChannelData *ch : model->getAllChannel(root->childAt(i), 2))
            if (canOpen(ch) && KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, ch))
                ++count;
    emit ChangeScreenLayoutRequest(count);
    for (int i = 0; i < root->childCount(); ++i)
        openGroupRequest(root->childAt(i), false);
}

void KvVideoScreen::openAllPreview()
{
    DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
    if (!dev)
        return;
    const QList<kvChannelData *> open =
        openableReported(dev->m_channels, [](kvChannelData *) { return qint64(KvPreview::s_streamType); });
    openChannels(open, -1, true);
    if (loginIsDevice() && dev->isIPCDevice() && !m_videoList.isEmpty())
        setSelectedVideo(m_videoList.first());
    else
        setSelectedVideo(nullptr);
}

void KvVideoScreen::openDevAllPreview(bool, bool first)
{
    DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
    if (!dev)
        return;
    QList<kvChannelData *> chs = dev->m_channels;
    if (chs.isEmpty() || !chs.first() || !chs.first()->getDevice())
        return;
    int noRight = 0;
    getCanPlayChs(chs, noRight);
    if (noRight > 0)
        message(text(180));
    int n = int(dev->m_channelNum);
    if (first) {
        if (isMirad() && n == 8)
            n = 9;
        emit ChangeScreenLayoutRequest(n);
    }
    for (int k = 0; k < chs.size(); ++k) {
        if (k < n && k >= m_videoList.size())
            createVideoFrame(false);
        if (k >= m_videoList.size())
            continue;
        qDebug() << "open video ch:" << chs[k]->itemName();
        m_videoList[k]->setChannel(chs[k], true, true);
        if (!isShown(m_videoList[k]))
            m_videoList[k]->video()->pausePlayer(true);
    }
    updatePageInfo();
    if (m_nPageStart > lastUsedWindow())
        m_nPageStart = 0;
    if (m_nPageStart < m_videoList.size())
        setSelectedVideo(m_videoList[m_nPageStart]);
}

void KvVideoScreen::stopAllPreview()
{
    for (PreviewVideoFrame *f : qAsConst(m_videoList)) {
        if (!f->channel())
            continue;
        if (loginIsDevice())
            f->video()->pausePlayer(false);
        else
            f->stopPreview(true, true);
    }
    m_pControlBarManager->hideControlBar();
    updatePageInfo();
}

void KvVideoScreen::openChannelsForView(QList<CHANNEL_VIEWINFO> list)
{
    if (list.isEmpty())
        return;
    m_nViewOpenPos = 0;
    m_viewChannelList = list;
    m_pViewDelayTimer->stop();
    OpenViewByDelay();
    if (list.size() > kViewBatch)
        m_pViewDelayTimer->start();
}

void KvVideoScreen::OpenViewByDelay()
{
    const int p = m_nViewOpenPos;
    const int total = m_viewChannelList.size();
    int end = p + kViewBatch;
    if (p + kViewBatch >= total) {
        m_pViewDelayTimer->stop();
        end = total;
    }
    int p2p = 0;
    int interval = kViewIntervalMs;
    if (p >= total) {
        m_nViewOpenPos = total;
    } else {
        for (int i = p; i < end; ++i) {
            if (i >= m_videoList.size())
                continue;
            const CHANNEL_VIEWINFO &v = m_viewChannelList[i];
            if (v.p2p)
                ++p2p;
            if (v.window >= 0 && v.window < m_videoList.size())
                m_videoList[int(v.window)]->setChannel(v.channel, true, true);
        }
        m_nViewOpenPos = end;
        interval = p2p >= 4 ? kViewP2pIntervalMs : kViewIntervalMs;
    }
    m_pViewDelayTimer->setInterval(interval);
    if (p + kViewBatch >= total)
        QTimer::singleShot(interval, this, &KvVideoScreen::DelayOpenViewOverSig);
}

void KvVideoScreen::stopDelayTime() { m_pViewDelayTimer->stop(); }

void KvVideoScreen::getOpenChAndVideoIndex(QMap<long long, ViewChInfo> &map)
{
    const int n = windowsPerPage();
    if (m_videoList.size() < m_nPageStart + n)
        return;
    for (int i = m_nPageStart; i < m_nPageStart + n; ++i)
        if (kvChannelData *ch = m_videoList[i]->channel())
            map[i - m_nPageStart] = ViewChInfo{quint64(ch->getID()), quint64(ch->getStreamType())};
}

// ---- drag and drop -----------------------------------------------------------------------

void KvVideoScreen::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *m = event->mimeData();
    const bool known = m->hasFormat(QString::fromLatin1(kvdrag::kGroupTreeFormat)) ||
                       m->hasFormat(QString::fromLatin1(kvdrag::kViewTreeFormat));
    if (known && !m_bCruise) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KvVideoScreen::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *m = event->mimeData();
    if (m->hasFormat(QString::fromLatin1(kvdrag::kGroupTreeFormat)) ||
        m->hasFormat(QString::fromLatin1(kvdrag::kViewTreeFormat))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KvVideoScreen::dropEvent(QDropEvent *event)
{
    const QMimeData *m = event->mimeData();
    const QString group = QString::fromLatin1(kvdrag::kGroupTreeFormat);
    const QString view = QString::fromLatin1(kvdrag::kViewTreeFormat);
    const bool hasGroup = m->hasFormat(group);
    if (!hasGroup && !m->hasFormat(view)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (!hasGroup) {
        // A saved view of this process's view tree, named by its identifier.
        const kvdrag::Payload v = kvdrag::readPayload(m, view);
        kvTreeViewModel *views = Model_ServiceLocator::getTreeViewModel();
        if (!v.valid || !views)
            return;
        for (kvTreeItem *item : views->m_allItems)
            if (quint64(item->ID) == v.id) {
                emit openViewPreview(item);
                break;
            }
        return;
    }
    m_pRestoreTimer->stop();
    const kvdrag::Payload p = kvdrag::readPayload(m, group);
    // Only this process's own drags name anything: another program's bytes
    // or an old run's never reach a lookup.
    if (!p.valid)
        return;
    kvChannelData *channel = nullptr;
    if (loginIsDevice()) {
        DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
        bool ok = false;
        const int row = m->text().toInt(&ok);
        if (!dev || !ok || row < 0 || row >= dev->m_channels.size() || quint64(row) != p.id)
            return;
        channel = dev->m_channels[row];
    } else {
        if (m_bCruise)
            return;
        kvTreeModel *model = Model_ServiceLocator::getGroupModel();
        if (p.kind == kvTree::DeviceRoot || p.kind == kvTree::CustomRoot) {
            kvGroupData *root = model ? model->getRoot() : nullptr;
            if (!root || root->getID() != p.id)
                return;
            stopAllPreview();
            openRootRequest(root);
            setSelectedVideo(nullptr);
            return;
        }
        if (p.kind == kvTree::Group) {
            if (kvGroupData *g = model ? model->getGroupByGrpID(p.id) : nullptr) {
                openGroupRequest(g, true);
                setSelectedVideo(nullptr);
            }
            return;
        }
        if (p.kind != kvTree::Channel)
            return;
        channel = KvPreviewEnv::channelById(p.id);
        if (!channel || !channel->getDevice())
            return;
    }
    if (!channel)
        return;
    for (PreviewVideoFrame *f : qAsConst(m_videoList)) {
        if (isShown(f) && f->rect().contains(f->mapFromGlobal(QCursor::pos()))) {
            setSelectedVideo(f);
            break;
        }
    }
    openChannel(channel);
    emit curVideoStatusChanged(m_pSelectedVideo);
}

// ---- right-click menu ----------------------------------------------------------------------

void KvVideoScreen::buildMenu()
{
    struct Item {
        const char *name;
        const char *icon;
        int text;
    };
    static const Item items[] = {
        {"stop", "preview/action_stop", 268},
        {"snap", "preview/action_snap", 1334},
        {"record", "preview/action_record", 204},
        {"talk", "preview/action_talk", 277},
        {"speakerTalk", "preview/action_ipspeaker_talk", 277},
        {"intercom", "preview/action_ipspeaker_intercom", 2807},
        {"broadcast", "preview/action_ipspeaker_voicebroadcast", 2805},
        {"devTalk", "preview/devaction_talk", 2572},
        {"fisheye", "preview/action_fisheye", 88},
        {"prevPage", "preview/action_previouspage", 2192},
        {"nextPage", "preview/action_nextpage", 147},
        {"fullScreen", "preview/action_fullscreen", 99},
        {"color", "preview/action_color", 308},
        {"stream", "preview/action_streamSet", 2954},
        {"mainStream", "preview/action_hd", 2950},
        {"subStream", "preview/action_sd", 2951},
        {"mobStream", "preview/action_cif", 3297},
        {"fourthStream", "preview/action_fs", 3250},
        {"scale", "preview/action_SwitchScale", 2575},
        {"original", "preview/action_Original", 2718},
        {"scale43", "preview/action_Scale43", 2719},
        {"scale169", "preview/action_Scale169", 2720},
        {"stretch", "preview/action_Stretch", 2717},
    };
    m_pPopMenu = new kvPopMenuWidget(this);
    m_pPopMenu->setObjectName(QStringLiteral("previewPopMenu"));
    for (const Item &it : items) {
        auto *a = new PreviewMenuAction(m_pPopMenu);
        a->setObjectName(QString::fromLatin1(it.name));
        a->setIcon(QIcon(ResFun::GetPngResUrlByName(QString::fromLatin1(it.icon), true, QStringLiteral("svg"))));
        a->setText(text(it.text));
        a->setActionSize(QSize(kMenuItemW, kMenuItemH));
        m_actions.insert(QString::fromLatin1(it.name), a);
    }
    m_actions[QStringLiteral("color")]->setEnabled(true);
    m_pScaleMenu = new kvPopMenuWidget(this);
    for (const char *n : {"stretch", "original", "scale43", "scale169"})
        m_pScaleMenu->addAction(m_actions[QString::fromLatin1(n)]);
    m_actions[QStringLiteral("scale")]->setMenu(m_pScaleMenu);
    m_actions[QStringLiteral("scale")]->setMenuAutoPopup(true);
    m_pStreamMenu = new kvPopMenuWidget(this);
    for (const char *n : {"mainStream", "subStream", "mobStream", "fourthStream"})
        m_pStreamMenu->addAction(m_actions[QString::fromLatin1(n)]);
    m_actions[QStringLiteral("stream")]->setMenu(m_pStreamMenu);
    m_actions[QStringLiteral("stream")]->setMenuAutoPopup(true);
    m_pSpeakerMenu = new kvPopMenuWidget(this);
    m_pSpeakerMenu->addAction(m_actions[QStringLiteral("intercom")]);
    m_pSpeakerMenu->addAction(m_actions[QStringLiteral("broadcast")]);
    m_actions[QStringLiteral("speakerTalk")]->setMenu(m_pSpeakerMenu);
    m_actions[QStringLiteral("speakerTalk")]->setMenuAutoPopup(true);
    for (const char *n : {"stop", "stream", "scale", "snap", "record", "talk", "speakerTalk", "devTalk", "fisheye",
                          "color", "prevPage", "nextPage", "fullScreen"})
        m_actions[QString::fromLatin1(n)]->setEventFilter();
    for (const char *n : {"stop", "stream", "scale", "snap", "record", "talk", "speakerTalk", "devTalk", "fisheye",
                          "color"})
        m_pPopMenu->addAction(m_actions[QString::fromLatin1(n)]);
    m_pPopMenu->addSeparator();
    m_pPopMenu->addAction(m_actions[QStringLiteral("prevPage")]);
    m_pPopMenu->addAction(m_actions[QStringLiteral("nextPage")]);
    m_pPopMenu->addSeparator();
    m_pPopMenu->addAction(m_actions[QStringLiteral("fullScreen")]);
    KvAppSettings *s = KvAppSettings::instance();
    // Only the edition with the free splitter offers a window its own proportion.
    const bool freeSplitter = s && s->freeSplitterEdition;
    for (const char *n : {"scale", "original", "scale43", "scale169", "stretch"})
        m_actions[QString::fromLatin1(n)]->setVisible(freeSplitter);
    m_actions[QStringLiteral("mobStream")]->setVisible(false);
    if (loginIsDevice())
        if (DeviceIteminfo *dev = KvPreviewEnv::loginDevice())
            if (dev->isIPCDevice()) {
                m_actions[QStringLiteral("prevPage")]->setVisible(false);
                m_actions[QStringLiteral("nextPage")]->setVisible(false);
            }
    auto hook = [this](const char *name, void (KvVideoScreen::*slot)(), Qt::ConnectionType type = Qt::AutoConnection) {
        connect(m_actions[QString::fromLatin1(name)], &QAction::triggered, this, slot, type);
    };
    hook("stop", &KvVideoScreen::stopCurPreview, Qt::QueuedConnection);
    hook("snap", &KvVideoScreen::startCapture);
    hook("record", &KvVideoScreen::startOrStopRecord);
    hook("talk", &KvVideoScreen::OpenOrCloseTalk);
    hook("intercom", &KvVideoScreen::OpenOrCloseIpSpeakerTalk);
    hook("broadcast", &KvVideoScreen::OpenOrCloseIpSpeakerTalk);
    hook("speakerTalk", &KvVideoScreen::OpenOrCloseIpSpeakerTalk);
    hook("devTalk", &KvVideoScreen::OpenOrCloseDevTalk);
    hook("fisheye", &KvVideoScreen::OpenFisheyeMode);
    hook("prevPage", &KvVideoScreen::prevScreenPage);
    hook("nextPage", &KvVideoScreen::nextScreenPage);
    hook("fullScreen", &KvVideoScreen::dofullOrRestoreScreen);
    hook("color", &KvVideoScreen::lightAndRGBSetting);
    hook("mainStream", &KvVideoScreen::switchMainStream);
    hook("subStream", &KvVideoScreen::switchSubStream);
    hook("mobStream", &KvVideoScreen::switchMobStream);
    hook("fourthStream", &KvVideoScreen::switchFourthStream);
    hook("original", &KvVideoScreen::onOriginalClicked);
    hook("scale43", &KvVideoScreen::onScale43Clicked);
    hook("scale169", &KvVideoScreen::onScale169Clicked);
    hook("stretch", &KvVideoScreen::onStretchClicked);
}

bool KvVideoScreen::prepareMenu()
{
    auto a = [this](const char *n) { return m_actions[QString::fromLatin1(n)]; };
    PreviewVideoFrame *s = m_pSelectedVideo;
    kvChannelData *c = s ? s->channel() : nullptr;
    DeviceIteminfo *d = c ? c->getDevice() : nullptr;
    KvDevParamWrap *wrap = d ? d->m_paramWrap : nullptr;
    const int no = c ? int(c->getNO()) : 0;
    bool menuReady = false;
    if (c && !m_bCruise) {
        for (const char *n : {"color", "stop", "stream", "scale"})
            a(n)->setEnabled(true);
        PreviewVideo *v = nullptr;
        const QList<PreviewVideo *> shown = PreviewMap::getPreviewVideo(c);
        for (PreviewVideoFrame *f : qAsConst(m_videoList))
            if (shown.contains(f->video())) {
                v = f->video();
                break;
            }
        if (v) {
            menuReady = true;
            if (wrap && wrap->isZeroChn(no))
                for (const char *n : {"fisheye", "color", "stream"})
                    a(n)->setEnabled(false);
            a("record")->setText(text(v->isRecording() ? 269 : 260));
            a("record")->setIcon(QIcon(ResFun::GetPngResUrlByName(
                v->isRecording() ? QStringLiteral("preview/action_record_rec") : QStringLiteral("preview/action_record"),
                true, QStringLiteral("svg"))));
            const qint64 lock = KvPreviewEnv::forcedStream(c);
            const int st = v->streamType();
            const char *opts[] = {"mainStream", "subStream", "mobStream", "fourthStream"};
            for (int i = 0; i < 4; ++i) {
                const int mine = st >= 0 && st <= 2 ? st : 3;
                a(opts[i])->setEnabled(lock == -1 && i != mine);
            }
            const bool playing = c->getPreviewStatus() == kStatusPlaying;
            a("snap")->setEnabled(playing && KvPreviewEnv::hasRight(KvPreviewEnv::Capture, c));
            a("record")->setEnabled(playing && KvPreviewEnv::hasRight(KvPreviewEnv::Record, c));
            applyTalkRule(v, c, d, true);
            const bool fish = wrap && wrap->isSupportFisheye(qulonglong(no));
            a("fisheye")->setVisible(fish);
            a("fisheye")->setEnabled(fish);
            a("fourthStream")->setVisible(wrap && wrap->isSupportFourthstream(qulonglong(no)));
        }
    }
    // A channel that no window of this grid shows (any more) has no menu.
    if (!menuReady && c && !m_bCruise)
        return false;
    if (!menuReady) {
        for (const char *n : {"stop", "record", "snap", "fisheye", "talk", "speakerTalk", "devTalk", "color", "stream",
                              "mainStream", "subStream", "mobStream", "fourthStream", "scale", "original", "scale43",
                              "scale169", "stretch"})
            a(n)->setEnabled(false);
    }
    if (c && d && d->getfactoryType() != 0)
        for (const char *n : {"fisheye", "talk", "speakerTalk", "devTalk", "color"})
            a(n)->setEnabled(false);
    // A channel the recorder reports as not configured has no picture to adjust.
    if (c && d &&
        d->m_chNameInfo.value(d->getBoardChName(int(c->getNO()))).toObject().value(QStringLiteral("reason")).toString() ==
            QLatin1String("Not configured"))
        a("color")->setEnabled(false);
    a("fullScreen")->setText(text(isFullScreen() || m_bOnFullScreen ? 202 : 99));
    syncItemWidgets();
    return true;
}

// A hidden item's own widget must not stay on the menu over its neighbours.
void KvVideoScreen::syncItemWidgets()
{
    for (KvWidgetAction *action : qAsConst(m_actions))
        for (QWidget *w : static_cast<PreviewMenuAction *>(action)->rows())
            w->setVisible(action->isVisible());
}

// The one rule for the talk entries, whether the menu opens or a device's
// status changes while it is shown: channel talk, IP speaker talk and device
// talk by edition and abilities, enabled only while no talk runs elsewhere
// (the open one stays enabled to end it), never on a zero channel nor for
// another maker's device.
void KvVideoScreen::applyTalkRule(PreviewVideo *v, kvChannelData *c, DeviceIteminfo *d, bool opening)
{
    auto a = [this](const char *n) { return m_actions[QString::fromLatin1(n)]; };
    auto icon = [](const char *name) {
        return QIcon(ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg")));
    };
    KvWidgetAction *talk = a("talk");
    KvWidgetAction *speaker = a("speakerTalk");
    KvWidgetAction *devTalk = a("devTalk");
    bool speakerMenu = true;
    KvDevParamWrap *wrap = d ? d->m_paramWrap : nullptr;
    const int no = c ? int(c->getNO()) : 0;
    KvAppSettings *set = KvAppSettings::instance();
    // The Tolva edition opens its menu without talk entries; a status change
    // while the menu is up only keeps its device talk hidden.
    const bool tolva = set && set->isTolva;
    if (set && !set->isMirad && !(tolva && opening) && wrap && !wrap->isWirelessDev() && wrap->isSupportAudio()) {
        talk->setVisible(false);
        speaker->setVisible(false);
        if (wrap->isSupportChannelTalk(no)) {
            DeviceIteminfo *ipSpeaker = set->ipSpeakerEnabled ? IPSpeakerManager::relatedSpeaker(c) : nullptr;
            const bool viaSpeaker = ipSpeaker && ipSpeaker->isOnlineDev() && !(v && v->isTalkOpen());
            speaker->setVisible(viaSpeaker);
            talk->setVisible(!viaSpeaker);
        }
        devTalk->setVisible(!tolva && wrap->isSupportDevTalk());
    } else {
        talk->setVisible(false);
        speaker->setVisible(false);
        devTalk->setVisible(false);
        speakerMenu = false;
    }
    const bool idle = PreviewVideo::m_nOpenTalk <= 0 && !KvPreview::s_bOpenDevTalk;
    for (KvWidgetAction *e : {talk, speaker, devTalk})
        e->setEnabled(idle);
    speakerMenu = speakerMenu && idle;

    const bool talkOpen = v && v->isTalkOpen();
    if (talkOpen)
        talk->setEnabled(true);
    talk->setText(text(talkOpen ? kTextCloseTalk : kTextOpenTalk));
    talk->setIcon(icon(talkOpen ? "preview/action_talk_on" : "preview/action_talk"));

    const bool speakerOpen = v && (v->isIpSpeakerTalkOpen() || v->isBroadcastOpen());
    if (speakerOpen) {
        speakerMenu = false; // a click on the entry ends what runs
        speaker->setEnabled(true);
    }
    speaker->setText(text(speakerOpen ? kTextCloseTalk : kTextOpenTalk));
    speaker->setIcon(icon(speakerOpen ? "preview/action_ipspeaker_talk_on" : "preview/action_ipspeaker_talk"));

    const bool devTalkOpen = d && KvPreview::s_bOpenDevTalk && KvPreview::s_devTalkDeviceId == d->deviceId();
    if (devTalkOpen)
        devTalk->setEnabled(true);
    devTalk->setText(text(devTalkOpen ? kTextCloseDevTalk : kTextOpenDevTalk));
    devTalk->setIcon(icon(devTalkOpen ? "preview/devaction_talk_on" : "preview/devaction_talk"));

    // Talk on the composite zero channel has no camera to speak through.
    if (wrap && wrap->isZeroChn(no)) {
        talk->setEnabled(false);
        speaker->setEnabled(false);
        speakerMenu = false;
    }
    if (d && d->getfactoryType() != 0) {
        for (KvWidgetAction *e : {talk, speaker, devTalk})
            e->setEnabled(false);
        speakerMenu = false;
    }
    speaker->setMenu(speakerMenu ? m_pSpeakerMenu : nullptr);
}

void KvVideoScreen::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        event->ignore();
        return;
    }
    if (const KvAppSettings *s = KvAppSettings::instance(); s && s->threeStrategyEdition) {
        // The edition with three stream strategies opens no menu on an
        // empty window and offers the mobile stream where a channel has one.
        kvChannelData *c = m_pSelectedVideo ? m_pSelectedVideo->channel() : nullptr;
        if (!c) {
            event->ignore();
            return;
        }
        if (DeviceIteminfo *d = c->getDevice()) {
            const KvDevParamWrap *wrap = d->m_paramWrap;
            const bool mobile = IsDigtalChannel(d->m_devType, d->m_channelNum, d->m_analogNum, c->getNO()) &&
                                d->getfactoryType() == 0 && wrap && wrap->isSupportMobileStream(c->getNO()) &&
                                !wrap->isBatterypowered(c->getNO());
            m_actions[QStringLiteral("mobStream")]->setVisible(mobile);
        }
    }
    if (!prepareMenu()) {
        event->ignore();
        return;
    }
    m_pPopMenu->popup(event->globalPos() + QPoint(2, 2));
    syncItemWidgets();
    event->ignore();
}

void KvVideoScreen::stopCurPreview()
{
    if (!m_pSelectedVideo)
        return;
    m_pSelectedVideo->video()->close_Volume();
    m_pPopMenu->hide();
    m_pSelectedVideo->stopPreview(true, false);
    m_pControlBarManager->hideControlBar();
    emit curVideoStatusChanged(m_pSelectedVideo);
}

void KvVideoScreen::startCapture()
{
    if (m_pSelectedVideo)
        m_pSelectedVideo->startCapture();
    m_pPopMenu->hide();
}

void KvVideoScreen::startOrStopRecord()
{
    if (!m_pSelectedVideo)
        return;
    m_pPopMenu->hide();
    m_pSelectedVideo->startOrStopRecord();
    m_pControlBarManager->updateControlBar();
    emit curVideoStatusChanged(m_pSelectedVideo);
}

static void switchSelected(KvVideoScreen *grid, PreviewVideoFrame *s, QMenu *menu, int type)
{
    menu->hide();
    if (!s)
        return;
    s->video()->setStreamType(type);
    Model_MsgHelper *m = Msg();
    if (!m)
        return;
    if (s->video()->streamType() == type)
        m->setMsg(LoadStringFromID(2955), true, 0, false, kMsgMs);
    else if (type == 0)
        m->setMsg(LoadStringFromID(281) + LoadStringFromID(2953), false, 0, false, kMsgMs);
    else
        m->setMsg(LoadStringFromID(2953), false, 0, false, kMsgMs);
    Q_UNUSED(grid);
}

void KvVideoScreen::switchMainStream() { switchSelected(this, m_pSelectedVideo, m_pPopMenu, 0); }
void KvVideoScreen::switchSubStream() { switchSelected(this, m_pSelectedVideo, m_pPopMenu, 1); }
void KvVideoScreen::switchMobStream() { switchSelected(this, m_pSelectedVideo, m_pPopMenu, 2); }

void KvVideoScreen::switchFourthStream()
{
    m_pPopMenu->hide();
    if (!m_pSelectedVideo)
        return;
    m_pSelectedVideo->video()->setStreamType(3);
    if (Model_MsgHelper *m = Msg()) {
        if (m_pSelectedVideo->video()->streamType() == 3)
            m->setMsg(text(2955), true, 0, false, kMsgMs, true);
        else
            m->setMsg(text(2953), false, 0, false, kMsgMs, true);
    }
}

static void scaleSelected(PreviewVideoFrame *s, QMenu *menu, int scale)
{
    menu->hide();
    if (!s)
        return;
    if (s->video()->isZoom())
        s->video()->Zoom();
    s->switchDispalyScale(scale);
}

void KvVideoScreen::onStretchClicked() { scaleSelected(m_pSelectedVideo, m_pPopMenu, 0); }
void KvVideoScreen::onOriginalClicked() { scaleSelected(m_pSelectedVideo, m_pPopMenu, 1); }
void KvVideoScreen::onScale43Clicked() { scaleSelected(m_pSelectedVideo, m_pPopMenu, 2); }
void KvVideoScreen::onScale169Clicked() { scaleSelected(m_pSelectedVideo, m_pPopMenu, 3); }

void KvVideoScreen::OpenOrCloseTalk()
{
    if (PreviewVideoFrame *sel = m_pSelectedVideo; sel && sel->video()) {
        setSelectedVideo(sel);
        sel->video()->openTalk(true);
    }
    m_pPopMenu->hide();
}

void KvVideoScreen::OpenOrCloseIpSpeakerTalk()
{
    QObject *entry = sender();
    m_pPopMenu->hide();
    PreviewVideo *v = m_pSelectedVideo ? m_pSelectedVideo->video() : nullptr;
    if (!v)
        return;
    if (entry == m_actions.value(QStringLiteral("intercom"))) {
        v->openIpSpeakerTalk();
    } else if (entry == m_actions.value(QStringLiteral("broadcast"))) {
        BroadcastInfo info;
        if (kvAskVoiceBroadcast(nullptr, &info))
            v->openOrCloseVoiceBroadcast(info);
    } else if (v->isIpSpeakerTalkOpen() || v->isBroadcastOpen()) {
        v->closeCHTalk(true);
    }
}

void KvVideoScreen::OpenOrCloseDevTalk()
{
    if (m_pSelectedVideo && m_pSelectedVideo->channel())
        if (DeviceIteminfo *d = m_pSelectedVideo->channel()->getDevice())
            emit OpenDevVideoTalkSig(d);
    m_pPopMenu->hide();
}

void KvVideoScreen::OpenFisheyeMode()
{
    m_pControlBarManager->OnFisheyeBtnClick(true);
    m_pPopMenu->hide();
}

void KvVideoScreen::lightAndRGBSetting()
{
    m_pPopMenu->hide();
    if (m_pSelectedVideo && m_pSelectedVideo->video() && m_pSelectedVideo->channel())
        m_pSelectedVideo->video()->openLightAndRGBSetting();
}

void KvVideoScreen::updateTalkActions()
{
    if (!m_pSelectedVideo || !m_pSelectedVideo->channel() || m_bCruise)
        return;
    kvChannelData *c = m_pSelectedVideo->channel();
    // The window the menu stands on: its corner lies just inside the window
    // that was clicked (the menu opens 2 pixels right of and below the click).
    const QPoint corner = m_pPopMenu->mapToGlobal(QPoint(0, 0)) - QPoint(2, 2);
    for (PreviewVideo *v : PreviewMap::getPreviewVideo(c)) {
        QWidget *parent = v ? v->parentWidget() : nullptr;
        if (!parent || !v->geometry().contains(parent->mapFromGlobal(corner)))
            continue;
        applyTalkRule(v, c, c->getDevice(), false);
        syncItemWidgets();
        return;
    }
}

void KvVideoScreen::hideRecordLogosStepwise()
{
    m_nLogoIndex = 0;
    m_pLogoTimer->start();
}

void KvVideoScreen::removeNextRecordLogo()
{
    if (m_nLogoIndex < m_videoList.size()) {
        if (PreviewVideo *v = m_videoList[m_nLogoIndex]->video())
            v->deleteRecordLogo();
        ++m_nLogoIndex;
    }
    if (m_nLogoIndex < m_videoList.size()) {
        m_pLogoTimer->start();
        return;
    }
    m_nLogoIndex = 0;
    emit sendHideFinished();
}

// ---- all windows -----------------------------------------------------------------------------

void KvVideoScreen::switchStreamType(int type)
{
    const int n = windowsPerPage();
    for (int i = m_nPageStart; i < m_nPageStart + n && i < m_videoList.size(); ++i)
        if (m_videoList[i]->channel())
            m_videoList[i]->video()->setStreamType(type);
}

void KvVideoScreen::OnSwitchVideoScale(int scale)
{
    for (PreviewVideoFrame *f : qAsConst(m_videoList)) {
        if (!f->channel())
            continue;
        if (f->video()->isZoom())
            f->video()->Zoom();
        f->switchDispalyScale(scale);
    }
}

bool KvVideoScreen::isVideoAtCurPage(PreviewVideoFrame *frame) const
{
    const int n = windowsPerPage();
    return m_videoList.indexOf(frame) / n == m_nPageStart / n;
}

bool KvVideoScreen::waitsForItsPage(PreviewVideoFrame *frame) const
{
    if (!frame || isVideoAtCurPage(frame))
        return false;
    int withChannel = 0;
    for (PreviewVideoFrame *f : m_videoList)
        if (f->channel())
            ++withChannel;
    return withChannel > kSmallWindowLimit;
}

bool KvVideoScreen::getCurPreviewFastStatus() const
{
    for (PreviewVideoFrame *f : m_videoList)
        if (f->isPlayback(true))
            return true;
    return false;
}

void KvVideoScreen::SetCuriseStatus(bool on)
{
    m_bCruise = on;
    m_pControlBarManager->m_bCruiseRunning = on;
}

void KvVideoScreen::setHideOrShowRecordLogo(bool hide)
{
    m_bHideAlarmPic = hide;
    for (PreviewVideoFrame *f : qAsConst(m_videoList))
        f->video()->setShowOrHideLogo(hide);
}

void KvVideoScreen::setFaceInfoPage(KvFaceAlarmReport *panel)
{
    if (!panel)
        return;
    m_pFaceAlarmReport = panel;
    panel->hide();
    connect(panel, &KvFaceAlarmReport::Adjustlayout, this, &KvVideoScreen::AdjustFaceLayout);
    connect(panel, &KvFaceAlarmReport::HideFaceReport, this, [this] {
        if (m_bOnFullScreen && m_pFaceAlarmReport)
            m_pFaceAlarmReport->hide();
    });
    connect(panel, &KvFaceAlarmReport::OpenAlarmConfigReq, this, [this] {
        if (KvPreview *page = getKvPreviewWidget())
            emit page->OpenAIAlarmConfig();
    });
}

void KvVideoScreen::AdjustFaceLayout(int) { updatePageInfo(); }

void KvVideoScreen::ShowOrHideFaceWidget(bool show)
{
    if (!m_pFaceAlarmReport)
        return;
    m_pFaceAlarmReport->setVisible(show);
    // A panel hidden since it was put in the splitter has no share of it
    // yet: it takes its own width from the grid's side.
    auto *splitter = qobject_cast<QSplitter *>(m_pFaceAlarmReport->parentWidget());
    if (!show || !splitter || splitter->count() != 2 || splitter->widget(1) != m_pFaceAlarmReport)
        return;
    QList<int> sizes = splitter->sizes();
    const int want = qMax(m_pFaceAlarmReport->minimumWidth(), m_pFaceAlarmReport->minimumSizeHint().width());
    if (sizes.size() == 2 && sizes[1] < want) {
        const int total = sizes[0] + sizes[1];
        splitter->setSizes({qMax(0, total - want), want});
    }
}

bool KvVideoScreen::isFaceWidgetHidden() const { return !m_pFaceAlarmReport || m_pFaceAlarmReport->isHidden(); }

QPoint KvVideoScreen::getFaceAlarmWidgetxPos() const
{
    if (!m_pFaceAlarmReport || !m_pFaceAlarmReport->isVisible())
        return QPoint(0, 0);
    return m_pFaceAlarmReport->mapToGlobal(QPoint(0, 0));
}

// ---- saved state ---------------------------------------------------------------------------

void KvVideoScreen::getLastStatus(MainViewStatus &status)
{
    status.isScreenEnlarge = isMaximized() ? 1 : 0;
    status.screenBeginIndex = m_nPageStart;
    status.isFullScreen = m_bOnFullScreen;
    for (int i = 0; i < m_videoList.size(); ++i) {
        kvChannelData *ch = m_videoList[i]->channel();
        if (!ch)
            continue;
        StreamStatus s;
        s.groupChannelID = qint64(ch->getID());
        s.videoIndex = i;
        s.isCurSelected = m_videoList[i] == m_pSelectedVideo ? 1 : 0;
        s.isSoundOn = m_videoList[i]->video()->isSoundOn() ? 1 : 0;
        status.streams << s;
    }
}

void KvVideoScreen::restoreLayoutStatus(MainViewStatus &status)
{
    KvAppSettings *s = KvAppSettings::instance();
    if (s && !s->gen_liveviewstatus.value())
        return;
    m_restore = status;
    m_pRestoreTimer->start(kRestoreIntervalMs);
}

bool KvVideoScreen::isRestoring() const { return m_pRestoreTimer->isActive(); }

void KvVideoScreen::stopRestoreTimer() { m_pRestoreTimer->stop(); }

int KvVideoScreen::restoreChannelStatus(StreamStatus &entry)
{
    kvChannelData *ch = KvPreviewEnv::channelById(quint64(entry.groupChannelID));
    if (!ch) {
        qDebug() << "KvVideoScreen:openChannelInVideo: ch == NULL";
        return 1;
    }
    if (!ch->getDevice())
        return 1;
    // A saved index from a damaged or foreign file must not grow the grid
    // past what it may ever hold.
    if (entry.videoIndex < 0 || entry.videoIndex >= windowLimit())
        return 1;
    while (m_videoList.size() <= entry.videoIndex)
        createVideoFrame(false);
    const int state = ch->getPreviewStatus();
    // Not connected and asleep wait for the next tick; a channel whose video
    // was lost in a window is reopened (its window shows the loss).
    if (state == kStatusOffline || state == kStatusAsleep)
        return 0;
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::LiveView, ch))
        return 1;
    PreviewVideoFrame *cell = m_videoList[entry.videoIndex];
    cell->setChannel(ch, true, true);
    if (!isShown(cell))
        cell->video()->pausePlayer(true);
    if (entry.isSoundOn)
        cell->openOrCloseSound(true);
    if (entry.isCurSelected)
        setSelectedVideo(cell);
    return 1;
}

void KvVideoScreen::doRestorePreview()
{
    if (!isVisible())
        return;
    int done = 0;
    for (StreamStatus &s : m_restore.streams)
        done += restoreChannelStatus(s);
    ++m_nRestoreAttempts;
    if (done < m_restore.streams.size() && m_nRestoreAttempts != kRestoreAttempts) {
        if (!m_pRestoreTimer->isActive())
            m_pRestoreTimer->start(kRestoreIntervalMs);
        return;
    }
    // The saved first window as it was: an enlarged window saved its own
    // index, which need not start a page. A damaged file's index stays
    // within what the grid may hold.
    m_nPageStart = qBound(0, m_restore.screenBeginIndex, qMax(0, windowLimit() - 1));
    restoreLayout(m_nPageStart);
    if (m_restore.isScreenEnlarge != 0 && m_nPageStart < m_videoList.size()) {
        setSelectedVideo(m_videoList[m_nPageStart]);
        maxmizeOrRestoreVideo(false);
    } else if (!m_videoList.isEmpty() && m_pSelectedVideo && !isShown(m_pSelectedVideo)) {
        setSelectedVideo(m_videoList.first());
    }
    m_pRestoreTimer->stop();
    const bool full = m_restore.isFullScreen;
    m_restore.streams.clear();
    if (full)
        dofullOrRestoreScreen();
}
