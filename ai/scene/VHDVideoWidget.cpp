/*
 * Builds the video panel and keeps the channel list, the one or four window layout and the stream
 * of the selected window in step. The constructor creates the screen and a bar of buttons, whose
 * place in m_iconNames is the number that button() and setButtonIcon() expect. Channels arrive
 * through setlistChn() or the chooser in switchChn(), and both hand them to the screen before
 * applying the layout. A selection change on the screen refreshes the AI mark button, and a click
 * on that button asks the selected window for its other stream. Frame pictures are loaded once and
 * stretched in paintEvent().
 */
#include "VHDVideoWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvVideoScreenLayout.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"
#include "kvAISceneScreen.h"
#include "kvAlarmOutWidget.h"
#include "kvChannelData.h"
#include "kvScenePreview.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Keys for KvVideoScreenLayoutManager::getLayout(); applyLayout() chooses between them by
// m_bLayout4.
constexpr int kPanelOneWindow = 0;
constexpr int kPanelFourWindows = 1;
constexpr int kPanelButtonSide = 40;
constexpr int kPanelTextOne = 2740;
constexpr int kPanelTextFour = 2741;
constexpr int kPanelTextChannels = 1631;
constexpr int kPanelTextAiMark = 2746;
constexpr int kPanelTextNoDevice = 621;
constexpr int kPanelTextChannel = 1051;
// Compared as a whole and with case against streamType(), so a changed letter here would make a
// main stream window count as a sub stream one.
const char kPanelMainStream[] = "main stream";

QPixmap panelPicture(const char *name)
{
    return QPixmap(ResFun::GetPngResUrlByName(QLatin1String(name)));
}

// The first set flag in the chain wins, so coral comes before jade if both are set. The leading
// dot in the selector limits the rule to QPushButton itself and leaves subclasses alone.
QString buttonStyle()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    const char *colour = e.coral      ? "#f0f0f0"
                         : e.jade     ? "#ffffff"
                         : e.graphite ? "#282828"
                         : e.quarn    ? "#42545D"
                                      : "#182028";
    return QStringLiteral(".QPushButton{background-color: %1; border:none}").arg(QLatin1String(colour));
}

// Tests the flags in order and returns at the first one set; without a match the blue border at
// the end applies. The rule names the exact class Dialog_Base, so the widgets inside the dialog do
// not inherit the border.
QString chooserStyle()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.jade)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #00b450;}");
    if (e.gold)
        return QStringLiteral(".Dialog_Base{background-color: #777777; border:1px solid #D2AF1F;}");
    if (e.maroon)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #932900;}");
    if (e.graphite)
        return QStringLiteral(".Dialog_Base{background-color: #535353; border:1px solid #424242;}");
    if (e.violet)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #7414b8;}");
    if (e.tangerine)
        return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #ff9852;}");
    return QStringLiteral(".Dialog_Base{background-color: #2b3741; border:1px solid #0f4cb2;}");
}

// Builds the text that switchChn() both offers and later matches, so the two uses must keep going
// through this function. If text 1051 were "Channel", a board name "CH_3" would first become "CH
// 3" and then "Channel 3". The replacement is case sensitive and covers each "CH" in the name.
QString channelDisplayName(DeviceIteminfo *device, const kvChannelData *channel)
{
    QString name = device->getBoardChName(int(channel->m_no));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    name.replace(QStringLiteral("CH"), LoadStringFromID(kPanelTextChannel));
    return name;
}
} // namespace

VHDVideoWidget::VHDVideoWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VHDVideoWidget"));
    setWindowTitle(QStringLiteral("VHDVideoWidget"));
    resize(680, 474);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("m_MainLayout"));
    main->setSpacing(0);
    main->setContentsMargins(0, 9, 0, 0);
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("m_TopLayout"));
    top->setSpacing(0);
    top->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("widget"));
    auto *video = new QVBoxLayout(holder);
    video->setObjectName(QStringLiteral("m_VideoLayout"));
    video->setSpacing(0);
    video->setContentsMargins(0, 0, 0, 0);
    m_pWidPreview = new kvAISceneScreen(holder);
    m_pWidPreview->setObjectName(QStringLiteral("m_pWidPreview"));
    m_pWidPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    video->addWidget(m_pWidPreview);
    top->addWidget(holder);
    main->addLayout(top, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("m_BtnLayout"));
    buttons->setSpacing(20);
    buttons->setContentsMargins(20, 12, 7, 64);
    struct ButtonRow {
        QPushButton **button;
        const char *name;
        int tip;
        const char *icon;
        void (VHDVideoWidget::*slot)();
    };
    // The row order fixes the button numbers used by setButtonIcon() and button(). The starting
    // icons agree with m_bLayout4 being true at first: layout 4 is shown as on and layout 1 as
    // off.
    const ButtonRow rows[] = {
        {&m_pBtnRayout1, "m_pBtnRayout1", kPanelTextOne, "faceID/layout_1", &VHDVideoWidget::switchScreenLayout1},
        {&m_pBtnRayout4, "m_pBtnRayout4", kPanelTextFour, "faceID/layout_4-on", &VHDVideoWidget::switchScreenLayout4},
        {&m_pBtnSelectChn, "m_pBtnSelectChn", kPanelTextChannels, "faceID/attendance_channel",
         &VHDVideoWidget::switchChn},
        {&m_pBtnAiMark, "m_pBtnAiMark", kPanelTextAiMark, "AIScene/aiMarkClose-disable",
         &VHDVideoWidget::onAiMarkClicked},
    };
    const QString style = buttonStyle();
    for (const ButtonRow &s : rows) {
        // The member is assigned before setButtonIcon() runs, because that method reaches the
        // button through button() and the member pointers.
        auto *b = *s.button = new QPushButton(this);
        b->setObjectName(QLatin1String(s.name));
        b->setFixedSize(kPanelButtonSide, kPanelButtonSide);
        b->setIconSize(QSize(kPanelButtonSide, kPanelButtonSide));
        b->setToolTip(LoadStringFromID(s.tip));
        b->setStyleSheet(style);
        // An empty entry is appended first, so that setButtonIcon() has a slot to overwrite. For
        // the third button the list grows to 3 and the index passed is 2.
        m_iconNames << QString();
        setButtonIcon(m_iconNames.size() - 1, QLatin1String(s.icon));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, s.slot);
    }
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    main->addLayout(buttons);
    // No window has been reported as selected yet; selVideoChangeSlot() enables the button once a
    // window with a sub stream is.
    m_pBtnAiMark->setEnabled(false);

    m_hLine = panelPicture("AIScene/videohline");
    m_vLine = panelPicture("AIScene/videovline");
    m_bottomLeft = panelPicture("AIScene/videobottomleft");
    m_bottomMid = panelPicture("AIScene/videobottommid");
    m_bottomRight = panelPicture("AIScene/videobottomright");
    m_panelLeft = panelPicture("AIScene/paneltopleft");
    m_panelMid = panelPicture("AIScene/paneltopmid");
    m_panelRight = panelPicture("AIScene/paneltopright");

    m_pWidPreview->setIsAtten(true, true);
    // Connected before the first applyLayout(), so that a selection change raised while the layout
    // is being set would already reach the slot.
    connect(m_pWidPreview, &kvAISceneScreen::curSelVideoChange, this, &VHDVideoWidget::selVideoChangeSlot);
    applyLayout();
}

// Gives null outside 0 to 3. The array is rebuilt from the members at each call, so it can be used
// while the constructor is still filling them.
QPushButton *VHDVideoWidget::button(int index) const
{
    QPushButton *const all[] = {m_pBtnRayout1, m_pBtnRayout4, m_pBtnSelectChn, m_pBtnAiMark};
    return index >= 0 && index < 4 ? all[index] : nullptr;
}

// Records the name beside setting the icon, which is what iconName() reports. There is no range
// check: the number must be 0 to 3 and its entry must already exist in m_iconNames.
void VHDVideoWidget::setButtonIcon(int button, const QString &name)
{
    m_iconNames[button] = name;
    this->button(button)->setIcon(QIcon(ResFun::GetPngResUrlByName(name)));
}

// When the manager has no layout for the key, the screen keeps the one it has.
void VHDVideoWidget::applyLayout()
{
    if (KvVideoScreenLayout *layout =
            KvVideoScreenLayoutManager::instance()->getLayout(m_bLayout4 ? kPanelFourWindows : kPanelOneWindow))
        m_pWidPreview->setLayout(*layout);
}

// Only stores the pointer; the channels on screen stay until setlistChn() is called. The widget
// does not own the device, so the caller has to replace the pointer before the device goes away.
void VHDVideoWidget::setCurDevice(DeviceIteminfo *device)
{
    m_pCurDevice = device;
}

// Does not emit saveCurChn, unlike a choice made in switchChn(), so a caller that sets a list is
// not told to save it again.
void VHDVideoWidget::setlistChn(QList<kvChannelData *> channels)
{
    m_listChn = channels;
    m_pWidPreview->setChannelVideo(channels);
    applyLayout();
}

void VHDVideoWidget::setDisplaybar(bool shown)
{
    m_pWidPreview->setdisplaybar(shown);
}

void VHDVideoWidget::windowBaseMoveRes()
{
    m_pWidPreview->reMovesize();
}

void VHDVideoWidget::setShowBottom(bool shown)
{
    m_bShowBottom = shown;
    update();
}

// The button has two roles: with four windows shown it changes to one, and with one already shown
// it turns to the next page.
void VHDVideoWidget::switchScreenLayout1()
{
    if (!m_bLayout4) {
        m_pWidPreview->nextScreenPage();
        return;
    }
    m_bLayout4 = false;
    applyLayout();
    setButtonIcon(0, QStringLiteral("faceID/layout_1-on"));
    setButtonIcon(1, QStringLiteral("faceID/layout_4"));
}

void VHDVideoWidget::switchScreenLayout4()
{
    if (m_bLayout4) {
        m_pWidPreview->nextScreenPage();
        return;
    }
    m_bLayout4 = true;
    applyLayout();
    setButtonIcon(0, QStringLiteral("faceID/layout_1"));
    setButtonIcon(1, QStringLiteral("faceID/layout_4-on"));
}

void VHDVideoWidget::switchChn()
{
    if (!m_pCurDevice) {
        kvaiscene::message(LoadStringFromID(kPanelTextNoDevice), false);
        return;
    }
    // The identifier is kept by value, so the channels can be looked up again after the dialog
    // without reading it from the device.
    const quint64 deviceId = quint64(m_pCurDevice->m_id);
    QStringList all;
    for (const kvChannelData *c : kvaiscene::channelsOf(deviceId))
        all << channelDisplayName(m_pCurDevice, c);
    QStringList shown;
    for (const kvChannelData *c : m_listChn)
        shown << channelDisplayName(m_pCurDevice, c);
    auto *chooser = new kvAlarmOutWidget(all, shown, true);
    Dialog_Base dialog(chooser, LoadStringFromID(kPanelTextChannels), this, true, 0);
    dialog.setStyleSheet(chooserStyle());
    const QPoint corner = m_pBtnSelectChn->mapToGlobal(QPoint(0, 0));
    dialog.move(corner.x() + m_pBtnSelectChn->width(), corner.y());
    // The dialog is the context object, so the connection ends with it and the captured reference
    // is not used afterwards. The bottom edges are lined up here: with the button at (300, 600)
    // and 40 pixels a side, a dialog 200 high goes to x 340 and y 600 + 40 - 200 = 440.
    connect(chooser, &kvAlarmOutWidget::changePos, &dialog, [this, &dialog] {
        const QPoint at = m_pBtnSelectChn->mapToGlobal(QPoint(0, 0));
        dialog.move(at.x() + m_pBtnSelectChn->width(), at.y() + m_pBtnSelectChn->height() - dialog.height());
    });
    // The dialog runs its own event loop, in which setCurDevice() may be called. The choice is
    // dropped if the device is no longer the same, since the names belong to the earlier one. Any
    // result but 0 leaves the list as it was.
    DeviceIteminfo *device = m_pCurDevice;
    if (kvwidgets::runDialog(&dialog) != 0 || m_pCurDevice != device)
        return;
    // The device's channels are read again: the tree may have changed them
    // while the chooser was open.
    const QStringList checked = chooser->getSelectedItems();
    m_listChn.clear();
    // The chooser returns names, which are turned back into channels here. The outer loop runs
    // over the device, so its order wins: checked names B, A on a device with A, B give A, B. A
    // channel that has meanwhile gone is left out.
    for (kvChannelData *c : kvaiscene::channelsOf(deviceId)) {
        const QString name = channelDisplayName(m_pCurDevice, c);
        for (const QString &n : checked)
            if (n == name)
                m_listChn << c;
    }
    emit saveCurChn(m_listChn);
    m_pWidPreview->setChannelVideo(m_listChn);
    applyLayout();
}

// Takes the state from the selected window instead of remembering it for each window. Main stream
// means marks on. The button works only if the window has a sub stream to change to, so a main
// stream window without one shows the mark as on but disabled.
void VHDVideoWidget::selVideoChangeSlot()
{
    kvScenePreview *window = m_pWidPreview->getCurFrame();
    if (!window) {
        m_bAiMark = false;
        setButtonIcon(3, QStringLiteral("AIScene/aiMarkClose-disable"));
        m_pBtnAiMark->setEnabled(false);
        return;
    }
    const bool sub = window->isSupportSubStream();
    if (window->streamType() == QLatin1String(kPanelMainStream)) {
        m_bAiMark = true;
        setButtonIcon(3, QLatin1String(sub ? "AIScene/aiMarkOpen" : "AIScene/aiMarkOpen-disable"));
    } else {
        m_bAiMark = false;
        setButtonIcon(3, QStringLiteral("AIScene/aiMarkClose"));
    }
    m_pBtnAiMark->setEnabled(sub);
}

void VHDVideoWidget::onAiMarkClicked()
{
    kvScenePreview *window = m_pWidPreview->getCurFrame();
    // The window may refuse the change; the flag and the icon then stay as they are and still
    // match the stream being shown.
    if (!window || !window->setStreamType(!m_bAiMark))
        return;
    m_bAiMark = !m_bAiMark;
    setButtonIcon(3, QLatin1String(m_bAiMark ? "AIScene/aiMarkOpen" : "AIScene/aiMarkClose"));
}

void VHDVideoWidget::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();
    const int panelH = m_panelMid.height();
    // The 1 and the 8 make up for the 9 pixel top offset, so the side lines end where the middle
    // bottom strip begins. With h 474, a panel of 64 and a strip of 20, lineH is 474 - 1 - 20 - 64
    // - 8 = 381, and 9 + 381 = 390 = 474 - 20 - 64.
    const int lineH = h - 1 - m_bottomMid.height() - panelH - 8;
    p.drawPixmap(QRect(0, 9, w, m_hLine.height()), m_hLine);
    p.drawPixmap(QRect(0, 9, m_vLine.width(), lineH), m_vLine);
    p.drawPixmap(QRect(w - m_vLine.width(), 9, m_vLine.width(), lineH), m_vLine);
    p.drawPixmap(QRect(0, h - 1 - m_bottomLeft.height() - panelH, m_bottomLeft.width(), m_bottomLeft.height()),
                 m_bottomLeft);
    // The corners keep their own width and the middle picture is stretched over the rest: a width
    // of 680 with corners of 30 leaves 620.
    p.drawPixmap(QRect(m_bottomLeft.width(), h - m_bottomMid.height() - panelH,
                       w - m_bottomLeft.width() - m_bottomRight.width(), m_bottomMid.height()),
                 m_bottomMid);
    p.drawPixmap(QRect(w - m_bottomRight.width(), h - m_bottomRight.height() - panelH, m_bottomRight.width(),
                       m_bottomRight.height()),
                 m_bottomRight);
    // The frame above reserves panelH in either case, so hiding the panel leaves its strip empty
    // and does not move the frame.
    if (m_bShowBottom) {
        p.drawPixmap(QRect(0, h - m_panelLeft.height(), m_panelLeft.width(), m_panelLeft.height()), m_panelLeft);
        p.drawPixmap(QRect(m_panelLeft.width(), h - panelH, w - m_panelLeft.width() - m_panelRight.width(), panelH),
                     m_panelMid);
        p.drawPixmap(QRect(w - m_panelRight.width(), h - m_panelRight.height(), m_panelRight.width(),
                           m_panelRight.height()),
                     m_panelRight);
    }
    // Ended by hand because the base class handler runs next, and only one painter may be active
    // on a widget at a time.
    p.end();
    QWidget::paintEvent(event);
}
