#include "KvFaceID.h"

#include "AlarmGrpWidget.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAppSettings.h"
#include "KvAttributesWidget.h"
#include "KvClientSvgPushBtn.h"
#include "KvComparePicWidget.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvEditionLook.h"
#include "KvFaceDevBtn.h"
#include "KvFacePicWidget.h"
#include "KvFacePlaybackWidget.h"
#include "KvSearchPicWidget.h"
#include "Model_MsgHelper.h"
#include "KvTreeCheckDelegates.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The snapshot id label has a text of its own (kFormTextSnapId): the P2P id
// text names a login kind.
enum FormText {
    kFormTextStart = 264, kFormTextEnd = 77, kFormTextSearch = 475, kFormTextOneDay = 909, kFormTextWeek = 911, kFormTextMonth = 912,
    kFormTextAttributes = 1357, kFormTextSelectAll = 1225, kFormTextChannels = 845, kFormTextPictureGroups = 2683,
    kFormTextSimilarity = 743, kFormTextCompare = 745, kFormTextExiting = 2632, kFormTextEntrance = 2631, kFormTextIntrusion = 2630,
    kFormTextLineCrossing = 1518, kFormTextIntrusionDetect = 1517, kFormTextPeopleDetect = 2643, kFormTextHuman = 1491,
    kFormTextVehicle = 917, kFormTextNonMotor = 2190, kFormTextSort = 1240, kFormTextOldestFirst = 1623, kFormTextNewestFirst = 1624,
    kFormTextRecordBackup = 2581, kFormTextExport = 2276, kFormTextManualCompare = 908, kFormTextFilterGroups = 744,
    kFormTextCheckAll = 227, kFormTextFaceInfo = 107, kFormTextDevice = 480, kFormTextChannel = 751, kFormTextTime = 482,
    kFormTextSnapId = 3333, kFormTextKind = 481, kFormTextSnapInfo = 933, kFormTextFirstPage = 2714, kFormTextPrevPage = 958,
    kFormTextNextPage = 959, kFormTextLastPage = 2715,
};

constexpr int kFilterHeight = 35;
constexpr int kTreeWidth = 300;
constexpr int kTreeIcon = 21;
constexpr int kDateWidth = 180;
constexpr int kDateHeight = 35;
// The frame, the text margins and the calendar button beside a date's text.
constexpr int kDateFieldRoom = 56;
constexpr int kPagerButton = 16;
constexpr int kPageFieldWidth = 40;
constexpr int kSimilarityWidth = 60;
constexpr int kSimilarityStart = 70;
constexpr int kSimilarityMax = 100;
constexpr int kSearchWidth = 100;
constexpr int kSortWidth = 150;
constexpr int kToolWidth = 40;
constexpr int kToolHeight = 35;
constexpr int kPagerFrameHeight = 35;
constexpr int kDetailFieldWidth = 200;
constexpr int kButtonFrames = 4;
constexpr int kButtonLayout = 2;
constexpr int kPersianLanguage = 0x200000;
constexpr int kFilterFaceDevices = 5;
constexpr int kFilterHumanVehicleDevices = 6;
constexpr int kPeriodWeek = 1;
constexpr int kPeriodMonth = 2;
constexpr int kEndOfDaySecs = 86399;
const char kSimilarityPattern[] = "^100|([0-9]{2})$";
const char kPagePattern[] = "^[1-9]\\d*$";

template <typename W> W *faceNamed(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString faceIcon(const char *name)
{
    return ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("svg"));
}

KvClientSvgPushBtn *pagerButton(QWidget *parent, const char *name, const char *image, int tip)
{
    auto *b = faceNamed(new KvClientSvgPushBtn(parent), name);
    b->LoadImagePath(faceIcon(image), QString(), kButtonFrames, kButtonLayout);
    b->setMaximumSize(kPagerButton, kPagerButton);
    b->setToolTip(LoadStringFromID(tip));
    return b;
}

QLineEdit *readOnlyField(QWidget *parent, const char *name, QFormLayout *rows, int caption)
{
    auto *e = faceNamed(new QLineEdit(parent), name);
    e->setReadOnly(true);
    e->setMinimumWidth(kDetailFieldWidth);
    rows->addRow(LoadStringFromID(caption), e);
    return e;
}

// A detail panel: a heading over the rows of read-only fields, the picture
// beside them; returns the rows.
QFormLayout *detailPanel(QWidget *panel, const char *headName, int headText, const char *pictureName,
                         KvFacePicWidget *&picture)
{
    auto *row = new QHBoxLayout(panel);
    auto *rows = new QFormLayout;
    row->addLayout(rows, 2);
    rows->addRow(faceNamed(new QLabel(LoadStringFromID(headText), panel), headName));
    picture = faceNamed(new KvFacePicWidget(panel), pictureName);
    row->addWidget(picture, 1);
    return rows;
}

} // namespace

quint64 KvFaceID::s_nUIid = 0;

KvFaceID::KvFaceID(bool faceSearch, DeviceIteminfo *dev, QWidget *parent)
    : QFrame(parent), ui(new KvFaceIDForm), m_session(faceSearch), m_pCurDev(dev), m_curPicId(-1),
      m_bFaceSearch(faceSearch)
{
    setObjectName(QStringLiteral("KvFaceID"));
    buildForm();
    Init();
    CreateConnect();
    setFaceSearch(m_bFaceSearch);
}

void KvFaceID::buildForm()
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    // Left column: tree filter, device tree, times, mode page.
    auto *left = new QVBoxLayout;
    outer->addLayout(left);
    ui->m_FilterEdit = faceNamed(new kvBaseLineEdit(this), "m_FilterEdit");
    ui->m_FilterEdit->setMinimumHeight(kFilterHeight);
    left->addWidget(ui->m_FilterEdit);
    ui->m_pGrpTree = faceNamed(new QTreeView(this), "m_pGrpTree");
    ui->m_pGrpTree->setMinimumWidth(kTreeWidth);
    left->addWidget(ui->m_pGrpTree, 1);
    auto *times = new QGridLayout;
    left->addLayout(times);
    ui->m_pLabStartTime = faceNamed(new QLabel(this), "m_pLabStartTime");
    ui->m_pDateStart = faceNamed(new KvDateTimeEdit(this), "m_pDateStart");
    ui->m_pDateStart->setMinimumSize(kDateWidth, kDateHeight);
    ui->comboBox_FaceType = faceNamed(new KvXPComboBox(this), "comboBox_FaceType");
    ui->m_pLabEndTime = faceNamed(new QLabel(this), "m_pLabEndTime");
    ui->m_pDateEnd = faceNamed(new KvDateTimeEdit(this), "m_pDateEnd");
    ui->m_pDateEnd->setMinimumSize(kDateWidth, kDateHeight);
    ui->m_pBtnAttributes = faceNamed(new QPushButton(this), "m_pBtnAttributes");
    times->addWidget(ui->m_pLabStartTime, 0, 0);
    times->addWidget(ui->m_pDateStart, 0, 1);
    times->addWidget(ui->comboBox_FaceType, 0, 2);
    times->addWidget(ui->m_pLabEndTime, 1, 0);
    times->addWidget(ui->m_pDateEnd, 1, 1);
    times->addWidget(ui->m_pBtnAttributes, 1, 2);
    times->setColumnStretch(1, 1);

    ui->stackedWidget = faceNamed(new QStackedWidget(this), "stackedWidget");
    left->addWidget(ui->stackedWidget);
    ui->m_pPageFace = faceNamed(new QWidget, "m_pPageFace");
    ui->m_pPageHuman = faceNamed(new QWidget, "m_pPageHuman");
    ui->stackedWidget->addWidget(ui->m_pPageFace);
    ui->stackedWidget->addWidget(ui->m_pPageHuman);

    auto *faceBox = new QVBoxLayout(ui->m_pPageFace);
    faceBox->setContentsMargins(0, 0, 0, 0);
    ui->m_pFrameComparePic = faceNamed(new QFrame(ui->m_pPageFace), "m_pFrameComparePic");
    faceBox->addWidget(ui->m_pFrameComparePic);
    auto *compareBox = new QVBoxLayout(ui->m_pFrameComparePic);
    compareBox->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QHBoxLayout;
    compareBox->addLayout(tools);
    QWidget *cf = ui->m_pFrameComparePic;
    ui->m_pChkAll = faceNamed(new QCheckBox(cf), "m_pChkAll");
    ui->m_pBtnAdd = faceNamed(new QPushButton(cf), "m_pBtnAdd");
    ui->m_pBtnDel = faceNamed(new QPushButton(cf), "m_pBtnDel");
    ui->m_pBtnChannels = faceNamed(new QPushButton(cf), "m_pBtnChannels");
    ui->m_btnpicgrps = faceNamed(new QPushButton(cf), "m_btnpicgrps");
    tools->addWidget(ui->m_pChkAll);
    tools->addStretch(1);
    for (QPushButton *b : {ui->m_pBtnAdd, ui->m_pBtnDel, ui->m_pBtnChannels, ui->m_btnpicgrps})
        tools->addWidget(b);
    auto *scroll = faceNamed(new QScrollArea(cf), "scrollArea");
    scroll->setWidgetResizable(true);
    ui->m_pComparePic = faceNamed(new KvComparePicWidget(scroll), "m_pComparePic");
    scroll->setWidget(ui->m_pComparePic);
    // One row of compare pictures always shows whole.
    scroll->setMinimumHeight(ui->m_pComparePic->rowHeight() + 2 * scroll->frameWidth());
    compareBox->addWidget(scroll, 1);
    auto *comparePager = new QHBoxLayout;
    compareBox->addLayout(comparePager);
    ui->m_pBtnFirst_3 = pagerButton(cf, "m_pBtnFirst_3", "faceID/first", kFormTextFirstPage);
    ui->m_pBtnPrev_3 = pagerButton(cf, "m_pBtnPrev_3", "faceID/prev", kFormTextPrevPage);
    ui->m_pLinePage_2 = faceNamed(new QLineEdit(cf), "m_pLinePage_2");
    ui->m_pLinePage_2->setMaximumWidth(kPageFieldWidth);
    ui->m_pLabPage_3 = faceNamed(new QLabel(cf), "m_pLabPage_3");
    ui->m_pBtnNext_3 = pagerButton(cf, "m_pBtnNext_3", "faceID/next", kFormTextNextPage);
    ui->m_pBtnLast_3 = pagerButton(cf, "m_pBtnLast_3", "faceID/last", kFormTextLastPage);
    comparePager->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->m_pBtnFirst_3, ui->m_pBtnPrev_3, ui->m_pLinePage_2,
                                                        ui->m_pLabPage_3, ui->m_pBtnNext_3, ui->m_pBtnLast_3})
        comparePager->addWidget(w);
    comparePager->addStretch(1);
    auto *similarity = new QHBoxLayout;
    compareBox->addLayout(similarity);
    ui->m_pLabSimilarity = faceNamed(new QLabel(cf), "m_pLabSimilarity");
    ui->m_pSliderSimilarity = faceNamed(new QSlider(Qt::Horizontal, cf), "m_pSliderSimilarity");
    ui->m_pEditSimilarity = faceNamed(new kvBaseLineEdit(cf), "m_pEditSimilarity");
    ui->m_pEditSimilarity->setMaximumWidth(kSimilarityWidth);
    similarity->addWidget(ui->m_pLabSimilarity);
    similarity->addWidget(ui->m_pSliderSimilarity, 1);
    similarity->addWidget(ui->m_pEditSimilarity);
    ui->m_pBtnSearch = faceNamed(new QPushButton(ui->m_pPageFace), "m_pBtnSearch");
    ui->m_pBtnSearch->setMinimumSize(kSearchWidth, kDateHeight);
    ui->m_pBtnCompare = faceNamed(new QPushButton(ui->m_pPageFace), "m_pBtnCompare");
    faceBox->addWidget(ui->m_pBtnSearch);
    faceBox->addWidget(ui->m_pBtnCompare);

    auto *humanBox = new QVBoxLayout(ui->m_pPageHuman);
    humanBox->setContentsMargins(0, 0, 0, 0);
    QWidget *hp = ui->m_pPageHuman;
    ui->radioExiting = faceNamed(new QRadioButton(hp), "radioExiting");
    ui->radioEntrance = faceNamed(new QRadioButton(hp), "radioEntrance");
    ui->radioIntrusion = faceNamed(new QRadioButton(hp), "radioIntrusion");
    ui->radioLCD = faceNamed(new QRadioButton(hp), "radioLCD");
    ui->radioPID = faceNamed(new QRadioButton(hp), "radioPID");
    ui->radioPD = faceNamed(new QRadioButton(hp), "radioPD");
    for (QRadioButton *r : {ui->radioExiting, ui->radioEntrance, ui->radioIntrusion, ui->radioLCD, ui->radioPID,
                            ui->radioPD})
        humanBox->addWidget(r);
    ui->m_pChkHuman = faceNamed(new QCheckBox(hp), "m_pChkHuman");
    ui->m_pChkVehicle = faceNamed(new QCheckBox(hp), "m_pChkVehicle");
    ui->m_pChkNoVehicle = faceNamed(new QCheckBox(hp), "m_pChkNoVehicle");
    auto *classes = new QHBoxLayout;
    humanBox->addLayout(classes);
    for (QCheckBox *c : {ui->m_pChkHuman, ui->m_pChkVehicle, ui->m_pChkNoVehicle})
        classes->addWidget(c);
    humanBox->addStretch(1);
    ui->m_pBtnSearchHV = faceNamed(new QPushButton(hp), "m_pBtnSearchHV");
    ui->m_pBtnSearchHV->setMinimumHeight(kDateHeight);
    humanBox->addWidget(ui->m_pBtnSearchHV);

    // Right column: device tabs, result grid, pager row, details and player.
    auto *right = new QVBoxLayout;
    outer->addLayout(right, 1);
    ui->m_pDevBtnFrame = faceNamed(new QFrame(this), "m_pDevBtnFrame");
    ui->m_pDevBtnHBox = new QHBoxLayout(ui->m_pDevBtnFrame);
    ui->m_pDevBtnHBox->setObjectName(QStringLiteral("m_pDevBtnHBox"));
    ui->m_pDevBtnHBox->setContentsMargins(0, 0, 0, 0);
    ui->label = faceNamed(new QLabel(ui->m_pDevBtnFrame), "label");
    ui->m_pSortComboBox = faceNamed(new KvXPComboBox(ui->m_pDevBtnFrame), "m_pSortComboBox");
    ui->m_pBtnRecordBackup = faceNamed(new QPushButton(ui->m_pDevBtnFrame), "m_pBtnRecordBackup");
    ui->m_pBtnBackup = faceNamed(new QPushButton(ui->m_pDevBtnFrame), "m_pBtnBackup");
    ui->m_pDevBtnHBox->addWidget(ui->label);
    ui->m_pDevBtnHBox->addWidget(ui->m_pSortComboBox);
    ui->m_pDevBtnHBox->addStretch(1);
    ui->m_pDevBtnHBox->addWidget(ui->m_pBtnRecordBackup);
    ui->m_pDevBtnHBox->addWidget(ui->m_pBtnBackup);
    right->addWidget(ui->m_pDevBtnFrame);
    auto *resultScroll = faceNamed(new QScrollArea(this), "scrollArea_Search");
    resultScroll->setWidgetResizable(true);
    ui->m_pSearchPic = faceNamed(new KvSearchPicWidget(resultScroll), "m_pSearchPic");
    resultScroll->setWidget(ui->m_pSearchPic);
    right->addWidget(resultScroll, 3);

    ui->m_pPageBtnFrame = faceNamed(new QFrame(this), "m_pPageBtnFrame");
    ui->m_pPageBtnFrame->setMinimumHeight(kPagerFrameHeight);
    auto *pager = new QHBoxLayout(ui->m_pPageBtnFrame);
    pager->setContentsMargins(0, 0, 0, 0);
    QWidget *pf = ui->m_pPageBtnFrame;
    ui->m_pBtnMCompare = faceNamed(new QPushButton(pf), "m_pBtnMCompare");
    ui->m_btnfiltergrp = faceNamed(new QPushButton(pf), "m_btnfiltergrp");
    ui->m_pChkAllEx = faceNamed(new QCheckBox(pf), "m_pChkAllEx");
    ui->m_pBtnFirst = pagerButton(pf, "m_pBtnFirst", "faceID/first", kFormTextFirstPage);
    ui->m_pBtnPrev = pagerButton(pf, "m_pBtnPrev", "faceID/prev", kFormTextPrevPage);
    ui->m_pEditPage = faceNamed(new QLineEdit(pf), "m_pEditPage");
    ui->m_pEditPage->setMaximumWidth(kPageFieldWidth);
    ui->m_pLabPage = faceNamed(new QLabel(pf), "m_pLabPage");
    ui->m_pBtnNext = pagerButton(pf, "m_pBtnNext", "faceID/next", kFormTextNextPage);
    ui->m_pBtnLast = pagerButton(pf, "m_pBtnLast", "faceID/last", kFormTextLastPage);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->m_pBtnMCompare, ui->m_btnfiltergrp, ui->m_pChkAllEx})
        pager->addWidget(w);
    pager->addStretch(1);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->m_pBtnFirst, ui->m_pBtnPrev, ui->m_pEditPage,
                                                        ui->m_pLabPage, ui->m_pBtnNext, ui->m_pBtnLast})
        pager->addWidget(w);
    right->addWidget(ui->m_pPageBtnFrame);

    auto *details = new QHBoxLayout;
    right->addLayout(details, 2);
    ui->m_pInfoStacked = faceNamed(new QStackedWidget(this), "m_pInfoStacked");
    ui->m_pFaceInfo = faceNamed(new QWidget, "m_pFaceInfo");
    ui->m_pHumanInfo = faceNamed(new QWidget, "m_pHumanInfo");
    ui->m_pInfoStacked->addWidget(ui->m_pFaceInfo);
    ui->m_pInfoStacked->addWidget(ui->m_pHumanInfo);
    ui->m_pVideo = faceNamed(new KvFacePlaybackWidget(this), "m_pVideo");
    details->addWidget(ui->m_pInfoStacked, 1);
    details->addWidget(ui->m_pVideo, 1);

    QFormLayout *faceRows =
        detailPanel(ui->m_pFaceInfo, "m_pLabFaceInfo", kFormTextFaceInfo, "m_pFacePicWidget", ui->m_pFacePicWidget);
    ui->m_pEditDevNameEx = readOnlyField(ui->m_pFaceInfo, "m_pEditDevNameEx", faceRows, kFormTextDevice);
    ui->m_pEditChEx = readOnlyField(ui->m_pFaceInfo, "m_pEditChEx", faceRows, kFormTextChannel);
    ui->m_pEditStartEx = readOnlyField(ui->m_pFaceInfo, "m_pEditStartEx", faceRows, kFormTextTime);
    ui->m_pEditSimi = readOnlyField(ui->m_pFaceInfo, "m_pEditSimi", faceRows, kFormTextSimilarity);
    QFormLayout *humanRows =
        detailPanel(ui->m_pHumanInfo, "m_pLabSnapInfo", kFormTextSnapInfo, "m_pHVPicWidget", ui->m_pHVPicWidget);
    ui->m_pEditDevName = readOnlyField(ui->m_pHumanInfo, "m_pEditDevName", humanRows, kFormTextDevice);
    ui->m_pEditCh = readOnlyField(ui->m_pHumanInfo, "m_pEditCh", humanRows, kFormTextChannel);
    ui->m_pEditStart = readOnlyField(ui->m_pHumanInfo, "m_pEditStart", humanRows, kFormTextTime);
    ui->m_pEditID = readOnlyField(ui->m_pHumanInfo, "m_pEditID", humanRows, kFormTextSnapId);
    ui->m_pEditType = readOnlyField(ui->m_pHumanInfo, "m_pEditType", humanRows, kFormTextKind);
}

void KvFaceID::Init()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    const KvEditionFlags editions = kvEditionFlags();
    m_bPersian = settings && settings->function_customize_LanguageCurrent.value() == uint(kPersianLanguage);
    m_bDateOnly = editions.sorvik && m_bFaceSearch;

    ui->m_FilterEdit->setPlaceholderText(LoadStringFromID(kFormTextSearch));
    ui->m_FilterEdit->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(QIcon(faceIcon("preview/Zoom")), QString(), ui->m_FilterEdit);
    ui->m_FilterEdit->addAction(m_pSearchAction, QLineEdit::TrailingPosition);

    ui->m_pLabStartTime->setText(LoadStringFromID(kFormTextStart));
    ui->m_pLabEndTime->setText(LoadStringFromID(kFormTextEnd));
    ui->m_pChkAll->setText(LoadStringFromID(kFormTextSelectAll));
    ui->m_pBtnChannels->setText(LoadStringFromID(kFormTextChannels));
    ui->m_btnpicgrps->setToolTip(LoadStringFromID(kFormTextPictureGroups));
    ui->m_pLabSimilarity->setText(LoadStringFromID(kFormTextSimilarity));
    ui->m_pBtnSearch->setText(LoadStringFromID(kFormTextSearch));
    ui->m_pBtnCompare->setText(LoadStringFromID(kFormTextCompare));
    ui->m_pChkHuman->setText(LoadStringFromID(kFormTextHuman));
    ui->m_pChkVehicle->setText(LoadStringFromID(kFormTextVehicle));
    ui->m_pChkNoVehicle->setText(LoadStringFromID(kFormTextNonMotor));
    ui->m_pBtnSearchHV->setText(LoadStringFromID(kFormTextSearch));
    ui->label->setText(LoadStringFromID(kFormTextSort));
    ui->m_pSortComboBox->addItem(LoadStringFromID(kFormTextOldestFirst), kvfacesearch::kSortOldestFirst);
    ui->m_pSortComboBox->addItem(LoadStringFromID(kFormTextNewestFirst), kvfacesearch::kSortNewestFirst);
    ui->m_pSortComboBox->setMinimumWidth(kSortWidth);
    ui->m_pBtnRecordBackup->setToolTip(LoadStringFromID(kFormTextRecordBackup));
    ui->m_pBtnBackup->setToolTip(LoadStringFromID(kFormTextExport));
    ui->m_pBtnMCompare->setText(LoadStringFromID(kFormTextManualCompare));
    ui->m_btnfiltergrp->setText(LoadStringFromID(kFormTextFilterGroups));
    ui->m_pChkAllEx->setText(LoadStringFromID(kFormTextCheckAll));
    ui->m_pLabPage->setText(QStringLiteral("/1"));
    ui->m_pLabPage_3->setText(QStringLiteral("/1"));

    m_pTreeModel = Model_ServiceLocator::getGroupModel();
    // A child made after the tree view, so the view goes first.
    m_pTreeProxy = new kvTreeModelProxy(true, this);
    m_pTreeProxy->setRexType(m_bFaceSearch ? kvTreeModelProxy::rexType(kFilterFaceDevices)
                                           : kvTreeModelProxy::rexType(kFilterHumanVehicleDevices));
    if (m_pTreeModel)
        m_pTreeProxy->setSourceModel(m_pTreeModel);
    m_pTreeProxy->setDynamicSortFilter(true);
    ui->m_pGrpTree->setModel(m_pTreeProxy);
    ui->m_pGrpTree->header()->hide();
    ui->m_pGrpTree->header()->setStretchLastSection(true);
    ui->m_pGrpTree->setTextElideMode(Qt::ElideMiddle);
    ui->m_pGrpTree->setIconSize(QSize(kTreeIcon, kTreeIcon));
    ui->m_pGrpTree->setFocusPolicy(Qt::NoFocus);

    ui->m_pBtnAdd->setIcon(QIcon(faceIcon("Equipmentmanagement/AddDevice")));
    ui->m_pBtnDel->setIcon(QIcon(faceIcon("Equipmentmanagement/DeleteDevice")));
    ui->m_btnpicgrps->setIcon(QIcon(faceIcon("faceID/GroupPicAdd")));
    ui->m_pBtnRecordBackup->setIcon(QIcon(faceIcon("faceID/ExportFaceRecoed")));
    ui->m_pBtnBackup->setIcon(QIcon(faceIcon("Equipmentmanagement/Export")));
    ui->m_pBtnRecordBackup->setFixedSize(kToolWidth, kToolHeight);
    ui->m_pBtnBackup->setFixedSize(kToolWidth, kToolHeight);
    for (QPushButton *b : {ui->m_pBtnSearch, ui->m_pBtnSearchHV, ui->m_pBtnAttributes, ui->m_pBtnMCompare,
                           ui->m_btnfiltergrp})
        b->setObjectName(QStringLiteral("tablebtn"));
    for (QPushButton *b : {ui->m_pBtnAdd, ui->m_pBtnDel, ui->m_pBtnBackup, ui->m_pBtnRecordBackup, ui->m_btnpicgrps})
        b->setObjectName(QStringLiteral("compareOPBtn"));
    ui->m_pLinePage_2->setText(QStringLiteral("1"));

    updateResultPagerButtons();
    updateComparePagerButtons();
    for (KvClientSvgPushBtn *b : {ui->m_pBtnFirst_3, ui->m_pBtnPrev_3, ui->m_pBtnNext_3, ui->m_pBtnLast_3})
        connect(b, &QAbstractButton::clicked, this, &KvFaceID::OnFacePicPageBtnClick);

    ui->comboBox_FaceType->addItem(LoadStringFromID(kFormTextOneDay), TimeTypeDay);
    ui->comboBox_FaceType->addItem(LoadStringFromID(kFormTextWeek), TimeTypeWeek);
    ui->comboBox_FaceType->addItem(LoadStringFromID(kFormTextMonth), TimeTypeMonth);

    const QDate today = QDate::currentDate();
    ui->m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    if (m_bDateOnly) {
        ui->m_pLabStartTime->hide();
        ui->m_pLabEndTime->hide();
        ui->m_pDateStart->hide();
        ui->m_pDateEnd->setonlydate(true);
        ui->m_pDateEnd->setDate(today);
    } else {
        ui->comboBox_FaceType->hide();
        ui->m_pDateEnd->setDateTime(QDateTime(today, QTime(0, 0, 0).addSecs(kEndOfDaySecs)));
    }
    // Each date field shows its whole date and time, also where the column
    // has no button beside it to widen it.
    for (KvDateTimeEdit *e : {ui->m_pDateStart, ui->m_pDateEnd}) {
        e->ensurePolished();
        e->setMinimumWidth(qMax(kDateWidth, e->fontMetrics().horizontalAdvance(e->text()) + kDateFieldRoom));
    }

    ui->m_pEditPage->setValidator(new QRegExpValidator(QRegExp(QLatin1String(kPagePattern)), ui->m_pEditPage));
    ui->m_pEditSimilarity->setText(QString::number(kSimilarityStart));
    ui->m_pSliderSimilarity->setValue(kSimilarityStart);
    ui->m_pSliderSimilarity->setRange(0, kSimilarityMax);
    ui->m_pSliderSimilarity->setPageStep(1);
    ui->m_pEditSimilarity->setValidator(
        new QRegExpValidator(QRegExp(QLatin1String(kSimilarityPattern)), ui->m_pEditSimilarity));
    ui->m_pEditSimilarity->installEventFilter(this);
    ui->m_pEditPage->installEventFilter(this);
    ui->m_pLinePage_2->installEventFilter(this);

    ui->stackedWidget->setCurrentWidget(ui->m_pPageFace);
    ui->m_pBtnCompare->hide();
    ui->m_pBtnAttributes->setText(LoadStringFromID(kFormTextAttributes));
    m_pAttributesWidget = new KvAttributesWidget(this);
    m_pAttributesWidget->setWindowFlags(Qt::Popup);
    m_pAttributesWidget->hide();
    ui->m_pFrameComparePic->show();

    ui->m_pChkHuman->setChecked(true);
    ui->m_pChkVehicle->setChecked(true);
    ui->m_pChkNoVehicle->setChecked(!editions.tolva);
    ui->m_pChkNoVehicle->setVisible(!editions.tolva);
    for (QRadioButton *r : {ui->radioIntrusion, ui->radioEntrance, ui->radioExiting})
        r->setVisible(!editions.tolva);
    ui->radioPID->show();
    ui->radioLCD->show();
    ui->m_pBtnChannels->hide();

    for (QPushButton *b : {ui->m_pBtnSearch, ui->m_pBtnSearchHV, ui->m_pBtnAdd, ui->m_btnpicgrps, ui->m_pBtnDel})
        b->setEnabled(false);

    ui->radioExiting->setText(LoadStringFromID(kFormTextExiting));
    ui->radioEntrance->setText(LoadStringFromID(kFormTextEntrance));
    ui->radioIntrusion->setText(LoadStringFromID(kFormTextIntrusion));
    ui->radioLCD->setText(LoadStringFromID(kFormTextLineCrossing));
    ui->radioPID->setText(LoadStringFromID(kFormTextIntrusionDetect));
    // An ampersand in the text is shown, not taken as a shortcut mark.
    ui->radioPD->setText(LoadStringFromID(kFormTextPeopleDetect).replace(QLatin1Char('&'), QLatin1String("&&")));
    m_pFilterGrpWidget = new AlarmGrpWidget(this);
    m_pFilterGrpWidget->setObjectName(QStringLiteral("AlarmAttendance"));
    m_pFilterGrpWidget->hide();
    m_pPicGrpWidget = new AlarmGrpWidget(this);
    m_pPicGrpWidget->setObjectName(QStringLiteral("AlarmAttendance"));
    m_pPicGrpWidget->hide();

    setControlPageBtn(false);
    ui->m_pSearchPic->setObjectName(QStringLiteral("ShowBtnSearchPicWidget"));
    ui->m_pInfoStacked->hide();
    ui->m_pVideo->hide();
}

void KvFaceID::setFaceSearch(bool face)
{
    if (!face)
        ui->m_pBtnMCompare->hide();
    ui->stackedWidget->setCurrentIndex(face ? 0 : 1);
    ui->m_pInfoStacked->setCurrentWidget(face ? ui->m_pFaceInfo : ui->m_pHumanInfo);
    ui->m_pSearchPic->setProperty("faceMode", face);
    ui->m_btnfiltergrp->setVisible(face);
    if (face) {
        ui->m_pBtnAttributes->setVisible(!kvEditionFlags().tolva);
        for (QRadioButton *r : {ui->radioExiting, ui->radioEntrance, ui->radioIntrusion, ui->radioLCD, ui->radioPID,
                                ui->radioPD})
            r->hide();
        ui->m_pGrpTree->setItemDelegate(new KvFaceIDModelDelege(ui->m_pGrpTree));
        if (m_pTreeModel)
            connect(m_pTreeModel, &kvTreeModel::createFaceDevBtnReq, this, &KvFaceID::createFaceDevBtnRsp,
                    Qt::UniqueConnection);
    } else {
        ui->m_pBtnAttributes->hide();
        ui->radioPD->setChecked(true);
        ui->m_pGrpTree->setItemDelegate(new KvHVObjectModelDelege(ui->m_pGrpTree));
        if (m_pTreeModel)
            connect(m_pTreeModel, &kvTreeModel::createHVObjDevBtnReq, this, &KvFaceID::createFaceDevBtnRsp,
                    Qt::UniqueConnection);
    }
}

void KvFaceID::CreateConnect()
{
    KvSearchPicWidget *grid = ui->m_pSearchPic;
    KvComparePicWidget *compare = ui->m_pComparePic;
    connect(ui->m_pBtnSearch, &QPushButton::clicked, this, &KvFaceID::OnSearchBtnClick);
    connect(grid, &KvSearchPicWidget::addPicFinish, this, &KvFaceID::stopWait);
    connect(grid, &KvSearchPicWidget::picClickReq, this, &KvFaceID::picClickRsp);
    connect(grid, &KvSearchPicWidget::quickCompareReq, this, &KvFaceID::QuickCompareRsp);
    connect(grid, &KvSearchPicWidget::picSelReq, this, [this] { ui->m_pBtnMCompare->setEnabled(true); });
    connect(grid, &KvSearchPicWidget::selPicObj, this, &KvFaceID::onResultChecked);
    connect(compare, &KvComparePicWidget::addPicFinish, this, [this] {
        QList<QJsonObject> all;
        ui->m_pComparePic->getSelPic(all, false);
        if (ui->m_pChkAll->checkState() != Qt::Unchecked && !all.isEmpty())
            ui->m_pBtnDel->setEnabled(true);
        stopWait();
    });
    connect(compare, &KvComparePicWidget::picSelReq, this, &KvFaceID::setSelAllChkBoxStatus);
    for (KvClientSvgPushBtn *b : {ui->m_pBtnFirst, ui->m_pBtnLast, ui->m_pBtnPrev, ui->m_pBtnNext})
        connect(b, &QAbstractButton::clicked, this, &KvFaceID::OnPageBtnClick);
    connect(ui->m_pBtnAdd, &QPushButton::clicked, this, &KvFaceID::OnAddBtnClick);
    connect(ui->m_pBtnDel, &QPushButton::clicked, this, &KvFaceID::OnDelBtnClick);
    connect(ui->m_pChkAll, &QCheckBox::clicked, this,
            [this] { ui->m_pComparePic->setAllPicChkStates(ui->m_pChkAll->checkState() != Qt::Unchecked); });
    connect(ui->m_pChkAllEx, &QCheckBox::clicked, this, &KvFaceID::onCheckAllResults);
    connect(ui->m_pVideo, &KvFacePlaybackWidget::OnFullScreenReq, this, &KvFaceID::OnFullScreenRsp);
    connect(ui->m_pBtnSearchHV, &QPushButton::clicked, this, &KvFaceID::OnHVSearchBtnClick);
    connect(ui->m_pBtnMCompare, &QPushButton::clicked, this, &KvFaceID::OnMCompareBtnClick);
    connect(ui->m_btnpicgrps, &QPushButton::clicked, this, [this] { OnBtnGroup(false); });
    connect(ui->m_btnfiltergrp, &QPushButton::clicked, this, [this] { OnBtnGroup(true); });
    connect(m_pPicGrpWidget, &AlarmGrpWidget::clickedGroup, this, [this] { getGroupId(false); });
    connect(m_pFilterGrpWidget, &AlarmGrpWidget::clickedGroup, this, [this] { getGroupId(true); });
    connect(ui->m_pSliderSimilarity, &QSlider::valueChanged, this, &KvFaceID::onSimilaritySlider);
    connect(ui->m_pEditSimilarity, &QLineEdit::textChanged, this, &KvFaceID::onSimilarityText);
    connect(this, &KvFaceID::removeDevBtn, this,
            [](QWidget *btn) {
                if (!btn)
                    return;
                btn->setParent(nullptr);
                delete btn;
            },
            Qt::QueuedConnection);
    connect(ui->m_pBtnBackup, &QPushButton::clicked, this, &KvFaceID::OnExportPictures);
    connect(compare, &KvComparePicWidget::uploadPicReq, this, [this](const QString &key, const QJsonObject &picture) {
        auto *ops = m_pCurDev ? qobject_cast<FaceOperateObj *>(m_pCurDev->m_faceOperate) : nullptr;
        if (!ops)
            return;
        ops->delSelComparePic({picture});
        QMap<kvFaceIdString, QJsonObject> one;
        one.insert(kvFaceIdString::fromString(key), picture);
        OnFillComparePicJson(one, {m_pCurDev}, false, kvfacesearch::kMsgAddCompare);
    });
    connect(compare, &KvComparePicWidget::updataCurPicStatusByStr, this, [this](const QString &text, bool on) {
        const kvFaceIdString key = kvFaceIdString::fromString(text);
        // An id not yet known is registered, so that the map and the id list
        // stay in step.
        for (QJsonObject &record : m_session.m_comparePicMap[key])
            record.insert(QStringLiteral("bSelOnUi"), on);
        if (!m_session.m_comparePicIds.contains(key))
            m_session.m_comparePicIds.append(key);
    });
    if (m_pTreeModel)
        connect(m_pTreeModel, &kvTreeModel::delDevByIDSig, this, &KvFaceID::delDevByIDSlot);
    connect(ui->m_pSortComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &KvFaceID::OnSortComboBoxChanged);
    connect(ui->m_pBtnAttributes, &QPushButton::clicked, this, &KvFaceID::OnAttributesClick);
    connect(m_pSearchAction, &QAction::triggered, this, &KvFaceID::SearchFilter);
    connect(ui->m_FilterEdit, &QLineEdit::textChanged, this, &KvFaceID::SearchFilter);
    connect(ui->m_pBtnRecordBackup, &QPushButton::clicked, this, &KvFaceID::OnExportRecord);
    connect(ui->m_pDateStart, &KvDateTimeEdit::monthChanged, this, &KvFaceID::onCalenderDateChange);
    connect(ui->m_pDateEnd, &KvDateTimeEdit::monthChanged, this, &KvFaceID::onCalenderDateChange);
    connect(grid, &KvSearchPicWidget::FaceIdShowInfoSig, this, &KvFaceID::ShowInfoDialog);
    connect(grid, &KvSearchPicWidget::FaceIdShowPlaybackSig, this, &KvFaceID::OnFullScreenRsp);
}

void KvFaceID::onSimilaritySlider(int value)
{
    const QSignalBlocker block(ui->m_pEditSimilarity);
    ui->m_pEditSimilarity->setText(QString::number(value));
}

void KvFaceID::onSimilarityText(const QString &text)
{
    const QSignalBlocker block(ui->m_pSliderSimilarity);
    if (text.isEmpty()) {
        ui->m_pSliderSimilarity->setValue(0);
        const QSignalBlocker blockField(ui->m_pEditSimilarity);
        ui->m_pEditSimilarity->setText(QStringLiteral("0"));
        return;
    }
    ui->m_pSliderSimilarity->setValue(text.toInt());
}

void KvFaceID::SearchFilter()
{
    const QRegExp pattern(ui->m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString);
    m_pTreeProxy->setRegExp(pattern);
    m_pTreeProxy->update();
    ui->m_pGrpTree->expandAll();
}

void KvFaceID::OnAttributesClick()
{
    const QPoint at = ui->m_pBtnAttributes->mapToGlobal(QPoint(0, 0));
    m_pAttributesWidget->move(at.x() + ui->m_pBtnAttributes->width(), at.y() - m_pAttributesWidget->height() / 2);
    m_pAttributesWidget->show();
}

void KvFaceID::setControlPageBtn(bool show)
{
    if (show && ui->m_pBtnFirst->isVisibleTo(this))
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{ui->m_pLabPage, ui->m_pEditPage, ui->m_pBtnFirst,
                                                        ui->m_pBtnPrev, ui->m_pBtnNext, ui->m_pBtnLast,
                                                        ui->m_pChkAllEx})
        w->setVisible(show);
}

void KvFaceID::updateResultPagerButtons()
{
    ui->m_pBtnFirst->setEnabled(m_faceCurPage > 1);
    ui->m_pBtnPrev->setEnabled(m_faceCurPage > 1);
    ui->m_pBtnNext->setEnabled(m_faceCurPage < m_facePageCount);
    ui->m_pBtnLast->setEnabled(m_faceCurPage < m_facePageCount);
}

void KvFaceID::updateComparePagerButtons()
{
    ui->m_pBtnFirst_3->setEnabled(m_compareCurPage > 1);
    ui->m_pBtnPrev_3->setEnabled(m_compareCurPage > 1);
    ui->m_pBtnNext_3->setEnabled(m_compareCurPage < m_comparePageCount);
    ui->m_pBtnLast_3->setEnabled(m_compareCurPage < m_comparePageCount);
}

QList<QJsonObject> KvFaceID::currentResults() const
{
    if (ui->stackedWidget->currentIndex() == 0)
        return m_session.m_faceResultMap.value(m_pCurDev).snapList;
    return m_session.m_hvResultMap.value(m_pCurDev).snapList;
}

QList<QVariant> KvFaceID::currentResultIds() const
{
    // Made when all are checked only: a listing can hold hundreds of
    // thousands of results, which the search itself never converts.
    const QList<QJsonObject> results = currentResults();
    QList<QVariant> ids;
    ids.reserve(results.size());
    for (const QJsonObject &o : results)
        ids.append(o.value(QStringLiteral("UUId")).toVariant());
    return ids;
}

void KvFaceID::onResultChecked(int state, const QJsonObject &record)
{
    const QVariant id = record.value(QStringLiteral("UUId")).toVariant();
    if (state == Qt::Checked)
        m_chkPicIds.append(id);
    else
        m_chkPicIds.removeAll(id);
    QList<QJsonObject> checkedTiles;
    ui->m_pSearchPic->getSelPic(checkedTiles);
    const QSignalBlocker block(ui->m_pChkAllEx);
    if (m_chkPicIds.isEmpty() && checkedTiles.isEmpty())
        ui->m_pChkAllEx->setCheckState(Qt::Unchecked);
    else if (m_chkPicIds.size() == currentResults().size())
        ui->m_pChkAllEx->setCheckState(Qt::Checked);
    else
        ui->m_pChkAllEx->setCheckState(Qt::PartiallyChecked);
}

void KvFaceID::onCheckAllResults(bool checked)
{
    // Once the box has shown the partial state it cycles through three: a
    // click from unchecked lands on partial. Every click that does not leave
    // it unchecked selects all, and the box says so.
    const bool on = checked;
    {
        const QSignalBlocker block(ui->m_pChkAllEx);
        ui->m_pChkAllEx->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    m_chkPicIds.clear();
    if (on)
        m_chkPicIds.append(currentResultIds());
    {
        const QSignalBlocker block(ui->m_pSearchPic);
        ui->m_pSearchPic->setAllPicChkStates(on);
    }
    QList<QJsonObject> all;
    ui->m_pComparePic->getSelPic(all, false);
    if (!all.isEmpty())
        ui->m_pBtnDel->setEnabled(true);
}

void KvFaceID::onCalenderDateChange(QDate date)
{
    m_bStartCalendar = sender() == ui->m_pDateStart;
    searchByMonth(date, 1, nullptr);
}

void KvFaceID::keyPressEvent(QKeyEvent *) {}

void KvFaceID::hideEvent(QHideEvent *event)
{
    m_pAttributesWidget->hide();
    m_pFilterGrpWidget->hide();
    m_pPicGrpWidget->hide();
    QFrame::hideEvent(event);
}

void KvFaceID::notice(int textId) { Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kNoticeMs, true); }

void KvFaceID::startWait()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(this, kvfacesearch::kWaitSec);
}

void KvFaceID::stopWait()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}
