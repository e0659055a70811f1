#include "SelDevFacePicDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvClientSvgPushBtn.h"
#include "Dialog_Base.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "KvFaceImageWidget.h"
#include "KvFlowlayout.h"
#include "KvSearchPicWidget.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "SelChannelWidget.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvPicSelwidget.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QShowEvent>
#include <QIntValidator>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTextSearch = 475;
constexpr int kTextStartTime = 264;
constexpr int kTextEndTime = 77;
constexpr int kTextChannels = 845;
constexpr int kTextSelectAll = 227;
constexpr int kTextPickedPictures = 1706;
constexpr int kTextRemovePicked = 54;
// OK hands the picked pictures back and stores nothing: the save text would
// say otherwise. The same OK as the snapped-face and plate capture pickers.
constexpr int kTextOk = 715;
constexpr int kTextFirstPage = 2714;
constexpr int kTextPrevPage = 958;
constexpr int kTextNextPage = 959;
constexpr int kTextLastPage = 2715;
constexpr int kTextOneDay = 909;
constexpr int kTextDays = 910;
constexpr int kTextWeek = 911;
constexpr int kTextMonth = 912;
constexpr int kTextNoChannel = 605;
constexpr int kTextPageNotFetched = 1193;
constexpr int kTextBadPageNumber = 192;
constexpr int kTextDialogTitle = 610;

// Day steps of the time window: 1 to 6 days, a week, a month.
constexpr int kMaxCountedDays = 6;
constexpr int kWeekDays = 7;
constexpr int kMonthDays = 30;

constexpr int kButtonFrames = 4;
constexpr int kButtonDirection = 2;
constexpr int kPageButtonSize = 16;
constexpr int kPageBoxWidth = 50;
constexpr int kRowHeight = 30;
constexpr int kButtonHeight = 28;
constexpr int kBarHeight = 25;
constexpr int kDateEditMinWidth = 180;
constexpr int kDateEditButtonRoom = 44;
constexpr int kTreeMinWidth = 200;

enum StackPage { kGroupFacesPage = 0, kSnappedFacesPage = 1 };

KvClientSvgPushBtn *pictureButton(QWidget *parent, const char *name, const char *image)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image)), QString(), kButtonFrames, kButtonDirection);
    return b;
}

QPushButton *textButton(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QScrollArea *pictureScroller(QWidget *parent, const char *name, const char *contentName, QWidget *content)
{
    auto *area = named(new QScrollArea(parent), name);
    area->setWidgetResizable(true);
    auto *inner = named(new QWidget(area), contentName);
    auto *layout = new QVBoxLayout(inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content->setParent(inner);
    layout->addWidget(content);
    area->setWidget(inner);
    return area;
}

} // namespace

SelDevFacePicDialog::SelDevFacePicDialog(DeviceIteminfo *dev, QWidget *parent)
    : Widget_DialogBase(parent), ui(new SelDevFacePicDialogForm), m_pDev(dev)
{
    setObjectName(QStringLiteral("SelDevFacePicDialog"));
    buildForm();
    kvdialogs::registerTopWidget(this, true);
    Init();
    CreateConnect();
    QTimer::singleShot(kInitialSelectionDelayMs, this, &SelDevFacePicDialog::InitGrpList);
}

SelDevFacePicDialog::~SelDevFacePicDialog()
{
    kvdialogs::registerTopWidget(this, false);
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
        model->delFaceDevModel();
    delete ui;
}

bool SelDevFacePicDialog::pickFacePictures(DeviceIteminfo *dev, QWidget *page, QList<QJsonObject> &out)
{
    FaceOperateObj::s_EngineType = 1;
    auto *content = new SelDevFacePicDialog(dev, nullptr);
    Dialog_Base frame(content, LoadStringFromID(kTextDialogTitle), page);
    frame.raise();
    const bool accepted = kvwidgets::runDialog(&frame) == ResultAccepted;
    if (accepted) {
        bool unused = false;
        content->getSelPic(out, unused);
    }
    FaceOperateObj::s_EngineType = 0;
    return accepted;
}

DeviceIteminfo *SelDevFacePicDialog::currentDevice() const { return m_pDev.data(); }

kvChannelData *SelDevFacePicDialog::currentItem() const { return m_pCurItem.data(); }

void SelDevFacePicDialog::buildForm()
{
    SelDevFacePicDialogForm &f = *ui;
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // Upper area: the tree and the right column.
    auto *upper = new QHBoxLayout;
    upper->setSpacing(10);
    upper->setContentsMargins(10, 0, 0, 6);
    f.faceTree = named(new KvTreeView(this), "faceTree");
    f.faceTree->setMinimumWidth(kTreeMinWidth);
    upper->addWidget(f.faceTree, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    upper->addLayout(right, 3);

    f.m_pRightStack = named(new QStackedWidget(this), "m_pRightStack");
    f.m_pRightStack->setMinimumHeight(40);
    f.m_pGrpFacePage = named(new QWidget(f.m_pRightStack), "m_pGrpFacePage");
    auto *groupRow = new QHBoxLayout(f.m_pGrpFacePage);
    groupRow->setContentsMargins(20, 0, 0, 0);
    groupRow->setSpacing(4);
    f.m_pLabName = named(new QLabel(f.m_pGrpFacePage), "m_pLabName");
    f.m_pLabName->setMinimumWidth(80);
    f.m_pEditName = named(new kvBaseLineEdit(f.m_pGrpFacePage), "m_pEditName");
    f.m_pEditName->setFixedHeight(kRowHeight);
    f.m_pEditName->setMaximumWidth(200);
    groupRow->addWidget(f.m_pLabName);
    groupRow->addWidget(f.m_pEditName);
    groupRow->addStretch();

    f.m_pCaptureFacePage = named(new QWidget(f.m_pRightStack), "m_pCaptureFacePage");
    auto *snapRow = new QHBoxLayout(f.m_pCaptureFacePage);
    snapRow->setSpacing(10);
    snapRow->setContentsMargins(0, 0, 8, 5);
    f.m_pLabStartTime = named(new QLabel(f.m_pCaptureFacePage), "m_pLabStartTime");
    f.m_pDateStart = named(new KvDateTimeEdit(f.m_pCaptureFacePage), "m_pDateStart");
    f.m_pLabEndTime = named(new QLabel(f.m_pCaptureFacePage), "m_pLabEndTime");
    f.m_pDateEnd = named(new KvDateTimeEdit(f.m_pCaptureFacePage), "m_pDateEnd");
    for (KvDateTimeEdit *edit : {f.m_pDateStart, f.m_pDateEnd}) {
        edit->setMinimumSize(kDateEditMinWidth, kRowHeight);
        edit->setLocale(QLocale(QLocale::English));
    }
    f.m_pBtnSearch = textButton(f.m_pCaptureFacePage, "m_pBtnSearch");
    f.m_pBtnSearch->setMinimumHeight(kButtonHeight);
    auto *dayGroup = new QHBoxLayout;
    dayGroup->setSpacing(6);
    dayGroup->setContentsMargins(10, 0, 10, 0);
    f.m_pBtnPrevDay = pictureButton(f.m_pCaptureFacePage, "m_pBtnPrevDay", "faceID/prev");
    f.m_pComDay = named(new KvXPComboBox(f.m_pCaptureFacePage), "m_pComDay");
    f.m_pComDay->setMinimumSize(100, kRowHeight);
    f.m_pBtnNextDay = pictureButton(f.m_pCaptureFacePage, "m_pBtnNextDay", "faceID/next");
    dayGroup->addWidget(f.m_pBtnPrevDay);
    dayGroup->addWidget(f.m_pComDay);
    dayGroup->addWidget(f.m_pBtnNextDay);
    f.m_pBtnChannels = textButton(f.m_pCaptureFacePage, "m_pBtnChannels");
    f.m_pBtnChannels->setMinimumSize(110, kButtonHeight);
    snapRow->addWidget(f.m_pLabStartTime);
    snapRow->addWidget(f.m_pDateStart);
    snapRow->addWidget(f.m_pLabEndTime);
    snapRow->addWidget(f.m_pDateEnd);
    snapRow->addWidget(f.m_pBtnSearch);
    snapRow->addLayout(dayGroup);
    snapRow->addWidget(f.m_pBtnChannels);
    f.m_pRightStack->addWidget(f.m_pGrpFacePage);
    f.m_pRightStack->addWidget(f.m_pCaptureFacePage);
    f.m_pRightStack->setCurrentIndex(kSnappedFacesPage);
    right->addWidget(f.m_pRightStack);

    f.m_pSearchPic = named(new KvSearchPicWidget, "m_pSearchPic");
    f.scrollArea_2 = pictureScroller(this, "scrollArea_2", "scrollAreaWidgetContents_2", f.m_pSearchPic);
    right->addWidget(f.scrollArea_2, 1);

    f.m_pPageBtnFrame = named(new QFrame(this), "m_pPageBtnFrame");
    f.m_pPageBtnFrame->setFrameShape(QFrame::StyledPanel);
    f.m_pPageBtnFrame->setFrameShadow(QFrame::Raised);
    f.m_pPageBtnFrame->setMinimumHeight(35);
    auto *pageRow = new QHBoxLayout(f.m_pPageBtnFrame);
    pageRow->setContentsMargins(15, 0, 0, 0);
    f.m_pChkAllEx = named(new QCheckBox(f.m_pPageBtnFrame), "m_pChkAllEx");
    f.m_pBtnFirst = pictureButton(f.m_pPageBtnFrame, "m_pBtnFirst", "faceID/first");
    f.m_pBtnPrev = pictureButton(f.m_pPageBtnFrame, "m_pBtnPrev", "faceID/prev");
    f.m_pEditPage = named(new kvBaseLineEdit(f.m_pPageBtnFrame), "m_pEditPage");
    f.m_pEditPage->setFixedWidth(kPageBoxWidth);
    f.m_pEditPage->setMinimumHeight(kBarHeight);
    f.m_pLabPage = named(new QLabel(f.m_pPageBtnFrame), "m_pLabPage");
    f.m_pLabPage->setMinimumHeight(kBarHeight);
    f.m_pBtnNext = pictureButton(f.m_pPageBtnFrame, "m_pBtnNext", "faceID/next");
    f.m_pBtnLast = pictureButton(f.m_pPageBtnFrame, "m_pBtnLast", "faceID/last");
    for (KvClientSvgPushBtn *b : {f.m_pBtnFirst, f.m_pBtnPrev, f.m_pBtnNext, f.m_pBtnLast})
        b->setMaximumSize(kPageButtonSize, kPageButtonSize);
    pageRow->addStretch();
    pageRow->addWidget(f.m_pChkAllEx);
    pageRow->addStretch();
    pageRow->addWidget(f.m_pBtnFirst);
    pageRow->addWidget(f.m_pBtnPrev);
    pageRow->addWidget(f.m_pEditPage);
    pageRow->addWidget(f.m_pLabPage);
    pageRow->addWidget(f.m_pBtnNext);
    pageRow->addWidget(f.m_pBtnLast);
    right->addWidget(f.m_pPageBtnFrame);
    body->addLayout(upper, 2);

    // Lower area: the bar of the strip and the strip.
    auto *lower = new QVBoxLayout;
    lower->setSpacing(0);
    f.m_pFrameBottom = named(new QFrame(this), "m_pFrameBottom");
    f.m_pFrameBottom->setFrameShape(QFrame::StyledPanel);
    f.m_pFrameBottom->setFrameShadow(QFrame::Raised);
    auto *barRow = new QHBoxLayout(f.m_pFrameBottom);
    barRow->setContentsMargins(10, 10, 10, 10);
    f.m_pLabSelPic = named(new QLabel(f.m_pFrameBottom), "m_pLabSelPic");
    f.m_pChkSelAll = named(new QCheckBox(f.m_pFrameBottom), "m_pChkSelAll");
    f.m_pBtnCancel = textButton(f.m_pFrameBottom, "m_pBtnCancel");
    f.m_pBtnOK = textButton(f.m_pFrameBottom, "m_pBtnOK");
    for (QPushButton *b : {f.m_pBtnCancel, f.m_pBtnOK})
        b->setMinimumSize(100, kButtonHeight);
    barRow->addWidget(f.m_pLabSelPic);
    barRow->addStretch();
    barRow->addWidget(f.m_pChkSelAll);
    barRow->addWidget(f.m_pBtnCancel);
    barRow->addWidget(f.m_pBtnOK);
    lower->addWidget(f.m_pFrameBottom);
    f.facePicWidget = named(new kvPicSelwidget, "facePicWidget");
    f.scrollArea = pictureScroller(this, "scrollArea", "scrollAreaWidgetContents", f.facePicWidget);
    lower->addWidget(f.scrollArea, 1);
    body->addLayout(lower, 1);

    for (QPushButton *b : {f.m_pBtnSearch, f.m_pBtnChannels, f.m_pBtnCancel, f.m_pBtnOK})
        b->setFocusPolicy(Qt::NoFocus);

    resize(kBodyWidth, kBodyHeight);
    setMinimumSize(kMinBodyWidth, kMinBodyHeight);
}

void SelDevFacePicDialog::Init()
{
    SelDevFacePicDialogForm &f = *ui;
    f.m_pLabName->setText(LoadStringFromID(kTextSearch));
    f.m_pBtnSearch->setText(LoadStringFromID(kTextSearch));
    f.m_pLabStartTime->setText(LoadStringFromID(kTextStartTime));
    f.m_pLabEndTime->setText(LoadStringFromID(kTextEndTime));
    f.m_pBtnChannels->setText(LoadStringFromID(kTextChannels));
    f.m_pChkAllEx->setText(LoadStringFromID(kTextSelectAll));
    f.m_pChkSelAll->setText(LoadStringFromID(kTextSelectAll));
    f.m_pLabSelPic->setText(LoadStringFromID(kTextPickedPictures));
    f.m_pBtnCancel->setText(LoadStringFromID(kTextRemovePicked));
    f.m_pBtnOK->setText(LoadStringFromID(kTextOk));
    f.m_pLabPage->setText(QStringLiteral("/1"));
    f.m_pBtnFirst->setToolTip(LoadStringFromID(kTextFirstPage));
    f.m_pBtnPrev->setToolTip(LoadStringFromID(kTextPrevPage));
    f.m_pBtnNext->setToolTip(LoadStringFromID(kTextNextPage));
    f.m_pBtnLast->setToolTip(LoadStringFromID(kTextLastPage));

    m_pProxy = new kvTreeModelProxy(true, nullptr);
    m_pProxy->setParent(this);
    m_pProxy->setRexType(kvTreeModelProxy::rexFacePictureDevices);
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel()) {
        m_pProxy->setSourceModel(model);
        model->initFaceDevModel();
    }
    f.faceTree->setModel(m_pProxy);
    f.faceTree->setProxyModel(m_pProxy);
    f.faceTree->setItemDelegate(new KvItemDelegate);
    f.faceTree->itemDelegate()->setParent(f.faceTree);
    f.faceTree->header()->setStretchLastSection(true);
    f.faceTree->setHeaderHidden(true);

    const QDate today = QDate::currentDate();
    f.m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    f.m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    f.m_pEditPage->setValidator(new QIntValidator(1, int(KvDevFacePicPaging::kMaxPageNumber), f.m_pEditPage));

    m_pChnWidget = new SelChannelWidget(this);

    f.m_pComDay->addItem(QStringLiteral("1 ") + LoadStringFromID(kTextOneDay), 1);
    for (int days = 2; days <= kMaxCountedDays; ++days)
        f.m_pComDay->addItem(QStringLiteral("%1 ").arg(days) + LoadStringFromID(kTextDays), days);
    f.m_pComDay->addItem(LoadStringFromID(kTextWeek), kWeekDays);
    f.m_pComDay->addItem(LoadStringFromID(kTextMonth), kMonthDays);
    f.m_pComDay->setCurrentIndex(0);

    f.m_pBtnSearch->setEnabled(false);
    f.m_pChkSelAll->setChecked(true);
    f.m_pEditPage->setText(QStringLiteral("1"));
    updatePageBtnEnable();
}

void SelDevFacePicDialog::CreateConnect()
{
    SelDevFacePicDialogForm &f = *ui;
    connect(f.m_pBtnSearch, &QPushButton::clicked, this, &SelDevFacePicDialog::OnSearchBtnClick);
    connect(f.m_pSearchPic, &KvSearchPicWidget::addPicFinish, this, &SelDevFacePicDialog::stopWaiting);
    connect(f.m_pSearchPic, &KvSearchPicWidget::selPicObj, this, &SelDevFacePicDialog::selPicObjSlot);
    connect(f.m_pSearchPic, &KvSearchPicWidget::picSelReq, this, &SelDevFacePicDialog::refreshGridCheckAll);
    for (KvClientSvgPushBtn *b : {f.m_pBtnFirst, f.m_pBtnLast, f.m_pBtnPrev, f.m_pBtnNext})
        connect(b, &QPushButton::clicked, this, &SelDevFacePicDialog::OnPageBtnClick);
    connect(f.m_pBtnOK, &QPushButton::clicked, this, [this] {
        QList<QJsonObject> picked;
        ui->facePicWidget->getSelPic(picked);
        if (!picked.isEmpty())
            emit doneRequest(ResultAccepted, nullptr);
    });
    connect(f.m_pBtnCancel, &QPushButton::clicked, this, [this] {
        QList<QJsonObject> picked;
        ui->facePicWidget->getSelPic(picked);
        if (!picked.isEmpty())
            ui->facePicWidget->delSelPic();
    });
    connect(f.m_pChkSelAll, &QCheckBox::clicked, f.facePicWidget, &kvPicSelwidget::selPic);
    connect(f.m_pBtnChannels, &QPushButton::clicked, this, &SelDevFacePicDialog::showChannelPopup);
    connect(f.m_pBtnPrevDay, &QPushButton::clicked, this, &SelDevFacePicDialog::OnPrevDayBtnClick);
    connect(f.m_pBtnNextDay, &QPushButton::clicked, this, &SelDevFacePicDialog::OnNextDayBtnClick);
    connect(f.m_pEditName, &QLineEdit::textChanged, this, &SelDevFacePicDialog::OnNameEditTextChange);
    connect(f.faceTree, &QTreeView::clicked, this, [this](const QModelIndex &index) {
        ui->m_pBtnSearch->setEnabled(true);
        doTreeItemClicked(m_pProxy->mapToSource(index));
    });
    // The box shows a partial state, which makes it cycle through three:
    // any click that leaves it not unchecked checks every tile.
    connect(f.m_pChkAllEx, &QCheckBox::clicked, this, [this] {
        ui->m_pSearchPic->setAllPicChkStates(ui->m_pChkAllEx->checkState() != Qt::Unchecked);
        refreshGridCheckAll();
    });
}

void SelDevFacePicDialog::InitGrpList()
{
    m_pProxy->update();
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!model || model->faceDeviceGroups().isEmpty() || !m_pDev)
        return;
    kvGroupData *node = model->faceDeviceGroups().value(kvTreeEnv::instance()->deviceId(m_pDev));
    if (!node)
        return;
    ui->faceTree->expand(m_pProxy->mapFromSource(model->getModelIndex(node)));
    for (kvItemData *child : node->children()) {
        auto *entry = qobject_cast<kvChannelData *>(child);
        if (entry && entry->isCapturedFacesEntry()) {
            doTreeItemClicked(model->getModelIndex(entry));
            return;
        }
    }
}

void SelDevFacePicDialog::doTreeItemClicked(const QModelIndex &sourceIndex)
{
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    if (!model)
        return;
    auto *entry = qobject_cast<kvChannelData *>(model->objectPointFromIndex(sourceIndex));
    if (!entry || entry->getTreeItemType() != kvTree::FaceEntry)
        return;
    m_pCurItem = entry;
    DeviceIteminfo *dev = entry->getDevice();
    if (!dev)
        return;
    if (FaceOperateObj *old = currentFaceOperate())
        old->disconnect(this);
    m_pDev = dev;
    m_pChnWidget->initChsByDev(dev, false);
    if (FaceOperateObj *face = currentFaceOperate()) {
        connect(face, &FaceOperateObj::SelDevPicDialog_Req, this, &SelDevFacePicDialog::On_SelDevPicDialog_Req_Slot,
                Qt::UniqueConnection);
        connect(face, &FaceOperateObj::Req_Failed, this, &SelDevFacePicDialog::On_Req_Failed_Slot,
                Qt::UniqueConnection);
    }
    if (entry->isCapturedFacesEntry()) {
        ui->m_pRightStack->setCurrentIndex(kSnappedFacesPage);
        OnSearchSnappedFaces();
    } else {
        ui->m_pRightStack->setCurrentIndex(kGroupFacesPage);
        OnSearchGrpFaces(entry->getNO());
    }
}

FaceOperateObj *SelDevFacePicDialog::currentFaceOperate() const { return deviceFaceOperate(m_pDev.data()); }

void SelDevFacePicDialog::getSelPic(QList<QJsonObject> &out, bool &)
{
    ui->facePicWidget->getSelPic(out);
}

// ---- selection ----

void SelDevFacePicDialog::selPicObjSlot(int state, const QJsonObject &record)
{
    if (state != 0)
        ui->facePicWidget->AddPicWidget({record}, false);
    else
        ui->facePicWidget->delPicById(record);
}

void SelDevFacePicDialog::refreshGridCheckAll()
{
    QList<QJsonObject> checked;
    ui->m_pSearchPic->getSelPic(checked);
    const int tiles = ui->m_pSearchPic->faceTiles().size();
    Qt::CheckState state = Qt::PartiallyChecked;
    if (checked.isEmpty())
        state = Qt::Unchecked;
    else if (checked.size() == tiles)
        state = Qt::Checked;
    ui->m_pChkAllEx->setCheckState(state);
}

void SelDevFacePicDialog::OnNameEditTextChange(const QString &text) { ui->m_pSearchPic->compareName(text); }

// ---- time window and channels ----

void SelDevFacePicDialog::OnSearchBtnClick() { OnSearchSnappedFaces(); }

void SelDevFacePicDialog::OnPrevDayBtnClick()
{
    const int days = ui->m_pComDay->currentData().toInt();
    const QDateTime start = ui->m_pDateStart->getDateTime();
    ui->m_pDateStart->setDateTime(start.addDays(-days));
    ui->m_pDateEnd->setDateTime(start.addSecs(-1));
    OnSearchSnappedFaces();
}

void SelDevFacePicDialog::OnNextDayBtnClick()
{
    const int days = ui->m_pComDay->currentData().toInt();
    const QDateTime end = ui->m_pDateEnd->getDateTime();
    ui->m_pDateStart->setDateTime(end.addSecs(1));
    ui->m_pDateEnd->setDateTime(end.addDays(days));
    OnSearchSnappedFaces();
}

void SelDevFacePicDialog::showChannelPopup()
{
    QPushButton *button = ui->m_pBtnChannels;
    const QPoint topLeft = ui->m_pRightStack->mapToGlobal(button->geometry().bottomLeft() + QPoint(0, 1));
    m_pChnWidget->setGeometry(QRect(topLeft, QSize(button->width(), kChannelPopupHeight)));
    m_pChnWidget->show();
}

void SelDevFacePicDialog::showEvent(QShowEvent *event)
{
    Widget_DialogBase::showEvent(event);
    fitToStyle();
}

void SelDevFacePicDialog::fitToStyle()
{
    // Fonts and paddings come from the style sheet, known once the dialog is
    // polished: the date fields get room for the whole date and time beside
    // their button, and a wide font makes the body grow rather than squeeze
    // the search row.
    for (KvDateTimeEdit *edit : {ui->m_pDateStart, ui->m_pDateEnd}) {
        const int text = edit->fontMetrics().horizontalAdvance(QStringLiteral("8888-88-88 88:88:88"));
        edit->setMinimumWidth(qMax(kDateEditMinWidth, text + kDateEditButtonRoom));
    }
    layout()->activate();
    const int extra = layout()->minimumSize().width() - width();
    if (extra <= 0)
        return;
    QWidget *frame = window();
    if (frame != this && frame->minimumWidth() == frame->maximumWidth())
        frame->setFixedWidth(frame->width() + extra);
    else
        resize(width() + extra, height());
}

void SelDevFacePicDialog::hideEvent(QHideEvent *event)
{
    if (m_pChnWidget)
        m_pChnWidget->hide();
    Widget_DialogBase::hideEvent(event);
}

// ---- transport and notices ----

bool SelDevFacePicDialog::send(KvDevFacePicPaging::Step step, const QJsonObject &request, bool queued)
{
    return FaceOperateObj::sendRequest(m_pDev.data(), request, KvDevFacePicPaging::path(step), kMsgType,
                                       kRequestTimeoutSec, queued);
}

void SelDevFacePicDialog::startWaiting()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(this, kWaitLimitSec);
}

void SelDevFacePicDialog::stopWaiting()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

void SelDevFacePicDialog::notice(int textId)
{
    Msg()->setMsg(LoadStringFromID(textId), false, 0, false, kNoticeMs, true);
}

// ---- searches ----

void SelDevFacePicDialog::OnSearchSnappedFaces()
{
    FaceOperateObj::s_SearchType = 0;
    QList<int> channels;
    if (m_pChnWidget)
        m_pChnWidget->getChkChannels(channels);
    if (channels.isEmpty()) {
        notice(kTextNoChannel);
        return;
    }
    const QJsonObject request = KvDevFacePicPaging::searchSnapedFaces(ui->m_pDateStart->getDateTime(),
                                                                      ui->m_pDateEnd->getDateTime(), channels);
    const bool sent = send(KvDevFacePicPaging::SearchSnapedFaces, request);
    ui->m_pSearchPic->DelAllPic();
    if (sent)
        startWaiting();
}

void SelDevFacePicDialog::OnSearchGrpFaces(quint64 groupId)
{
    if (send(KvDevFacePicPaging::SearchAddedFaces, KvDevFacePicPaging::searchAddedFaces(qint64(groupId))))
        startWaiting();
}

void SelDevFacePicDialog::requestIdSlice(KvDevFacePicPaging::Step step)
{
    int start = 0;
    int count = 0;
    // An empty result still asks once (for 0 ids), so that the page that
    // follows empties the grid.
    m_paging.nextIdSlice(start, count);
    const QJsonObject request = step == KvDevFacePicPaging::GetSnapedFaces
                                    ? KvDevFacePicPaging::getSnapedFaces(start, count, FaceOperateObj::s_EngineType,
                                                                         FaceOperateObj::s_SearchType)
                                    : KvDevFacePicPaging::getAddedFaces(start, count);
    // The ids are asked under the search's wait; a request that cannot leave
    // leaves that wait to its 35-second limit.
    send(step, request);
}

void SelDevFacePicDialog::Get_All_GrpFaces(int count)
{
    Q_UNUSED(count) // the result size was taken by updatePageCountRsp
    requestIdSlice(KvDevFacePicPaging::GetAddedFaces);
}

// ---- replies ----

void SelDevFacePicDialog::On_SelDevPicDialog_Req_Slot(const QJsonObject &reply)
{
    // Only the current device's replies count. The dialog listens to one
    // device's object at a time, so no operator meets another's reply here;
    // this keeps a connection made elsewhere from filling the grid.
    if (sender() && sender() != currentFaceOperate())
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    switch (KvDevFacePicPaging::stepOf(data)) {
    case KvDevFacePicPaging::SearchSnapedFaces: parseObj_SearchSnapedFaces(data); break;
    case KvDevFacePicPaging::GetSnapedFaces: parseObj_GetSnapedFaces(data); break;
    case KvDevFacePicPaging::GetSnapedFacesById: parseObj_GetSnapedFacesById(data); break;
    case KvDevFacePicPaging::SearchAddedFaces: parseObj_SearchAddedFaces(data); break;
    case KvDevFacePicPaging::GetAddedFaces: parseObj_GetAddedFaces(data); break;
    case KvDevFacePicPaging::GetAddedFacesById: parseObj_GetAddedFacesById(data); break;
    default: break;
    }
}

void SelDevFacePicDialog::parseObj_SearchSnapedFaces(const QJsonObject &data)
{
    const int total = data.value(QStringLiteral("Count")).toInt();
    updatePageCountRsp(total);
    if (total <= 0) {
        stopWaiting();
        return;
    }
    requestIdSlice(KvDevFacePicPaging::GetSnapedFaces);
}

void SelDevFacePicDialog::parseObj_GetSnapedFaces(const QJsonObject &data)
{
    m_paging.takeSnapIds(data);
    if (!m_paging.allIdsReceived()) {
        requestIdSlice(KvDevFacePicPaging::GetSnapedFaces);
        return;
    }
    Get_PicInfo_By_Page(m_pDev.data(), 0);
}

bool SelDevFacePicDialog::Get_PicInfo_By_Page(DeviceIteminfo *dev, qint64 start)
{
    const QList<QVariant> ids = m_paging.snapPageIds(start);
    if (!dev)
        return false;
    const int engine = FaceOperateObj::s_EngineType;
    if (dev->m_realProtocol == kvTreeEnv::kMediaPortProtocol) {
        m_paging.startPage(1);
        return send(KvDevFacePicPaging::GetSnapedFacesById,
                    KvDevFacePicPaging::getSnapedFacesById(QJsonArray::fromVariantList(ids), engine));
    }
    dev->clearAPIReqs(kMsgType, KvDevFacePicPaging::msgId(KvDevFacePicPaging::GetSnapedFacesById));
    // Every id is awaited before the page shows, however the queue fares.
    m_paging.startPage(ids.size());
    int queued = 0;
    for (const QVariant &id : ids) {
        const QJsonObject request =
            KvDevFacePicPaging::getSnapedFacesById(QJsonArray{id.toString()}, engine);
        if (send(KvDevFacePicPaging::GetSnapedFacesById, request, true))
            ++queued;
    }
    if (queued < ids.size())
        m_paging.startPage(queued);
    return queued > 0;
}

void SelDevFacePicDialog::parseObj_GetSnapedFacesById(const QJsonObject &data)
{
    if (m_paging.takeSnapRecords(data))
        updatePicForPageRsp();
}

void SelDevFacePicDialog::updatePicForPageRsp()
{
    ui->m_pSearchPic->AddPicWidget(m_paging.pageFaces(), {});
}

void SelDevFacePicDialog::parseObj_SearchAddedFaces(const QJsonObject &data)
{
    const int total = data.value(QStringLiteral("Count")).toInt();
    updatePageCountRsp(total);
    Get_All_GrpFaces(total);
}

void SelDevFacePicDialog::parseObj_GetAddedFaces(const QJsonObject &data)
{
    m_paging.takeGroupIds(data);
    if (!m_paging.allIdsReceived()) {
        requestIdSlice(KvDevFacePicPaging::GetAddedFaces);
        return;
    }
    Get_GrpFacePic_By_Page(0);
}

bool SelDevFacePicDialog::Get_GrpFacePic_By_Page(qint64 start)
{
    m_paging.startPage(1);
    return send(KvDevFacePicPaging::GetAddedFacesById,
                KvDevFacePicPaging::getAddedFacesById(m_paging.groupPageIds(start)));
}

void SelDevFacePicDialog::parseObj_GetAddedFacesById(const QJsonObject &data)
{
    m_paging.takeGroupRecords(data);
    updateGrpFacePicForPageRsp();
}

void SelDevFacePicDialog::updateGrpFacePicForPageRsp()
{
    // A group face already in the strip shows checked.
    const QMap<KvFaceImageWidget *, QJsonObject> picked = ui->facePicWidget->m_faceTiles;
    ui->m_pSearchPic->AddGrpFacePic(m_paging.pageFaces(), picked);
}

void SelDevFacePicDialog::On_Req_Failed_Slot(int msgType)
{
    // A per-picture request of the page failed: once nothing else is awaited
    // the page shows what arrived.
    if (msgType == kMsgType && m_paging.pendingRequests() > 0 && m_paging.takeFailure())
        updatePicForPageRsp();
    stopWaiting();
}

// ---- pages ----

void SelDevFacePicDialog::updatePageCountRsp(int total)
{
    m_paging.setTotal(total);
    ui->m_pLabPage->setText(m_paging.pageLabel());
    ui->m_pEditPage->setText(QStringLiteral("1"));
    updatePageBtnEnable();
}

void SelDevFacePicDialog::updatePageBtnEnable()
{
    const bool back = m_paging.firstEnabled();
    const bool on = m_paging.nextEnabled();
    ui->m_pBtnFirst->setEnabled(back);
    ui->m_pBtnPrev->setEnabled(back);
    ui->m_pBtnNext->setEnabled(on);
    ui->m_pBtnLast->setEnabled(on);
}

bool SelDevFacePicDialog::getPicForPageChange(qint64 start)
{
    if (!m_pCurItem || !m_pCurItem->getDevice())
        return false;
    if (m_pCurItem->isCapturedFacesEntry())
        return Get_PicInfo_By_Page(m_pDev.data(), start);
    return Get_GrpFacePic_By_Page(start);
}

void SelDevFacePicDialog::fetchPage(qint64 page)
{
    ui->m_pEditPage->setText(QString::number(page + 1));
    updatePageBtnEnable();
    if (getPicForPageChange(KvDevFacePicPaging::pageStart(page)))
        startWaiting();
    else
        notice(kTextPageNotFetched);
}

void SelDevFacePicDialog::OnPageBtnClick()
{
    const QObject *button = sender();
    KvDevFacePicPaging::PageMove move = KvDevFacePicPaging::First;
    if (button == ui->m_pBtnLast)
        move = KvDevFacePicPaging::Last;
    else if (button == ui->m_pBtnPrev)
        move = KvDevFacePicPaging::Prev;
    else if (button == ui->m_pBtnNext)
        move = KvDevFacePicPaging::Next;
    else if (button != ui->m_pBtnFirst)
        return;
    if (!m_paging.move(move))
        return;
    fetchPage(m_paging.currentPage());
}

void SelDevFacePicDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        Widget_DialogBase::keyPressEvent(event);
        return;
    }
    if (!m_paging.jumpTo(ui->m_pEditPage->text())) {
        notice(kTextBadPageNumber);
        return;
    }
    const qint64 page = m_paging.currentPage();
    updatePageBtnEnable();
    if (getPicForPageChange(KvDevFacePicPaging::pageStart(page)))
        startWaiting();
    else
        notice(kTextPageNotFetched);
}
