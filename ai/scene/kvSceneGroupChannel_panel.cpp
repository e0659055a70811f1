// The counter panel of the group view and its full-screen display.
#include "kvSceneGroupChannel.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvXPComboBox.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"
#include "kvAISceneScreen.h"
#include "kvChannelData.h"
#include "kvLineEdit.h"
#include "kvSceneAdvertising.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QPixmap>

namespace {
constexpr int kNameLimit = 20;
constexpr int kNameEnds = 8;
constexpr int kPanelIconSide = 88;
constexpr int kFullIconSide = 300;

QString shortenedName(const QString &name)
{
    if (name.size() <= kNameLimit)
        return name;
    return kvLineEdit::fitted(name, kNameEnds, 0) + QStringLiteral("...") + kvLineEdit::fittedEnd(name, kNameEnds);
}
} // namespace

void kvSceneGroupChannel::setPanelIcon(const QString &name)
{
    label->setPixmap(QPixmap(ResFun::GetPngResUrlByName(name)));
}

void kvSceneGroupChannel::setAvailableStyle(bool red, bool full)
{
    const QString colour = red ? QStringLiteral("red") : QStringLiteral("green");
    if (full) {
        m_pLabAvailable->setStyleSheet(QStringLiteral("color:%1;font-size: 50px;").arg(colour));
        m_pIntAvailable->setStyleSheet(QStringLiteral("font-size: 100px;color:%1;").arg(colour));
    } else {
        m_pLabAvailable->setStyleSheet(QStringLiteral("color:%1;").arg(colour));
        m_pIntAvailable->setStyleSheet(QStringLiteral("font-size: 25px;color:%1;").arg(colour));
    }
}

void kvSceneGroupChannel::setnumber(displayNumbar r)
{
    m_bNumberRefresh = false;
    m_ChannelScreen->setCurSelVideo(r);
    m_pWidAdvertising->setnumber(r);
    m_pIntAvailable->setText(QString::number(r.available));
    m_pIntStay->setText(QString::number(r.stay));
    m_pIntEnter->setText(QString::number(r.enter));
    m_pIntExit->setText(QString::number(r.exit));

    QString title;
    if (channelScreenShown() && m_pCurDevice) {
        QString board = m_pCurDevice->getBoardChName(int(r.chnId));
        board.replace(QLatin1Char('_'), QLatin1Char(' '));
        board.replace(QStringLiteral("CH"), LoadStringFromID(1051));
        QList<kvChannelData *> nodes;
        for (kvChannelData *node : kvaiscene::channelsOf(m_pCurDevice->deviceId()))
            if (node && node->getNO() == quint64(r.chnId))
                nodes << node;
        title = nodes.isEmpty() ? board
                                : QStringLiteral("%1(%2)").arg(shortenedName(nodes.first()->itemName()), board);
    } else {
        title = LoadStringFromID(940) + QString::number(r.chnId + 1);
    }
    if (r.chnId == 0 && r.available == 0)
        title.clear();
    m_pLabCh->setText(title);

    if (r.enter == 0) {
        QString type;
        if (!channelScreenShown()) {
            if (m_pComGroup->count() > 0)
                type = m_groupTypes.value(m_pComGroup->currentData().toInt());
        } else {
            type = m_channelTypes.value(int(r.chnId));
        }
        setAvailableStyle(false, m_bFullScreen);
        m_pLabPlease->setText(LoadStringFromID(1515));
        const bool car = type == QLatin1String("Vehicle") || type == QLatin1String("Motor Vehicle");
        setPanelIcon(car ? QStringLiteral("faceID/car_green") : QStringLiteral("faceID/human_green"));
        return;
    }
    const bool people = r.objType == 0 || r.objType == 1;
    if (!people && r.objType != 2)
        return;
    const bool red = r.available == 0;
    setAvailableStyle(red, m_bFullScreen);
    m_pLabPlease->setText(LoadStringFromID(red ? 1516 : 1515));
    const QString kind = people ? QStringLiteral("human") : QStringLiteral("car");
    setPanelIcon(QStringLiteral("faceID/%1_%2").arg(kind, red ? QStringLiteral("red") : QStringLiteral("green")));
}

void kvSceneGroupChannel::setZoom()
{
    // Prepares the size being entered: normal when leaving full screen.
    const bool full = !m_bFullScreen;
    if (full) {
        m_pLabPlease->setStyleSheet(QStringLiteral("color:rgb(255,255,255);font-size: 120px;"));
        for (QLabel *l : {m_pIntStay, m_pIntEnter, m_pIntExit})
            l->setStyleSheet(QStringLiteral("color:rgb(255,255,255);font-size: 100px;"));
        m_pLabCh->setStyleSheet(QStringLiteral("font-size: 80px;"));
        for (QLabel *l : {m_pLabStay, m_pLabEnter, m_pLabExit})
            l->setStyleSheet(QStringLiteral("color:rgb(255,255,255,60);font-size: 50px;"));
        label->setFixedSize(kFullIconSide, kFullIconSide);
    } else {
        m_pLabPlease->setStyleSheet(QStringLiteral("font-size: 30px;"));
        for (QLabel *l : {m_pIntStay, m_pIntEnter, m_pIntExit})
            l->setStyleSheet(QStringLiteral("font-size: 25px;"));
        m_pLabCh->setStyleSheet(QStringLiteral("font-size: 25px;"));
        for (QLabel *l : {m_pLabStay, m_pLabEnter, m_pLabExit})
            l->setStyleSheet(QStringLiteral("color:rgb(255,255,255,60);"));
        label->setFixedSize(kPanelIconSide, kPanelIconSide);
    }
    const bool red = m_pIntAvailable->text().toInt() == 0 && m_pIntEnter->text().toInt() != 0;
    setAvailableStyle(red, full);
}

void kvSceneGroupChannel::onClickedAdvertising()
{
    QWidget *w = nullptr;
    // Leaving gives back the widget that went full screen, even when the
    // advertising switch changed meanwhile (a device reset clears it).
    const bool adWidget = m_bFullScreen && m_pDetached ? m_pDetached == m_pWidAdvertising : m_bAdMode;
    if (adWidget) {
        w = m_pWidAdvertising;
        m_pWidAdvertising->setScenedata(m_pIntEnter->text(), m_pIntExit->text(), m_pIntStay->text(),
                                        m_pIntAvailable->text(), m_pLabCh->text());
        m_pWidAdvertising->setCurIcon(label->pixmap());
    } else {
        w = m_pWidDisplay;
    }
    if (!m_pDisplayStack)
        m_pDisplayStack = qobject_cast<QStackedWidget *>(w->parentWidget());
    if (!m_pDisplayStack)
        return;
    // The panel may only move between its stack and the full-screen window.
    if (!m_bFullScreen && w->parentWidget() != m_pDisplayStack)
        return;
    if (adWidget) {
        if (m_bFullScreen) {
            emit toClearAPI();
            m_pWidAdvertising->openOrcloseTimer(false);
        } else {
            emit togetImage();
            m_pWidAdvertising->openOrcloseTimer(true);
        }
    } else {
        setZoom();
    }
    QWidget *holder = m_pDisplayStack->window();
    if (m_bFullScreen) {
        m_bFullScreen = false;
        setDisplaybar(true);
        w->setParent(m_pDisplayStack);
        w->showNormal();
        m_pDisplayStack->addWidget(w);
        w->setWindowFlags(Qt::SubWindow);
        holder->show();
        m_pDisplayStack->setCurrentWidget(w);
        m_pBtnadvertising->show();
        stackedWidget_3->setCurrentWidget(m_pWidDisplay);
        m_pDetached = nullptr;
    } else {
        m_bFullScreen = true;
        m_ChannelScreen->setdisplaybar(false);
        m_GroupScreen->setdisplaybar(false);
        m_pDisplayStack->removeWidget(w);
        w->setParent(nullptr);
        m_pDetached = w;
        if (QScreen *primary = QGuiApplication::primaryScreen())
            w->setGeometry(0, 0, primary->availableGeometry().width(), primary->availableGeometry().height());
        const QList<QScreen *> screens = QGuiApplication::screens();
        QScreen *pageScreen = m_pDisplayStack->screen();
        holder->hide();
        if (screens.size() >= 2 && pageScreen) {
            w->resize(pageScreen->geometry().size());
            w->move(pageScreen->geometry().topLeft());
        }
        w->setWindowFlags(Qt::BypassWindowManagerHint);
        w->showMaximized();
        w->show();
        w->activateWindow();
        w->raise();
        w->setFocus(Qt::OtherFocusReason);
        m_pBtnadvertising->hide();
    }
    if (w == m_pWidAdvertising)
        m_pWidAdvertising->setfullshow(m_bFullScreen);
}

bool kvSceneGroupChannel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pWidDisplay || !m_bFullScreen)
        return false;
    switch (event->type()) {
    case QEvent::Close:
        kvaiscene::message(LoadStringFromID(1758), false);
        event->ignore();
        return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            onClickedAdvertising();
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            onClickedAdvertising();
            return true;
        }
        return false;
    default:
        return false;
    }
}
