// The version-2 PTZ panel: its widget tree, texts and connections, and the
// direction disc, lens, quick-use, coaxial and rectangle controls.
#include "PTZControlWidgetVer2.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvImageButtons.h"
#include "KvXPComboBox.h"
#include "PTZPushButton.h"
#include "PreviewVideo.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "presetCruiseDelegate.h"
#include "presetCruiseModel.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ptzv2_ui {
constexpr int kMaxDiscSpeed = 100;

// A click anywhere on the groove moves the handle straight there.
class mStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *ret) const override
    {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons)
            return Qt::LeftButton | Qt::RightButton | Qt::MiddleButton;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

KvClientSvgPushBtn *imageButton(QWidget *parent, const char *name)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

template <class T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *label(QWidget *parent, const char *name, const char *text)
{
    auto *l = named<QLabel>(parent, name);
    l->setText(QLatin1String(text));
    return l;
}

struct LensButton {
    KvClientSvgPushBtn *PTZControlWidgetVer2::*button;
    int type;
    const char *cmd;
};
const LensButton kLens[] = {
    {&PTZControlWidgetVer2::PTZZoomIn, 10, "Ptz_Cmd_ZoomAdd"},
    {&PTZControlWidgetVer2::PTZZoomOut, 11, "Ptz_Cmd_ZoomMinus"},
    {&PTZControlWidgetVer2::PTZFocusNear, 12, "Ptz_Cmd_FocusMinus"},
    {&PTZControlWidgetVer2::PTZFocusFar, 13, "Ptz_Cmd_FocusAdd"},
    {&PTZControlWidgetVer2::PTZIRISAdd, 14, "Ptz_Cmd_IrisAdd"},
    {&PTZControlWidgetVer2::PTZIRISMinus, 15, "Ptz_Cmd_IrisMinus"},
};
} // namespace ptzv2_ui

using namespace ptzv2_ui;

const QStringList PTZControlWidgetVer2::m_LineScanCmdList = {
    QStringLiteral("Ptz_LineScan_StartPoint"),   QStringLiteral("Ptz_LineScan_EndPoint"),
    QStringLiteral("Ptz_Cmd_LineScanSetSpeed"),  QStringLiteral("Ptz_LineScan_CruiseStart"),
    QStringLiteral("Ptz_LineScan_CruiseStop"),   QStringLiteral("Ptz_LineScan_Save")};
const QStringList PTZControlWidgetVer2::m_patternScanCmdList = {
    QStringLiteral("Ptz_Pattern_CruiseStart"), QStringLiteral("Ptz_Pattern_CruiseStop"),
    QStringLiteral("Ptz_Pattern_RecordStart"), QStringLiteral("Ptz_Pattern_RecordStop"),
    QStringLiteral("Ptz_Pattern_Delete")};

bool PTZControlWidgetVer2::isLineScanCmd(const QString &cmd) { return m_LineScanCmdList.contains(cmd); }
bool PTZControlWidgetVer2::isPatternScanCmd(const QString &cmd) { return m_patternScanCmdList.contains(cmd); }

PTZControlWidgetVer2::PTZControlWidgetVer2(QWidget *parent) : QWidget(parent)
{
    setupUi();
    init();
    initText();
    createConnection();
}

PTZControlWidgetVer2::~PTZControlWidgetVer2() = default;

int PTZControlWidgetVer2::speed() const { return ptzhorizontalSlider->value(); }

// ---- widget tree ---------------------------------------------------------------------------

void PTZControlWidgetVer2::setupUi()
{
    setObjectName(QStringLiteral("PTZControlWidgetVer2"));
    setWindowTitle(QStringLiteral("Form"));
    resize(260, 714);
    setMinimumWidth(250);
    auto *grid = new QGridLayout(this);
    // 260 wide: the coaxial row needs the side margins.
    grid->setContentsMargins(0, grid->contentsMargins().top(), 0, grid->contentsMargins().bottom());
    auto *column = new QVBoxLayout;
    grid->addLayout(column, 0, 0);

    auto *discRow = new QHBoxLayout;
    PtzDisc = new PTZPushButton(this);
    PtzDisc->setObjectName(QStringLiteral("PtzDisc"));
    PtzDisc->setFixedSize(kDiscSize, kDiscSize);
    discRow->addStretch();
    discRow->addWidget(PtzDisc);
    discRow->addStretch();
    column->addLayout(discRow);

    auto *speedRow = new QHBoxLayout;
    sliderminusButton = named<QToolButton>(this, "sliderminusButton");
    ptzhorizontalSlider = named<QSlider>(this, "ptzhorizontalSlider");
    ptzhorizontalSlider->setOrientation(Qt::Horizontal);
    ptzhorizontalSlider->setRange(1, 10);
    ptzhorizontalSlider->setMinimumSize(118, 24);
    ptzhorizontalSlider->setMaximumHeight(24);
    sliderplusButton = named<QToolButton>(this, "sliderplusButton");
    for (QToolButton *b : {sliderminusButton, sliderplusButton}) {
        b->setText(QStringLiteral("..."));
        b->setMinimumSize(24, 24);
        b->setMaximumHeight(24);
    }
    speedRow->addWidget(sliderminusButton);
    speedRow->addWidget(ptzhorizontalSlider);
    speedRow->addWidget(sliderplusButton);
    column->addLayout(speedRow);

    auto *lensRow = new QHBoxLayout;
    auto lensPair = [&](KvClientSvgPushBtn *&top, const char *topName, KvClientSvgPushBtn *&bottom,
                        const char *bottomName) {
        auto *pair = new QVBoxLayout;
        top = imageButton(this, topName);
        bottom = imageButton(this, bottomName);
        for (KvClientSvgPushBtn *b : {top, bottom}) {
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            b->setMinimumSize(48, 48);
            pair->addWidget(b);
        }
        lensRow->addLayout(pair);
    };
    lensPair(PTZZoomOut, "PTZZoomOut", PTZZoomIn, "PTZZoomIn");
    lensRow->addStretch();
    lensPair(PTZFocusNear, "PTZFocusNear", PTZFocusFar, "PTZFocusFar");
    lensRow->addStretch();
    lensPair(PTZIRISMinus, "PTZIRISMinus", PTZIRISAdd, "PTZIRISAdd");
    column->addLayout(lensRow);

    auto *quickRow = new QHBoxLayout;
    quickRow->setSpacing(6);
    btn_3dPostion = imageButton(this, "btn_3dPostion");
    btn_AutoFocus = imageButton(this, "btn_AutoFocus");
    btn_Reset = imageButton(this, "btn_Reset");
    btn_WatchMode = imageButton(this, "btn_WatchMode");
    btn_lensReset = imageButton(this, "btn_lensReset");
    btn_ManualHumanTrace = imageButton(this, "btn_ManualHumanTrace");
    for (KvClientSvgPushBtn *b : {btn_3dPostion, btn_AutoFocus, btn_Reset, btn_WatchMode, btn_lensReset,
                                  btn_ManualHumanTrace}) {
        b->setMinimumSize(30, 36);
        b->setMaximumSize(36, b == btn_ManualHumanTrace ? QWIDGETSIZE_MAX : 36);
        quickRow->addWidget(b);
    }
    column->addLayout(quickRow);

    auto *utcRow = new QHBoxLayout;
    m_pChkUtc = named<QCheckBox>(this, "m_pChkUtc");
    m_pComUtc = named<KvXPComboBox>(this, "m_pComUtc");
    m_pChkUtc->setMinimumHeight(35);
    // The box keeps its whole text beside the protocol selector (the form
    // gives it no policy of its own).
    m_pChkUtc->setSizePolicy(QSizePolicy::Minimum, m_pChkUtc->sizePolicy().verticalPolicy());
    m_pComUtc->setMinimumHeight(35);
    utcRow->addWidget(m_pChkUtc);
    utcRow->addWidget(m_pComUtc);
    column->addLayout(utcRow);

    comboxMode = named<KvXPComboBox>(this, "comboxMode");
    comboxMode->setMinimumHeight(35);
    column->addWidget(comboxMode);

    stackedWidget = named<QStackedWidget>(this, "stackedWidget");
    stackedWidget->setMaximumWidth(230);
    column->addWidget(stackedWidget);

    // page 0: preset points
    m_pPresetCruise = named<QWidget>(stackedWidget, "m_pPresetCruise");
    {
        auto *v = new QVBoxLayout(m_pPresetCruise);
        v->setSpacing(3);
        v->setContentsMargins(0, 0, 0, 0);
        auto *row = new QHBoxLayout;
        btn_oldCruise = named<SSPushButton>(m_pPresetCruise, "btn_oldCruise");
        btn_oldCruise->setFixedWidth(50);
        row->addWidget(btn_oldCruise);
        row->addStretch();
        v->addLayout(row);
        tableView = named<QTableView>(m_pPresetCruise, "tableView");
        v->addWidget(tableView);
    }
    stackedWidget->addWidget(m_pPresetCruise);

    // page 1: watch mode
    m_pWatchMode = named<QWidget>(stackedWidget, "m_pWatchMode");
    {
        auto *g = new QGridLayout(m_pWatchMode);
        // The page is at most 230 wide: its labels and selectors need the margins.
        g->setContentsMargins(0, 0, 0, 0);
        m_pLabelTimeIntervalWm = label(m_pWatchMode, "m_pLabelTimeIntervalWm", "Time");
        comboxTimeIntervalWm = named<KvXPComboBox>(m_pWatchMode, "comboxTimeIntervalWm");
        m_pLabelMode = label(m_pWatchMode, "m_pLabelMode", "Mode");
        comboxModeWm = named<KvXPComboBox>(m_pWatchMode, "comboxModeWm");
        m_pLabelVariableWm = label(m_pWatchMode, "m_pLabelVariableWm", "Speed");
        comboxVariableWm = named<KvXPComboBox>(m_pWatchMode, "comboxVariableWm");
        m_pLabelCruiseWm = label(m_pWatchMode, "m_pLabelCruiseWm", "Cruise");
        btn_watchModeCruise = named<QPushButton>(m_pWatchMode, "btn_watchModeCruise");
        m_pLabelSaveWm = label(m_pWatchMode, "m_pLabelSaveWm", "Save");
        btn_watchModeSave = named<QPushButton>(m_pWatchMode, "btn_watchModeSave");
        QLabel *labels[] = {m_pLabelTimeIntervalWm, m_pLabelMode, m_pLabelVariableWm};
        KvXPComboBox *boxes[] = {comboxTimeIntervalWm, comboxModeWm, comboxVariableWm};
        for (int i = 0; i < 3; ++i) {
            g->addWidget(labels[i], i, 0);
            boxes[i]->setMinimumHeight(35);
            g->addWidget(boxes[i], i, 1, 1, 2);
        }
        g->addWidget(m_pLabelCruiseWm, 3, 0);
        g->addWidget(btn_watchModeCruise, 3, 1);
        g->addWidget(m_pLabelSaveWm, 4, 0);
        g->addWidget(btn_watchModeSave, 4, 1);
        for (QPushButton *b : {btn_watchModeCruise, btn_watchModeSave})
            b->setMinimumSize(50, 30);
        g->setRowStretch(5, 1);
    }
    stackedWidget->addWidget(m_pWatchMode);

    // page 2: line scan
    m_pLineScan = named<QWidget>(stackedWidget, "m_pLineScan");
    {
        auto *g = new QGridLayout(m_pLineScan);
        g->setContentsMargins(0, 0, 0, 0);
        g->setHorizontalSpacing(20);
        m_pLabelAreaScan = label(m_pLineScan, "m_pLabelAreaScan", "Area");
        btn_LineScanSet = named<QPushButton>(m_pLineScan, "btn_LineScanSet");
        m_pLabelSpeedLc = label(m_pLineScan, "m_pLabelSpeedLc", "Speed");
        comboxSpeedLc = named<KvXPComboBox>(m_pLineScan, "comboxSpeedLc");
        comboxSpeedLc->setMinimumSize(100, 35);
        comboxSpeedLc->setMaximumWidth(150);
        m_pLabelCruiseLc = label(m_pLineScan, "m_pLabelCruiseLc", "Cruise");
        btn_LineScanSave = named<QPushButton>(m_pLineScan, "btn_LineScanSave");
        btn_LineScanCruise = named<QPushButton>(m_pLineScan, "btn_LineScanCruise");
        g->addWidget(m_pLabelAreaScan, 0, 0);
        g->addWidget(btn_LineScanSet, 0, 1, 1, 2);
        g->addWidget(m_pLabelSpeedLc, 1, 0);
        g->addWidget(comboxSpeedLc, 1, 1, 1, 2);
        g->addWidget(m_pLabelCruiseLc, 2, 0);
        g->addWidget(btn_LineScanSave, 2, 1);
        g->addWidget(btn_LineScanCruise, 2, 2);
        for (QPushButton *b : {btn_LineScanSet, btn_LineScanSave, btn_LineScanCruise}) {
            b->setMaximumWidth(75);
            b->setMinimumHeight(24);
        }
        g->setColumnStretch(3, 1);
        g->setRowStretch(3, 1);
    }
    stackedWidget->addWidget(m_pLineScan);

    // page 3: trace
    m_pTour = named<QWidget>(stackedWidget, "m_pTour");
    {
        auto *v = new QVBoxLayout(m_pTour);
        auto *g = new QGridLayout;
        g->setColumnStretch(0, 1);
        g->setColumnStretch(1, 2);
        m_pLabelTrackSelect = label(m_pTour, "m_pLabelTrackSelect", "Track");
        comboxTrackTour = named<KvXPComboBox>(m_pTour, "comboxTrackTour");
        m_pLabelTimeIntervalTour = label(m_pTour, "m_pLabelTimeIntervalTour", "Time");
        comboxTimeIntervalTour = named<KvXPComboBox>(m_pTour, "comboxTimeIntervalTour");
        m_pLabelTrackNo = label(m_pTour, "m_pLabelTrackNo", "Track 1");
        g->addWidget(m_pLabelTrackSelect, 0, 0);
        g->addWidget(comboxTrackTour, 0, 1);
        g->addWidget(m_pLabelTimeIntervalTour, 1, 0);
        g->addWidget(comboxTimeIntervalTour, 1, 1);
        g->addWidget(m_pLabelTrackNo, 3, 0);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(3);
        btn_addPreset = imageButton(m_pTour, "btn_addPreset");
        btn_deletePreset = imageButton(m_pTour, "btn_deletePreset");
        btn_moveUpPreset = imageButton(m_pTour, "btn_moveUpPreset");
        btn_moveDownPreset = imageButton(m_pTour, "btn_moveDownPreset");
        for (KvClientSvgPushBtn *b : {btn_addPreset, btn_deletePreset, btn_moveUpPreset, btn_moveDownPreset}) {
            b->setMaximumSize(20, 20);
            buttons->addWidget(b);
        }
        g->addLayout(buttons, 3, 1);
        v->addLayout(g);
        stackedWidget_2 = named<QStackedWidget>(m_pTour, "stackedWidget_2");
        page = named<QWidget>(stackedWidget_2, "page");
        auto *pl = new QVBoxLayout(page);
        pl->setContentsMargins(2, 2, 2, 2);
        listWidget = named<QListWidget>(page, "listWidget");
        pl->addWidget(listWidget);
        page_2 = named<QWidget>(stackedWidget_2, "page_2");
        auto *p2 = new QVBoxLayout(page_2);
        p2->setContentsMargins(2, 2, 2, 2);
        tableView_2 = named<QTableView>(page_2, "tableView_2");
        p2->addWidget(tableView_2);
        stackedWidget_2->addWidget(page);
        stackedWidget_2->addWidget(page_2);
        v->addWidget(stackedWidget_2);
        auto *cruise = new QHBoxLayout;
        cruise->setSpacing(20);
        m_pLabelStartCruiseTour = label(m_pTour, "m_pLabelStartCruiseTour", "Cruise");
        btn_TourSave = named<QPushButton>(m_pTour, "btn_TourSave");
        btn_TourCruise = named<QPushButton>(m_pTour, "btn_TourCruise");
        cruise->addWidget(m_pLabelStartCruiseTour);
        cruise->addWidget(btn_TourSave);
        cruise->addWidget(btn_TourCruise);
        v->addLayout(cruise);
    }
    stackedWidget->addWidget(m_pTour);

    // page 4: pattern scan
    m_pPatternScan = named<QWidget>(stackedWidget, "m_pPatternScan");
    {
        auto *g = new QGridLayout(m_pPatternScan);
        g->setHorizontalSpacing(12);
        g->setVerticalSpacing(20);
        g->setColumnStretch(0, 3);
        g->setColumnStretch(1, 3);
        g->setColumnStretch(2, 2);
        m_pLabelTrackPs = label(m_pPatternScan, "m_pLabelTrackPs", "Track");
        comboxTrackPs = named<KvXPComboBox>(m_pPatternScan, "comboxTrackPs");
        m_pLabelRecord = label(m_pPatternScan, "m_pLabelRecord", "Record");
        btn_PatternScanRecord = named<QPushButton>(m_pPatternScan, "btn_PatternScanRecord");
        m_pLabelCruisePs = label(m_pPatternScan, "m_pLabelCruisePs", "Cruise");
        btn_PatternScanCruise = named<QPushButton>(m_pPatternScan, "btn_PatternScanCruise");
        m_pLabelDeletePs = label(m_pPatternScan, "m_pLabelDeletePs", "Delete");
        btn_PatternScanDelete = named<QPushButton>(m_pPatternScan, "btn_PatternScanDelete");
        g->addWidget(m_pLabelTrackPs, 0, 0);
        g->addWidget(comboxTrackPs, 0, 1, 1, 2);
        g->addWidget(m_pLabelRecord, 1, 0);
        g->addWidget(btn_PatternScanRecord, 1, 1);
        g->addWidget(m_pLabelCruisePs, 2, 0);
        g->addWidget(btn_PatternScanCruise, 2, 1);
        g->addWidget(m_pLabelDeletePs, 3, 0);
        g->addWidget(btn_PatternScanDelete, 3, 1);
        g->setRowStretch(4, 1);
    }
    stackedWidget->addWidget(m_pPatternScan);

    for (QPushButton *b : {btn_LineScanSet, btn_LineScanCruise, btn_TourCruise, btn_PatternScanCruise,
                           btn_PatternScanRecord})
        b->setStyleSheet(QStringLiteral("background-position:center"));
    stackedWidget->setCurrentIndex(4);
    stackedWidget_2->setCurrentWidget(page_2);
}

void PTZControlWidgetVer2::init()
{
    const std::initializer_list<QWidget *> tableButtons{
        PTZFocusFar, PTZFocusNear, PTZZoomOut, PTZZoomIn, PTZIRISAdd, PTZIRISMinus, btn_AutoFocus, btn_Reset,
        btn_LineScanSet, btn_LineScanCruise, btn_PatternScanCruise, btn_PatternScanRecord,
        btn_PatternScanDelete, btn_addPreset, btn_deletePreset, btn_moveDownPreset, btn_moveUpPreset,
        btn_TourCruise, btn_watchModeCruise, btn_watchModeSave, btn_LineScanSave, btn_TourSave,
        btn_lensReset, btn_oldCruise};
    for (QWidget *w : tableButtons)
        w->setObjectName(QStringLiteral("tablebtn"));
    sliderminusButton->setObjectName(QStringLiteral("toolSlider"));
    sliderplusButton->setObjectName(QStringLiteral("toolSlider"));
    const std::initializer_list<QWidget *> highlighted{btn_3dPostion, btn_WatchMode, btn_ManualHumanTrace};
    for (QWidget *w : highlighted)
        w->setObjectName(QStringLiteral("tablebtnHighlight"));
    // A control styled under its form name (a style sheet of its own polishes
    // it at once) is styled again, so that it takes the look of its theme name.
    auto restyle = [](QWidget *w) {
        w->style()->unpolish(w);
        w->style()->polish(w);
    };
    for (QWidget *w : tableButtons)
        restyle(w);
    for (QWidget *w : highlighted)
        restyle(w);
    restyle(sliderminusButton);
    restyle(sliderplusButton);
    btn_3dPostion->setCheckable(true);
    btn_ManualHumanTrace->setCheckable(true);
    btn_WatchMode->setCheckable(true);

    const QIcon play(ResFun::GetPngResUrlByName(QStringLiteral("preview/ptzplay")));
    btn_LineScanSet->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/lineScanStart"))));
    for (QPushButton *b : {static_cast<QPushButton *>(btn_LineScanCruise), btn_PatternScanCruise,
                           btn_PatternScanRecord, btn_TourCruise, btn_watchModeCruise,
                           static_cast<QPushButton *>(btn_oldCruise)})
        b->setIcon(play);
    btn_PatternScanDelete->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/ptzdelete"))));
    const QIcon save(ResFun::GetPngResUrlByName(QStringLiteral("preview/ptzsave")));
    for (QPushButton *b : {btn_watchModeSave, btn_LineScanSave, btn_TourSave})
        b->setIcon(save);
    sliderminusButton->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Speed-"))));
    sliderplusButton->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Speed+"))));
    sliderminusButton->setIconSize(QSize(24, 24));
    sliderplusButton->setIconSize(QSize(24, 24));
    PtzDisc->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("preview/PTZ_disc")), kDiscSize);
    const std::pair<KvClientSvgPushBtn *, const char *> images[] = {
        {PTZZoomOut, "preview/zoomout"},         {PTZZoomIn, "preview/zoomin"},
        {PTZFocusFar, "preview/focusfar"},       {PTZFocusNear, "preview/focusnear"},
        {PTZIRISAdd, "preview/irisadd"},         {PTZIRISMinus, "preview/irisminus"},
        {btn_3dPostion, "preview/3dpostion"},    {btn_AutoFocus, "preview/autofocus"},
        {btn_Reset, "preview/reset"},            {btn_WatchMode, "preview/watchmode"},
        {btn_ManualHumanTrace, "preview/humantrace"}, {btn_addPreset, "preview/trace_add"},
        {btn_deletePreset, "preview/trace_delete"},   {btn_moveDownPreset, "preview/trace_down"},
        {btn_moveUpPreset, "preview/trace_up"},       {btn_lensReset, "preview/lensreset"}};
    for (const auto &i : images)
        i.first->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(i.second)), QString(), 4, 2);

    m_pPresetCruiseModel = new presetCruiseModel(this);
    m_pPresetCruiseDelegate = new presetCruiseDelegate(this);
    tableView->setModel(m_pPresetCruiseModel);
    tableView->setItemDelegate(m_pPresetCruiseDelegate);
    for (int id : {1881, 1892, 1883, 1884, 1885})
        m_modeNames << LoadStringFromID(id);
    for (int id : {1903, 1882, 1883, 1884, 1885})
        m_watchModeNames << LoadStringFromID(id);
    tableView->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    adjustColumnWidth();
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->setSelectionMode(QAbstractItemView::NoSelection);
    tableView->setMouseTracking(true);
    tableView->setMinimumHeight(145);
    tableView->verticalHeader()->hide();

    m_pChkUtc->hide();
    m_pComUtc->hide();
    listWidget->setMinimumHeight(130);

    m_pPresetTourModel = new presetTourModel(this);
    m_pPresetTourDelegate = new presetTourDelegate(this);
    tableView_2->setModel(m_pPresetTourModel);
    tableView_2->setItemDelegate(m_pPresetTourDelegate);
    tableView_2->verticalHeader()->hide();
    tableView_2->verticalHeader()->setDefaultSectionSize(40);
    tableView_2->setAlternatingRowColors(true);
    tableView_2->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView_2->setFocusPolicy(Qt::NoFocus);
    tableView_2->setShowGrid(false);
    stackedWidget->setMaximumWidth(230);

    for (QObject *o : std::initializer_list<QObject *>{
             PTZZoomOut, PTZZoomIn, PTZFocusNear, PTZFocusFar, PTZIRISAdd, PTZIRISMinus, comboxMode, comboxModeWm,
             comboxSpeedLc, comboxTrackPs, comboxTrackTour, comboxVariableWm, comboxTimeIntervalWm,
             comboxTimeIntervalTour})
        o->installEventFilter(this);
    // A proxy style takes its base style (here the application's) as its
    // child, so it must never go with a slider: one proxy serves every PTZ
    // slider for the life of the process (a new one per slider was lost).
    static QPointer<mStyle> sliderStyle;
    if (!sliderStyle)
        sliderStyle = new mStyle(ptzhorizontalSlider->style());
    ptzhorizontalSlider->setStyle(sliderStyle);
    m_pIpcCruiseTimer = new QTimer(this);
    m_pIpcCruiseTimer->setInterval(1);
    connect(m_pIpcCruiseTimer, &QTimer::timeout, this, &PTZControlWidgetVer2::IpcCruiseSlot);
}

void PTZControlWidgetVer2::initText()
{
    const std::pair<QWidget *, int> tips[] = {
        {PTZZoomIn, 319},      {PTZZoomOut, 316},    {PTZFocusFar, 1877},   {PTZFocusNear, 1878},
        {PTZIRISMinus, 1880},  {PTZIRISAdd, 1879},   {btn_3dPostion, 1888}, {btn_AutoFocus, 1889},
        {btn_Reset, 1891},     {btn_WatchMode, 1892}, {btn_ManualHumanTrace, 1894}, {btn_lensReset, 1890}};
    for (const auto &t : tips)
        t.first->setToolTip(LoadStringFromID(t.second));
    const std::pair<QLabel *, int> texts[] = {
        {m_pLabelTimeIntervalWm, 1898}, {m_pLabelMode, 801},       {m_pLabelCruiseWm, 812},
        {m_pLabelSaveWm, 221},          {m_pLabelAreaScan, 1899},  {m_pLabelSpeedLc, 1900},
        {m_pLabelCruiseLc, 812},       {m_pLabelTrackSelect, 1897}, {m_pLabelTimeIntervalTour, 1898},
        {m_pLabelTrackPs, 1897},        {m_pLabelRecord, 204},     {m_pLabelCruisePs, 812}};
    for (const auto &t : texts)
        t.first->setText(LoadStringFromID(t.second));
    m_pLabelTrackNo->setText(LoadStringFromID(1897) + QStringLiteral(" 1"));
    m_pChkUtc->setText(LoadStringFromID(1519));
}

void PTZControlWidgetVer2::createConnection()
{
    connect(PtzDisc, &PTZPushButton::posPtzCurise, this, &PTZControlWidgetVer2::onDisc);
    connect(sliderminusButton, &QToolButton::clicked, this,
            [this] { ptzhorizontalSlider->setValue(ptzhorizontalSlider->value() - 1); });
    connect(sliderplusButton, &QToolButton::clicked, this,
            [this] { ptzhorizontalSlider->setValue(ptzhorizontalSlider->value() + 1); });
    connect(btn_AutoFocus, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(0, true, speed(), QStringLiteral("Ptz_QuickUse_AutoFocus")); });
    connect(btn_Reset, &QPushButton::clicked, this, [this] {
        auto *box = new Widget_ConfirmBox(LoadStringFromID(kStrResetQuestion));
        Dialog_Base dialog(box, LoadStringFromID(kStrConfirmTitle), this, true, 0);
        if (kvwidgets::runDialog(&dialog) == 0)
            emit ptzNormalCtrl(0, true, speed(), QStringLiteral("Ptz_QuickUse_PtzReset"));
    });
    connect(btn_lensReset, &QPushButton::clicked, this,
            [this] { emit ptzNormalCtrl(0, true, speed(), QStringLiteral("Ptz_QuickUse_LensReset")); });
    connect(btn_3dPostion, &QPushButton::clicked, this, &PTZControlWidgetVer2::onBtn3dPositionClicked);
    connect(btn_ManualHumanTrace, &QPushButton::clicked, this, &PTZControlWidgetVer2::onHumanTraceClicked);
    connect(btn_LineScanSet, &QPushButton::clicked, this, &PTZControlWidgetVer2::onLineScanSetClicked);
    connect(btn_LineScanCruise, &QPushButton::clicked, this, &PTZControlWidgetVer2::onLineScanCruiseClicked);
    connect(btn_LineScanSave, &QPushButton::clicked, this, &PTZControlWidgetVer2::onLineScanSaveClicked);
    connect(btn_PatternScanCruise, &QPushButton::clicked, this, &PTZControlWidgetVer2::onPatterScanCruiseClicked);
    connect(btn_PatternScanRecord, &QPushButton::clicked, this, &PTZControlWidgetVer2::onPatterScanRecordClicked);
    connect(btn_PatternScanDelete, &QPushButton::clicked, this, &PTZControlWidgetVer2::onPatternScanDeleteClicked);
    connect(comboxTrackPs, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PTZControlWidgetVer2::onPatterScanIndexChanged);
    connect(comboxMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PTZControlWidgetVer2::recvStackIndexChanged);
    connect(btn_addPreset, &QPushButton::clicked, this, &PTZControlWidgetVer2::onAddTraceClicked);
    connect(btn_deletePreset, &QPushButton::clicked, this, &PTZControlWidgetVer2::onDeleteTraceClicked);
    connect(btn_moveUpPreset, &QPushButton::clicked, this, &PTZControlWidgetVer2::onTraceUpClicked);
    connect(btn_moveDownPreset, &QPushButton::clicked, this, &PTZControlWidgetVer2::onTraceDownClicked);
    connect(comboxTrackTour, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PTZControlWidgetVer2::onTraceIndexChanged);
    connect(btn_TourCruise, &QPushButton::clicked, this, &PTZControlWidgetVer2::onTraceCruiseClicked);
    connect(btn_TourSave, &QPushButton::clicked, this, &PTZControlWidgetVer2::onTraceSaveClicked);
    connect(comboxModeWm, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PTZControlWidgetVer2::onWatchModeChanged);
    connect(btn_watchModeCruise, &QPushButton::clicked, this, &PTZControlWidgetVer2::onWatchModeCruise);
    connect(btn_watchModeSave, &QPushButton::clicked, this, &PTZControlWidgetVer2::onWatchModeSaveClicked);
    connect(btn_WatchMode, &QPushButton::clicked, this, &PTZControlWidgetVer2::onQuickUseWatchMode);
    connect(btn_oldCruise, &QPushButton::clicked, this, &PTZControlWidgetVer2::onOldCruiseClicked);
    connect(m_pPresetCruiseDelegate, &presetCruiseDelegate::addPoint, this, &PTZControlWidgetVer2::presetAdd);
    connect(m_pPresetCruiseDelegate, &presetCruiseDelegate::callPoint, this, &PTZControlWidgetVer2::presetCall);
    connect(m_pPresetCruiseDelegate, &presetCruiseDelegate::deletePoint, this, &PTZControlWidgetVer2::presetDelete);
    connect(m_pPresetCruiseDelegate, &presetCruiseDelegate::renamePoint, this, &PTZControlWidgetVer2::presetRename);
    connect(m_pPresetCruiseDelegate, &presetCruiseDelegate::changeCruiseTime, this,
            &PTZControlWidgetVer2::presetChangeCruiseTime);
    connect(ptzhorizontalSlider, &QSlider::valueChanged, this,
            [this](int v) { ptzhorizontalSlider->setToolTip(QString::number(v)); });
    connect(m_pChkUtc, &QCheckBox::stateChanged, this, &PTZControlWidgetVer2::curutzStatus);
}

// ---- disc, lens and quick-use buttons -------------------------------------------------------

void PTZControlWidgetVer2::onDisc(int type, bool pressed, const QString &cmd)
{
    if (m_bUtcMode) {
        if (pressed || type == PTZPushButton::kCentre)
            emit setPtzUtcProtocol(type, m_pComUtc->currentText());
        return;
    }
    const int s = speed();
    if (s < 0 || s > kMaxDiscSpeed)
        return;
    emit ptzNormalCtrl(type, pressed, s, cmd);
}

bool PTZControlWidgetVer2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox *>(watched))
        return true;
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return false;
    for (const LensButton &l : kLens)
        if (watched == this->*(l.button))
            emit ptzNormalCtrl(l.type, press, speed(), QLatin1String(l.cmd));
    return false;
}

bool PTZControlWidgetVer2::curutzStatus(int index)
{
    m_bUtcMode = index != 0;
    m_pComUtc->setEnabled(m_bUtcMode);
    PtzDisc->setBorderImage(ResFun::GetPngResUrlByName(m_bUtcMode ? QStringLiteral("preview/Ptz_discUtc")
                                                                  : QStringLiteral("preview/PTZ_disc")),
                            kDiscSize);
    return m_bUtcMode;
}

// ---- rectangle modes -------------------------------------------------------------------------

void PTZControlWidgetVer2::onBtn3dPositionClicked()
{
    m_b3dPosition = !m_b3dPosition;
    btn_3dPostion->setChecked(m_b3dPosition);
    btn_ManualHumanTrace->setEnabled(!m_b3dPosition);
    if (m_pVideo)
        m_pVideo->setBoolPtzRect(m_b3dPosition);
    emit ptz3dButtonClick();
}

void PTZControlWidgetVer2::onHumanTraceClicked()
{
    m_bHumanTrace = !m_bHumanTrace;
    btn_ManualHumanTrace->setChecked(m_bHumanTrace);
    btn_3dPostion->setEnabled(!m_bHumanTrace);
    if (m_pVideo)
        m_pVideo->setBoolPtzRect(m_bHumanTrace);
}

void PTZControlWidgetVer2::resetButtons()
{
    if (m_b3dPosition)
        onBtn3dPositionClicked();
    if (m_bHumanTrace)
        onHumanTraceClicked();
}

void PTZControlWidgetVer2::set3dButtonStatus(bool on)
{
    m_b3dPosition = on;
    btn_3dPostion->setChecked(on);
}

void PTZControlWidgetVer2::recvPtzBoundRect(QRect rect, int width, int height, int direction)
{
    qDebug() << "recvPtzBoundRect" << "recv 3d postion rect: " << rect;
    if (width <= 0 || height <= 0)
        return;
    const float sx = float(m_panRange) / float(width);
    const float sy = float(m_tiltRange) / float(height);
    PtzParamVer2 p;
    p.rect = QRect(QPoint(int(float(rect.left()) * sx), int(float(rect.top()) * sy)),
                   QPoint(int(float(rect.right()) * sx), int(float(rect.bottom()) * sy)));
    p.direction = direction;
    if (m_b3dPosition)
        p.cmd = QStringLiteral("Ptz_QuickUse_3DPosition");
    else if (m_bHumanTrace)
        p.cmd = QStringLiteral("Ptz_QuickUse_ManualHumanTrace");
    else
        return; // no rectangle mode is on: nothing to position
    emit ptzNormalCtrlVer2(&p);
}
