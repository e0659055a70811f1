#include "kvAISceneScreen.h"

#include "KvVideoScreenLayout.h"
#include "kvChannelData.h"
#include "kvScenePreview.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace {
// The grid the scene screens start with and that an emptied screen takes.
constexpr int kQuadLayout = 1;
constexpr int kSpanMask = 0xff;
const char kBorderOff[] = ".QWidget{border: 2px solid rgb(0,0,0);}";
const char kBorderOffSwitch[] = ".QWidget{border: 2px solid rgb(0,0,0); }";
const char kBorderOn[] = ".QWidget{border:2px solid #ffd237;} ";
} // namespace

kvAISceneScreen::kvAISceneScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvAISceneScreen"));
}

kvAISceneScreen::~kvAISceneScreen()
{
    // The windows close their streams as they go.
    for (kvScenePreview *w : qAsConst(m_windows))
        w->stopPreview();
}

int kvAISceneScreen::windowsPerPage() const { return m_pLayout ? m_pLayout->count() : 0; }

bool kvAISceneScreen::canPage() const { return m_pLayout && m_pLayout->count() > 0; }

int kvAISceneScreen::lastUsedIndex() const
{
    for (int i = m_windows.size() - 1; i >= 0; --i)
        if (m_windows[i]->getCurChannel())
            return i;
    return 0;
}

int kvAISceneScreen::screenPageCount() const
{
    const int perPage = windowsPerPage();
    if (perPage <= 0)
        return 1;
    return lastUsedIndex() / perPage + 1;
}

int kvAISceneScreen::currentPage() const
{
    const int perPage = windowsPerPage();
    return perPage > 0 ? m_nPageStart / perPage : 0;
}

kvScenePreview *kvAISceneScreen::createWindow(bool relaySetup)
{
    auto *w = new kvScenePreview(this);
    connect(w, &kvScenePreview::sendnumber, this, &kvAISceneScreen::onWindowNumber);
    w->m_bDisplaybar = m_bDisplaybar;
    w->installEventFilter(this);
    w->setIsAttendance(m_bAttendance);
    if (relaySetup && !m_bAttendance)
        connect(w, &kvScenePreview::toSetupWidget, this, &kvAISceneScreen::toSetupWidgetSig);
    m_windows.append(w);
    return w;
}

void kvAISceneScreen::onWindowNumber(displayNumbar number)
{
    auto *w = qobject_cast<kvScenePreview *>(sender());
    if (!w)
        return;
    setSelectedVideo(w);
    emit sendnumberSig(number);
}

void kvAISceneScreen::destroyWindows()
{
    for (kvScenePreview *w : qAsConst(m_windows)) {
        w->stopPreview();
        w->setParent(nullptr);
        w->deleteLater();
    }
    m_windows.clear();
    m_pCurFrame = nullptr;
    emit curSelVideoChange();
}

void kvAISceneScreen::setLayout(KvVideoScreenLayout &layout)
{
    m_pLayout = &layout;
    m_nPageStart = 0;
    restoreLayout(0);
}

int kvAISceneScreen::restoreLayout(int start)
{
    if (!canPage())
        return start;
    start = std::max(0, start);
    for (kvScenePreview *w : qAsConst(m_windows)) {
        w->m_pNumbar->hide();
        w->m_pChannelLabel->hide();
        w->hide();
        w->setShowdisplaybar(false);
    }
    delete m_pGrid;
    m_pGrid = new QGridLayout;
    m_pGrid->setHorizontalSpacing(0);
    m_pGrid->setVerticalSpacing(0);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    quint8 rows = 0;
    quint8 columns = 0;
    m_pLayout->dimension(rows, columns);
    int i = start;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int span = m_pLayout->isCustom() ? (m_pLayout->getScreenValue(r, c) & kSpanMask)
                                                   : int(m_pLayout->cellSize(quint8(r), quint8(c)));
            if (span == 0)
                continue;
            while (m_windows.size() <= i)
                createWindow(true);
            kvScenePreview *w = m_windows[i];
            m_pGrid->addWidget(w, r, c, span, span);
            w->show();
            if (w->getCurChannel()) {
                w->setShowdisplaybar(true);
                w->setpoint();
            }
            ++i;
        }
    }
    QWidget::setLayout(m_pGrid);
    updatePageInfo();
    update();
    return i;
}

void kvAISceneScreen::updatePageInfo()
{
    if (!canPage())
        return;
    const int perPage = windowsPerPage();
    const int last = lastUsedIndex();
    if (last < m_nPageStart) {
        m_nPageStart = last / perPage * perPage;
        restoreLayout(m_nPageStart);
        setSelectedVideo(m_windows.value(last));
    }
    emit updatePageInfoRequest(m_nPageStart / perPage, screenPageCount());
}

void kvAISceneScreen::nextScreenPage()
{
    if (!canPage())
        return;
    int start = m_nPageStart + windowsPerPage();
    if (lastUsedIndex() < start)
        start = 0;
    turnTo(start);
}

void kvAISceneScreen::turnTo(int start)
{
    // Paging re-lays out only when the page really changes.
    if (start == m_nPageStart)
        return;
    m_nPageStart = start;
    restoreLayout(start);
}

void kvAISceneScreen::lastScreenPage()
{
    if (!canPage())
        return;
    int start = m_nPageStart - windowsPerPage();
    if (start < 0)
        start = (screenPageCount() - 1) * windowsPerPage();
    turnTo(start);
}

void kvAISceneScreen::jumpScreenPage(int page)
{
    if (!canPage())
        return;
    // A page below 1 is the first page.
    int start = std::max(0, (page - 1) * windowsPerPage());
    if (lastUsedIndex() < start)
        start = 0;
    turnTo(start);
}

void kvAISceneScreen::setSelectedVideo(kvScenePreview *window)
{
    if (!window) {
        if (m_pCurFrame && m_bBorder)
            m_pCurFrame->setStyleSheet(QString::fromLatin1(kBorderOff));
        m_pCurFrame = nullptr;
        emit curSelVideoChange();
        updatePageInfo();
        return;
    }
    if (window == m_pCurFrame)
        return;
    if (m_pCurFrame && m_bBorder)
        m_pCurFrame->setStyleSheet(QString::fromLatin1(kBorderOffSwitch));
    m_pCurFrame = window;
    emit curSelVideoChange();
    updatePageInfo();
    if (m_bBorder)
        window->setStyleSheet(QString::fromLatin1(kBorderOn));
    if (!window->isVisible() && canPage()) {
        const int index = m_windows.indexOf(window);
        const int start = index < 0 ? 0 : index / windowsPerPage() * windowsPerPage();
        m_nPageStart = start;
        restoreLayout(start);
    }
}

void kvAISceneScreen::setnumber(QList<displayNumbar> numbers)
{
    for (kvScenePreview *w : qAsConst(m_windows)) {
        kvChannelData *ch = w->getCurChannel();
        if (!ch)
            continue;
        for (const displayNumbar &n : qAsConst(numbers))
            if (quint64(n.chnId) == ch->getNO())
                w->m_pNumbar->setNumber(n);
    }
}

void kvAISceneScreen::setCurSelVideo(displayNumbar number)
{
    for (kvScenePreview *w : qAsConst(m_windows)) {
        kvChannelData *ch = w->getCurChannel();
        if (ch && ch->getNO() == quint64(number.chnId)) {
            setSelectedVideo(w);
            return;
        }
    }
}

void kvAISceneScreen::setIsAtten(bool attendance, bool border)
{
    m_bAttendance = attendance;
    m_bBorder = border;
    for (kvScenePreview *w : qAsConst(m_windows))
        w->setIsAttendance(attendance);
}

void kvAISceneScreen::setHideInfo(bool hide)
{
    for (kvScenePreview *w : qAsConst(m_windows))
        w->setCurInfoHide(hide);
}

void kvAISceneScreen::setdisplaybar(bool shown)
{
    m_bDisplaybar = shown;
    for (kvScenePreview *w : qAsConst(m_windows)) {
        w->m_bDisplaybar = shown;
        if (shown) {
            w->setpoint();
        } else {
            w->m_pNumbar->hide();
            w->m_pChannelLabel->hide();
        }
    }
}

void kvAISceneScreen::setChannelVideo(QList<kvChannelData *> channels)
{
    if (channels.size() == m_channels.size()) {
        if (channels.isEmpty())
            return;
        bool same = channels.first()->getDevice() == m_channels.first()->getDevice();
        for (int i = 0; same && i < channels.size(); ++i) {
            same = std::any_of(m_channels.cbegin(), m_channels.cend(),
                               [&](kvChannelData *old) { return old->getNO() == channels[i]->getNO(); });
        }
        if (same)
            return;
    }
    m_channels = channels;
    destroyWindows();
    for (kvChannelData *ch : qAsConst(channels))
        createWindow(false)->setCurChannel(ch);
    KvVideoScreenLayout *quad = KvVideoScreenLayoutManager::instance()->getLayout(kQuadLayout);
    m_pLayout = quad;
    m_nPageStart = 0;
    restoreLayout(0);
}

void kvAISceneScreen::clearVideo()
{
    m_channels.clear();
    destroyWindows();
}

void kvAISceneScreen::stopAllVideo()
{
    for (kvScenePreview *w : qAsConst(m_windows))
        w->stopPreview();
    m_channels.clear();
}

void kvAISceneScreen::reMovesize()
{
    for (kvScenePreview *w : qAsConst(m_windows))
        w->setpoint();
}

void kvAISceneScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
    reMovesize();
}

bool kvAISceneScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        if (auto *w = qobject_cast<kvScenePreview *>(watched))
            setSelectedVideo(w);
    return QWidget::eventFilter(watched, event);
}
