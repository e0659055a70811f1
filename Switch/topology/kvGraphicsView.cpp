/*
 * Shows the topology scene with tool buttons, a legend and a search box over it, and counts switch
 * replies during a refresh. Zooming, clearing, path display and a new root are announced as
 * signals, so their receivers do the work on the scene. A right-button release passes through
 * fillMenu, which stores the node in m_pCurItem; the menu slots then act on that pointer and
 * return early when it is null. A refresh sets its counters in startCollection before the first
 * request goes out, and addRespondCout reports when the last answer is in.
 */
#include "kvGraphicsView.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevUpgradeWidget.h"
#include "KvDeviceStatusPage.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvPreviewVideoForEmap.h"
#include "KvWidgetAction.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvEventHandling.h"
#include "kvExportImage.h"
#include "kvModifyName.h"
#include "kvRectItem.h"
#include "kvRemoteSwitchSetting.h"
#include "kvShowPath.h"
#include "kvSwitchConfig.h"
#include "kvTreeModel.h"
#include "kvUnknownDevList.h"
#include "kvWaitingDialog.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kHttpsProtocol = 1;
constexpr int kSwitchClass = 7;
constexpr int kButtonSize = 36;
constexpr int kViewMessageMs = 3000;
// The two factors multiply to 1 (1.01 x 0.990099... = 1), so repaintAll ends at the zoom it began
// with. Change one and the other must become its inverse, or each repaint would make the picture
// drift in size.
constexpr qreal kViewRepaintScale = 1.01;
constexpr qreal kRepaintBack = 0.9900990099009901;
constexpr int kMenuOffset = 2;

// Ids for LoadStringFromID: the number picks the text, not the name. Some serve twice, such as
// kTextSearchHint, which is both the placeholder of the search box and the message for an empty
// search.
enum Text : int {
    kTextCongestion = 1,
    kTextRename = 142,
    kTextOffline = 1006,
    kTextPreview = 1092,
    kTextUpgradeTitle = 1661,
    kTextUnobstructed = 1688,
    kTextWireless = 1944,
    kTextCable = 1945,
    kTextBusy = 1946,
    kTextFibre = 1947,
    kTextShowPath = 1948,
    kTextSearchHint = 1949,
    kTextStatus = 1950,
    kTextEvents = 1951,
    kTextRemoteConfig = 1952,
    kTextSetRoot = 1953,
    kTextUpgrade = 1954,
    kTextUnknownDevices = 1955,
    kTextEventsTitle = 1956,
    kTextExportTitle = 1957,
    kTextStatusTitle = 1958,
    kTextNoCamera = 1959,
    kTextUnbound = 3237,
};

void viewMessage(int id) { Msg()->setMsg(LoadStringFromID(id), false, 0, false, kViewMessageMs, true); }

QString png(const char *name) { return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true); }

QPushButton *toolButton(QWidget *parent, const char *objectName, const char *picture)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setFixedSize(kButtonSize, kButtonSize);
    b->setIconSize(QSize(kButtonSize, kButtonSize));
    b->setIcon(QIcon(png(picture)));
    b->setStyleSheet(QStringLiteral("background-color:#ffffff"));
    return b;
}

// "192.168.001.010" and "192.168.1.10" name the same address.
bool sameAddress(const QString &ip, const QString &text)
{
    if (ip == text)
        return true;
    QString shortened = ip;
    shortened.replace(QStringLiteral(".00"), QStringLiteral("."));
    if (shortened == text)
        return true;
    shortened.replace(QStringLiteral(".0"), QStringLiteral("."));
    return shortened == text;
}

} // namespace

kvGraphicsView::kvGraphicsView(QWidget *parent) : QGraphicsView(parent)
{
    // The order is fixed: Init sets texts on the widgets that buildForm creates and connects them.
    buildForm();
    Init();
}

kvGraphicsView::~kvGraphicsView() = default;

void kvGraphicsView::buildForm()
{
    setObjectName(QStringLiteral("kvGraphicsView"));
    resize(898, 648);
    // The grid sits on the view itself, so the controls lie over the picture. Column 1 and row 2
    // take the spare room, which keeps the tool buttons at the left and right edges and the middle
    // free.
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setColumnStretch(1, 1);

    auto *banner = new QHBoxLayout;
    banner->setObjectName(QStringLiteral("horizontalLayout_2"));
    banner->addStretch();
    m_pLabShowPath = new QLabel(this);
    m_pLabShowPath->setObjectName(QStringLiteral("m_pLabShowPath"));
    m_pLabShowPath->setMinimumWidth(100);
    banner->addWidget(m_pLabShowPath);
    m_pBtnClosePath = new KvClientSvgPushBtn(this);
    m_pBtnClosePath->setObjectName(QStringLiteral("m_pBtnClosePath"));
    banner->addWidget(m_pBtnClosePath);
    banner->addStretch();
    grid->addLayout(banner, 0, 0, 1, 3);

    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLinePosi = new kvBaseLineEdit(this);
    m_pLinePosi->setObjectName(QStringLiteral("m_pLinePosi"));
    m_pLinePosi->setFixedWidth(250);
    m_pLinePosi->setMinimumHeight(35);
    top->addWidget(m_pLinePosi);
    top->addStretch();
    top->addStretch();
    const struct {
        const char *name;
        const char *picture;
        int text;
        bool visible;
    } legend[] = {
        {"Wireless", "Switch/Wireless", kTextWireless, false},
        {"OpticalFiber", "Switch/OpticalFiber", kTextFibre, false},
        {"Cable", "Switch/Cable", kTextCable, false},
        {"OffLine", "Switch/switch_gray", kTextOffline, true},
        {"Unobstructed", "Switch/switch_blue", kTextUnobstructed, true},
        {"Busy", "Switch/switch_yellow", kTextBusy, false},
        {"Congestion", "Switch/switch_red", kTextCongestion, true},
    };
    // Each entry makes two labels whose object names come from its name: "Cable" gives
    // m_pLabCableIcon and m_pLabCable. Entries marked false are built too but start hidden, and a
    // hidden label takes no room in the layout.
    for (const auto &pair : legend) {
        auto *icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("m_pLab%1Icon").arg(QLatin1String(pair.name)));
        icon->setMinimumHeight(25);
        icon->setPixmap(QPixmap(png(pair.picture)));
        auto *text = new QLabel(LoadStringFromID(pair.text), this);
        text->setObjectName(QStringLiteral("m_pLab%1").arg(QLatin1String(pair.name)));
        text->setMinimumHeight(25);
        icon->setVisible(pair.visible);
        text->setVisible(pair.visible);
        top->addWidget(icon);
        top->addWidget(text);
        // Icon and text alternate in the order of the table, so entry n is found at 2n and 2n + 1:
        // "OffLine", entry 3, has its icon at 6 and its text at 7. A new table row shifts the ones
        // after it.
        m_legendLabels << icon << text;
    }
    grid->addLayout(top, 1, 0, 1, 3);

    auto *left = new QVBoxLayout;
    left->setObjectName(QStringLiteral("verticalLayout_2"));
    left->addStretch();
    m_pBtnConfig = toolButton(this, "m_pBtnConfig", "Switch/Setup");
    m_pBtnConfig->setAutoDefault(false);
    m_pBtnDescription = toolButton(this, "m_pBtnDescription", "Switch/Information");
    left->addWidget(m_pBtnConfig);
    left->addWidget(m_pBtnDescription);
    grid->addLayout(left, 2, 0);

    auto *right = new QGridLayout;
    right->setObjectName(QStringLiteral("gridLayout"));
    m_pBtnExport = toolButton(this, "m_pBtnExport", "Switch/Export");
    m_pBtnShowPath = toolButton(this, "m_pBtnShowPath", "Switch/Showpath");
    m_pBtnRefresh = toolButton(this, "m_pBtnRefresh", "Switch/Refresh");
    m_pBtnZoomIn = toolButton(this, "m_pBtnZoomIn", "Switch/Zoom+");
    m_pBtnZoomOut = toolButton(this, "m_pBtnZoomOut", "Switch/Zoom-");
    right->addWidget(m_pBtnExport, 0, 0);
    right->addWidget(m_pBtnShowPath, 1, 0);
    right->addWidget(m_pBtnRefresh, 2, 0);
    right->setRowStretch(3, 1);
    right->addWidget(m_pBtnZoomIn, 4, 0);
    right->addWidget(m_pBtnZoomOut, 5, 0);
    grid->addLayout(right, 2, 2);
    grid->setRowStretch(2, 1);
    setWindowTitle(QStringLiteral("Form"));
}

KvWidgetAction *kvGraphicsView::makeAction(int textId)
{
    auto *action = new KvWidgetAction(nullptr);
    action->setParent(this); // freed with the view; the menu only shows it
    action->setText(LoadStringFromID(textId));
    action->setActionSize(QSize(kMenuEntryWidth, kMenuEntryHeight));
    return action;
}

void kvGraphicsView::Init()
{
    // Without scroll bars the picture is moved by dragging or by centerOn, which still works when
    // the bars are off.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRenderHints(QPainter::SmoothPixmapTransform);
    m_pLabShowPath->setText(LoadStringFromID(kTextShowPath));
    m_pLinePosi->setPlaceholderText(LoadStringFromID(kTextSearchHint));
    m_pLinePosi->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(m_pLinePosi);
    m_pSearchAction->setIcon(QIcon(png("preview/Zoom")));
    m_pLinePosi->addAction(m_pSearchAction, QLineEdit::TrailingPosition);
    m_pBtnClosePath->setFixedSize(16, 16);
    m_pBtnClosePath->LoadImagePath(png("common/tab_close"), QString(), 4, 2);
    m_pBtnClosePath->setIconSize(QSize(16, 16));
    // The banner lies over the picture: it keeps a plain ground to stay readable.
    m_pLabShowPath->setStyleSheet(QStringLiteral("background-color:#ffffff; padding:2px 8px;"));
    m_pBtnDescription->hide();
    // The banner and its close button stay hidden until setPathMode(true) shows them.
    m_pLabShowPath->hide();
    m_pBtnClosePath->hide();

    m_pPopMenu = new kvPopMenuWidget(this);
    // The entries are made once and used again: fillMenu only picks which of them the menu holds,
    // so these connections are never repeated.
    m_pStatusAction = makeAction(kTextStatus);
    m_pEventAction = makeAction(kTextEvents);
    m_pRemoteConfigAction = makeAction(kTextRemoteConfig);
    m_pModifyNameAction = makeAction(kTextRename);
    m_pSetRootAction = makeAction(kTextSetRoot);
    m_pUpgradeAction = makeAction(kTextUpgrade);
    m_pUnknownDevAction = makeAction(kTextUnknownDevices);
    m_pPreviewAction = makeAction(kTextPreview);

    // Made before any show or hide can happen, since hideEvent and setConfig use the panel without
    // testing the pointer.
    m_pSwitchConfig = new kvSwitchConfig(this);
    connect(m_pSwitchConfig, &kvSwitchConfig::setConfirmlevel, this, &kvGraphicsView::updataLevelNum);

    connect(m_pBtnConfig, &QPushButton::clicked, this, &kvGraphicsView::setConfig);
    connect(m_pBtnExport, &QPushButton::clicked, this, &kvGraphicsView::exportImage);
    connect(m_pBtnShowPath, &QPushButton::clicked, this, &kvGraphicsView::showPath);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &kvGraphicsView::reGetTopology);
    connect(m_pBtnZoomIn, &QPushButton::clicked, this, [this] { emit setzoom(1); });
    connect(m_pBtnZoomOut, &QPushButton::clicked, this, [this] { emit setzoom(-1); });
    connect(m_pBtnClosePath, &QPushButton::clicked, this, &kvGraphicsView::restoreView);
    connect(m_pSearchAction, &QAction::triggered, this, &kvGraphicsView::setCenCer);
    connect(m_pStatusAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowDevStatusPage);
    connect(m_pEventAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowEventhandlingPage);
    connect(m_pRemoteConfigAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowRemoteConfigPage);
    connect(m_pModifyNameAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowModifyNamePage);
    connect(m_pSetRootAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowSetRootNodePage);
    connect(m_pUpgradeAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowUpgradePage);
    connect(m_pUnknownDevAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowUnKnownDetailInfo);
    connect(m_pPreviewAction, &KvWidgetAction::triggered, this, &kvGraphicsView::ShowIPCPreview);
}

// Scales up a little and straight back: each change of the transform makes the view redraw, and
// the pair leaves the zoom as it was.
void kvGraphicsView::repaintAll()
{
    scale(kViewRepaintScale, kViewRepaintScale);
    scale(kRepaintBack, kRepaintBack);
}

// Returns true once per collection, for the answer that completes it. With three switches asked,
// the calls give false, false, true; a second answer from the same switch, or one from a device
// that was not asked, gives false and is not counted.
bool kvGraphicsView::addRespondCout(DeviceIteminfo *dev)
{
    if (!isQueried(dev) || m_answered.contains(dev))
        return false;
    m_answered.insert(dev);
    ++m_nRespondCount;
    return m_nRespondCount == m_nSendCount;
}

// Starts a new round and drops the answers of the last one. The send count is the whole list,
// fixed before anything is sent, so early replies cannot match a count that is still growing.
void kvGraphicsView::startCollection(const QList<DeviceIteminfo *> &switches)
{
    m_listSwitchDev = switches;
    m_answered.clear();
    m_nSendCount = switches.size();
    m_nRespondCount = 0;
}

int kvGraphicsView::getTopLevelShow() const { return m_pSwitchConfig ? m_pSwitchConfig->level() : 0; }

void kvGraphicsView::reGetTopology()
{
    // The old picture goes first, before any reply can come in for the new one.
    emit clearScene();
    QList<DeviceIteminfo *> asked;
    // Only devices that can answer are asked: online, with an HTTP object to send through, and
    // with matching protocol and class. Others must stay out of the list, as each entry raises the
    // number of answers waited for.
    for (DeviceIteminfo *dev : kvtopology::devices(true)) {
        if (dev->isOnlineDev() && dev->m_httpObj && dev->m_realProtocol == kHttpsProtocol &&
            dev->m_devType == kSwitchClass)
            asked.append(dev);
    }
    startCollection(asked);
    // Sent after the list is whole: a reply may come back while the next is sent.
    // A switch whose request did not go out counts as answered: no answer
    // of it will come to end the busy dialog.
    for (DeviceIteminfo *dev : asked)
        if (!dev->m_httpObj->postAPI(QStringLiteral("/API/switch/broadcast/Get"),
                                     QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}, kBroadcastMsg,
                                     kQueryTimeoutSec, -1))
            addRespondCout(dev);
    repaintAll();
    // The wait starts only if an answer is still due. If three requests all fail to go out, the
    // loop has already counted 3 of 3 and no dialog opens; the same holds when no switch was
    // asked.
    if (m_nSendCount > 0 && m_nRespondCount < m_nSendCount) {
        if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
            waiting->startWaitForDialg(this, kWaitSec);
    }
}

// Fills the shared menu for the kind of node and returns whether to pop it up. The node becomes
// m_pCurItem even when the answer is false, so the menu slots refer to the last node that was
// right-clicked.
bool kvGraphicsView::fillMenu(kvRectItem *node)
{
    m_pCurItem = node;
    m_pPopMenu->clear();
    QList<KvWidgetAction *> entries;
    bool show = true;
    if (node->m_nDevType == kvtopology::kKindGroup) {
        entries << m_pUnknownDevAction;
    } else if (node->m_nDevType == kvtopology::kKindCamera) {
        entries << m_pPreviewAction;
    } else if (node->m_nDevType == kvtopology::kKindSwitch && node->m_nStatus != kvtopology::kStateOffline) {
        entries << m_pStatusAction << m_pEventAction << m_pRemoteConfigAction << m_pModifyNameAction
                << m_pSetRootAction << m_pUpgradeAction;
        // The switch entries need a device behind the node. Without one the menu stays closed and
        // a message is shown instead, which is why the status, event and upgrade slots pass the
        // device on without testing it.
        if (!node->getCurDevice()) {
            show = false;
            viewMessage(kTextUnbound);
        }
    } else {
        show = false;
    }
    for (KvWidgetAction *entry : entries) {
        entry->setActionSize(QSize(kMenuEntryWidth, kMenuEntryHeight));
        m_pPopMenu->addAction(entry);
    }
    return show && !entries.isEmpty();
}

void kvGraphicsView::mousePressEvent(QMouseEvent *event)
{
    QGraphicsView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_ptLast = event->localPos();
        m_bPress = true;
    }
}

void kvGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    if (m_bPress) {
        const QPointF step = event->localPos() - m_ptLast;
        // The last point moves along with the mouse, so each step is only the distance since the
        // previous event. Going from 100 to 110 to 120 gives 10 and 10; measured from the press
        // point it would add 10 and 20 and the picture would run ahead.
        m_ptLast = event->localPos();
        if (m_pDragItem)
            m_pDragItem->setPos(m_pDragItem->pos() + step);
        repaintAll();
    }
    // The item under the mouse may be of another kind or absent; the cast gives null for both.
    // This also runs with no button held, so hovering is enough to show the full name.
    if (auto *node = dynamic_cast<kvRectItem *>(itemAt(event->pos())))
        node->ShowCompleteName();
}

void kvGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // A left release ends the drag and never reaches the menu code; after it only the right button
    // goes on.
    if (event->button() == Qt::LeftButton) {
        m_bPress = false;
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    QGraphicsItem *item = itemAt(event->pos());
    // The type test is what allows the static_cast below: items of other kinds in the scene must
    // not reach fillMenu.
    if (!item || item->type() != kvRectItem::kType)
        return;
    if (fillMenu(static_cast<kvRectItem *>(item)))
        m_pPopMenu->popup(event->globalPos() + QPoint(kMenuOffset, 0));
}

// Overrides the view's own wheel scrolling; the ignored event goes on to the parent widget. Zoom
// requests from the buttons leave through setzoom instead.
void kvGraphicsView::wheelEvent(QWheelEvent *event) { event->ignore(); }

void kvGraphicsView::hideEvent(QHideEvent *event)
{
    // The panel is placed in screen coordinates and the menu is a popup, so both are hidden along
    // with the view.
    m_pSwitchConfig->hide();
    m_pPopMenu->hide();
    QGraphicsView::hideEvent(event);
}

void kvGraphicsView::setCenCer()
{
    const QString text = m_pLinePosi->text();
    if (text.isEmpty()) {
        viewMessage(kTextSearchHint);
        return;
    }
    // Switches are searched before cameras, and within each list addresses before names. A switch
    // named like the text therefore wins over a camera with that address. The first match is
    // centred, and with no match the view stays where it is.
    for (const QList<kvRectItem *> *list : {&m_listDevItem, &m_listIpcItem}) {
        for (kvRectItem *node : *list) {
            if (sameAddress(node->m_strIp, text)) {
                centerOn(node);
                return;
            }
        }
        for (kvRectItem *node : *list) {
            if (node->m_strName == text) {
                centerOn(node);
                return;
            }
        }
    }
}

void kvGraphicsView::setConfig()
{
    // The button works as a toggle: a second click closes the panel.
    if (!m_pSwitchConfig->isHidden()) {
        m_pSwitchConfig->hide();
        return;
    }
    const QPoint topLeft = m_pBtnConfig->mapToGlobal(QPoint(0, 0));
    // Lines up the bottom edges of panel and button: with the button's top at 500, a height of 36
    // and a panel 200 high, y is 336, and 336 + 200 = 536 = 500 + 36.
    const int y = topLeft.y() + m_pBtnConfig->height() - m_pSwitchConfig->height();
    m_pSwitchConfig->InitStatus();
    m_pSwitchConfig->move(topLeft.x(), y);
    m_pSwitchConfig->show();
}

// Wraps the content in a framed dialog, runs it and returns its result. The frame is a local and
// is gone when the caller goes on, so callers that need values from the content copy them in a
// doneRequest handler and read only their own variables afterwards.
int kvGraphicsView::runModal(QWidget *content, int titleId)
{
    Dialog_Base frame(content, LoadStringFromID(titleId), this, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    frame.show();
    frame.activateWindow();
    frame.raise();
    return kvwidgets::runDialog(&frame);
}

void kvGraphicsView::exportImage()
{
    auto *content = new kvExportImage(this);
    // Handed over before the dialog runs, as the export needs it when Save is clicked. The result
    // is not used here because the content shows its own messages.
    content->setScene(scene());
    runModal(content, kTextExportTitle);
}

// Swaps the normal controls for the path banner, or back. Both directions go through this one
// list, so a control added to it is hidden and shown again in step.
void kvGraphicsView::setPathMode(bool on)
{
    for (QWidget *w : QList<QWidget *>{m_pBtnConfig, m_pBtnExport, m_pBtnZoomIn, m_pBtnZoomOut, m_pBtnRefresh,
                                       m_pBtnShowPath, m_pLinePosi})
        w->setVisible(!on);
    m_pLabShowPath->setVisible(on);
    m_pBtnClosePath->setVisible(on);
}

void kvGraphicsView::showPath()
{
    auto *content = new kvShowPath(this);
    // Two calls, one with the switches and one with the cameras, offer both kinds of node to the
    // dialog.
    content->setSelectDevice(m_listDevItem);
    content->setSelectDevice(m_listIpcItem);
    kvRectItem *target = nullptr;
    kvRectItem *camera = nullptr;
    bool animate = true;
    // The choices are copied while the dialog is still running. The handler holds references to
    // locals of this method, which is valid only because runModal returns before the method does.
    connect(content, &Widget_DialogBase::doneRequest, this, [&](ResultType r, QObject *) {
        if (r == ResultAccepted) {
            target = content->m_pDstItem;
            camera = content->m_pIpcItem;
            animate = content->getshowAnimationStatus();
        }
    });
    if (runModal(content, kTextShowPath) != ResultAccepted)
        return;
    setPathMode(true);
    emit sendShowPath(target, camera, animate);
}

// The way back from showPath: the controls return first, then the receiver is told to restore the
// picture.
void kvGraphicsView::restoreView()
{
    setPathMode(false);
    emit sendRestoreView();
}

// Reads m_pCurItem without a test, so every caller checks it for null first.
void kvGraphicsView::logCommand(const char *slot) const
{
    qDebug() << slot << "DeviceName:" << m_pCurItem->m_strName << "m_Address:" << m_pCurItem->m_strIp;
}

void kvGraphicsView::ShowDevStatusPage()
{
    if (!m_pCurItem)
        return;
    logCommand("ShowDevStatusPage");
    runModal(new KvDeviceStatusPage(m_pCurItem->getCurDevice(), nullptr), kTextStatusTitle);
}

void kvGraphicsView::ShowEventhandlingPage()
{
    if (!m_pCurItem)
        return;
    logCommand("ShowEventhandlingPage");
    runModal(new kvEventHandling(m_pCurItem->getCurDevice(), m_pCurItem->m_strName, nullptr), kTextEventsTitle);
}

void kvGraphicsView::ShowRemoteConfigPage()
{
    if (!m_pCurItem)
        return;
    logCommand("ShowRemoteConfigPage");
    // openDialog brings up the dialog itself, so runModal is not used; a node that has no device
    // does nothing.
    if (DeviceIteminfo *dev = m_pCurItem->getCurDevice())
        kvRemoteSwitchSetting::openDialog(dev, this);
}

void kvGraphicsView::ShowModifyNamePage()
{
    if (!m_pCurItem)
        return;
    logCommand("ShowModifyNamePage");
    auto *content = new kvModifyName(nullptr);
    content->setName(m_pCurItem->m_strName);
    QString newName;
    connect(content, &Widget_DialogBase::doneRequest, this, [&](ResultType r, QObject *) {
        if (r == ResultAccepted)
            newName = content->getName();
    });
    // On acceptance the name goes to three places: the node, its device and the device model, the
    // last one found by the device's id. A node without a device changes only its own label.
    if (runModal(content, kTextRename) == ResultAccepted) {
        m_pCurItem->m_strName = newName;
        if (DeviceIteminfo *dev = m_pCurItem->getCurDevice()) {
            dev->m_name = newName;
            if (KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel())
                model->setDeviceName(dev->m_id, newName);
        }
    }
    m_pCurItem->update();
    repaintAll();
}

void kvGraphicsView::ShowSetRootNodePage()
{
    if (!m_pCurItem)
        return;
    logCommand("ShowSetRootNodePage");
    // The node is kept in a local because the member is cleared before the signal. Slots called
    // directly may replace the nodes during the emit, and a null member makes later menu slots
    // return instead of using an old node.
    kvRectItem *node = m_pCurItem;
    m_pCurItem = nullptr; // the new placement replaces every node
    emit setRootNodeSig(node);
}

void kvGraphicsView::ShowUpgradePage()
{
    if (!m_pCurItem)
        return;
    runModal(new KvDevUpgradeWidget(m_pCurItem->getCurDevice(), nullptr), kTextUpgradeTitle);
}

void kvGraphicsView::ShowUnKnownDetailInfo()
{
    if (!m_pCurItem)
        return;
    // This entry is offered only on group nodes; the list of devices shown comes from the node and
    // not from a query.
    runModal(new kvUnknownDevList(m_pCurItem->m_listOtherDev, nullptr), kTextUnknownDevices);
}

void kvGraphicsView::ShowIPCPreview()
{
    if (!m_pCurItem || m_pCurItem->m_strMac.isEmpty())
        return;
    logCommand("ShowIPCPreview");
    // The camera is looked up again by its MAC address when the entry is chosen, so its online
    // state is the present one and not that of the time the map was drawn.
    DeviceIteminfo *dev = kvtopology::deviceByMac(m_pCurItem->m_strMac);
    if (!dev || !dev->isOnlineDev()) {
        viewMessage(kTextNoCamera);
        return;
    }
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    kvChannelData *channel = tree ? tree->getChByDevIDChn(dev->m_id, 0, false) : nullptr;
    if (!channel)
        return;
    auto *preview = new KvPreviewVideoForEmap(channel, this, true, false);
    // The frame is built here and not in runModal, since its maximise signal must be connected to
    // the preview before the dialog runs. It is also modal only to its own window chain, where
    // runModal blocks the whole application.
    Dialog_Base frame(preview, m_pCurItem->m_strName, this, true, 0);
    connect(&frame, &Dialog_Base::sendmaxchangeSig, preview, &KvPreviewVideoForEmap::enlargeWidget,
            Qt::UniqueConnection);
    frame.setMaxOrMinEnable(true);
    frame.setWindowModality(Qt::WindowModal);
    frame.activateWindow();
    frame.raise();
    kvwidgets::runDialog(&frame);
}
