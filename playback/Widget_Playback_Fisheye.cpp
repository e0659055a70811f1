/*
 * Plays recordings of one channel in a pop-up with its own time line, control row and legend.
 * Recordings come from a device search, whose answers arrive as custom events, from one record
 * given to setPlayInfo, or from local files. Search answers are kept uncut in m_found and cut
 * copies go on the time line, so a widened span can be laid out again. The control row drives
 * m_video, and signals of m_video bring the buttons back in step. The play button's tool tip
 * doubles as the stored play look, so it must be changed through setPlayOrPauseState.
 */
#include "Widget_Playback_Fisheye.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModel.h"
#include "Dialog_Base.h"
#include "kvPlaybackPopups.h"
#include "KvDialogRunner.h"
#include "KvFisheyeModeWidget.h"
#include "KvPreviewEnv.h"
#include "KvVolumeWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_CheckBox.h"
#include "Widget_Playback_Controlbar.h"
#include "Widget_Playback_TimeCtrl.h"
#include "Widget_Playback_Video.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "kvPlaybackCommon.h"
#include "kvPlaybackWindowRules.h"
#include "kvEventRecordFields.h"
#include "kvLocalRecordBars.h"
#include "kvRecordBars.h"

#include <QCursor>
#include <QDebug>
#include <QPointer>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPair>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>
#include <QVector>

#include <algorithm>

namespace kvpb_popup {

constexpr int kPopMessageMs = 3000;
constexpr int kPopImageFrames = 4;
constexpr int kPopImageDirection = 2;
constexpr int kControlRowHeight = 60;
constexpr int kButtonIcon = 30;
constexpr int kPlayIconWidth = 32;
// The speed code shown after a pause is ended, since resuming goes back to normal speed.
constexpr int kNormalSpeedCode = 5;
constexpr int kSingleFrameCode = 10;
constexpr int kPopMediaProtocol = 2;
// All 32 bits set. It goes into JSON as a double, which holds 4294967295 exactly, whereas a 32-bit
// signed integer could not.
constexpr quint32 kAllTypes = 4294967295u;
constexpr int kMsgNothingFound = 151;
constexpr int kMsgNoPlaybackRight = 252;
constexpr int kMsgNoDownloadRight = 2426;
constexpr int kMsgSpanLimit = 2756;
constexpr int kMsgOtherMaker = 1039;
constexpr int kPopTipPlay = 190;
constexpr int kPopTipPause = 175;
constexpr int kPopTipSound = 253;
constexpr int kPopTipRecord = 204;
constexpr int kTipFisheyeBack = 219;
constexpr int kPopTipFisheye = 88;
const char *const kPopMainStream = "main stream";
const char *const kPopSubStream = "sub stream";

// One entry of the control row. The name "|" makes a stretch, an entry without a picture makes the
// speed label, and the rest become buttons.
struct ButtonRow {
    // Also the key in m_buttons, so the names used in calls of button() must match it letter for
    // letter.
    const char *name;
    const char *picture;
    int tip; // 0: none
};
// The control row from left to right ("|" marks an expanding spacer).
const ButtonRow kRow[] = {
    {"|", nullptr, 0},
    {"downloadBtn", "playback/Download", 73},
    {"clipVideoBtn", "playback/Cut", 41},
    {"slowBtn", "playback/slower", 246},
    {"playBtn", "playback/Play", kPopTipPlay},
    {"pauseBtn", "playback/Pause", kPopTipPause},
    {"stopBtn", "playback/Stop", 266},
    {"fastBtn", "playback/Forward", 82},
    {"single_stepBtn", "playback/Single", 244},
    {"m_pBtnPlayControl", "playback/faster_nor", 0},
    {"|", nullptr, 0},
    {"fisheyeBtn", "fisheye/Fisheye", kPopTipFisheye},
    {"soundBtn", "playback/Mute", kPopTipSound},
    {"captureBtn", "playback/Snap", 30},
    {"recordBtn", "playback/Record", kPopTipRecord},
    {"zoomBtn", "playback/Zoom", 315},
    {"Speed", nullptr, 0},
    {"|", nullptr, 0},
    {"m_pBtnMinus30", "playback/Pre30s", 2754},
    {"m_pBtnAdd30", "playback/Post30s", 2755},
    {"|", nullptr, 0},
};

// One line of the colour legend; the array order is the order on screen.
struct LegendRow {
    const char *name;
    int caption;
    // Used in place of caption when the tolva setting is on: m_pChkMotion then reads 2225 instead
    // of 2059, while m_pChkNormal, with 0 here, keeps 156.
    int tolvaCaption; // 0: the same
    QRgb colour;
    bool anySize; // minimum size 0 x 0
};
const LegendRow kLegend[] = {
    {"m_pChkNormal", 156, 0, qRgb(0, 128, 0), false},      {"m_pChkMotion", 2059, 2225, qRgb(255, 255, 0), false},
    {"m_pChkIO", 113, 0, qRgb(255, 55, 55), false},        {"m_pChkPIR", 186, 0, qRgb(158, 51, 255), false},
    {"m_pChkAI", 2291, 2684, qRgb(0, 180, 255), false},    {"m_pChkAlarm", 1, 0, qRgb(237, 102, 27), false},
    {"m_pChkSensor", 230, 0, qRgb(255, 255, 0), true},     {"m_pChkVehicle", 917, 0, qRgb(0, 180, 255), true},
    {"m_pChkManual", 132, 0, qRgb(122, 201, 67), true},    {"m_pChkANR", 2480, 0, qRgb(255, 127, 80), true},
    {"m_pChkThermal", 2672, 0, qRgb(252, 105, 137), true},
};
constexpr int kLegendSpacing = 9;

// The legend row: the lines side by side with their spacing while they fit,
// as one box row. Where the window gives the row less than the captions need
// (a pop-up that keeps a third of its fixed width for its own table), the
// lines that do not fit go on in a second row below instead of cutting their
// captions: each line keeps the width its caption needs.
class LegendRowLayout : public QHBoxLayout {
public:
    using QHBoxLayout::QHBoxLayout;
    // Without this the layouts around the row would not ask for heightForWidth, and a second row
    // would get no room.
    bool hasHeightForWidth() const override { return true; }
    // A dry run of arrange, which wraps by width alone, so the height of 0 in the rectangle does
    // not matter.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    int minimumHeightForWidth(int width) const override { return heightForWidth(width); }
    // Asks for the widest single line instead of the sum of all lines, as a plain box row would.
    // The window can therefore shrink until each row holds one line.
    QSize minimumSize() const override
    {
        const QMargins m = contentsMargins();
        QSize widest(0, 0);
        for (const QLayoutItem *item : lines())
            widest = widest.expandedTo(item->sizeHint());
        return widest.grownBy(m);
    }
    QSize maximumSize() const override
    {
        // As many rows as lines at the most (the narrowest window).
        int height = 0;
        for (const QLayoutItem *item : lines())
            height += item->sizeHint().height();
        // Rows follow each other without a gap, so the sum of the line heights is enough for one
        // line per row. The lower limit of 1 keeps the maximum positive when no line is visible.
        const QMargins m = contentsMargins();
        return QSize(QHBoxLayout::maximumSize().width(), std::max(height + m.top() + m.bottom(), 1));
    }
    // Calls the QLayout version on purpose: it only stores the rectangle, while the QHBoxLayout
    // version would place the items in a single row.
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    // Items of hidden widgets count as empty and are left out, so a legend line hidden for an
    // edition leaves no gap. Spacers have no widget and are left out too.
    QList<QLayoutItem *> lines() const
    {
        QList<QLayoutItem *> out;
        for (int i = 0; i < count(); ++i) {
            QLayoutItem *item = itemAt(i);
            if (item->widget() && !item->isEmpty())
                out << item;
        }
        return out;
    }
    // Lays the lines out in rows within `rect` (placing them when `place`)
    // and returns the height the rows take.
    int arrange(const QRect &rect, bool place) const
    {
        const QRect area = rect.marginsRemoved(contentsMargins());
        const Qt::LayoutDirection direction =
            parentWidget() ? parentWidget()->layoutDirection() : QGuiApplication::layoutDirection();
        QVector<QPair<QLayoutItem *, QRect>> row;
        int x = area.left();
        int y = area.top();
        int rowHeight = 0;
        // Lines are placed only when their row is complete, because the row's height is that of
        // its tallest line and is not known before.
        const auto finishRow = [&] {
            for (QPair<QLayoutItem *, QRect> &placed : row) {
                // As a box row does: every line gets the row's height and
                // keeps to it within its own limits.
                placed.second.setTop(y);
                // setTop moves the upper edge and leaves the lower one where it was, so the height
                // has to be set after it.
                placed.second.setHeight(rowHeight);
                if (place)
                    placed.first->setGeometry(QStyle::visualRect(direction, rect, placed.second));
            }
            row.clear();
        };
        for (QLayoutItem *item : lines()) {
            const QSize hint = item->sizeHint();
            // A line wider than the whole area is narrowed to it, and a negative area width counts
            // as 0.
            const int width = std::min(hint.width(), std::max(area.width(), 0));
            // With an area 200 wide, spacing 9 and lines of 90, the second line starts at 99 and
            // ends at 189, which fits; the third would reach from 198 to 288 and opens a new row.
            // The test for an empty row keeps a too wide first line from leaving a blank row above
            // it.
            if (!row.isEmpty() && x + width > area.right() + 1) {
                finishRow();
                y += rowHeight;
                x = area.left();
                rowHeight = 0;
            }
            row.append(qMakePair(item, QRect(x, y, width, hint.height())));
            rowHeight = std::max(rowHeight, hint.height());
            x += width + spacing();
        }
        // The loop finishes a row only when another line overflows it, so the last one is still
        // open here.
        finishRow();
        if (place) {
            // The stretch after the lines takes no room of its own here.
            for (int i = 0; i < count(); ++i) {
                if (QSpacerItem *spacer = itemAt(i)->spacerItem())
                    spacer->setGeometry(QRect());
            }
        }
        const QMargins m = contentsMargins();
        // y is the top of the last row, hence its height is added once more. Without visible lines
        // only the margins remain.
        return y - area.top() + rowHeight + m.top() + m.bottom();
    }
};

// Window types 1 to 3 have a span of their own in m_span: found records are cut to it, playing
// from a stop begins at its start, and setType shows the 30-second buttons.
bool hasSpan(qint64 type) { return type >= 1 && type <= 3; }
// The stream choice of the second search of a face snapshot.
constexpr int kSubStreamRetry = 2;

struct Editions {
    bool mirad = false;
    bool tolva = false;
    bool denvar = false;
};

// Reads the settings anew at each call; without a settings object the three flags stay false.
Editions editions()
{
    Editions e;
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        e.mirad = s->isMirad;
        e.tolva = s->isTolva;
        e.denvar = s->isDenvar;
    }
    return e;
}

} // namespace kvpb_popup
using namespace kvpb_popup;

// The user data of one record search: where its answers go.
struct Widget_Playback_Fisheye::SearchContext {
    qint64 windowIndex = 0;
    qint64 channel = 0;
    // Lets StopWaitForDialg look the device up again, so no device pointer is kept with a search.
    quint64 deviceId = 0;
};

// The three steps depend on each other: buildForm creates the widgets, InitWindows sets them up by
// type and adds the volume pop-up, the picker and the control bar, and CreateConnection uses all
// of these.
Widget_Playback_Fisheye::Widget_Playback_Fisheye(QWidget *parent, qint64 type) : Widget_DialogBase(parent), m_type(type)
{
    buildForm();
    InitWindows();
    CreateConnection();
    // Takes the side column out of the layout only; it remains a child of the window and is hidden
    // below for the other types as well.
    if (m_type == FaceSnapshot || m_type == Item)
        m_top->removeWidget(m_side);
    m_side->hide();
    // Every type stops at the end of its last record.
    m_timeCtrl->setFisheyeFlag(true);
}

// Searches are stopped first, which also frees their contexts, and the player is stopped before
// its window goes.
Widget_Playback_Fisheye::~Widget_Playback_Fisheye()
{
    StopWaitForDialg();
    m_video->stop();
    delete m_pickerDialog;
}

KvClientSvgPushBtn *Widget_Playback_Fisheye::addButton(QHBoxLayout *row, const char *name, const char *picture,
                                                       int tip)
{
    auto *b = new KvClientSvgPushBtn(m_controlRow);
    b->setObjectName(QLatin1String(name));
    b->setIconSize(QSize(kButtonIcon, kButtonIcon));
    if (tip)
        b->setToolTip(LoadStringFromID(tip));
    setPicture(b, QLatin1String(picture));
    row->addWidget(b);
    m_buttons.insert(QLatin1String(name), b);
    return b;
}

void Widget_Playback_Fisheye::setPicture(KvClientSvgPushBtn *b, const QString &picture)
{
    b->LoadImagePath(ResFun::GetPngResUrlByName(picture, true, QStringLiteral("svg")), QString(), kPopImageFrames,
                     kPopImageDirection);
}

// Gives null for an unknown name. The callers use the result unchecked, so the name must stand in
// kRow with a picture and buildForm must have run.
KvClientSvgPushBtn *Widget_Playback_Fisheye::button(const QString &name) const { return m_buttons.value(name); }

Widget_Playback_CheckBox *Widget_Playback_Fisheye::legendLine(const QString &name) const
{
    return m_legend.value(name);
}

// Creates and arranges the widgets without looking at the type; what a type shows or hides is
// decided in InitWindows and setType.
void Widget_Playback_Fisheye::buildForm()
{
    setObjectName(QStringLiteral("Widget_Playback_Fisheye"));
    setWindowTitle(QStringLiteral("Form"));
    resize(861, 606);
    setMinimumWidth(680);
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_top = new QHBoxLayout;
    m_top->setObjectName(QStringLiteral("horizontalLayout"));
    m_top->setContentsMargins(0, 0, 0, 0);
    m_side = new QWidget(this);
    m_side->setObjectName(QStringLiteral("widget"));
    auto *sideColumn = new QVBoxLayout(m_side);
    sideColumn->setObjectName(QStringLiteral("verticalLayout_4"));
    sideColumn->setContentsMargins(0, 0, 0, 0);
    m_formPicker = new KvFisheyeModeWidget(m_side);
    m_formPicker->setObjectName(QStringLiteral("fisheyeWidget"));
    m_ptz = new QWidget(m_side);
    m_ptz->setObjectName(QStringLiteral("PTZWidget"));
    sideColumn->addWidget(m_formPicker);
    sideColumn->addWidget(m_ptz);
    m_video = new Widget_Playback_Video(this, nullptr);
    m_video->setInPopup(true);
    m_video->setObjectName(QStringLiteral("videoWidget"));
    m_video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // With the side column in view the width is shared 1 to 4: of 1000 pixels the video gets about
    // 800, as far as size limits allow.
    m_top->addWidget(m_side, 1);
    m_top->addWidget(m_video, 4);
    outer->addLayout(m_top, 3);

    auto *bottom = new QVBoxLayout;
    bottom->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *controlFrame = new QFrame(this);
    controlFrame->setFrameShape(QFrame::StyledPanel);
    controlFrame->setFrameShadow(QFrame::Raised);
    m_controlRow = controlFrame;
    m_controlRow->setObjectName(QStringLiteral("m_pControlBar"));
    m_controlRow->setFixedHeight(kControlRowHeight);
    m_controlRow->setAutoFillBackground(true);
    // The theme's light pictures need the dark plate of the playback bars.
    QPalette plate = m_controlRow->palette();
    plate.setColor(QPalette::Window, QColor(0x1f, 0x22, 0x26));
    plate.setColor(QPalette::WindowText, Qt::white);
    m_controlRow->setPalette(plate);
    auto *row = new QHBoxLayout(m_controlRow);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setSpacing(12);
    row->setContentsMargins(0, 0, 0, 0);
    for (const ButtonRow &b : kRow) {
        if (b.name[0] == '|') {
            row->addStretch(1);
        } else if (!b.picture) {
            m_speedLabel = new QLabel(QStringLiteral("Speed"), m_controlRow);
            m_speedLabel->setObjectName(QLatin1String(b.name));
            row->addWidget(m_speedLabel);
        } else {
            addButton(row, b.name, b.picture, b.tip);
        }
    }
    m_buttons.value(QStringLiteral("playBtn"))->setIconSize(QSize(kPlayIconWidth, kButtonIcon));
    m_buttons.value(QStringLiteral("zoomBtn"))->setCheckable(true);
    bottom->addWidget(m_controlRow);
    m_timeCtrl = new Widget_Playback_TimeCtrl(this, 1);
    m_timeCtrl->setObjectName(QStringLiteral("timeCtrl"));
    m_timeCtrl->setMinimumHeight(55);
    m_timeCtrl->setMaximumHeight(65);
    bottom->addWidget(m_timeCtrl);
    // The form's one box row; it wraps only where one row would cut the
    // captions (the English ones need more than the window's 680 pixels).
    auto *legendRow = new LegendRowLayout;
    legendRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    legendRow->setSpacing(kLegendSpacing);
    for (const LegendRow &l : kLegend) {
        auto *line = new Widget_Playback_CheckBox(this);
        line->setObjectName(QLatin1String(l.name));
        if (l.anySize)
            line->setMinimumSize(0, 0);
        legendRow->addWidget(line);
        m_legend.insert(QLatin1String(l.name), line);
    }
    legendRow->addStretch(1);
    bottom->addLayout(legendRow);
    outer->addLayout(bottom);
}

// Expects the buttons and legend lines of buildForm and m_type as given to the constructor. A
// later setType does not run this again, it only adds to the result.
void Widget_Playback_Fisheye::InitWindows()
{
    m_timeCtrl->setSearchChlNum(0);
    KvClientSvgPushBtn *fisheye = button(QStringLiteral("fisheyeBtn"));
    // Lets eventFilter clear the checked state of this button each time it is shown.
    fisheye->installEventFilter(this);
    const auto hide = [this](std::initializer_list<const char *> names) {
        for (const char *n : names)
            button(QLatin1String(n))->hide();
    };
    // In this type the window already is the fisheye view, so the fisheye button gets another tool
    // tip, and a click on it leaves the view through restoreRequest.
    if (m_type == TagPane) {
        hide({"zoomBtn", "recordBtn", "captureBtn", "downloadBtn", "clipVideoBtn"});
        m_video->openFisheyeMode(true, false);
        fisheye->setToolTip(LoadStringFromID(kTipFisheyeBack));
        m_video->hideTitleBar();
        m_speedLabel->hide();
    } else if (m_type == Event) {
        hide({"recordBtn", "captureBtn", "zoomBtn", "clipVideoBtn"});
        button(QStringLiteral("downloadBtn"))->show();
        fisheye->setToolTip(LoadStringFromID(kPopTipFisheye));
    } else {
        hide({"zoomBtn", "recordBtn", "captureBtn"});
        m_video->hideTitleBar();
        m_timeCtrl->SetFaceModeState(true);
        fisheye->setToolTip(LoadStringFromID(kPopTipFisheye));
    }
    m_video->setTimeControl(m_timeCtrl);
    m_volume = new KvVolumeWidget(this);
    m_volume->setWindowFlags(Qt::Popup);
    m_volume->init(KvVolumeWidget::kSound);
    m_volume->hide();
    // Play and pause share playBtn, which changes its picture, so the separate pause button is
    // hidden for every type. The clip button comes back in setType for the Tag type.
    hide({"pauseBtn", "clipVideoBtn"});
    // Settles the download button for all types: it is visible for Event and hidden for the rest,
    // whatever the branches above did.
    button(QStringLiteral("downloadBtn"))->setVisible(m_type == Event);
    if (m_type == TagPane)
        hide({"m_pBtnPlayControl"});
    m_fisheyeMode = 0;

    const Editions s = editions();
    for (const LegendRow &l : kLegend) {
        Widget_Playback_CheckBox *line = m_legend.value(QLatin1String(l.name));
        line->OnInitDlg(LoadStringFromID(s.tolva && l.tolvaCaption ? l.tolvaCaption : l.caption), QColor(l.colour),
                        false);
        line->SetcheckHide(true);
        // One line per caption, as wide as the caption in the font it is
        // finally shown in: the legend row is too low for a wrapped one.
        line->label()->setWordWrap(false);
        line->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    // The denvar setting is looked at first; with it on, the tolva list below is not applied.
    if (s.denvar) {
        m_legend.value(QStringLiteral("m_pChkPIR"))->setVisible(false);
    } else if (s.tolva) {
        for (const char *n : {"m_pChkIO", "m_pChkANR", "m_pChkThermal"})
            m_legend.value(QLatin1String(n))->setVisible(false);
    }
    m_legend.value(QStringLiteral("m_pChkSensor"))->setVisible(s.tolva);
    m_legend.value(QStringLiteral("m_pChkVehicle"))->setVisible(s.tolva);
    // Hidden at first for every type; setType shows them for the types that have a span.
    hide({"m_pBtnMinus30", "m_pBtnAdd30"});
    button(QStringLiteral("zoomBtn"))->setChecked(false);

    // The pop-up picker lives in a framed dialog of its own, kept on top.
    m_picker = new KvFisheyeModeWidget(nullptr);
    m_pickerDialog = kvpbpop::makeFisheyeDialog(this, m_picker);

    // The bar follows m_video through an event filter and is handed to it as well, so it is made
    // after the video window.
    m_ctrlBar = new Widget_Playback_Controlbar(m_video);
    m_ctrlBar->hide();
    m_ctrlBar->setParent1(m_video);
    m_video->installEventFilter(m_ctrlBar);
    m_video->setControlbar(m_ctrlBar);
    m_video->showVideoCtrlBar(true);
}

void Widget_Playback_Fisheye::CreateConnection()
{
    connect(m_volume, &KvVolumeWidget::setVolumeReq, this, &Widget_Playback_Fisheye::setVolumeResp);
    connect(m_volume, &KvVolumeWidget::SoundControlReq, this, &Widget_Playback_Fisheye::setSoundResp);
    // Pressing the sound button while the pop-up is open closes the pop-up first. If the cursor is
    // on that button, the open mark is left set, so the click that follows makes toggleVolume
    // close it instead of opening it again.
    connect(m_volume, &KvVolumeWidget::volumepageclose, this, [this] {
        KvClientSvgPushBtn *sound = button(QStringLiteral("soundBtn"));
        const QRect global(sound->mapToGlobal(QPoint(0, 0)), sound->size());
        if (!global.contains(QCursor::pos()))
            m_volume->setOpen(false);
    });
    connect(this, &Widget_Playback_Fisheye::openOrCloseSoundSig, m_volume, &KvVolumeWidget::openOrCloseSound);
    const auto on = [this](const char *name, auto handler) {
        connect(button(QLatin1String(name)), &QPushButton::clicked, this, handler);
    };
    on("playBtn", [this] { playOrPause(); });
    on("downloadBtn", [this] {
        if (!m_channel)
            return;
        // Only the right is checked here; the download itself is left to the receiver of
        // sendDownloadSig. The refusal names the channel.
        if (KvPreviewEnv::hasRight(KvPreviewEnv::Download, m_channel))
            emit sendDownloadSig();
        else
            Msg()->setMsg(LoadStringFromID(kMsgNoDownloadRight).arg(m_channel->itemName()), kPopMessageMs);
    });
    on("stopBtn", [this] { stopPlay(); });
    on("pauseBtn", [this] {
        set30Enabled(true);
        m_video->pause(QStringLiteral("pause"));
    });
    on("slowBtn", [this] { speedStep(0); });
    on("fastBtn", [this] { speedStep(1); });
    on("single_stepBtn", [this] { speedStep(2); });
    on("zoomBtn", [this] {
        m_video->videoZoom();
        // The checkable button has already switched itself on the click, so its state is set from
        // the mode the player is really in.
        button(QStringLiteral("zoomBtn"))->setChecked(m_video->isZoomMode());
    });
    on("captureBtn", [this] { m_video->capture(); });
    on("soundBtn", [this] { toggleVolume(); });
    on("recordBtn", [this] { m_video->record(); });
    on("fisheyeBtn", [this] {
        if (m_type != TagPane) {
            m_video->openFisheyeMode(true, false);
            return;
        }
        // Leaving the fisheye view: the player is stopped before its recordings are taken off the
        // time line, sound and record get their idle look for the next use, and restoreRequest
        // goes out last, when the window is in order.
        m_fisheyeMode = 0;
        set30Enabled(false);
        m_video->stop();
        m_timeCtrl->ClearWndRecFile(m_video->getWndIndex());
        KvClientSvgPushBtn *sound = button(QStringLiteral("soundBtn"));
        sound->setToolTip(LoadStringFromID(kPopTipSound));
        setPicture(sound, QStringLiteral("playback/Mute"));
        KvClientSvgPushBtn *record = button(QStringLiteral("recordBtn"));
        record->setToolTip(LoadStringFromID(kPopTipRecord));
        setPicture(record, QStringLiteral("playback/Record"));
        emit restoreRequest();
    });
    connect(m_video, &Widget_Playback_Video::updateVideoSpeed, this, [this](quint32 code) { updateSpeed(code); });
    connect(m_video, &Widget_Playback_Video::updateFisheyeWidgetSpeed, this,
            [this](unsigned char code) { updateSpeed(code); });
    // However the embedded window's playback ended (a stop here, the P2P
    // time limit, the device logging out), the controls wait again.
    connect(m_video, &Widget_Playback_Video::stopRepeatVistorPlaybackSig, this, [this] {
        setPlayOrPauseState(0);
        button(QStringLiteral("zoomBtn"))->setChecked(false);
        setPicture(button(QStringLiteral("recordBtn")), QStringLiteral("playback/Record"));
        m_ctrlBar->updateControlBar(m_video);
    });
    // Reaching the end of the recordings leaves the controls as a stop does: play look, zoom off,
    // idle record picture.
    connect(m_video, &Widget_Playback_Video::curWndPlayFileEnd, this, [this] {
        setPlayOrPauseState(0);
        button(QStringLiteral("zoomBtn"))->setChecked(false);
        setPicture(button(QStringLiteral("recordBtn")), QStringLiteral("playback/Record"));
        m_ctrlBar->updateControlBar(m_video);
    });
    // The device ended the playback: the play button waits again.
    connect(m_video, &Widget_Playback_Video::otherClientPbNow, this, [this] {
        setPlayOrPauseState(0);
        button(QStringLiteral("zoomBtn"))->setChecked(false);
    });
    connect(m_timeCtrl, &Widget_Playback_TimeCtrl::SendChangePos, this,
            [this](QTime t, int, bool) { m_video->changeVideoPlayTime(t); });
    // The mode is remembered as well as applied, because playOrPause sets it again when a TagPane
    // window starts from a stop.
    connect(m_formPicker, &KvFisheyeModeWidget::setFisheyeModeReq, this, [this](FISHEYE_COMB_TYPE_E mode) {
        m_fisheyeMode = unsigned(mode);
        m_video->setFisheyeModeRsp(int(mode));
    });
    // The signal carries a window index, and one meant for another window is ignored. Past the
    // last recording the player is stopped outright, so the next press on play starts from the
    // beginning.
    connect(m_timeCtrl, &Widget_Playback_TimeCtrl::RecfileOutOfBounds, this, [this](int index) {
        if (index != m_video->getWndIndex())
            return;
        set30Enabled(false);
        m_video->stop();
        button(QStringLiteral("zoomBtn"))->setChecked(false);
        setPlayOrPauseState(0);
    });
    on("m_pBtnMinus30", [this] { changeMinus30(); });
    on("m_pBtnAdd30", [this] { changeAdd30(); });
    connect(m_picker, &KvFisheyeModeWidget::setFisheyeModeReq, this,
            [this](FISHEYE_COMB_TYPE_E mode) { m_video->setFisheyeModeRsp(int(mode)); });
    connect(m_picker, &KvFisheyeModeWidget::hideFisheye, this, [this] { m_video->setFisheyePicker(false); });
    connect(m_video, &Widget_Playback_Video::openFisheye, this, &Widget_Playback_Fisheye::onBtnFisheyeClicked);
    connect(m_video, &Widget_Playback_Video::updateVideoRecord, this, [this](bool on) {
        KvClientSvgPushBtn *record = button(QStringLiteral("recordBtn"));
        record->setToolTip(LoadStringFromID(kPopTipRecord));
        setPicture(record, QLatin1String(on ? "playback/Recording" : "playback/Record"));
        m_ctrlBar->updateControlBar(m_video);
    });
    connect(m_video, &Widget_Playback_Video::pauseOrStartPreview, this, [this](bool start) {
        if (start) {
            set30Enabled(true);
            playOrPause();
            setPlayOrPauseState(1);
        } else {
            set30Enabled(false);
            m_video->pause(QStringLiteral("pause"));
            setPlayOrPauseState(0);
        }
    });
}

// The event is only observed and goes on to the base class. Signals are blocked so that clearing
// the button is not taken for a change made by the operator.
bool Widget_Playback_Fisheye::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == button(QStringLiteral("fisheyeBtn")) && event->type() == QEvent::Show) {
        const QSignalBlocker block(watched);
        button(QStringLiteral("fisheyeBtn"))->setChecked(false);
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

// ---- entry points ----

void Widget_Playback_Fisheye::setType(qint64 type)
{
    m_type = type;
    if (hasSpan(type)) {
        button(QStringLiteral("m_pBtnMinus30"))->show();
        button(QStringLiteral("m_pBtnAdd30"))->show();
    }
    // Here the clip button hidden by InitWindows comes back, the tag button goes from the control
    // bar and the fisheye mode is switched off.
    if (type == Tag) {
        button(QStringLiteral("clipVideoBtn"))->show();
        RemoveTagBtn();
        m_video->openFisheyeMode(false, false);
    }
}

void Widget_Playback_Fisheye::runInDialog(QWidget *content, const QString &title, QWidget *parent,
                                          Dialog_Base **running, QObject *holder)
{
    // Taken before the dialog runs, since afterwards it could no longer be told whether the holder
    // had been deleted in the meantime.
    const QPointer<QObject> holderAlive(holder);
    auto *dialog = new Dialog_Base(content, title, parent, true, 0);
    // Openers keep the window hidden while it searches; a child hidden
    // by hand stays hidden when its frame shows.
    content->show();
    *running = dialog;
    dialog->setWindowModality(Qt::WindowModal);
    dialog->activateWindow();
    dialog->raise();
    // The opener may go (and take the dialog with it) while the dialog runs,
    // and so may the object that holds `running`.
    QPointer<Dialog_Base> alive(dialog);
    kvwidgets::runDialog(dialog);
    // When the opener went first, its child dialog is gone too and a second delete must not
    // happen.
    if (alive) {
        dialog->setParent(nullptr);
        delete dialog;
    }
    // `running` may point into the holder, so it is written only while the holder lives. A null
    // holder means the caller vouches that `running` outlives the dialog.
    if (!holder || holderAlive)
        *running = nullptr;
}

void Widget_Playback_Fisheye::runWhenFound(Widget_Playback_Fisheye *window, bool ok, const QString &title,
                                           QWidget *parent, Dialog_Base **running, QObject *holder)
{
    if (!window)
        return;
    // deleteLater keeps the window alive until control is back in the event loop, so a call made
    // from one of the window's own signals can still return into it.
    if (!ok) {
        window->deleteLater();
        return;
    }
    // The invalid time asks setCurPlayTime for the start of the span.
    window->setCurPlayTime(QTime());
    runInDialog(window, title.isEmpty() ? window->getTitleName() : title, parent, running, holder);
}

// To be called before search answers arrive, as placeFile cuts each one to this span on arrival.
// Without a valid span only the searched times limit the records.
void Widget_Playback_Fisheye::setTagCurTime(const QDateTime &begin, const QDateTime &end)
{
    m_span = kvpopup::spanForTag(begin, end);
}

void Widget_Playback_Fisheye::SetPBChannel(kvChannelData *channel, int index, bool restoreSound)
{
    m_video->setChannel(channel);
    m_video->openFisheyeMode(true, false);
    m_video->setWndIndex(index);
    m_video->setInPopup(true);
    m_video->setRestoreSound(restoreSound);
}

void Widget_Playback_Fisheye::setCurPlayTime(const QTime &time)
{
    m_video->changeVideoPlayTime(time.isValid() ? time : m_span.begin.time());
}

void Widget_Playback_Fisheye::SetDisableLayout() { m_side->hide(); }

void Widget_Playback_Fisheye::RemoveTagBtn()
{
    if (m_ctrlBar)
        m_ctrlBar->removetagbtn();
}

QString Widget_Playback_Fisheye::getTitleName() const
{
    kvChannelData *c = m_video->getChannel();
    return c ? c->itemName() : QString();
}

void *Widget_Playback_Fisheye::getPlayID() const { return m_video->playHandle(); }

// Gives 1 for the sub stream of the last search and 0 otherwise, which includes the time before
// any search.
int Widget_Playback_Fisheye::StringToInt() const { return m_streamType == QLatin1String(kPopSubStream) ? 1 : 0; }

// Reads window 0 of the time line, whereas getAllSeleteFiles reads the window index of the video;
// the two agree while that index is 0.
QList<_recfile_info_t> *Widget_Playback_Fisheye::getAllRecFiles() { return m_timeCtrl->getAllRecFiles(0); }

QList<_recfile_info_t> *Widget_Playback_Fisheye::getAllSeleteFiles()
{
    return m_timeCtrl->getAllRecFiles(m_video->getWndIndex());
}

void Widget_Playback_Fisheye::setPlayMode(bool remote) { m_video->setPlayMode(remote); }

void Widget_Playback_Fisheye::SetRecordFile(_WndInfo *info)
{
    if (info)
        m_timeCtrl->AddWndRecTimeFish(info, m_video->getWndIndex());
}

void Widget_Playback_Fisheye::setFisheyeMode(kvFISHEYE_COMB_TYPE_E mode) { m_video->setFisheyeModeRsp(int(mode)); }

bool Widget_Playback_Fisheye::getPreSound() const { return m_video->restoreSound(); }

// ---- record search ----

void Widget_Playback_Fisheye::searchRecFile(kvChannelData *channel, int index, const QDateTime &begin,
                                            const QDateTime &end, int stream)
{
    // Each search starts from nothing. Forgetting the running searches makes their late answers
    // fail the lookup in customEvent, so they cannot mix with the new ones.
    m_found.clear();
    m_finished = 0;
    button(QStringLiteral("fisheyeBtn"))->hide();
    m_formPicker->hide();
    m_ptz->hide();
    StopWaitForDialg();
    DeviceIteminfo *d = channel ? channel->getDevice() : nullptr;
    if (!d || !d->m_conn)
        return;
    m_dev = d->m_conn;
    m_stream = stream;
    m_channel = channel;
    if (m_type != TagPane) {
        button(QStringLiteral("captureBtn"))->setEnabled(KvPreviewEnv::hasRight(KvPreviewEnv::Capture, channel));
        button(QStringLiteral("recordBtn"))->setEnabled(mayRecord());
    }
    // Belongs to this function until the search has started and to m_searches afterwards, where
    // StopWaitForDialg deletes it.
    auto *context = new SearchContext;
    context->windowIndex = index;
    context->channel = qint64(channel->getNO());
    context->deviceId = d->deviceId();
    m_video->setWndIndex(index);
    m_video->setChannel(channel);
    m_video->setInPopup(true);
    const bool tolva = editions().tolva;
    bool main = stream == kMainStreamChoice;
    // Tolva devices tell in their login reply which stream their AI
    // recordings are on: it turns the asked choice round when it is 0 for
    // the main stream and when it is not 0 for any other choice.
    if (tolva)
        main = (d->m_aiPlaybackStreamType == 0) == (stream == kMainStreamChoice);
    m_streamType = QLatin1String(main ? kPopMainStream : kPopSubStream);
    // The times are stored and not only sent: compareTheRecFileTime cuts the answers with them and
    // onSearchEnd passes them to the player.
    m_searchBegin = begin;
    m_searchEnd = end;
    if (tolva && m_type == FaceSnapshot) {
        // The whole day; playing starts at the asked moment.
        m_searchBegin = QDateTime(begin.date(), QTime(0, 0, 0));
        m_searchEnd = QDateTime(begin.date(), QTime(23, 59, 59));
        m_searchBeginTime = begin.time();
    } else {
        m_searchBeginTime = m_searchBegin.time();
    }
    QJsonObject request = kvpb::dayRecordRequest(channel->getNO(), double(kAllTypes), m_streamType,
                                                 KvDateTime::toString(m_searchBegin, QLatin1String(kvpb::kDateTimeFormat)),
                                                 KvDateTime::toString(m_searchEnd, QLatin1String(kvpb::kDateTimeFormat)),
                                                 QJsonArray{double(kAllTypes)});
    if (d->m_paramWrap && d->m_paramWrap->isNewRecordSearch())
        request.insert(QStringLiteral("detail info"), true);
    // Devices on other protocols are sent the key "record type arr"; onResult looks for the same
    // key in the answers and colours by the names found there.
    if (d->m_realProtocol != kPopMediaProtocol) {
        request.insert(QStringLiteral("fusion type"), 1);
        request.insert(QStringLiteral("record type arr"), QJsonArray{QStringLiteral("all")});
    }
    void *session = kvpb::startRecordSearch(m_dev, true, request, this, context);
    // No session means no answers will come, so the context is freed here and not entered in the
    // map.
    if (!session) {
        delete context;
        return;
    }
    // From now on answers with this context are accepted. The session is kept because stopping the
    // search needs it.
    m_searches.insert(context, session);
}

void Widget_Playback_Fisheye::setPlayInfo(kvChannelData *channel, const recordInfo &record, const QDateTime &begin,
                                          const QDateTime &end, const KvLocalRecordFileInfo *localFile)
{
    m_recordInfo = record;
    m_searchBegin = begin;
    m_searchEnd = end;
    m_channel = channel;
    // The player is prepared before the record is built: the record goes to window 0 of the time
    // line, so the video gets that index too.
    m_video->tellTimeLineRecordings();
    m_video->setWndIndex(0);
    m_video->setChannel(channel);
    m_video->setInPopup(true);
    button(QStringLiteral("fisheyeBtn"))->hide();
    m_formPicker->hide();

    _recfile_info_t file;
    RecordDetailRsp &d = file.detail;
    d.begin = getDatetime(m_searchBegin);
    d.end = getDatetime(m_searchEnd);
    d.type = quint32(record.recordType);
    d.fileSize = quint32(record.sizeBytes);
    for (int i = 0; i < 4; ++i)
        d.newType[i] = quint32(record.newTypes[i]);
    // Cuts the record to the wanted times in place. If nothing is left, the call ends before the
    // time line is touched.
    if (!compareTheRecFileTime(&d))
        return;
    // The record's own fields only: nothing is read behind an address.
    file.index = quint32(record.index);
    file.unionFlag = record.unionFlag;
    file.recordType = int(kveventrec::extra(record, kveventrec::SearchedType));
    file.recordTypeEx = record.extraArray;
    file.recordTypeNames = record.typeText;
    // In remote mode the colour comes from the type names, or from the numeric types when there is
    // no name text. In local mode the record's type is translated first, which changes the stored
    // type along with the colour.
    if (m_video->getPlayMode()) {
        file.fillColor = !record.typeText.isNull() ? getRecordFileFillColorString(record.typeText)
                                                   : getRecordFileFillColor(int(d.type), d.newType);
    } else {
        if (localFile)
            m_video->setLocalFiles(m_video->shownLocalFiles() << *localFile);
        getLocalRecordFillColor(int(record.recordType), file);
        m_video->resetTimeCtrlBarRespone();
    }
    // Read only now because d refers to file.detail, whose type getLocalRecordFillColor may have
    // replaced above.
    const quint32 barType = d.type;
    file.beginText = kvrecordbars::dateTimeText(d.begin);
    file.endText = kvrecordbars::dateTimeText(d.end);
    m_timeCtrl->AddWndRecTime(0, file, barType, d.newType, nullptr);
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    m_video->setStartRecoedInfo(KvDateTime::toString(m_searchBegin, format), KvDateTime::toString(m_searchEnd, format),
                                QLatin1String(kPopMainStream), kAllTypes, QJsonArray{double(kAllTypes)});
    // Counts what the time line really holds; if it took nothing, the opener learns through
    // getRecSuccess that there is nothing to show.
    if (m_timeCtrl->getAllRecFilesCount(0) < 1) {
        Msg()->setMsg(LoadStringFromID(kMsgNothingFound), kPopMessageMs);
        emit getRecSuccess(false);
        return;
    }
    m_video->play();
    setPlayOrPauseState(1);
    emit getRecSuccess(true);
}

void Widget_Playback_Fisheye::setStartRecoedInfo(const QString &begin, const QString &end, const QString &streamType,
                                                 quint64 recordType, const QJsonArray &recordTypeEx,
                                                 const QList<KvLocalRecordFileInfo> &files)
{
    // The given files are added to those already shown and do not replace them. They and the span
    // are set before play, which starts from them.
    m_video->setLocalFiles(m_video->shownLocalFiles() + files);
    m_video->setStartRecoedInfo(begin, end, streamType, recordType, recordTypeEx);
    m_video->play();
    restoreSound();
    setPlayOrPauseState(1);
}

void Widget_Playback_Fisheye::restoreSound()
{
    // Sound switched on in the volume pop-up comes back with playing.
    if (!m_volume->isSoundOn())
        return;
    if (m_volume->isOpen())
        m_volume->show();
    setPicture(button(QStringLiteral("soundBtn")), QStringLiteral("playback/Volume"));
    // Sound is opened before the volume is set, the same order as in setSoundResp.
    m_video->openSound();
    m_video->setVolume(m_volume->volume());
}

// Ends every running search and frees its context. The device is looked up again by its id because
// it may have gone since the search began; if it cannot be found or has no connection, only the
// context is freed.
void Widget_Playback_Fisheye::StopWaitForDialg()
{
    for (auto it = m_searches.begin(); it != m_searches.end(); ++it) {
        SearchContext *context = it.key();
        if (it.value()) {
            DeviceIteminfo *d = nullptr;
            if (Model_ServiceLocator::kv_nLoginType == 1)
                d = Model_ServiceLocator::getDevForDevLogin();
            else if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
                d = devices->getDevItemByID(context->deviceId);
            // A device missing from the model can still be the one the shown channel belongs to;
            // the ids must agree, since the session is stopped on its connection.
            if (!d && m_channel && m_channel->getDevice() && m_channel->getDevice()->deviceId() == context->deviceId)
                d = m_channel->getDevice();
            if (d && d->m_conn)
                d->m_conn->stopRecordSearch(it.value());
        }
        delete context;
    }
    // Until this point the keys point to freed contexts, so nothing may look into the map between
    // the loop and here.
    m_searches.clear();
}

void Widget_Playback_Fisheye::customEvent(QEvent *event)
{
    if (int(event->type()) != kvevent::RecordSearchByDay)
        return Widget_DialogBase::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    auto *context = static_cast<SearchContext *>(e->user);
    // Answers of searches already stopped are dropped.
    if (!context || !m_searches.contains(context))
        return;
    // Missing data becomes an empty text, which onResult takes as the end of the search.
    onResult(context, QByteArray(e->data ? e->data : ""));
}

// Each answer holds one record. A text that is empty or is no JSON object carries none and marks
// the end.
void Widget_Playback_Fisheye::onResult(SearchContext *context, const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const QJsonObject o = doc.object();
    if (o.isEmpty()) {
        // StopWaitForDialg frees the context passed in, so it must not be used after this. It runs
        // before onSearchEnd because that may start another search, which would otherwise be
        // stopped at once.
        ++m_finished;
        if (m_finished >= m_searches.size())
            StopWaitForDialg();
        onSearchEnd();
        return;
    }
    _recfile_info_t file;
    if (!kvrecordbars::readRecordItem(text, o, file))
        return;
    const QJsonValue names = o.value(QStringLiteral("record type arr"));
    if (!names.isNull() && !names.isUndefined()) {
        // The names are joined without a separator, so "a" and "b" reach the colour lookup as
        // "ab".
        QString joined;
        for (const QJsonValue &v : names.toArray())
            joined += v.toString();
        file.fillColor = getRecordFileFillColorString(joined);
    } else {
        file.fillColor = getRecordFileFillColor(int(file.detail.type), file.detail.newType);
    }
    file.recordType = -1;
    file.recordTypeEx = QJsonArray{-1};
    // Kept with the full times as found; placeFile cuts a copy of its own. reChangeTime depends on
    // this when the span has grown.
    m_found.append(file);
    placeFile(file, int(context->windowIndex));
}

// Takes the record by value, so cutting it leaves the caller's entry whole. False means that
// nothing of it lies within the limits and nothing was added.
bool Widget_Playback_Fisheye::placeFile(_recfile_info_t file, int windowIndex)
{
    RecordDetailRsp &d = file.detail;
    // Without a span set by the opener the searched times alone count.
    if (hasSpan(m_type) && m_span.begin.isValid() && m_span.end.isValid()) {
        const QDateTime fullBegin = kvpbwin::constructRecordFileTime(d.begin);
        const QDateTime fullEnd = kvpbwin::constructRecordFileTime(d.end);
        QDateTime begin = fullBegin;
        QDateTime end = fullEnd;
        if (!setTagPlayTime(begin, end))
            return false;
        // The size is reduced in step with the time: a record of 3600 s and 600000000 bytes cut to
        // 360 s counts 60000000 bytes. A record without length is not scaled, which avoids a
        // division by 0.
        const qint64 full = fullBegin.secsTo(fullEnd);
        if (full > 0)
            d.fileSize = quint32(double(d.fileSize) * double(begin.secsTo(end)) / double(full));
        d.begin = getDatetime(begin);
        d.end = getDatetime(end);
    }
    // Comes after the cut to the span, so that both limits hold for what is placed.
    if (!compareTheRecFileTime(&d))
        return false;
    file.beginText = kvrecordbars::dateTimeText(d.begin);
    file.endText = kvrecordbars::dateTimeText(d.end);
    m_timeCtrl->AddWndRecTime(windowIndex, file, d.type, d.newType, nullptr);
    return true;
}

void Widget_Playback_Fisheye::onSearchEnd()
{
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    // Passed on before the count is looked at, so the player has the searched span and stream even
    // if nothing was found.
    m_video->setStartRecoedInfo(KvDateTime::toString(m_searchBegin, format), KvDateTime::toString(m_searchEnd, format), m_streamType, kAllTypes,
                                QJsonArray{double(kAllTypes)});
    if (m_timeCtrl->getAllRecFilesCount(0) < 1) {
        // The second search stores kSubStreamRetry in m_stream, and the test on m_stream keeps it
        // from being repeated. Nothing is reported yet, as the second search ends here again.
        if (m_type == FaceSnapshot && m_stream == kMainStreamChoice && m_channel) {
            // A face snapshot's recording may be on the sub stream only.
            searchRecFile(m_channel, m_video->getWndIndex(), m_searchBegin, m_searchEnd, kSubStreamRetry);
            return;
        }
        Msg()->setMsg(LoadStringFromID(kMsgNothingFound), kPopMessageMs);
        emit getRecSuccess(false);
        return;
    }
    if (!m_channel)
        return;
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::Playback, m_channel)) {
        Msg()->setMsg(LoadStringFromID(kMsgNoPlaybackRight), kPopMessageMs);
        return;
    }
    // The time line shows the recordings cut to the event's span while the
    // session plays the whole searched span: the player is told of them as
    // found.
    QList<RecordDetailRsp> found;
    for (const _recfile_info_t &f : qAsConst(m_found))
        found.append(f.detail);
    m_video->tellFoundRecordings(found);
    m_video->play();
    // A face snapshot in this edition searches the whole day, so playing would begin with the
    // day's first recording; the jump goes to the moment kept in m_searchBeginTime.
    if (editions().tolva)
        m_video->changeVideoPlayTime(m_searchBeginTime.isValid() ? m_searchBeginTime : m_span.begin.time());
    setPlayOrPauseState(1);
    emit getRecSuccess(true);
}

// Lays the kept records out again after m_span has changed: playing is paused, the time line
// emptied and each record cut anew. No new search is made.
void Widget_Playback_Fisheye::reChangeTime(bool)
{
    m_video->pause(QStringLiteral("pause"));
    m_timeCtrl->ClearWndRecFile(m_video->getWndIndex());
    for (const _recfile_info_t &f : qAsConst(m_found)) {
        qInfo() << "start time: " << kvrecordbars::dateTimeText(f.detail.begin)
                << " end time: " << kvrecordbars::dateTimeText(f.detail.end);
        placeFile(f, 0);
    }
    // If the button has the paused look, playOrPause resumes and corrects the controls. Otherwise
    // the controls already show playing and only the player has to go on.
    if (showsPaused())
        playOrPause();
    else
        m_video->normalPlay();
}

// Cuts the record in place and gives false for null or when nothing is left. The day is that of
// m_searchBegin; of m_searchEnd only the time of day counts.
bool Widget_Playback_Fisheye::compareTheRecFileTime(RecordDetailRsp *detail) const
{
    return detail && kvrecordbars::clipToDay(*detail, m_searchBegin.date(), m_searchBegin.time(), m_searchEnd.time());
}

bool Widget_Playback_Fisheye::setTagPlayTime(QDateTime &begin, QDateTime &end) const
{
    return kvpopup::clipToSpan(m_span, begin, end);
}

DateTime Widget_Playback_Fisheye::getDatetime(const QDateTime &time) { return kvrecordbars::toDateTime(time); }

QColor Widget_Playback_Fisheye::getRecordFileFillColorString(const QString &names)
{
    return kvrecordbars::fillColorByNames(names, editions().mirad, kvrecordbars::ColorTable::Popup);
}

QColor Widget_Playback_Fisheye::getRecordFileFillColor(int type, const unsigned *newTypes)
{
    return kvrecordbars::fillColorByType(quint32(type), newTypes, editions().mirad, kvrecordbars::ColorTable::Popup);
}

void Widget_Playback_Fisheye::getLocalRecordFillColor(int localType, _recfile_info_t &file)
{
    const kvlocalbars::TypeLook look = kvlocalbars::lookOf(localType, editions().mirad);
    file.detail.type = look.type;
    file.fillColor = look.colour;
}

// ---- controls ----

bool Widget_Playback_Fisheye::showsPaused() const
{
    // The look is read back from the tool tip, so a tool tip set elsewhere would change the
    // answer. It tells what the button shows, which is not always the player's own state.
    return button(QStringLiteral("playBtn"))->toolTip() == LoadStringFromID(kPopTipPlay);
}

// Changes the look only and leaves the player alone. Tool tip and picture go together because
// showsPaused reads the tool tip.
void Widget_Playback_Fisheye::setPlayOrPauseState(unsigned char playing)
{
    KvClientSvgPushBtn *play = button(QStringLiteral("playBtn"));
    play->setToolTip(LoadStringFromID(playing ? kPopTipPause : kPopTipPlay));
    setPicture(play, QLatin1String(playing ? "playback/Pause" : "playback/Play"));
}

void Widget_Playback_Fisheye::updateSpeed(unsigned int code)
{
    m_speedPicture = QLatin1String(kvpb::speedButtonPicture(int(code), "playback/SingleShow"));
    setPicture(button(QStringLiteral("m_pBtnPlayControl")), m_speedPicture);
}

void Widget_Playback_Fisheye::set30Enabled(bool on)
{
    button(QStringLiteral("m_pBtnMinus30"))->setEnabled(on);
    button(QStringLiteral("m_pBtnAdd30"))->setEnabled(on);
}

bool Widget_Playback_Fisheye::mayRecord() const
{
    return m_channel && KvPreviewEnv::hasRight(KvPreviewEnv::Record, m_channel);
}

// Ends cut mode before the play state changes and refreshes the bar; outside cut mode it does
// nothing.
void Widget_Playback_Fisheye::endCutOut()
{
    if (m_video->isScreenShotMode() && m_ctrlBar) {
        m_video->videoScreenShot(true);
        m_ctrlBar->updateControlBar(m_video);
    }
}

void Widget_Playback_Fisheye::playOrPause()
{
    // Decides by the player's own state, not by the look of the button. States other than stopped
    // and paused are handled as playing.
    switch (m_video->playState()) {
    case kvpb::kPlayStateStopped:
        endCutOut();
        set30Enabled(true);
        m_video->play();
        // The session covers the whole searched span, while the time line shows only the part in
        // m_span, so playing is moved to the start of that part.
        if (hasSpan(m_type))
            m_video->changeVideoPlayTime(m_span.begin.time());
        // A stop does not keep the fisheye view, so the mode remembered in m_fisheyeMode is
        // applied again.
        if (m_type == TagPane) {
            m_video->setFisheyeModeRsp(int(m_fisheyeMode));
            m_video->openFisheyeMode(true, false);
        }
        setPlayOrPauseState(1);
        restoreSound();
        break;
    case kvpb::kPlayStatePaused:
        endCutOut();
        // Returns 0 on success. On failure the controls keep their paused look, so another press
        // tries again.
        if (m_video->normalPlay() == 0) {
            set30Enabled(true);
            updateSpeed(kNormalSpeedCode);
            setPlayOrPauseState(1);
            button(QStringLiteral("recordBtn"))->setEnabled(mayRecord());
        }
        break;
    default:
        set30Enabled(false);
        m_video->pause(QStringLiteral("pause"));
        // The look follows only if the pause took hold.
        if (m_video->isPaused()) {
            setPlayOrPauseState(0);
            // A running recording is ended by a click on its own button. This must come before the
            // button is disabled, because click() does nothing on a disabled one.
            if (m_video->isRecording())
                button(QStringLiteral("recordBtn"))->click();
            button(QStringLiteral("recordBtn"))->setEnabled(false);
        }
        break;
    }
}

// Sound and volume pop-up are dealt with while the player still runs. The record button gets its
// state back from the right, as a pause before may have disabled it.
void Widget_Playback_Fisheye::stopPlay()
{
    if (m_volume->isSoundOn())
        emit openOrCloseSoundSig();
    m_volume->hide();
    set30Enabled(false);
    m_video->stop();
    setPlayOrPauseState(0);
    button(QStringLiteral("zoomBtn"))->setChecked(false);
    button(QStringLiteral("recordBtn"))->setEnabled(mayRecord());
}

// `which` is 0 for slower, 1 for faster and 2 for a single frame. The speed picture is set before
// the step and, except for single frames, again afterwards with the speed the player then has.
void Widget_Playback_Fisheye::speedStep(int which)
{
    updateSpeed(which == 0 ? unsigned(m_video->speed()) : which == 1 ? unsigned(m_video->speed())
                                                                      : unsigned(kSingleFrameCode));
    endCutOut();
    // Paused look: the next play press returns to normal speed.
    setPlayOrPauseState(0);
    if (which == 0)
        m_video->slower();
    else if (which == 1)
        m_video->faster();
    else
        m_video->single();
    button(QStringLiteral("recordBtn"))->setEnabled(mayRecord());
    if (which != 2)
        updateSpeed(m_video->speed());
}

void Widget_Playback_Fisheye::toggleVolume()
{
    if (m_volume->isOpen()) {
        m_volume->hide();
        m_volume->setOpen(false);
        return;
    }
    // The pop-up opens only during playing, while closing it above works in every state.
    if (!m_video->isPlaying())
        return;
    KvClientSvgPushBtn *sound = button(QStringLiteral("soundBtn"));
    const QPoint topLeft = sound->mapToGlobal(QPoint(0, 0));
    // Puts the pop-up straight above the button with one free pixel between: for a button at 500
    // and a height of 120 it starts at 379 and ends at 498.
    m_volume->move(topLeft.x(), topLeft.y() - m_volume->height() - 1);
    m_volume->show();
    m_volume->setOpen(true);
}

void Widget_Playback_Fisheye::setVolumeResp(int value) { m_video->setVolume(value); }

void Widget_Playback_Fisheye::setSoundResp(bool open)
{
    qDebug() << "Widget_Playback::setSoundResp: " << (open ? "true" : "false");
    KvClientSvgPushBtn *sound = button(QStringLiteral("soundBtn"));
    if (open) {
        m_video->openSound();
        m_video->setVolume(m_volume->volume());
        sound->setToolTip(LoadStringFromID(kPopTipSound));
        setPicture(sound, QStringLiteral("playback/Volume"));
    } else {
        m_video->closeSound();
        setPicture(sound, QStringLiteral("playback/Mute"));
    }
}

void Widget_Playback_Fisheye::openFisheye() { m_video->openFisheyeMode(true, false); }

void Widget_Playback_Fisheye::onBtnFisheyeClicked()
{
    kvChannelData *c = m_video->getChannel();
    // Without a channel or playing picture the request is dropped without a message.
    if (!c || !m_video->isPlaying())
        return;
    // Another maker's camera, or one that is no fisheye: nothing to pick.
    if (DeviceIteminfo::getVendor(Model_ServiceLocator::getChFactoryType(c)) != 0 || !m_video->channelSupportsFisheye()) {
        Msg()->setMsg(LoadStringFromID(kMsgOtherMaker), kPopMessageMs);
        return;
    }
    // The picker shows the channel's current mode (and reports it back once).
    if (m_picker)
        m_picker->setfishType(kvFISHEYE_COMB_TYPE_E(m_video->getPlayMode() ? c->getPlayBackFishMode()
                                                                           : c->getLocalPlayBackFishMode()));
    m_video->setFisheyePicker(true);
    setFishDialog(true);
}

void Widget_Playback_Fisheye::setFishDialog(bool show)
{
    if (!m_pickerDialog)
        return;
    m_pickerDialog->raise();
    if (!show) {
        m_pickerDialog->hide();
        return;
    }
    // The place is worked out only on the first showing; later the dialog comes back where the
    // operator left it.
    if (!m_pickerPlaced) {
        m_pickerPlaced = true;
        const QRect holder = window()->frameGeometry();
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        // There is no screen at the cursor when it lies outside all of them. The primary screen
        // takes over, and without that the window's own frame serves as the limit.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : holder;
        m_pickerDialog->move(kvpopup::pickerPosition(holder, m_pickerDialog->frameGeometry().height(), available));
    }
    m_pickerDialog->show();
}

// The volume pop-up is a window of its own and is closed along with this one. Its open mark is
// cleared too, so the next press on the sound button opens it.
void Widget_Playback_Fisheye::hideEvent(QHideEvent *event)
{
    m_volume->setOpen(false);
    m_volume->hide();
    Widget_DialogBase::hideEvent(event);
}

void Widget_Playback_Fisheye::ResetAllRocord()
{
    if (m_volume->isSoundOn())
        emit openOrCloseSoundSig();
    m_volume->hide();
    set30Enabled(true);
    m_video->stop();
    setPlayOrPauseState(0);
    button(QStringLiteral("zoomBtn"))->setChecked(false);
    // Empties the time line once the player no longer uses it; new recordings must be placed
    // before there is something to play.
    m_timeCtrl->ClearWndRecFile(0);
}

// ---- 30-second jumps ----

QTime Widget_Playback_Fisheye::currentPlayTime() const { return m_timeCtrl->getCurPlayTime(m_video->getWndIndex()); }

// False means that the span leaves no room for the jump, which makes changeMinus30 widen it. True
// is also given when the target has no recording or nothing plays: then nothing moves, but
// widening would not help either.
bool Widget_Playback_Fisheye::jumpBack(const QTime &current)
{
    if (!kvpopup::canJumpBack(m_span.begin.time(), current))
        return false;
    const QTime target = current.addSecs(-kvpopup::kJumpSeconds);
    if (m_timeCtrl->IsValidTime(0, target) && m_video->isPlaying()) {
        // The player is resumed before the jump, so that playing goes on from the target.
        if (showsPaused())
            playOrPause();
        m_video->changeVideoPlayTime(target);
    }
    return true;
}

// The mirror of jumpBack against the end of the span. `margin` is handed to the check because
// changeAdd30 uses a different one after widening.
bool Widget_Playback_Fisheye::jumpForward(const QTime &current, int margin)
{
    if (!kvpopup::canJumpForward(current, m_span.end.time(), margin))
        return false;
    const QTime target = current.addSecs(kvpopup::kJumpSeconds);
    if (m_timeCtrl->IsValidTime(0, target) && m_video->isPlaying()) {
        if (showsPaused())
            playOrPause();
        m_video->changeVideoPlayTime(target);
    }
    return true;
}

// Tries the jump first, then widens the span and tries again, and at the limit goes to the start
// of the span with a message. The current time is read once at the top, as reChangeTime empties
// the time line it comes from.
void Widget_Playback_Fisheye::changeMinus30()
{
    const QTime current = currentPlayTime();
    if (jumpBack(current))
        return;
    if (kvpopup::widenBack(m_span)) {
        reChangeTime();
        jumpBack(current);
        return;
    }
    if (showsPaused())
        playOrPause();
    m_video->changeVideoPlayTime(m_span.begin.time());
    Msg()->setMsg(LoadStringFromID(kMsgSpanLimit), kPopMessageMs);
}

// Works like changeMinus30, but at the limit playing stays where it is and only the message
// appears.
void Widget_Playback_Fisheye::changeAdd30()
{
    const QTime current = currentPlayTime();
    if (jumpForward(current, kvpopup::kForwardMarginSeconds))
        return;
    if (kvpopup::widenForward(m_span, current)) {
        reChangeTime();
        jumpForward(current, kvpopup::kWidenedForwardMarginSeconds);
        return;
    }
    Msg()->setMsg(LoadStringFromID(kMsgSpanLimit), kPopMessageMs);
}
