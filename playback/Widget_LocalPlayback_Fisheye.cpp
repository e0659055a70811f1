/*
 * Builds a panel that plays one fisheye recording in a window of its own, with mode picker, play
 * controls and a one-row time line. SetCurPlayVideoInfo copies index, channel, restore time and
 * file list from a grid window; from then on the buttons, the picker and the time line act on
 * m_video alone. The chosen mode is kept in m_mode, so it can be applied again when playback
 * starts or the stream turns into fisheye frames. endView reports the play time, stops the window,
 * clears its row and hands control back through restoreRequest.
 */
#include "Widget_LocalPlayback_Fisheye.h"

#include "CXmlLanguage.h"
#include "KvChannelRightCheck.h"
#include "KvClientSvgPushBtn.h"
#include "KvFisheyeModeWidget.h"
#include "kvPlaybackCommon.h"
#include "ResFun.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Video.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kLfBarHeight = 60;
// Speed codes for updateSpeed. The slow and fast buttons pass the window's own step values through
// the same function, so these two have to stay in the same numbering.
constexpr int kLfSingleCode = 10;
constexpr int kLfNormalCode = 5;
} // namespace

Widget_LocalPlayback_Fisheye::Widget_LocalPlayback_Fisheye(QWidget *parent) : Widget_DialogBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_LocalPlayback_Fisheye"));
    resize(920, 680);
    auto *verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setSpacing(2);
    verticalLayout_3->setContentsMargins(3, 3, 3, 3);
    auto *horizontalLayout = new QHBoxLayout;
    auto *verticalLayout = new QVBoxLayout;
    auto *ptz = new QWidget(this);
    ptz->setObjectName(QStringLiteral("PTZWidget"));
    verticalLayout->addWidget(ptz);
    m_picker = new KvFisheyeModeWidget(this);
    m_picker->setObjectName(QStringLiteral("fisheyeWidget"));
    verticalLayout->addWidget(m_picker);
    horizontalLayout->addLayout(verticalLayout, 1);
    m_video = new Widget_LocalPlayback_Video(this, nullptr);
    m_video->setObjectName(QStringLiteral("videoWidget"));
    m_video->setFrameShape(QFrame::StyledPanel);
    m_video->setFrameShadow(QFrame::Raised);
    horizontalLayout->addWidget(m_video, 4);
    verticalLayout_3->addLayout(horizontalLayout, 3);

    auto *verticalLayout_2 = new QVBoxLayout;
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("m_pControlBar"));
    bar->setFixedHeight(kLfBarHeight);
    bar->setAutoFillBackground(true);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    auto *horizontalLayout_2 = new QHBoxLayout(bar);
    horizontalLayout_2->setSpacing(12);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    const auto spacer = [horizontalLayout_2] {
        horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    };
    // Creates a button under the bar and names it. button() later finds it by that name, so a
    // renamed button has to be renamed in the lookups too.
    const auto add = [bar, horizontalLayout_2](const char *name) {
        auto *b = new KvClientSvgPushBtn(bar);
        b->setObjectName(QLatin1String(name));
        b->setIconSize(QSize(30, 30));
        horizontalLayout_2->addWidget(b);
        return b;
    };
    spacer();
    KvClientSvgPushBtn *download = add("downloadBtn");
    KvClientSvgPushBtn *clip = add("clipVideoBtn");
    spacer();
    KvClientSvgPushBtn *slowBtn = add("slowBtn");
    KvClientSvgPushBtn *playBtn = add("playBtn");
    playBtn->setIconSize(QSize(32, 30));
    KvClientSvgPushBtn *pauseBtn = add("pauseBtn");
    KvClientSvgPushBtn *stopBtn = add("stopBtn");
    KvClientSvgPushBtn *fastBtn = add("fastBtn");
    KvClientSvgPushBtn *singleBtn = add("single_stepBtn");
    KvClientSvgPushBtn *speedBtn = add("m_pBtnPlayControl");
    spacer();
    KvClientSvgPushBtn *fisheyeBtn = add("fisheyeBtn");
    KvClientSvgPushBtn *soundBtn = add("soundBtn");
    KvClientSvgPushBtn *captureBtn = add("captureBtn");
    KvClientSvgPushBtn *recordBtn = add("recordBtn");
    KvClientSvgPushBtn *zoomBtn = add("zoomBtn");
    m_speed = new QLabel(bar);
    m_speed->setObjectName(QStringLiteral("Speed"));
    horizontalLayout_2->addWidget(m_speed);
    spacer();
    verticalLayout_2->addWidget(bar);
    m_timeCtrl = new Widget_LocalPlayback_TimeCtrl(this);
    m_timeCtrl->setObjectName(QStringLiteral("timeCtrl"));
    verticalLayout_2->addWidget(m_timeCtrl);
    verticalLayout_3->addLayout(verticalLayout_2);

    // Initialisation.
    m_video->m_bFisheyeMouse = true;
    setImage(fisheyeBtn, QStringLiteral("fisheye/Fisheye"), 219);
    m_video->installEventFilter(this);
    m_video->setTimeControl(m_timeCtrl);
    // Search count 1 fixes the height at 55, setting both minimum and maximum. The two calls below
    // then widen the range to 55 to 65; placed before this line they would be overwritten.
    m_timeCtrl->setSearchChlNum(1);
    m_timeCtrl->setMinimumHeight(55);
    m_timeCtrl->setMaximumHeight(65);
    setImage(soundBtn, QStringLiteral("playback/Mute"), 253);
    setImage(stopBtn, QStringLiteral("playback/Stop"), 266);
    setImage(pauseBtn, QStringLiteral("playback/Pause"), 175);
    setImage(slowBtn, QStringLiteral("playback/Backward"), 246);
    setImage(fastBtn, QStringLiteral("playback/Forward"), 82);
    setImage(captureBtn, QStringLiteral("playback/Snap"), 30);
    setImage(zoomBtn, QStringLiteral("playback/Zoom"), 315);
    setImage(singleBtn, QStringLiteral("playback/Single"), 244);
    setImage(recordBtn, QStringLiteral("playback/Record"), 204);
    // Both calls look up their button by name, so they have to come after the buttons were
    // created.
    setPlayOrPauseState(false);
    updateSpeed(kLfNormalCode);
    // playBtn switches between the play and pause pictures and does both jobs, so the separate
    // pause button is not shown.
    for (QWidget *hidden : {static_cast<QWidget *>(zoomBtn), static_cast<QWidget *>(pauseBtn),
                            static_cast<QWidget *>(download), static_cast<QWidget *>(clip)})
        hidden->hide();
    fisheyeBtn->installEventFilter(this);

    // Connections.
    connect(fisheyeBtn, &QPushButton::clicked, this, &Widget_LocalPlayback_Fisheye::endView);
    connect(playBtn, &QPushButton::clicked, this, &Widget_LocalPlayback_Fisheye::playOrPause);
    connect(pauseBtn, &QPushButton::clicked, this, [this] { m_video->pause(QStringLiteral("pause")); });
    connect(stopBtn, &QPushButton::clicked, this, [this] {
        m_video->stop();
        updateSpeed(kLfNormalCode);
        setPlayOrPauseState(false);
    });
    // After a change of speed the main button shows Play. In play state 1 a press on it goes
    // through normalPlay(), which on success brings back speed code 5 and the Pause picture.
    connect(slowBtn, &QPushButton::clicked, this, [this] {
        m_video->slower();
        updateSpeed(unsigned(m_video->m_nSlowStep));
        setPlayOrPauseState(false);
    });
    connect(fastBtn, &QPushButton::clicked, this, [this] {
        m_video->faster();
        updateSpeed(unsigned(m_video->m_nFastStep));
        setPlayOrPauseState(false);
    });
    connect(singleBtn, &QPushButton::clicked, this, [this] {
        m_video->single();
        updateSpeed(kLfSingleCode);
        setPlayOrPauseState(false);
    });
    connect(soundBtn, &QPushButton::clicked, this, [this, soundBtn] {
        if (m_video->m_bSoundOn)
            m_video->closeSound();
        else
            m_video->openSound();
        // The picture follows the sound flag after the call, not the click, so sound that could
        // not be opened still shows Mute. With sound on the tip is 0, which leaves the tooltip
        // unchanged.
        setImage(soundBtn, m_video->m_bSoundOn ? QStringLiteral("playback/Volume") : QStringLiteral("playback/Mute"),
                 m_video->m_bSoundOn ? 0 : 253);
    });
    connect(captureBtn, &QPushButton::clicked, m_video, &Widget_LocalPlayback_Video::capture);
    connect(recordBtn, &QPushButton::clicked, this, [this, recordBtn] {
        m_video->record();
        setImage(recordBtn, m_video->m_bRecording ? QStringLiteral("playback/Recording") : QStringLiteral("playback/Record"),
                 204);
    });
    // The window index sent with the signal is dropped, as the panel has a single window. With
    // m_video as context object the connection ends when that window is destroyed.
    connect(m_timeCtrl, &Widget_LocalPlayback_TimeCtrl::SendChangePos, m_video,
            [this](const QTime &t, int) { m_video->changeVideoPlayTime(t); });
    connect(m_picker, &KvFisheyeModeWidget::setFisheyeModeReq, this, [this](kvFISHEYE_COMB_TYPE_E mode) {
        // Stored before it is passed on, because playOrPause and the frame change handler below
        // send the mode again later.
        m_mode = mode;
        m_video->setFisheyeModeRsp(mode);
    });
    // The stream has turned into fisheye frames: the chosen mode anew.
    connect(m_video, &Widget_LocalPlayback_Video::fisheyeModeFrameChanged, this, [this] {
        if (m_mode != 0)
            m_video->setFisheyeModeRsp(m_mode);
    });
    Q_UNUSED(speedBtn);
}

// Playback stops while m_video and its time line still exist; as children they are deleted later,
// by the base class destructor.
Widget_LocalPlayback_Fisheye::~Widget_LocalPlayback_Fisheye() { m_video->stop(); }

// Searches the whole child tree and gives null for an unknown name. The callers here use the
// result unchecked, so they have to pass one of the names given in the constructor.
KvClientSvgPushBtn *Widget_LocalPlayback_Fisheye::button(const char *name) const
{
    return findChild<KvClientSvgPushBtn *>(QLatin1String(name));
}

// A tip of 0 means no change: the button keeps the tooltip it had and gets a new picture only.
void Widget_LocalPlayback_Fisheye::setImage(KvClientSvgPushBtn *b, const QString &image, int tip)
{
    b->LoadImagePath(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), QString(), 4, 2);
    if (tip)
        b->setToolTip(LoadStringFromID(tip));
}

// Changes the look only, not the playback. pauseLook true means that the next press is expected to
// pause, so the button shows Pause while the recording runs.
void Widget_LocalPlayback_Fisheye::setPlayOrPauseState(bool pauseLook)
{
    m_pauseLook = pauseLook;
    setImage(button("playBtn"), pauseLook ? QStringLiteral("playback/Pause") : QStringLiteral("playback/Play"),
             pauseLook ? 175 : 190);
}

void Widget_LocalPlayback_Fisheye::updateSpeed(unsigned int code)
{
    // The picture name is kept in m_speedImage as well, where speedImage() reads it.
    m_speedImage = QLatin1String(kvpb::speedButtonPicture(int(code), "playback/Single"));
    setImage(button("m_pBtnPlayControl"), m_speedImage);
}

// One button for three play states of the window. State 0 starts playback, state 1 returns to
// normal speed and state 2 pauses; in any other state the press does nothing.
void Widget_LocalPlayback_Fisheye::playOrPause()
{
    switch (m_video->m_nPlayState) {
    case 0:
        m_video->play(false);
        // play() comes first, then the window gets the mode chosen earlier, so a restart after a
        // stop keeps the picked view.
        m_video->setFisheyeModeRsp(m_mode);
        setPlayOrPauseState(true);
        break;
    case 1:
        // Speed and look change only if normalPlay() reports 0; otherwise the button goes on
        // showing the state that still holds.
        if (m_video->normalPlay() == 0) {
            updateSpeed(kLfNormalCode);
            setPlayOrPauseState(true);
        }
        break;
    case 2:
        m_video->pause(QStringLiteral("pause"));
        // Checks the flag rather than trusting the call, so a pause that did not take effect
        // leaves the Pause picture.
        if (m_video->m_bPaused)
            setPlayOrPauseState(false);
        break;
    default:
        break;
    }
}

void Widget_LocalPlayback_Fisheye::endView()
{
    // Back to the initial mode, so the frame change handler does not apply the old choice to the
    // next recording.
    m_mode = kvFISHEYE_COMB_TYPE_E(0);
    // Play time and sound state are taken before stop(), which may change them.
    emit setCurTime(m_video->m_strCurTime);
    m_video->m_bSavedSound = m_video->m_bSoundOn;
    m_video->stop();
    m_picker->resetFishBtn();
    // The row is addressed by the index taken over from the grid window. It is emptied so that the
    // files of this view are not mixed with those of the next.
    m_timeCtrl->ClearWndRecFile(m_video->getWndIndex());
    // Sent last, so a directly connected receiver finds the window stopped and the row empty.
    emit restoreRequest();
}

void Widget_LocalPlayback_Fisheye::SetCurPlayVideoInfo(Widget_LocalPlayback_Video *source)
{
    if (!source)
        return;
    // Runs before anything is read from the source, so the restore time and file list below are
    // the ones it leaves behind.
    source->openFisheyeMode();
    m_video->m_bFisheyeMouse = true;
    m_video->setTimeControl(m_timeCtrl);
    // Index, channel and restore time are set before the file list is handed over, so they are in
    // place when the window receives the files.
    m_video->setWndIndex(source->getWndIndex());
    // The one row of the panel's time line is that of the window it plays.
    m_timeCtrl->setCurSelWnd(source->getWndIndex());
    m_video->setCurChannel(source->getChannel());
    m_video->m_strRestoreTime = source->m_strRestoreTime;
    m_video->setFisheyeModeRecInfo(source->getRecordFileLs());
    setPlayOrPauseState(true);
    button("captureBtn")->setEnabled(kvChannelAllowed(KvCurUserRight::ChannelRight::Capture, source->getChannel()));
    button("recordBtn")->setEnabled(kvChannelAllowed(KvCurUserRight::ChannelRight::Record, source->getChannel()));
    // Puts back the plain picture in case the last view ended while recording. No tip is passed,
    // so the tooltip from the constructor stays.
    setImage(button("recordBtn"), QStringLiteral("playback/Record"));
}

bool Widget_LocalPlayback_Fisheye::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == button("fisheyeBtn") && event->type() == QEvent::Show) {
        // Unticking the button as it appears must not look like a user action, so its signals are
        // blocked until the end of this block.
        const QSignalBlocker quiet(watched);
        button("fisheyeBtn")->setChecked(false);
    }
    return Widget_DialogBase::eventFilter(watched, event);
}
