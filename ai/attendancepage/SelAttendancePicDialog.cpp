#include "SelAttendancePicDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvClientSvgPushBtn.h"
#include "KvDateTimeEdit.h"
#include "KvFaceImageWidget.h"
#include "KvSearchPicWidget.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "SelChannelWidget.h"
#include "kvBaseLineEdit.h"
#include "kvPicSelwidget.h"
#include "kvAttendancePaging.h"
#include "kvWaitingDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kDialogIdsId = QStringLiteral("AttendanceDialog_GetAddedFacesId_VMS");
const QString kDialogFacesId = QStringLiteral("AttendanceDialog_GetAddedFacesById_VMS");
// The save text would tell the operator something gets stored; OK hands
// the picked faces back to the page, as the other pickers' OK does.
constexpr int kTextOk = 715;
constexpr int kTextFailedReply = 1201;
constexpr int kTextPageOutOfRange = 192;
constexpr int kStrangerGroupId = 4;
constexpr int kNoSendPolicy = 2;
constexpr int kItemHeight = 30;
constexpr int kChannelPopupHeight = 450;
constexpr int kMaxPage = 666666666;

void dialogNotice(int textId) { Msg()->setMsg(LoadStringFromID(textId), false, 0, false, 3000, true); }

KvClientSvgPushBtn *svgButton(QWidget *parent, const char *image)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QStringLiteral("svg")), QString(), 4, 2);
    return b;
}

void stopBusy()
{
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

} // namespace

SelAttendancePicDialog::SelAttendancePicDialog(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent), m_pDev(device)
{
    buildForm();
    Init();
    CreateConnect();
    InitGrpList();
}

void SelAttendancePicDialog::buildForm()
{
    resize(1130, 760);
    setMinimumSize(1024, 728);
    auto *root = new QVBoxLayout(this);
    auto *upper = new QHBoxLayout;
    m_pListGrp = new QListWidget(this);
    upper->addWidget(m_pListGrp);
    auto *column = new QVBoxLayout;
    m_pRightStack = new QStackedWidget(this);
    m_pRightStack->setMinimumHeight(40);
    auto *groupPage = new QWidget;
    auto *groupRow = new QHBoxLayout(groupPage);
    m_pLabName = new QLabel(groupPage);
    m_pLabName->setMinimumWidth(80);
    m_pEditName = new kvBaseLineEdit(groupPage);
    m_pEditName->setFixedHeight(35);
    m_pEditName->setMaximumWidth(200);
    groupRow->addWidget(m_pLabName);
    groupRow->addWidget(m_pEditName);
    groupRow->addStretch();
    auto *capturePage = new QWidget;
    auto *captureRow = new QHBoxLayout(capturePage);
    m_pLabStartTime = new QLabel(capturePage);
    m_pDateStart = new KvDateTimeEdit(capturePage);
    m_pLabEndTime = new QLabel(capturePage);
    m_pDateEnd = new KvDateTimeEdit(capturePage);
    m_pDateStart->setMinimumSize(180, 20);
    m_pDateEnd->setMinimumSize(180, 20);
    m_pBtnSearch = new QPushButton(capturePage);
    m_pBtnSearch->setMinimumHeight(28);
    m_pBtnPrevDay = svgButton(capturePage, "faceID/prev");
    m_pComDay = new QComboBox(capturePage);
    m_pComDay->setMinimumHeight(25);
    m_pBtnNextDay = svgButton(capturePage, "faceID/next");
    m_pBtnChannels = new QPushButton(capturePage);
    m_pBtnChannels->setMinimumSize(110, 28);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pLabStartTime, m_pDateStart, m_pLabEndTime, m_pDateEnd,
                                                      m_pBtnSearch, m_pBtnPrevDay, m_pComDay, m_pBtnNextDay,
                                                      m_pBtnChannels})
        captureRow->addWidget(w);
    captureRow->addStretch();
    m_pRightStack->addWidget(groupPage);
    m_pRightStack->addWidget(capturePage);
    column->addWidget(m_pRightStack);
    auto *tilesArea = new QScrollArea(this);
    tilesArea->setWidgetResizable(true);
    m_pSearchPic = new KvSearchPicWidget;
    tilesArea->setWidget(m_pSearchPic);
    column->addWidget(tilesArea, 1);
    auto *pageBar = new QFrame(this);
    pageBar->setObjectName(QStringLiteral("m_pPageBtnFrame"));
    pageBar->setFrameShape(QFrame::StyledPanel);
    pageBar->setMinimumHeight(35);
    auto *pageRow = new QHBoxLayout(pageBar);
    pageRow->setContentsMargins(15, 0, 10, 0);
    m_pChkAll = new QCheckBox(pageBar);
    m_pBtnFirst = svgButton(pageBar, "faceID/first");
    m_pBtnPrev = svgButton(pageBar, "faceID/prev");
    m_pBtnNext = svgButton(pageBar, "faceID/next");
    m_pBtnLast = svgButton(pageBar, "faceID/last");
    for (KvClientSvgPushBtn *b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
        b->setMaximumSize(16, 16);
    m_pEditPage = new kvBaseLineEdit(pageBar);
    m_pEditPage->setMinimumHeight(35);
    m_pEditPage->setMaximumWidth(70);
    m_pLabPage = new QLabel(pageBar);
    m_pLabPage->setMinimumHeight(25);
    pageRow->addWidget(m_pChkAll);
    pageRow->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnFirst, m_pBtnPrev, m_pEditPage, m_pLabPage, m_pBtnNext,
                                                      m_pBtnLast})
        pageRow->addWidget(w);
    column->addWidget(pageBar);
    upper->addLayout(column, 1);
    root->addLayout(upper, 2);

    auto *lower = new QVBoxLayout;
    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("m_pFrameBottom"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 10, 10, 10);
    m_pLabSelPic = new QLabel(header);
    m_pChkSelAll = new QCheckBox(header);
    m_pBtnCancel = new QPushButton(header);
    m_pBtnOK = new QPushButton(header);
    m_pBtnCancel->setMinimumSize(100, 28);
    m_pBtnOK->setMinimumSize(100, 28);
    headerRow->addWidget(m_pLabSelPic);
    headerRow->addWidget(m_pChkSelAll);
    headerRow->addStretch();
    headerRow->addWidget(m_pBtnCancel);
    headerRow->addWidget(m_pBtnOK);
    lower->addWidget(header);
    auto *stripArea = new QScrollArea(this);
    stripArea->setWidgetResizable(true);
    facePicWidget = new kvPicSelwidget;
    stripArea->setWidget(facePicWidget);
    lower->addWidget(stripArea, 1);
    root->addLayout(lower, 1);
    m_pSelChannel = new SelChannelWidget(this);
    m_pSelChannel->hide();
}

void SelAttendancePicDialog::Init()
{
    m_pLabName->setText(LoadStringFromID(475));
    m_pLabStartTime->setText(LoadStringFromID(264));
    m_pLabEndTime->setText(LoadStringFromID(77));
    const QDate today = QDate::currentDate();
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    m_pBtnSearch->setText(LoadStringFromID(475));
    m_pBtnSearch->setEnabled(false);
    m_pBtnChannels->setText(LoadStringFromID(845));
    // A blank between the count and its word, as the other face pickers write it.
    m_pComDay->addItem(QStringLiteral("1 ") + LoadStringFromID(909), 1);
    for (int d = 2; d <= 6; ++d)
        m_pComDay->addItem(QStringLiteral("%1 ").arg(d) + LoadStringFromID(910), d);
    m_pComDay->addItem(LoadStringFromID(911), 7);
    m_pComDay->addItem(LoadStringFromID(912), 30);
    m_pChkAll->setText(LoadStringFromID(227));
    m_pChkAll->hide();
    m_pBtnFirst->setToolTip(LoadStringFromID(2714));
    m_pBtnPrev->setToolTip(LoadStringFromID(958));
    m_pBtnNext->setToolTip(LoadStringFromID(959));
    m_pBtnLast->setToolTip(LoadStringFromID(2715));
    m_pEditPage->setValidator(new QIntValidator(1, kMaxPage, m_pEditPage));
    m_pLabPage->setText(QStringLiteral("/999999"));
    m_pLabSelPic->setText(LoadStringFromID(1244));
    m_pChkSelAll->setText(LoadStringFromID(227));
    m_pBtnCancel->setText(LoadStringFromID(54));
    m_pBtnOK->setText(LoadStringFromID(kTextOk));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    m_pRightStack->setCurrentIndex(1);
}

void SelAttendancePicDialog::CreateConnect()
{
    connect(m_pListGrp, &QListWidget::currentRowChanged, this, &SelAttendancePicDialog::OnSearchBtnClick);
    for (KvClientSvgPushBtn *b : {m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QPushButton::clicked, this, &SelAttendancePicDialog::OnPageBtnClick);
    connect(m_pEditName, &QLineEdit::textChanged, this, &SelAttendancePicDialog::OnNameEditTextChange);
    connect(m_pChkAll, &QCheckBox::clicked, m_pSearchPic, &KvSearchPicWidget::setAllPicChkStates);
    connect(m_pChkSelAll, &QCheckBox::clicked, facePicWidget, &kvPicSelwidget::selPic);
    connect(m_pBtnChannels, &QPushButton::clicked, this, [this] {
        const QPoint at = m_pBtnChannels->mapToGlobal(QPoint(0, m_pBtnChannels->height()));
        m_pSelChannel->setGeometry(at.x(), at.y(), m_pBtnChannels->width(), kChannelPopupHeight);
        m_pSelChannel->show();
    });
    connect(m_pSearchPic, &KvSearchPicWidget::addPicFinish, this, &stopBusy);
    connect(m_pSearchPic, &KvSearchPicWidget::selPicObj, this, &SelAttendancePicDialog::selPicObjSlot);
    connect(facePicWidget, &kvPicSelwidget::CurPicSel, this, &SelAttendancePicDialog::JudgeChkSelAllState);
    connect(m_pBtnOK, &QPushButton::clicked, this, [this] {
        if (checkedStripTiles() > 0)
            emit doneRequest(ResultType(1), nullptr);
    });
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] {
        if (checkedStripTiles() == 0)
            return;
        facePicWidget->delSelPic();
        m_pChkSelAll->setCheckState(Qt::Unchecked);
    });
    // Fault change: a device without a face object (not logged in yet, or
    // without face functions) has no sender for the replies: connecting it
    // would read through a null object.
    if (FaceOperateObj *own = deviceFaceOperate(m_pDev)) {
        connect(own, &FaceOperateObj::Req_Failed, this, &SelAttendancePicDialog::On_Req_Failed_Slot);
        connect(own, &FaceOperateObj::Attendance_Req, this, &SelAttendancePicDialog::Attendance_rspSlot);
    }
}

void SelAttendancePicDialog::InitGrpList()
{
    m_pListGrp->blockSignals(true);
    if (m_pDev) {
        for (auto it = m_pDev->m_faceGroups.cbegin(); it != m_pDev->m_faceGroups.cend(); ++it) {
            const QJsonObject &g = it.value();
            if (g.value(QStringLiteral("Policy")).toInt() == kNoSendPolicy ||
                g.value(QStringLiteral("Name")).toString() == QLatin1String("Stranger") || it.key() == kStrangerGroupId)
                continue;
            auto *item = new QListWidgetItem(g.value(QStringLiteral("Name")).toString(), m_pListGrp);
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            item->setSizeHint(QSize(0, kItemHeight));
            m_mapGrpItem.insert(item, it.key());
        }
    }
    m_pListGrp->blockSignals(false);
    m_pListGrp->setCurrentRow(0);
}

void SelAttendancePicDialog::getSelPic(QList<QJsonObject> &out) const { facePicWidget->getSelPic(out); }

bool SelAttendancePicDialog::send(const QJsonObject &request, const QString &path)
{
    FaceOperateObj::s_EngineType = 1;
    const bool sent = FaceOperateObj::sendRequest(m_pDev, request, path, kMsgType, kTimeoutSec);
    if (sent) {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->startWaitForDialg(this, kWaitSec);
    } else {
        // Also the page after the group's ids, under their wait: nothing
        // left, nothing will end it.
        stopBusy();
    }
    return sent;
}

void SelAttendancePicDialog::OnSearchBtnClick()
{
    const qint64 group = m_mapGrpItem.value(m_pListGrp->currentItem(), -1);
    if (m_pListGrp->currentItem() && group == -1)
        return;
    m_pRightStack->setCurrentIndex(0);
    OnSearchGrpFaces(group);
}

void SelAttendancePicDialog::OnSearchGrpFaces(qint64 groupId)
{
    const QJsonObject request{{"msgType", "AI_getAddedFacesId"},
                              {"data", QJsonObject{{"MsgId", kDialogIdsId}, {"GrpId", QJsonArray{double(groupId)}}}}};
    send(request, QStringLiteral("/API/AI/AddedFaces/GetId"));
}

int SelAttendancePicDialog::pageCount() const { return m_pLabPage->text().mid(1).toInt(); }

void SelAttendancePicDialog::getPicReq()
{
    const int p = m_pEditPage->text().toInt();
    const int end = qMin(kFacesPerPage * p, m_arrFaceIds.size());
    QJsonArray ids;
    for (int i = qMax(0, kFacesPerPage * (p - 1)); i < end; ++i)
        ids.append(double(m_arrFaceIds.at(i).toVariant().toLongLong()));
    const QJsonObject data{{"MsgId", kDialogFacesId}, {"FacesId", ids},  {"SimpleInfo", 0},
                           {"WithImage", 1},          {"WithFeature", 0}, {"NeedMD5", 0}};
    send(QJsonObject{{"msgType", "AI_getAddedFacesById"}, {"data", data}}, QStringLiteral("/API/AI/AddedFaces/GetById"));
}

void SelAttendancePicDialog::Attendance_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    if (id == kDialogIdsId)
        parseAttendanceDialogObj_GetAddedFacesId(data);
    else if (id == kDialogFacesId)
        parseAttendanceDialogObj_GetAddedFacesById(data);
}

void SelAttendancePicDialog::On_Req_Failed_Slot(int) { stopBusy(); }

void SelAttendancePicDialog::parseAttendanceDialogObj_GetAddedFacesId(const QJsonObject &data)
{
    m_arrFaceIds = data.value(QStringLiteral("FaceIds")).toArray();
    if (m_arrFaceIds.isEmpty()) {
        dialogNotice(kTextFailedReply);
        stopBusy();
        return;
    }
    const int n = m_arrFaceIds.size();
    m_pLabPage->setText(QStringLiteral("/%1").arg(kvattendancepage::pagesFor(n, kFacesPerPage)));
    m_pEditPage->setText(QStringLiteral("1"));
    getPicReq();
}

void SelAttendancePicDialog::parseAttendanceDialogObj_GetAddedFacesById(const QJsonObject &data)
{
    QList<QJsonObject> records;
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        records << v.toObject();
    m_pSearchPic->AddPicPersonSerach(records, m_listSelId, false);
    m_pChkAll->show();
    OnNameEditTextChange(m_pEditName->text());
}

void SelAttendancePicDialog::OnNameEditTextChange(const QString &text) { m_pSearchPic->compareName(text); }

void SelAttendancePicDialog::selPicObjSlot(int state, QJsonObject record)
{
    const qint64 id = record.value(QStringLiteral("Id")).toVariant().toLongLong();
    if (state != 0) {
        m_listSelPic.append(record);
        m_listSelId.append(id);
        facePicWidget->AddPicWidget(m_listSelPic, true);
    } else {
        m_listSelPic.removeOne(record);
        m_listSelId.removeAll(id);
        facePicWidget->delPicById(record);
    }
    JudgeChkAllState();
    JudgeChkSelAllState();
}

void SelAttendancePicDialog::JudgeChkAllState()
{
    const QSignalBlocker block(m_pChkAll);
    m_pChkAll->setCheckState(kvattendancepage::tickSummary(m_listSelId.size(), m_pSearchPic->faceTiles().size()));
}

int SelAttendancePicDialog::checkedStripTiles() const
{
    int n = 0;
    for (KvFaceImageWidget *tile : facePicWidget->tiles())
        n += tile->isSel() ? 1 : 0;
    return n;
}

void SelAttendancePicDialog::JudgeChkSelAllState()
{
    const QSignalBlocker block(m_pChkSelAll);
    m_pChkSelAll->setCheckState(kvattendancepage::tickSummary(checkedStripTiles(), m_listSelPic.size()));
}

void SelAttendancePicDialog::OnPageBtnClick()
{
    using kvattendancepage::PageStep;
    const PageStep step = kvattendancepage::stepOf(sender(), m_pBtnFirst, m_pBtnLast, m_pBtnPrev);
    const int page = kvattendancepage::steppedPage(step, m_pEditPage->text().toInt(), pageCount(), true);
    if (page == kvattendancepage::kNoPage)
        return;
    m_pEditPage->setText(QString::number(page));
    getPicReq();
}

void SelAttendancePicDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        event->ignore();
        return;
    }
    const int p = m_pEditPage->text().toInt();
    if (p <= 0 || p > pageCount()) {
        dialogNotice(kTextPageOutOfRange);
        event->accept();
        return;
    }
    getPicReq();
    event->ignore();
}

void SelAttendancePicDialog::hideEvent(QHideEvent *event)
{
    m_pSelChannel->hide();
    Widget_DialogBase::hideEvent(event);
}
