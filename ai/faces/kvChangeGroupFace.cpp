#include "kvChangeGroupFace.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvApplyToDeviceModel.h"
#include "KvClientSvgPushBtn.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvFaceConfigWidget.h"
#include "kvFaceDeviceTable.h"
#include "kvFaceRules.h"
#include "kvFacesEnv.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kEditorWidth = 1226;
constexpr int kEditorHeight = 1020;
constexpr int kPicturesMinWidth = 790;
constexpr int kPicturesMinHeight = 760;
constexpr int kPageButtonSize = 16;
constexpr int kPageEditWidth = 100;
constexpr int kFieldMinHeight = 35;
constexpr int kLineMinHeight = 30;
constexpr int kFormMinWidth = 375;
constexpr int kFacePictureMinWidth = 160;
constexpr int kSmallButton = 20;
constexpr int kRemarkMaxHeight = 70;
constexpr int kStripHeight = 160;
constexpr int kTableMinHeight = 195;
constexpr int kComboMinWidth = 150;
constexpr int kStatusOk = 0;
constexpr int kStatusNotJson = 1;
constexpr int kStatusTimedOut = 2;

const char *const kAgePattern = "^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$";

QLineEdit *editorLine(QWidget *parent, int minHeight)
{
    auto *e = new kvBaseLineEdit(parent);
    e->setMinimumHeight(minHeight);
    return e;
}

KvClientSvgPushBtn *svgButton(QWidget *parent, const QString &picture, int size, bool fixed)
{
    auto *b = new KvClientSvgPushBtn(parent);
    if (fixed)
        b->setFixedSize(size, size);
    else
        b->setMaximumSize(size, size);
    b->setIconSize(QSize(size, size));
    b->LoadImagePath(ResFun::GetPngResUrlByName(picture, true), QString(), 4, 2);
    return b;
}

} // namespace

kvChangeGroupFace::kvChangeGroupFace(QWidget *parent, DeviceIteminfo *device) : Widget_DialogBase(parent), m_pDev(device)
{
    buildForm();
    init();
    CreateConnect();
}

kvChangeGroupFace::~kvChangeGroupFace()
{
    if (m_pDev)
        disconnect(m_pDev, &DeviceIteminfo::sendHttpObjSigChangeGroup, this, &kvChangeGroupFace::recHttpResp);
}

void kvChangeGroupFace::buildForm()
{
    setObjectName(QStringLiteral("kvChangeGroupFace"));
    resize(kEditorWidth, kEditorHeight);
    setMaximumWidth(kEditorWidth);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));

    // Picture half.
    auto *left = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    m_pBtnAdd = new QPushButton(this);
    m_pChkAll = new QCheckBox(this);
    m_pBtnRefresh = new QPushButton(this);
    m_pBtnDelete = new QPushButton(this);
    m_pBtnImport = new QPushButton(this);
    m_pBtnExport = new QPushButton(this);
    m_pBtnDownTemp = new QPushButton(this);
    buttons->addWidget(m_pBtnAdd);
    buttons->addStretch();
    buttons->addWidget(m_pChkAll);
    for (QPushButton *b : {m_pBtnRefresh, m_pBtnDelete, m_pBtnImport, m_pBtnExport, m_pBtnDownTemp})
        buttons->addWidget(b);
    left->addLayout(buttons);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setMinimumSize(kPicturesMinWidth, kPicturesMinHeight);
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    contentsLayout->setSpacing(0);
    m_picWidget = new KvSearchPicWidget(contents);
    m_picWidget->setObjectName(QStringLiteral("picwidget"));
    contentsLayout->addWidget(m_picWidget);
    scroll->setWidget(contents);
    left->addWidget(scroll);
    auto *pages = new QHBoxLayout;
    pages->addStretch();
    m_pBtnFirst = svgButton(this, QStringLiteral("faceID/first"), kPageButtonSize, true);
    m_pBtnPrev = svgButton(this, QStringLiteral("faceID/prev"), kPageButtonSize, true);
    m_pEditPage = editorLine(this, kFieldMinHeight);
    m_pEditPage->setFixedWidth(kPageEditWidth);
    m_pLabPage = new QLabel(QStringLiteral("/6"), this);
    m_pLabPage->setMinimumHeight(25);
    m_pBtnNext = svgButton(this, QStringLiteral("faceID/next"), kPageButtonSize, true);
    m_pBtnLast = svgButton(this, QStringLiteral("faceID/last"), kPageButtonSize, true);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnFirst, m_pBtnPrev, m_pEditPage, m_pLabPage, m_pBtnNext,
                                                       m_pBtnLast})
        pages->addWidget(w);
    left->addLayout(pages);
    grid->addLayout(left, 0, 0);

    // Form half.
    auto *formScroll = new QScrollArea(this);
    formScroll->setObjectName(QStringLiteral("scrollArea_2"));
    formScroll->setWidgetResizable(true);
    auto *formContents = new QWidget;
    formContents->setObjectName(QStringLiteral("scrollAreaWidgetContents_2"));
    auto *centre = new QHBoxLayout(formContents);
    auto *column = new QWidget(formContents);
    column->setMinimumWidth(kFormMinWidth);
    centre->addStretch();
    centre->addWidget(column);
    centre->addStretch();
    auto *form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    m_labInformation = new QLabel(column);
    m_labInformation->setMinimumHeight(25);
    form->addWidget(m_labInformation);
    auto *groupRow = new QHBoxLayout;
    m_pLabGroup = new QLabel(column);
    m_pComGroup = new KvXPComboBox(column);
    m_pComGroup->setMinimumSize(kComboMinWidth, kFieldMinHeight);
    groupRow->addWidget(m_pLabGroup);
    groupRow->addWidget(m_pComGroup);
    groupRow->addStretch();
    form->addLayout(groupRow);
    auto *grid3 = new QGridLayout;
    grid3->setObjectName(QStringLiteral("gridLayout_3"));
    const int topLabels[] = {717, 941, 942, 943, 944, 945};
    for (int r = 0; r < 6; ++r) {
        auto *label = new QLabel(LoadStringFromID(topLabels[r]), column);
        label->setMinimumHeight(25);
        m_fieldLabels << label;
        grid3->addWidget(label, r, 0);
    }
    m_pLineName = editorLine(column, kLineMinHeight);
    m_pComboSexEditPage = new KvXPComboBox(column);
    m_pComboSexEditPage->setMinimumHeight(kFieldMinHeight);
    m_pLineAge = editorLine(column, kLineMinHeight);
    m_pLineCountry = editorLine(column, kLineMinHeight);
    m_pLineNation = editorLine(column, kLineMinHeight);
    m_pLineNative = editorLine(column, kLineMinHeight);
    const QList<QWidget *> topFields{m_pLineName,    m_pComboSexEditPage, m_pLineAge,
                                     m_pLineCountry, m_pLineNation,       m_pLineNative};
    for (int r = 0; r < topFields.size(); ++r)
        grid3->addWidget(topFields.at(r), r, 1);
    m_PicWidEditPage = new kvFaceConfigWidget(column);
    m_PicWidEditPage->setMinimumWidth(kFacePictureMinWidth);
    grid3->addWidget(m_PicWidEditPage, 0, 2, 6, 1);
    form->addLayout(grid3);
    auto *settings = new QHBoxLayout;
    settings->setSpacing(0);
    m_labAlarm = new QLabel(column);
    m_AlarmChannelbtn = svgButton(column, QStringLiteral("Equipmentmanagement/Setting"), kSmallButton, false);
    m_LabPrompts = new QLabel(column);
    m_PromptsBtn = svgButton(column, QStringLiteral("Equipmentmanagement/Setting"), kSmallButton, false);
    settings->addStretch();
    settings->addWidget(m_labAlarm);
    settings->addWidget(m_AlarmChannelbtn);
    settings->addStretch();
    settings->addWidget(m_LabPrompts);
    settings->addWidget(m_PromptsBtn);
    form->addLayout(settings);
    auto *grid4 = new QGridLayout;
    grid4->setObjectName(QStringLiteral("gridLayout_4"));
    grid4->setVerticalSpacing(5);
    const int lowLabels[] = {947, 948, 946, 833, 1234};
    m_pLineIDcode = editorLine(column, kLineMinHeight);
    m_pLineOccupation = editorLine(column, kLineMinHeight);
    m_pLinePhone = editorLine(column, kLineMinHeight);
    m_pLineEmail = editorLine(column, kLineMinHeight);
    m_pLineResidence = editorLine(column, kLineMinHeight);
    const QList<QLineEdit *> lowFields{m_pLineIDcode, m_pLineOccupation, m_pLinePhone, m_pLineEmail, m_pLineResidence};
    for (int r = 0; r < lowFields.size(); ++r) {
        auto *label = new QLabel(LoadStringFromID(lowLabels[r]), column);
        m_fieldLabels << label;
        grid4->addWidget(label, r, 0);
        grid4->addWidget(lowFields.at(r), r, 1);
    }
    auto *remarkLabel = new QLabel(LoadStringFromID(950), column);
    m_fieldLabels << remarkLabel;
    grid4->addWidget(remarkLabel, 5, 0, 1, 2);
    m_pTextRemark = new QTextEdit(column);
    m_pTextRemark->setMaximumHeight(kRemarkMaxHeight);
    grid4->addWidget(m_pTextRemark, 6, 0, 1, 2);
    m_pLabAddFace = new QLabel(column);
    grid4->addWidget(m_pLabAddFace, 7, 0, 1, 2);
    m_pAddPicEditPage = new kvPicSelwidget(column);
    m_pAddPicEditPage->setMinimumHeight(kStripHeight);
    grid4->addWidget(m_pAddPicEditPage, 8, 0, 1, 2);
    m_pLabSynctoDev = new QLabel(column);
    grid4->addWidget(m_pLabSynctoDev, 9, 0, 1, 2);
    m_pTableDev = new QTableView(column);
    m_pTableDev->setMinimumHeight(kTableMinHeight);
    grid4->addWidget(m_pTableDev, 10, 0, 1, 2);
    form->addLayout(grid4);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    m_pBtnSave = new QPushButton(column);
    saveRow->addWidget(m_pBtnSave);
    form->addLayout(saveRow);
    form->addStretch();
    formScroll->setWidget(formContents);
    grid->addWidget(formScroll, 0, 1);
}

void kvChangeGroupFace::init()
{
    m_pBtnFirst->setToolTip(LoadStringFromID(2714));
    m_pBtnPrev->setToolTip(LoadStringFromID(958));
    m_pBtnNext->setToolTip(LoadStringFromID(959));
    m_pBtnLast->setToolTip(LoadStringFromID(2715));
    m_labInformation->setText(LoadStringFromID(1543));
    m_pLabGroup->setText(LoadStringFromID(937) + QLatin1Char(' ') + LoadStringFromID(940));
    m_pLabAddFace->setText(LoadStringFromID(952));
    m_pLabSynctoDev->setText(LoadStringFromID(1544));
    m_pChkAll->setText(LoadStringFromID(227));
    const QList<QPair<QPushButton *, int>> texts{{m_pBtnAdd, 720},    {m_pBtnDelete, 54},   {m_pBtnRefresh, 1231},
                                                 {m_pBtnSave, 221},   {m_pBtnImport, 758},  {m_pBtnExport, 1156},
                                                 {m_pBtnDownTemp, 2275}};
    for (const auto &t : texts) {
        t.first->setText(LoadStringFromID(t.second));
        t.first->setObjectName(QStringLiteral("tablebtn"));
    }
    m_pChkAll->setChecked(false);
    m_pBtnAdd->hide();
    m_pComboSexEditPage->addItem(LoadStringFromID(926));
    m_pComboSexEditPage->addItem(LoadStringFromID(927));
    m_pAddPicEditPage->setBtn(true);
    m_pApplyModel = kvfaces::applyModel();
    m_pHeaderChk = kvfaces::setupApplyTable(m_pTableDev, m_pApplyModel, m_pDev ? m_pDev->m_name : QString());
    m_pLineAge->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kAgePattern)), m_pLineAge));
    m_nEditMode = 1;
    setVisibleAdd(false);
    const QMap<qint64, QJsonObject> groups = m_pDev ? m_pDev->m_faceGroups : QMap<qint64, QJsonObject>();
    int entry = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (kvfaces::isListedGroup(it.key(), it.value()))
            m_pComGroup->addItem(it.value().value(QStringLiteral("Name")).toString(), entry++);
    if (groups.isEmpty()) {
        kvfaces::notice(kvfaces::TextNoGroups);
        return;
    }
    m_pAddPicEditPage->setFixedHeight(kStripHeight);
    if (auto *formScroll = findChild<QScrollArea *>(QStringLiteral("scrollArea_2"))) {
        formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        formScroll->setStyleSheet(QStringLiteral(".QScrollArea{background-color:transparent;}"));
        formScroll->widget()->setStyleSheet(QStringLiteral(".QWidget{background-color:transparent;}"));
    }
    m_labAlarm->setText(LoadStringFromID(1425));
    m_LabPrompts->setText(LoadStringFromID(2233));
    if (m_pDev && m_pDev->isIPCDevice())
        for (QWidget *w : std::initializer_list<QWidget *>{m_labAlarm, m_AlarmChannelbtn, m_LabPrompts, m_PromptsBtn})
            w->hide();
    m_pEditPage->installEventFilter(this);
}

void kvChangeGroupFace::CreateConnect()
{
    if (m_pDev) {
        connect(m_pDev, &DeviceIteminfo::sendHttpObjSigChangeGroup, this, &kvChangeGroupFace::recHttpResp);
        connect(m_pDev, &DeviceIteminfo::sendPromptsPageRes, this, &kvChangeGroupFace::sendwidgetPromptsRes);
    }
    connect(m_AlarmChannelbtn, &QPushButton::clicked, this, &kvChangeGroupFace::ShowChannelList);
    connect(m_PromptsBtn, &QPushButton::clicked, this, &kvChangeGroupFace::VoicePrompts);
    for (QPushButton *b : std::initializer_list<QPushButton *>{m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QPushButton::clicked, this, &kvChangeGroupFace::OnPageBtnClick);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &kvChangeGroupFace::OnAddBtnClick);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &kvChangeGroupFace::OnDeleteBtnClick);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &kvChangeGroupFace::OnRefreshBtnClick);
    connect(m_pBtnImport, &QPushButton::clicked, this, &kvChangeGroupFace::OnImportBtnClick);
    connect(m_pBtnExport, &QPushButton::clicked, this, &kvChangeGroupFace::OnExportBtnClick);
    connect(m_pBtnDownTemp, &QPushButton::clicked, this, &kvChangeGroupFace::OnDownTempBtnClick);
    connect(m_picWidget, &KvSearchPicWidget::addPicFinish, this, [] { kvfaces::stopWait(); });
    connect(m_picWidget, &KvSearchPicWidget::selPicObj, this, &kvChangeGroupFace::chkPicObjSlot);
    connect(m_picWidget, &KvSearchPicWidget::showinfo, this, &kvChangeGroupFace::initDataByObj);
    connect(m_picWidget, &KvSearchPicWidget::ChangeFaceInfoSig, this, &kvChangeGroupFace::ChangeFaceInfoSlot);
    connect(m_picWidget, &KvSearchPicWidget::DeleteFaceInfoSig, this, &kvChangeGroupFace::DeleteFaceInfoSlot);
    connect(m_picWidget, &KvSearchPicWidget::MoveToFaceInfoSig, this, &kvChangeGroupFace::MoveToFaceInfoSlot);
    connect(m_picWidget, &KvSearchPicWidget::picSelReq, this, &kvChangeGroupFace::setSelAllChkBoxStatus);
    connect(m_pChkAll, &QCheckBox::clicked, m_picWidget, &KvSearchPicWidget::setAllPicChkStates);
    connect(m_PicWidEditPage, &kvFaceConfigWidget::getLocalPicture, this, &kvChangeGroupFace::getLocalPicSLOT);
    connect(m_PicWidEditPage, &kvFaceConfigWidget::getRemotePicture, this, &kvChangeGroupFace::getRemotePicSLOT);
    connect(this, &kvChangeGroupFace::headerViewStateChange, m_pApplyModel,
            &KvApplyToDeviceModel::headerViewStateToTable);
    connect(m_pHeaderChk, &QCheckBox::clicked, this, &kvChangeGroupFace::headerCheckBoxRsp);
    connect(m_pAddPicEditPage, &kvPicSelwidget::AddPicFinish, this, &kvChangeGroupFace::OnAddPinFinish);
    connect(m_pAddPicEditPage, &kvPicSelwidget::DelPicFinish, this, &kvChangeGroupFace::OnDelPicFinish);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvChangeGroupFace::OnBtnSaveClick);
    connect(m_pApplyModel, &KvApplyToDeviceModel::checkStateToHeaderView, this, &kvChangeGroupFace::tableItemChangedRsp);
    if (FaceOperateObj *face = kvfaces::faceOperate(m_pDev)) {
        connect(face, &FaceOperateObj::FaceConfigImage, this, &kvChangeGroupFace::FaceConfigAddFaceDialogSlot);
        // A failed request breaks a folder run; its pictures still pending
        // leave with the next import or save.
        connect(face, &FaceOperateObj::Req_Failed, this, [] { kvfaces::stopWait(); });
    }
    m_pApplyModel->init();
}

QPushButton *kvChangeGroupFace::button(const QString &name) const
{
    const QMap<QString, QPushButton *> buttons{
        {QStringLiteral("add"), m_pBtnAdd},         {QStringLiteral("delete"), m_pBtnDelete},
        {QStringLiteral("refresh"), m_pBtnRefresh}, {QStringLiteral("import"), m_pBtnImport},
        {QStringLiteral("export"), m_pBtnExport},   {QStringLiteral("template"), m_pBtnDownTemp},
        {QStringLiteral("save"), m_pBtnSave},       {QStringLiteral("first"), m_pBtnFirst},
        {QStringLiteral("prev"), m_pBtnPrev},       {QStringLiteral("next"), m_pBtnNext},
        {QStringLiteral("last"), m_pBtnLast}};
    return buttons.value(name);
}

QWidget *kvChangeGroupFace::alarmButton() const { return m_AlarmChannelbtn; }
QWidget *kvChangeGroupFace::promptsButton() const { return m_PromptsBtn; }

void kvChangeGroupFace::setVisibleAdd(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_pComGroup, m_pLabGroup, m_pLabAddFace, m_pAddPicEditPage})
        w->setVisible(visible);
}

bool kvChangeGroupFace::postPlain(const QString &path, const QJsonObject &body, int msgType)
{
    return m_pDev && m_pDev->m_httpObj
        && m_pDev->m_httpObj->postAPI(path, body, msgType, kvfaces::kRequestTimeoutSec, -1);
}

void kvChangeGroupFace::setGroupId(int groupId, QWidget *waitOver)
{
    m_nGroupId = groupId;
    // A search that cannot leave shows no indicator; a reload after a change
    // leaves the change's indicator to its time-out.
    if (!m_pDev || !m_pDev->m_httpObj)
        return;
    m_picWidget->DelAllPic();
    if (postPlain(QStringLiteral("/API/AI/AddedFaces/Search"), kvfaces::searchGroupRequest(groupId),
                  kvfaces::MsgSearchFaces))
        kvfaces::startWait(waitOver, kvfaces::kWaitSec);
}

void kvChangeGroupFace::analyzeSearchFaces(const QJsonObject &reply, int status)
{
    m_nTotalFaces = 0;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (status != kStatusOk || data.value(QStringLiteral("Result")).toInt() != 0)
        kvfaces::notice(kvfaces::TextSearchFailed);
    m_nTotalFaces = data.value(QStringLiteral("Count")).toInt();
    updatePageCountRsp(m_nTotalFaces);
    if (m_nTotalFaces >= 1) {
        getGrpAllFace();
    } else {
        m_pageFaces.clear();
        m_pageFaceIds.clear();
        AddPicSerach(m_pageFaces, m_pageFaceIds);
    }
}

void kvChangeGroupFace::updatePageCountRsp(int total)
{
    m_nPageCount = kvfaces::pageCount(total);
    m_pLabPage->setText(kvfaces::pageLabel(m_nPageCount));
    m_nCurPage = 0;
    m_pEditPage->setText(QStringLiteral("1"));
}

void kvChangeGroupFace::getGrpAllFace()
{
    if (postPlain(QStringLiteral("/API/AI/AddedFaces/GetByIndex"), kvfaces::pageIdsRequest(m_nCurPage, m_nTotalFaces),
                  kvfaces::MsgGetByIndex))
        kvfaces::startWait(this, kvfaces::kWaitSec);
}

void kvChangeGroupFace::analyzeGetByIndex(const QJsonObject &reply, int status)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (status != kStatusOk || data.value(QStringLiteral("Result")).toInt() != 0)
        kvfaces::notice(kvfaces::TextSearchFailed);
    m_pageFaceIds.clear();
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        m_pageFaceIds << qint64(v.toObject().value(QStringLiteral("Id")).toInt());
    if (!m_pageFaceIds.isEmpty())
        getFaceDetails();
    else
        kvfaces::stopWait();
}

void kvChangeGroupFace::getFaceDetails()
{
    if (postPlain(QStringLiteral("/API/AI/AddedFaces/GetById"), kvfaces::facesByIdRequest(m_pageFaceIds),
                  kvfaces::MsgGetById))
        kvfaces::startWait(this, kvfaces::kWaitSec);
}

void kvChangeGroupFace::analyzeGetById(const QJsonObject &reply, int status)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (status != kStatusOk || data.value(QStringLiteral("Result")).toInt() != 0)
        kvfaces::notice(kvfaces::TextSearchFailed);
    m_pageFaces.clear();
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        m_pageFaces << v.toObject();
    if (m_pageFaces.size() > kvfaces::kPageSize)
        AddPicSerach(m_pageFaces.mid(0, kvfaces::kPageSize), m_pageFaceIds.mid(0, kvfaces::kPageSize));
    else
        AddPicSerach(m_pageFaces, m_pageFaceIds);
}

void kvChangeGroupFace::AddPicSerach(const QList<QJsonObject> &faces, const QList<qint64> &ids)
{
    m_nSelCount = 0;
    m_selFaces.clear();
    m_pChkAll->setCheckState(Qt::Unchecked);
    m_picWidget->AddPicPersonSerach(faces, ids, true);
}

void kvChangeGroupFace::OnPageBtnClick()
{
    if (m_nPageCount <= 1)
        return;
    QObject *from = sender();
    if (from == m_pBtnFirst) {
        m_nCurPage = 0;
    } else if (from == m_pBtnLast) {
        m_nCurPage = m_nPageCount - 1;
    } else if (from == m_pBtnPrev) {
        if (m_nCurPage <= 0)
            return;
        --m_nCurPage;
    } else if (from == m_pBtnNext) {
        if (m_nCurPage >= m_nPageCount - 1)
            return;
        ++m_nCurPage;
    } else {
        return;
    }
    m_pEditPage->setText(QString::number(m_nCurPage + 1));
    getGrpAllFace();
}

bool kvChangeGroupFace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pEditPage && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int n = m_pEditPage->text().toInt() - 1;
            if (n >= 0 && n < m_nPageCount) {
                m_nCurPage = n;
                getGrpAllFace();
                return false;
            }
            kvfaces::notice(kvfaces::TextBadPage);
            return true;
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

void kvChangeGroupFace::chkPicObjSlot(int state, QJsonObject face)
{
    if (state != 0)
        m_selFaces << face;
    else
        m_selFaces.removeOne(face);
}

void kvChangeGroupFace::setSelAllChkBoxStatus(int state)
{
    m_nSelCount += state == 2 ? 1 : -1;
    const int shown = m_picWidget->faceTiles().size();
    m_pChkAll->setCheckState(m_nSelCount == 0 ? Qt::Unchecked
                                              : m_nSelCount == shown ? Qt::Checked : Qt::PartiallyChecked);
}

void kvChangeGroupFace::tableItemChangedRsp(int state) { kvfaces::showHeaderState(m_pHeaderChk, state); }

void kvChangeGroupFace::headerCheckBoxRsp() { emit headerViewStateChange(kvfaces::headerClickState(m_pHeaderChk)); }

void kvChangeGroupFace::initDataByObj(QJsonObject face)
{
    m_nEditMode = 1;
    m_labInformation->setText(LoadStringFromID(1543));
    setVisibleAdd(!face.isEmpty());
    m_curFace = face;
    const QString group = GetGroupName(m_pDev, face.value(QStringLiteral("GrpId")).toVariant().toLongLong());
    const int entry = m_pComGroup->findText(group);
    if (!group.isEmpty() && entry >= 0)
        m_pComGroup->setCurrentIndex(entry);
    showPerson(face, face.value(QStringLiteral("Sex")).toInt());
    m_voicePromptsTm = face.value(QStringLiteral("VoicePromptsTm")).toArray();
    m_voicePromptsChn = face.value(QStringLiteral("VoicePromptsChn")).toArray();
    m_voicePromptsSel = face.value(QStringLiteral("VoicePromptsSel")).toArray();
    m_chnAlarm = face.value(QStringLiteral("EnableChnAlarm")).toArray();
    m_PicWidEditPage->setPicName(QByteArray::fromBase64(face.value(QStringLiteral("Image1")).toString().toLatin1()));
    if (face.isEmpty()) {
        OngetExtraFinish(QJsonObject());
        return;
    }
    kvfaces::sendToDevice(m_pDev, QStringLiteral("/API/AI/ExtraFaces/Get"),
                          kvfaces::extraFacesRequest(face.value(QStringLiteral("Id")), true), kvfaces::MsgGroupEditor,
                          kvfaces::kRequestTimeoutSec, false);
    for (ApplyToDevice *row : m_pApplyModel->getChkLs())
        row->statusText.clear();
    m_pApplyModel->refreshStatus();
}

void kvChangeGroupFace::showPerson(const QJsonObject &face, int sexIndex)
{
    m_pLineName->setText(face.value(QStringLiteral("Name")).toString());
    m_pComboSexEditPage->setCurrentIndex(sexIndex);
    m_pLineAge->setText(QString::number(face.value(QStringLiteral("Age")).toInt()));
    m_pLineCountry->setText(face.value(QStringLiteral("Country")).toString());
    m_pLineNation->setText(face.value(QStringLiteral("Nation")).toString());
    m_pLineNative->setText(face.value(QStringLiteral("NativePlace")).toString());
    m_pLineIDcode->setText(face.value(QStringLiteral("IdCode")).toString());
    m_pLineOccupation->setText(face.value(QStringLiteral("Job")).toString());
    m_pLinePhone->setText(face.value(QStringLiteral("Phone")).toString());
    m_pLineEmail->setText(face.value(QStringLiteral("Email")).toString());
    m_pLineResidence->setText(face.value(QStringLiteral("Domicile")).toString());
    m_pTextRemark->setPlainText(face.value(QStringLiteral("Remark")).toString());
}

void kvChangeGroupFace::selPicObjSlot(QJsonObject face)
{
    showPerson(face, face.value(QStringLiteral("Sex")).toInt() == 1 ? 1 : 0);
}

void kvChangeGroupFace::recHttpResp(int msgType, QJsonObject reply, int status)
{
    if (msgType < kvfaces::MsgSearchFaces || msgType > kvfaces::MsgMoveFace)
        return;
    // The faces carry pictures and ID codes: the log gets their size only.
    qDebug().noquote() << "kvChangeGroupFace" << kvfaces::replySummary(msgType, reply);
    if (status == kStatusNotJson || reply.isEmpty()) {
        kvfaces::stopWait();
        kvfaces::notice(kvfaces::TextSearchFailed);
        return;
    }
    if (status == kStatusTimedOut) {
        kvfaces::stopWait();
        kvfaces::notice(kvfaces::TextTimedOut);
        return;
    }
    switch (msgType) {
    case kvfaces::MsgSearchFaces: analyzeSearchFaces(reply, status); break;
    case kvfaces::MsgGetByIndex: analyzeGetByIndex(reply, status); break;
    case kvfaces::MsgGetById: analyzeGetById(reply, status); break;
    case kvfaces::MsgRemoveFace: analyzeRemoveFace(reply); break;
    case kvfaces::MsgMoveFace: analyzeMoveToFace(reply); break;
    default: break;
    }
}
