/*
 * Shows the AI scene page of one device: clock, online state, four counters, a video panel and
 * four picture lists that switches can hide. Construction builds the widgets, dresses them,
 * connects them and then asks the device label for its first device. A change of device detaches
 * the old one and clears the display; if the new one is logged in, its stored channels and time
 * range are restored and the count chain starts. Loading, saving and the range dialog share the
 * channel list and the range, and a change of either by the user is saved at once.
 */
#include "kvAISceneFace.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "VHDVideoWidget.h"
#include "kvAISceneEnv.h"
#include "kvAISceneFaceList.h"
#include "kvAISceneFaceSearch.h"
#include "kvAttentdanceSceneTable.h"
#include "kvChannelData.h"
#include "kvSelectDeviceLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int kClockMs = 1000;
constexpr int kOpenVideoDelayMs = 1000;
constexpr int kTextSetupTip = 1224;
constexpr int kTextFaceSwitch = 2747;
constexpr int kTextHumanSwitch = 2748;
constexpr int kTextVehicleSwitch = 2749;
constexpr int kTextNoVehicleSwitch = 2750;
constexpr int kTextMonday = 1553;
constexpr int kTextOffline = 1006;
constexpr int kTextOnline = 1688;
constexpr int kTextNoDevice = 1694;
constexpr int kTextPickDevice = 621;
// The same text number as the setup tooltip, so the button and the dialog it opens carry one
// wording.
constexpr int kTextRangeTitle = 1224;
constexpr int kMessageMs = 3000;
// Enough for one vehicle row, whose list is at least 173 pixels high.
constexpr int kScrollHeightOne = 180;
// Less than the 2 x 173 = 346 pixels that two rows need at least, so with both shown the area
// scrolls.
constexpr int kScrollHeightBoth = 300;
// Records are written and read with this one format. It stops at seconds, so an end of
// 23:59:59.999 is stored as 23:59:59.
const QString kRecordTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString png(const char *name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true);
}

QLabel *faceLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// An exact button is held at 40 x 40; otherwise that is only the least size and the layout may
// enlarge the button.
QPushButton *squareButton(QWidget *parent, const char *name, bool exact)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    if (exact)
        b->setFixedSize(40, 40);
    else
        b->setMinimumSize(40, 40);
    return b;
}

// The colours of one edition: clock, device name, counters, headers, switches.
struct FaceLook {
    QString colour;
    // Digits only, kept as text because it is inserted in front of "px" in a style sheet.
    QString weekSize;
    // A whole style sheet, as are the next two members, while the clock colour is a bare colour
    // value.
    QString name;
    QString header;
    QString switches;
    bool plain; // counters, headers and switches keep the application style
};

// The flags are tested from top to bottom and the first one set decides. Slate, quarn and navy
// have no branch here and get the blue look of the last line.
FaceLook faceLook()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    const QString white = QStringLiteral("font-size: 20px; color:#ffffff; background-color:#182028");
    const QString dark = QStringLiteral("background-color:#2c3742");
    const QString light = QStringLiteral("background-color:#f5f7f8");
    // The empty header and switch sheets of this look and the next are never applied: the plain
    // flag makes applyEditionColours() return before it reaches them.
    if (e.coral)
        return {"#fa4616", "20", "font-size: 20px; color:#878787; background-color:#182028", {}, {}, true};
    if (e.jade)
        return {"#00b450", "20", "font-size: 20px; color:#00b450; background-color:#182028", {}, {}, true};
    if (e.tan)
        return {"#D3A166", "25", white, dark, light, false};
    if (e.vermilion)
        return {"#f05a24", "25", white, dark, light, false};
    if (e.graphite)
        return {"#dddddd", "25", "font-size: 20px; color:#dddddd; background-color:#282828",
                "background-color:#282828", "background-color:#282828", false};
    if (e.gold)
        return {"#D2AF1F", "25", white, "background-color:#414143", light, false};
    if (e.maroon)
        return {"#932900", "25", white, dark, light, false};
    if (e.red)
        return {"#de1f26", "25", white, dark, light, false};
    if (e.violet)
        return {"#a52dfb", "25", white, dark, "background-color:#9604fb", false};
    if (e.tangerine)
        return {"#f36c21", "25", white, dark, dark, false};
    if (e.teal)
        return {"#23a3a4", "25", white, dark, "background-color:#1e6467", false};
    return {"#30a0f8", "25", white, dark, "background-color:#336ED3", false};
}

// Repeats the clock colour of faceLook() for every look except red and violet, so a new colour for
// an edition has to be entered in both functions.
QString onlineStyle()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.coral)
        return QStringLiteral("font-size: 30px; color:#fa4616");
    if (e.jade)
        return QStringLiteral("font-size: 30px; color:#00b450");
    if (e.tan)
        return QStringLiteral("font-size: 30px; color:#D3A166");
    if (e.vermilion)
        return QStringLiteral("font-size: 30px; color:#f05a24");
    if (e.maroon)
        return QStringLiteral("font-size: 30px; color:#932900");
    if (e.graphite)
        return QStringLiteral("font-size: 30px; color:#dddddd");
    if (e.gold)
        return QStringLiteral("font-size: 30px; color:#D2AF1F");
    // This edition's online state is green although its clock is red.
    if (e.red)
        return QStringLiteral("font-size: 30px; color:#009300");
    // Close to the violet clock colour #a52dfb, but not equal to it.
    if (e.violet)
        return QStringLiteral("font-size: 30px; color:#a830fd");
    if (e.tangerine)
        return QStringLiteral("font-size: 30px; color:#f36c21");
    if (e.teal)
        return QStringLiteral("font-size: 30px; color:#23a3a4");
    return QStringLiteral("font-size: 30px; color:#30a0f8;");
}

// Style of the frame round the range dialog. The leading dot in .Dialog_Base matches that exact
// class only, so derived classes and child widgets do not take over the background and border.
QString frameStyle()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (e.jade)
        return QStringLiteral(".Dialog_Base{background-color: #ffffff; border:1px solid #00b450;}");
    if (e.gold)
        return QStringLiteral(".Dialog_Base{background-color: #777777; border:1px solid #D2AF1F;}");
    if (e.graphite)
        return QStringLiteral(".Dialog_Base{background-color: #535353; border:1px solid #424242;}");
    // Coral and the other editions without a case of their own get the blue border at the end of
    // this chain.
    const char *border = e.maroon ? "#932900" : e.violet ? "#7414b8" : e.tangerine ? "#ef5b11" : "#0f4cb2";
    return QStringLiteral("QLabel{ color:#ffffff} .Dialog_Base{background-color: #2b3741; border:1px solid %1;}")
        .arg(QLatin1String(border));
}

bool loggedIn(const DeviceIteminfo *d)
{
    // Zero is the only login result that counts as online. No device counts as offline, so callers
    // may pass null.
    return d && d->m_loginResult == 0;
}
} // namespace

// The order is fixed: Init() dresses the widgets that buildForm() creates, and CreateConnect()
// needs both those widgets and the clock timer that Init() creates.
kvAISceneFace::kvAISceneFace(QWidget *parent) : QWidget(parent)
{
    buildForm();
    Init();
    CreateConnect();
}

kvAISceneFace::~kvAISceneFace() = default;

// Creates and places the widgets without texts or icons. In the outer grid the header fills row 0
// across both columns, the video panel is at row 1 and the vehicle rows at row 2 of column 0, and
// the face and people lists stand in column 1 beside both.
void kvAISceneFace::buildForm()
{
    setObjectName(QStringLiteral("kvAISceneFace"));
    resize(1095, 621);
    auto *grid5 = new QGridLayout(this);
    grid5->setObjectName(QStringLiteral("gridLayout_5"));
    grid5->setHorizontalSpacing(10);
    grid5->setVerticalSpacing(0);
    grid5->setContentsMargins(0, 0, 0, 0);

    // Header.
    auto *header = new QGridLayout;
    header->setObjectName(QStringLiteral("gridLayout_2"));
    auto *device = new QHBoxLayout;
    m_pLabCustomName = new kvSelectDeviceLabel(this);
    m_pLabCustomName->setObjectName(QStringLiteral("m_pLabCustomName"));
    m_pLabCustomName->setMinimumSize(250, 40);
    m_pLabStatus = faceLabel(this, "m_pLabStatus");
    device->addWidget(m_pLabCustomName);
    device->addWidget(m_pLabStatus);
    device->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    header->addLayout(device, 0, 0, 2, 1);

    auto *clock = new QGridLayout;
    clock->setSpacing(0);
    m_pLabTime = faceLabel(this, "m_pLabTime");
    m_pLabTime->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pLabDate = faceLabel(this, "m_pLabDate");
    m_pLabDate->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_pLabWeek = faceLabel(this, "m_pLabWeek");
    m_pLabWeek->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pBtnSearch = squareButton(this, "m_pBtnSearch", false);
    m_pBtnRefresh = squareButton(this, "m_pBtnRefresh", false);
    m_pBtnSetup = squareButton(this, "m_pBtnSetup", false);
    clock->addWidget(m_pLabTime, 0, 0, 2, 1);
    clock->addWidget(m_pLabDate, 0, 1);
    clock->addWidget(m_pLabWeek, 1, 1);
    clock->addWidget(m_pBtnSearch, 0, 2, 2, 1);
    clock->addWidget(m_pBtnRefresh, 0, 3, 2, 1);
    clock->addWidget(m_pBtnSetup, 0, 4, 2, 1);
    header->addLayout(clock, 0, 1, 2, 1);
    header->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2, 2, 1);

    auto *counters = new QGridLayout;
    counters->setObjectName(QStringLiteral("gridLayout_3"));
    counters->setHorizontalSpacing(9);
    const char *iconNames[] = {"label", "label_3", "label_5", "label_7"};
    const char *countNames[] = {"m_pLabFaceCount", "m_pLabHumanCount", "m_pLabVehicleCount", "m_pLabNoVehicleCount"};
    // Pairs of first column and column span. The counters cover columns 0-1, 2-3, 4-5 and 6-8,
    // which is why the spacer after them goes into column 9.
    const int columns[][2] = {{0, 2}, {2, 2}, {4, 2}, {6, 3}};
    QLabel *countLabels[4];
    for (int i = 0; i < 4; ++i) {
        m_countIcons[i] = faceLabel(this, iconNames[i]);
        m_countIcons[i]->setMinimumSize(72, 82);
        m_countIcons[i]->setAlignment(Qt::AlignCenter);
        countLabels[i] = faceLabel(this, countNames[i]);
        countLabels[i]->setMinimumWidth(45);
        countLabels[i]->setAlignment(Qt::AlignCenter);
        counters->addWidget(m_countIcons[i], 0, columns[i][0], 2, columns[i][1]);
        counters->addWidget(countLabels[i], 2, columns[i][0], 1, columns[i][1]);
    }
    // The index order face, human, vehicle, no vehicle must match the icon list in Init(), which
    // fills m_countIcons by the same index.
    m_pLabFaceCount = countLabels[0];
    m_pLabHumanCount = countLabels[1];
    m_pLabVehicleCount = countLabels[2];
    m_pLabNoVehicleCount = countLabels[3];
    counters->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 9, 4, 1);
    header->addLayout(counters, 0, 3, 2, 1);
    m_pBtnFaceShow = squareButton(this, "m_pBtnFaceShow", true);
    m_pBtnHumanShow = squareButton(this, "m_pBtnHumanShow", true);
    m_pBtnVehicleShow = squareButton(this, "m_pBtnVehicleShow", true);
    m_pBtnNoVehicleShow = squareButton(this, "m_pBtnNoVehicleShow", true);
    header->addWidget(m_pBtnFaceShow, 0, 4, 2, 1);
    header->addWidget(m_pBtnHumanShow, 0, 5, 2, 1);
    header->addWidget(m_pBtnVehicleShow, 0, 6, 2, 1);
    header->addWidget(m_pBtnNoVehicleShow, 0, 7, 2, 1);
    grid5->addLayout(header, 0, 0, 1, 2);

    // Video panel.
    widget = new VHDVideoWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(0, 0);
    grid5->addWidget(widget, 1, 0);

    // Face and people columns.
    auto *columnsBox = new QHBoxLayout;
    columnsBox->setSpacing(0);
    m_pLabPanelLeft = faceLabel(this, "m_pLabPanelLeft");
    m_pLabPanelLeft->setMinimumWidth(41);
    columnsBox->addWidget(m_pLabPanelLeft);
    auto *faceColumn = new QVBoxLayout;
    faceColumn->setSpacing(0);
    // A margin of -1 leaves that side at the layout's default; only the top and the right side are
    // set here.
    faceColumn->setContentsMargins(-1, 0, 6, -1);
    m_pLabFaceShow = faceLabel(this, "m_pLabFaceShow");
    m_pLabFaceShow->setMinimumSize(46, 70);
    m_pLabFaceShow->setAlignment(Qt::AlignCenter);
    m_AIsceneFace = new kvAISceneFaceList(this);
    m_AIsceneFace->setObjectName(QStringLiteral("m_AIsceneFace"));
    // A fixed width, as for the people list: widening the window does not widen the lists but the
    // video side.
    m_AIsceneFace->setFixedWidth(367);
    faceColumn->addWidget(m_pLabFaceShow);
    faceColumn->addWidget(m_AIsceneFace, 1);
    columnsBox->addLayout(faceColumn);
    auto *humanColumn = new QVBoxLayout;
    humanColumn->setSpacing(0);
    humanColumn->setContentsMargins(0, -1, -1, -1);
    m_pLabHumanShow = faceLabel(this, "m_pLabHumanShow");
    m_pLabHumanShow->setMinimumSize(46, 70);
    m_pLabHumanShow->setAlignment(Qt::AlignCenter);
    m_AIsceneHuman = new kvAISceneFaceList(this);
    m_AIsceneHuman->setObjectName(QStringLiteral("m_AIsceneHuman"));
    m_AIsceneHuman->setFixedWidth(290);
    humanColumn->addWidget(m_pLabHumanShow);
    humanColumn->addWidget(m_AIsceneHuman, 1);
    columnsBox->addLayout(humanColumn);
    // Spans rows 1 and 2, so the two lists run down beside the video panel and the vehicle rows.
    grid5->addLayout(columnsBox, 1, 1, 2, 1);

    // Vehicle rows.
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it together with the rows inside.
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 357, 350);
    auto *grid4 = new QGridLayout(contents);
    grid4->setSpacing(0);
    grid4->setContentsMargins(0, 0, 0, 0);
    // Builds one row, a header label with its list to the right, and stores both widgets in the
    // members passed by reference. The grid row decides which of the two comes on top.
    auto makeRow = [&](const char *headerName, const char *listName, QLabel *&headerLabel, kvAISceneFaceList *&list,
                       int row) {
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        headerLabel = faceLabel(contents, headerName);
        headerLabel->setMinimumSize(80, 76);
        headerLabel->setAlignment(Qt::AlignCenter);
        list = new kvAISceneFaceList(contents);
        list->setObjectName(QLatin1String(listName));
        list->setMinimumHeight(173);
        auto *col = new QVBoxLayout;
        col->addWidget(headerLabel);
        box->addLayout(col);
        box->addWidget(list, 1);
        grid4->addLayout(box, row, 0);
    };
    makeRow("m_pLabVehicleShow", "m_AIsceneVehicle", m_pLabVehicleShow, m_AIsceneVehicle, 0);
    makeRow("m_pLabNOVehicleShow", "m_AIsceneNovehicle", m_pLabNOVehicleShow, m_AIsceneNovehicle, 1);
    // Called once the layout and both rows are in place, since a scroll area expects the layout to
    // be set on its widget beforehand.
    scrollArea->setWidget(contents);
    // Both vehicle rows start shown: the height the switches give them then,
    // from the start, so that the two lists do not squeeze the video panel
    // (to a strip on a 1280 x 800 screen) until a switch is clicked.
    scrollArea->setMaximumHeight(kScrollHeightBoth);
    // The vehicle rows share the height under the header with the video
    // panel, two parts to its three, up to their maximum: on a 1280 x 800
    // screen the 2 x 2 cells keep a usable height instead of strips.
    scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    grid5->addWidget(scrollArea, 2, 0);
    grid5->setRowStretch(1, 3);
    grid5->setRowStretch(2, 2);
    // Only column 0 has a stretch factor, so spare width goes to the video panel and the vehicle
    // rows.
    grid5->setColumnStretch(0, 1);
}

void kvAISceneFace::Init()
{
    m_pClockTimer = new QTimer(this);
    // Started before its timeout is connected in CreateConnect(). No tick is lost, because
    // timeouts are delivered by the event loop and not during construction.
    m_pClockTimer->start(kClockMs);
    for (QPushButton *b : {m_pBtnSearch, m_pBtnSetup, m_pBtnRefresh})
        b->setIconSize(QSize(40, 40));
    m_pBtnSetup->setToolTip(LoadStringFromID(kTextSetupTip));
    m_pBtnFaceShow->setToolTip(LoadStringFromID(kTextFaceSwitch));
    m_pBtnHumanShow->setToolTip(LoadStringFromID(kTextHumanSwitch));
    m_pBtnVehicleShow->setToolTip(LoadStringFromID(kTextVehicleSwitch));
    m_pBtnNoVehicleShow->setToolTip(LoadStringFromID(kTextNoVehicleSwitch));
    const kvaiscene::Editions e = kvaiscene::editions();
    // Applied in every edition, also in coral and jade, whose counters, headers and switches are
    // otherwise left to the application style.
    const char *buttonBack = e.coral ? "#f0f0f0" : e.jade ? "#ffffff" : e.graphite ? "#282828" : "#182028";
    for (QPushButton *b : {m_pBtnSearch, m_pBtnSetup, m_pBtnRefresh})
        b->setStyleSheet(QStringLiteral(".QPushButton{background-color: %1; border:none}").arg(QLatin1String(buttonBack)));
    m_pBtnSearch->setIcon(QIcon(png("faceID/attendance_statistic_on")));
    m_pBtnSetup->setIcon(QIcon(png("faceID/attendance_setup_on")));
    m_pBtnRefresh->setIcon(QIcon(png("faceID/attendance_refresh")));
    applyEditionColours();
    const char *counterIcons[] = {"AIScene/vhdappface_count", "AIScene/vhdapphuman_count", "AIScene/vhdappcar_count",
                                  "AIScene/vhdappride_count"};
    for (int i = 0; i < 4; ++i) {
        m_countIcons[i]->setPixmap(QPixmap(png(counterIcons[i])));
        counterOfStep(i)->setText(QStringLiteral("0"));
    }
    for (QPushButton *b : {m_pBtnFaceShow, m_pBtnHumanShow, m_pBtnVehicleShow, m_pBtnNoVehicleShow})
        b->setIconSize(QSize(40, 40));
    m_pBtnFaceShow->setIcon(QIcon(png("AIScene/vhdappfaceswitch_on")));
    m_pBtnHumanShow->setIcon(QIcon(png("AIScene/vhdapphumanswitch_on")));
    m_pBtnVehicleShow->setIcon(QIcon(png("AIScene/vhdappcarswitch_on")));
    m_pBtnNoVehicleShow->setIcon(QIcon(png("AIScene/vhdapprideswitch_on")));
    // The face and people lists are columns: they get true here and no horizontal bar, which
    // leaves them the vertical one for scrolling.
    for (kvAISceneFaceList *l : {m_AIsceneFace, m_AIsceneHuman}) {
        l->setHlayout(true);
        l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The vehicle lists are rows, so both settings are reversed and only the horizontal bar
    // remains available.
    for (kvAISceneFaceList *l : {m_AIsceneVehicle, m_AIsceneNovehicle}) {
        l->setHlayout(false);
        l->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    m_pLabFaceShow->setPixmap(QPixmap(png("AIScene/vhdappface")));
    m_pLabHumanShow->setPixmap(QPixmap(png("AIScene/vhdapphuman")));
    m_pLabVehicleShow->setPixmap(QPixmap(png("AIScene/vhdappcar")));
    m_pLabNOVehicleShow->setPixmap(QPixmap(png("AIScene/vhdappride")));
    m_AIsceneFace->setSpacing(3);
    // The search and refresh buttons keep their place in the layout but are not shown, and
    // CreateConnect() gives them no click handler. Of the three header buttons only setup can be
    // used.
    m_pBtnSearch->hide();
    m_pBtnRefresh->hide();
    // Replaces the name given in buildForm(). Style sheet selectors and lookups by object name
    // have to use this one from here on.
    scrollArea->setObjectName(QStringLiteral("aiscene"));
    // Fills the clock at once; the first timer tick comes only after a second.
    showTime();
}

// The clock and the device name are coloured in every edition. Counters, headers and switches
// follow only when the look is not plain.
void kvAISceneFace::applyEditionColours()
{
    const FaceLook look = faceLook();
    m_pLabTime->setStyleSheet(QStringLiteral("font-size: 50px; color:%1;").arg(look.colour));
    m_pLabDate->setStyleSheet(QStringLiteral("font-size: 25px; color:%1;").arg(look.colour));
    // Both places are filled in one call; the default look gives "font-size: 25px;
    // color:#30a0f8;".
    m_pLabWeek->setStyleSheet(QStringLiteral("font-size: %1px; color:%2;").arg(look.weekSize, look.colour));
    m_pLabCustomName->setStyleSheet(look.name);
    if (look.plain)
        return;
    for (int i = 0; i < 4; ++i)
        counterOfStep(i)->setStyleSheet(QStringLiteral("font-size: 20px; color:%1;").arg(look.colour));
    for (QLabel *l : {m_pLabFaceShow, m_pLabHumanShow, m_pLabVehicleShow, m_pLabNOVehicleShow})
        l->setStyleSheet(look.header);
    for (QPushButton *b : {m_pBtnFaceShow, m_pBtnHumanShow, m_pBtnVehicleShow, m_pBtnNoVehicleShow})
        b->setStyleSheet(look.switches);
}

void kvAISceneFace::CreateConnect()
{
    connect(widget, &VHDVideoWidget::saveCurChn, this, &kvAISceneFace::saveCurChnInfo);
    connect(m_pBtnSetup, &QPushButton::clicked, this, &kvAISceneFace::setSearchDays);
    connect(m_pLabCustomName, &kvSelectDeviceLabel::setCurDevice, this, &kvAISceneFace::curDeviceChange);
    connect(m_pLabCustomName, &kvSelectDeviceLabel::setCurDevStatus, this, &kvAISceneFace::setCurDeviceStatus);
    connect(m_pClockTimer, &QTimer::timeout, this, &kvAISceneFace::showTime);
    connect(m_pBtnFaceShow, &QPushButton::clicked, this, [this] { switchFace(); });
    connect(m_pBtnHumanShow, &QPushButton::clicked, this, [this] { switchHuman(); });
    connect(m_pBtnVehicleShow, &QPushButton::clicked, this, [this] { switchVehicle(); });
    connect(m_pBtnNoVehicleShow, &QPushButton::clicked, this, [this] { switchNoVehicle(); });
    // Has to stay the last step, so that whatever the label signals for its first device already
    // finds curDeviceChange() connected.
    m_pLabCustomName->setFirstDevice();
}

void kvAISceneFace::showTime()
{
    // Read once for all three labels, so that date, time and weekday cannot fall on different
    // sides of midnight.
    const QDateTime now = kvaiscene::now();
    m_pLabDate->setText(KvDate::display(now.date(), KvDate::DisplayDateFormat(0)));
    m_pLabTime->setText(KvDateTime::toString(now, QStringLiteral("hh:mm:ss")));
    // The weekday texts are numbered in sequence from Monday, and dayOfWeek() counts Monday as 1
    // and Sunday as 7. Wednesday gives 1553 + 3 - 1 = 1555, Sunday 1559.
    m_pLabWeek->setText(LoadStringFromID(kTextMonday + now.date().dayOfWeek() - 1));
}

// Ties the page to the device or releases it. Counts arrive from the device itself and pictures
// from its face operations object, so without that object nothing is connected.
void kvAISceneFace::connectDevice(DeviceIteminfo *device, bool on)
{
    FaceOperateObj *ops = deviceFaceOperate(device);
    if (!device || !ops)
        return;
    if (on) {
        // UniqueConnection keeps a repeated call from delivering each reply twice. It works here
        // because the slot is a member function; Qt cannot compare lambdas.
        connect(device, &DeviceIteminfo::SearchAISceneFaceCount, this, &kvAISceneFace::AISceneSlot,
                Qt::UniqueConnection);
        connect(ops, &FaceOperateObj::AISceneShowPic, this, &kvAISceneFace::appealAIScenePic, Qt::UniqueConnection);
    } else {
        // Names the one signal and slot, so other connections between the device and this page are
        // left alone.
        disconnect(device, &DeviceIteminfo::SearchAISceneFaceCount, this, &kvAISceneFace::AISceneSlot);
        disconnect(ops, &FaceOperateObj::AISceneShowPic, this, &kvAISceneFace::appealAIScenePic);
    }
}

void kvAISceneFace::curDeviceChange(DeviceIteminfo *device)
{
    // Choosing the current device again changes nothing: the counters, the lists and a running
    // chain are kept. With no device before and none now, the label is given the "no device" text.
    if (device == m_curDevice) {
        if (!device) {
            m_pLabCustomName->clear();
            m_pLabCustomName->addItem(LoadStringFromID(kTextNoDevice));
            m_pLabCustomName->setCurrentText(LoadStringFromID(kTextNoDevice));
        }
        return;
    }
    // Must come before m_curDevice is replaced, because the old pointer is needed to disconnect
    // its signals.
    connectDevice(m_curDevice, false);
    // A chain of the previous device ends here: its replies no longer come.
    m_chainRunning = false;
    m_chainPending = false;
    // Set before setCurDeviceStatus() is called, since that reads the login state from this
    // member.
    m_curDevice = device;
    widget->setCurDevice(device);
    setCurDeviceStatus();
    // Done for every new selection, an offline device or none included, so that no figures or
    // pictures of the previous device remain.
    for (int i = 0; i < 4; ++i) {
        counterOfStep(i)->setText(QStringLiteral("0"));
        listOfStep(i)->clear();
    }
    m_chnList.clear();
    // Takes the old channels off the panel right away. The new ones follow a second later, from
    // the timer in setcurGroupChannel().
    widget->setlistChn(m_chnList);
    // Such a device still becomes the current one and shows its state, but gets no connections,
    // channels or counts here.
    if (!device || !deviceFaceOperate(device) || !loggedIn(device))
        return;
    connectDevice(device, true);
    m_pLabCustomName->clear();
    m_pLabCustomName->addItem(device->m_name);
    m_pLabCustomName->setCurrentText(device->m_name);
    // Comes after connectDevice(), because it starts the count chain and the replies arrive
    // through those connections.
    setcurGroupChannel(device->m_id);
}

// Also a slot of the device label, so the text follows a status change while the selection stays
// the same. Offline is red, except in coral and jade, which show it in grey.
void kvAISceneFace::setCurDeviceStatus()
{
    const kvaiscene::Editions e = kvaiscene::editions();
    if (!loggedIn(m_curDevice)) {
        m_pLabStatus->setText(LoadStringFromID(kTextOffline));
        m_pLabStatus->setStyleSheet(e.coral || e.jade ? QStringLiteral("font-size: 30px; color:#708090")
                                                      : QStringLiteral("font-size: 30px; color:#ff0000;"));
        return;
    }
    m_pLabStatus->setText(LoadStringFromID(kTextOnline));
    m_pLabStatus->setStyleSheet(onlineStyle());
}

// Uses the stored record of the device if it names channels; otherwise all its channels with
// today's range. Then the counting starts at once and the video after a delay.
void kvAISceneFace::setcurGroupChannel(unsigned long long deviceId)
{
    m_chnList.clear();
    kvAttentdanceSceneTable *table = Model_ServiceLocator::getAttentanceSceneData();
    // The table hands over a record that the caller has to free, which the unique_ptr does. A
    // missing table is treated like a missing record.
    std::unique_ptr<attendanceScene> scene(table ? table->getAttendanceScene(deviceId, kSceneType) : nullptr);
    const QList<kvChannelData *> all = kvaiscene::channelsOf(deviceId);
    if (scene && !scene->ChannelIDList.isEmpty()) {
        // Every part counts, an empty one too: it reads as channel 0.
        for (const QString &part : scene->ChannelIDList.split(QLatin1Char('-'))) {
            // The stored order decides, not the tree's: "3-1" gives channel 3 and then channel 1.
            // A number the device no longer has finds no match and drops out.
            const qulonglong no = part.toULongLong();
            for (kvChannelData *c : all)
                if (c->m_no == no)
                    m_chnList << c;
        }
        // A text that does not fit the format gives an invalid QDateTime.
        m_searchStart = QDateTime::fromString(scene->StartTime, kRecordTimeFormat);
        m_searchEnd = QDateTime::fromString(scene->EndTime, kRecordTimeFormat);
        m_searchIndex = scene->IndexTime;
    } else {
        m_chnList = all;
        // The end is taken first and the start is derived from its date, so both lie on the same
        // day: opened at 14:30, the range is 00:00 to 14:30.
        m_searchEnd = kvaiscene::now();
        m_searchStart = QDateTime(m_searchEnd.date(), QTime(0, 0, 0, 0));
    }
    startCountChain();
    // The timer works on a copy of the list and remembers the device. If another one is chosen
    // within that second, the comparison fails and the old channels are not opened. The remembered
    // pointer is only compared, never followed, and the timer call lapses if the page is destroyed
    // first.
    const QList<kvChannelData *> copy = m_chnList;
    DeviceIteminfo *forDevice = m_curDevice;
    QTimer::singleShot(kOpenVideoDelayMs, this, [this, copy, forDevice] {
        if (m_curDevice == forDevice)
            widget->setlistChn(copy);
    });
}

// Takes over the channels the video panel reports. The comparison includes the order, so the same
// channels rearranged count as a change. The record is saved either way, and the count chain is
// not restarted.
void kvAISceneFace::saveCurChnInfo(QList<kvChannelData *> channels)
{
    if (channels != m_chnList)
        m_chnList = channels;
    saveDeviceInfo();
}

// Writes the current channels and range as the device's record of this scene type, updating the
// row if one is found. Without a device or a table nothing is saved.
void kvAISceneFace::saveDeviceInfo()
{
    if (!m_curDevice)
        return;
    kvAttentdanceSceneTable *table = Model_ServiceLocator::getAttentanceSceneData();
    if (!table)
        return;
    attendanceScene record;
    record.DeviceID = qint64(m_curDevice->m_id);
    record.Type = kSceneType;
    record.ThemeName = m_curDevice->m_name;
    record.GroupIDList = QString();
    // Channels 3 and 1 become "3-1", the form setcurGroupChannel() splits again. An empty list
    // gives an empty text, which is read there as no stored choice: all channels and today's
    // range.
    QStringList numbers;
    for (kvChannelData *c : m_chnList)
        numbers << QString::number(c->m_no);
    record.ChannelIDList = numbers.join(QLatin1Char('-'));
    record.StartTime = KvDateTime::toString(m_searchStart, kRecordTimeFormat);
    record.EndTime = KvDateTime::toString(m_searchEnd, kRecordTimeFormat);
    record.IndexTime = m_searchIndex;
    std::unique_ptr<attendanceScene> existing(table->getAttendanceScene(m_curDevice->m_id, kSceneType));
    // A stored name marks an existing row. A device without a name adds a row
    // at each save; the read takes the last row, so its newest choice holds.
    if (existing && !existing->ThemeName.isEmpty()) {
        // The new record carries the id of the row that was found, so that the update is addressed
        // to it.
        record.ID = existing->ID;
        table->ModifyAttendanceScene(&record);
    } else {
        table->addAttendanceScene(&record);
    }
}

// Lets the user choose the time range in a modal dialog. Without a device there is no record to
// save the range to, so only a message is shown.
void kvAISceneFace::setSearchDays()
{
    if (!m_curDevice) {
        kvaiscene::message(LoadStringFromID(kTextPickDevice), false);
        return;
    }
    auto *search = new kvAISceneFaceSearch;
    // Opens the dialog on the choice in force, which may come from the stored record.
    search->setCurSelTime(m_searchIndex);
    Dialog_Base frame(search, LoadStringFromID(kTextRangeTitle), this, true, 0);
    frame.setStyleSheet(frameStyle());
    frame.setWindowModality(Qt::ApplicationModal);
    const int result = kvwidgets::runDialog(&frame);
    // Any result other than 1, the value of QDialog::Accepted, leaves the range, the record and
    // the counts as they were.
    if (result != 1)
        return;
    // The members are set first because saveDeviceInfo() builds the record from them; the counts
    // are then started anew.
    m_searchStart = search->m_startTime;
    m_searchEnd = search->m_endTime;
    m_searchIndex = search->getCurSelTime();
    saveDeviceInfo();
    startCountChain();
}

void kvAISceneFace::windowBaseMoveRes()
{
    widget->windowBaseMoveRes();
}

// The flag is flipped first, and the icon and the visibility follow its new value. The pictures in
// the list and the counter are not touched.
void kvAISceneFace::switchFace()
{
    m_bShowFace = !m_bShowFace;
    m_pBtnFaceShow->setIcon(QIcon(png(m_bShowFace ? "AIScene/vhdappfaceswitch_on" : "AIScene/vhdappfaceswitch_off")));
    m_AIsceneFace->setVisible(m_bShowFace);
    m_pLabFaceShow->setVisible(m_bShowFace);
    // The strip at the left edge belongs to both columns: it stays while either is shown and goes
    // when the second is switched off.
    m_pLabPanelLeft->setVisible(m_bShowFace || m_bShowHuman);
}

void kvAISceneFace::switchHuman()
{
    m_bShowHuman = !m_bShowHuman;
    m_pBtnHumanShow->setIcon(
        QIcon(png(m_bShowHuman ? "AIScene/vhdapphumanswitch_on" : "AIScene/vhdapphumanswitch_off")));
    m_AIsceneHuman->setVisible(m_bShowHuman);
    m_pLabHumanShow->setVisible(m_bShowHuman);
    m_pLabPanelLeft->setVisible(m_bShowFace || m_bShowHuman);
}

namespace {
// One vehicle row switched: `own` is its flag after the switch, `other` the
// other row's flag.
void applyVehicleRows(bool own, bool other, VHDVideoWidget *panel, QScrollArea *area)
{
    // Switching one row off leaves two cases: if the other is still shown, the area shrinks to one
    // row; if not, the whole area is hidden and the panel is told so.
    if (!own) {
        if (!other) {
            panel->setShowBottom(false);
            area->hide();
        } else {
            area->setMaximumHeight(kScrollHeightOne);
        }
        return;
    }
    panel->setShowBottom(true);
    area->show();
    // With the other row off, the height needs no change. From both shown, the first row switched
    // off sets 180, the second hides the area, and the first one switched on again finds 180 still
    // set. Only the second one back raises it to 300.
    if (other)
        area->setMaximumHeight(kScrollHeightBoth);
}
} // namespace

void kvAISceneFace::switchVehicle()
{
    m_bShowVehicle = !m_bShowVehicle;
    m_pBtnVehicleShow->setIcon(
        QIcon(png(m_bShowVehicle ? "AIScene/vhdappcarswitch_on" : "AIScene/vhdappcarswitch_off")));
    m_AIsceneVehicle->setVisible(m_bShowVehicle);
    m_pLabVehicleShow->setVisible(m_bShowVehicle);
    // Called after the flip, since the helper expects this row's new flag first and the other
    // row's flag second.
    applyVehicleRows(m_bShowVehicle, m_bShowNoVehicle, widget, scrollArea);
}

void kvAISceneFace::switchNoVehicle()
{
    m_bShowNoVehicle = !m_bShowNoVehicle;
    m_pBtnNoVehicleShow->setIcon(
        QIcon(png(m_bShowNoVehicle ? "AIScene/vhdapprideswitch_on" : "AIScene/vhdapprideswitch_off")));
    m_AIsceneNovehicle->setVisible(m_bShowNoVehicle);
    m_pLabNOVehicleShow->setVisible(m_bShowNoVehicle);
    // The same call as in switchVehicle() with the two flags exchanged, because here the other row
    // is the vehicle one.
    applyVehicleRows(m_bShowNoVehicle, m_bShowVehicle, widget, scrollArea);
}

void kvAISceneFace::resizeEvent(QResizeEvent *)
{
    // Loaded anew at each resize, so the scaling starts from the full picture and repeated
    // resizing does not blur it step by step.
    const QImage image(png("AIScene/vhdappfacepanelleft"));
    if (image.isNull() || m_pLabPanelLeft->width() <= 0 || m_pLabPanelLeft->height() <= 0)
        return;
    // Stretched to the label's own size without keeping proportions, so the strip is filled from
    // top to bottom at whatever height the layout gives it.
    m_pLabPanelLeft->setPixmap(QPixmap::fromImage(
        image.scaled(m_pLabPanelLeft->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}
