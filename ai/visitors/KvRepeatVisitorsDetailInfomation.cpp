#include "KvRepeatVisitorsDetailInfomation.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvFaceDevBtn.h"
#include "KvFacePicWidget.h"
#include "KvFileDialog.h"
#include "KvRepeatSelSnapedFacePicDialog.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsAddGroupDialog.h"
#include "KvRepeatVisitorsRules.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvPicSelwidget.h"
#include "kvTreeModel.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QJsonArray>
#include <QJsonValue>

namespace {

constexpr int kDlgFieldHeight = 35;
// Room beside a whole date and time for the frame and margins.
constexpr int kDlgFieldPadding = 28;
constexpr int kDlgNarrowPadding = 14;
constexpr int kDlgTextDetailTab = 483;
constexpr int kDlgTextEditTab = 919;
constexpr int kDlgTextSnapped = 933;
constexpr int kDlgTextMatched = 939;
constexpr int kDlgTextChannel = 751;
constexpr int kDlgTextStart = 264;
constexpr int kDlgTextEnd = 77;
constexpr int kDlgTextFaceId = 1243;
constexpr int kDlgTextScore = 1242;
constexpr int kDlgTextAlarm = 936;
constexpr int kDlgTextGroup = 940;
constexpr int kDlgTextName = 717;
constexpr int kDlgTextAge = 942;
constexpr int kDlgTextSex = 941;
constexpr int kDlgTextCountry = 943;
constexpr int kDlgTextNation = 944;
constexpr int kDlgTextNativePlace = 945;
constexpr int kDlgTextIdCode = 947;
constexpr int kDlgTextJob = 948;
constexpr int kDlgTextPhone = 946;
constexpr int kDlgTextEmail = 833;
constexpr int kDlgTextDomicile = 1234;
constexpr int kDlgTextRemark = 950;
constexpr int kDlgTextExtra = 952;
constexpr int kDlgTextAddToGroup = 3307;
constexpr int kDlgTextMale = 926;
constexpr int kDlgTextFemale = 927;
constexpr int kDlgTextChangeHead = 2112;
constexpr int kDlgTextSave = 221;
constexpr int kDlgTextPickTitle = 607;
constexpr int kDlgTextSnapTitle = 610;
constexpr int kDlgTextGroupTitle = 3307;
constexpr int kDlgTextPictureCount = 1170;
constexpr int kDlgTextModifyFailed = 929;
constexpr int kDlgTextModified = 1171;
constexpr int kDlgTextAdded = 1172;
constexpr int kDlgTextAddFailed = 1173;
constexpr int kDlgViewOnly = 1;
constexpr int kDlgEditable = 2;
constexpr int kDlgSaveModeAdd = 1;
constexpr char kDlgExtraFacesId[] = "RepeatDetail_GetExtraFaces_VMS";
constexpr char kDlgModifyId[] = "RepeatDetail_ModifyFaces_VMS";
constexpr char kDlgAddId[] = "RepeatDetail_AddFaces_VMS";

QString dlgText(int id) { return LoadStringFromID(id); }

QByteArray dlgDecoded(const QJsonValue &v) { return QByteArray::fromBase64(v.toString().toLatin1()); }

void dlgShowPicture(KvFacePicWidget *w, const QByteArray &bytes)
{
    w->m_picData = bytes;
    w->update();
}

QString dlgTimeText(const QJsonValue &seconds)
{
    return KvDateTime::display(kvvisitors::recordTime(seconds), KvDateTime::DisplayDateTimeFormat(0));
}

constexpr int kDlgLibraryFieldWidth = 120;

kvBaseLineEdit *dlgField(QWidget *parent, bool readOnly)
{
    auto *f = new kvBaseLineEdit(parent);
    f->setReadOnly(readOnly);
    f->setFixedHeight(kDlgFieldHeight);
    f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + kDlgFieldPadding);
    return f;
}

// A label and its field in a grid row, at the given column pair.
kvBaseLineEdit *dlgRow(QGridLayout *grid, int r, int c, int textId, bool readOnly = true)
{
    QWidget *parent = grid->parentWidget();
    auto *l = new QLabel(dlgText(textId), parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    kvBaseLineEdit *f = dlgField(parent, readOnly);
    grid->addWidget(l, r, c);
    grid->addWidget(f, r, c + 1);
    return f;
}

// One face column: its title, the face picture and beside it a grid of rows.
// The caller fills the grid and adds what follows under the top part.
QGridLayout *dlgFaceColumn(QWidget *column, int titleId, KvFacePicWidget **pic, QVBoxLayout **box)
{
    *box = new QVBoxLayout(column);
    (*box)->addWidget(new QLabel(dlgText(titleId), column));
    auto *top = new QHBoxLayout;
    *pic = new KvFacePicWidget(column);
    (*pic)->setMaximumSize(154, 150);
    (*pic)->setMinimumSize(120, 120);
    top->addWidget(*pic);
    auto *rows = new QWidget(column);
    auto *grid = new QGridLayout(rows);
    top->addWidget(rows, 1);
    (*box)->addLayout(top);
    return grid;
}

QStringList dlgChooseFiles(QWidget *)
{
    KvFileDialog dialog;
    for (const char *ext : {"jpg", "jpeg", "png"})
        dialog.m_strFilter += QStringLiteral("*.%1 ").arg(QLatin1String(ext));
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.showDialog();
    return dialog.m_fileList;
}

KvRepeatVisitorsDetailInfomation::Hooks dlgDefaultHooks()
{
    KvRepeatVisitorsDetailInfomation::Hooks h;
    h.chooseFiles = dlgChooseFiles;
    h.chooseSource = [](QWidget *parent) {
        auto *option = new AddOptionDialog;
        Dialog_Base frame(option, dlgText(kDlgTextPickTitle), parent);
        frame.activateWindow();
        frame.raise();
        return kvwidgets::runDialog(&frame) == ResultAccepted ? option->m_nType : -1;
    };
    h.pickSnapped = [](QWidget *parent, DeviceIteminfo *device, const QJsonObject &face, QList<QJsonObject> &out) {
        auto *picker = new KvRepeatSelSnapedFacePicDialog(device);
        picker->m_nSelMode = 1;
        picker->setPic(face);
        picker->hideChk(false);
        Dialog_Base frame(picker, dlgText(kDlgTextSnapTitle), parent);
        frame.activateWindow();
        if (QScreen *s = QGuiApplication::primaryScreen())
            frame.move(s->availableGeometry().center() - frame.rect().center());
        frame.raise();
        if (kvwidgets::runDialog(&frame) != ResultAccepted)
            return false;
        picker->getSelPic(out);
        return true;
    };
    h.pickGroup = [](QWidget *parent, DeviceIteminfo *device, qint64 &group) {
        auto *chooser = new KvRepeatVisitorsAddGroupDialog(device);
        Dialog_Base frame(chooser, dlgText(kDlgTextGroupTitle), parent);
        frame.activateWindow();
        if (kvwidgets::runDialog(&frame) != ResultAccepted || chooser->m_nResult != 1)
            return false;
        group = chooser->m_nGroupId;
        return true;
    };
    return h;
}

} // namespace

KvRepeatVisitorsDetailInfomation::Hooks &KvRepeatVisitorsDetailInfomation::hooks()
{
    static Hooks h = dlgDefaultHooks();
    return h;
}

void KvRepeatVisitorsDetailInfomation::resetHooks() { hooks() = dlgDefaultHooks(); }

KvRepeatVisitorsDetailInfomation::KvRepeatVisitorsDetailInfomation(QWidget *parent) : Widget_DialogBase(parent)
{
    buildForm();
    init();
    CreateConnect();
}

KvRepeatVisitorsDetailInfomation::~KvRepeatVisitorsDetailInfomation() = default;

void KvRepeatVisitorsDetailInfomation::buildForm()
{
    setObjectName("KvRepeatVisitorsDetailInfomation");
    setWindowTitle("Form");
    auto *main = new QGridLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(10);
    tabs->setContentsMargins(10, 0, 0, 0);
    m_DetailPage = new KvFaceDevBtn(this);
    m_EditPage = new KvFaceDevBtn(this);
    m_DetailPage->setMinimumWidth(50);
    m_EditPage->setMinimumWidth(50);
    tabs->addWidget(m_DetailPage);
    tabs->addWidget(m_EditPage);
    tabs->addStretch(1);
    main->addLayout(tabs, 0, 0);
    m_StackDetailAndEdit = new QStackedWidget(this);
    main->addWidget(m_StackDetailAndEdit, 1, 0);

    // Details page: matched (snapped beside library face) or stranger.
    auto *pageDetail = new QWidget;
    auto *detailBox = new QVBoxLayout(pageDetail);
    detailBox->setContentsMargins(0, 0, 0, 0);
    m_StackMatchedAndSnaped = new QStackedWidget(pageDetail);
    detailBox->addWidget(m_StackMatchedAndSnaped);
    m_StackDetailAndEdit->addWidget(pageDetail);

    auto *detail = new QWidget;
    auto *columns = new QHBoxLayout(detail);
    auto *snapped = new QWidget(detail);
    QVBoxLayout *snappedBox = nullptr;
    QGridLayout *sg = dlgFaceColumn(snapped, kDlgTextSnapped, &m_PicSnaped, &snappedBox);
    m_pLineChannel = dlgRow(sg, 0, 0, kDlgTextChannel);
    m_pLineStartTime = dlgRow(sg, 1, 0, kDlgTextStart);
    m_pLineEndTime = dlgRow(sg, 2, 0, kDlgTextEnd);
    m_pLineFaceId = dlgRow(sg, 3, 0, kDlgTextFaceId);
    m_pLineScore = dlgRow(sg, 4, 0, kDlgTextScore);
    m_pLineAlarm = dlgRow(sg, 5, 0, kDlgTextAlarm);
    m_PicSnapedBody = new KvFacePicWidget(snapped);
    m_PicSnapedBody->setMaximumHeight(300);
    snappedBox->addWidget(m_PicSnapedBody, 1);
    columns->addWidget(snapped, 1);

    auto *scroll = new QScrollArea(detail);
    scroll->setWidgetResizable(true);
    auto *matched = new QWidget;
    QVBoxLayout *matchedBox = nullptr;
    QGridLayout *mg = dlgFaceColumn(matched, kDlgTextMatched, &m_PicMatched, &matchedBox);
    m_pLineGroup = dlgRow(mg, 0, 0, kDlgTextGroup);
    m_pLineName = dlgRow(mg, 1, 0, kDlgTextName);
    m_pLineAge = dlgRow(mg, 2, 0, kDlgTextAge);
    m_pLineSex = dlgRow(mg, 3, 0, kDlgTextSex);
    m_pLineCountry = dlgRow(mg, 4, 0, kDlgTextCountry);
    m_pLineNationality = dlgRow(mg, 5, 0, kDlgTextNation);
    auto *moreRows = new QWidget(matched);
    auto *more = new QGridLayout(moreRows);
    m_pLineNativePlace = dlgRow(more, 0, 0, kDlgTextNativePlace);
    m_pLineIdCode = dlgRow(more, 1, 0, kDlgTextIdCode);
    m_pLineOccupation = dlgRow(more, 2, 0, kDlgTextJob);
    m_pLinePhoneNum = dlgRow(more, 3, 0, kDlgTextPhone);
    m_pLineEmail = dlgRow(more, 4, 0, kDlgTextEmail);
    m_pLineResidence = dlgRow(more, 5, 0, kDlgTextDomicile);
    m_pLineRemark = dlgRow(more, 6, 0, kDlgTextRemark);
    matchedBox->addWidget(moreRows);
    matchedBox->addWidget(new QLabel(dlgText(kDlgTextExtra), matched));
    m_AddPic = new kvPicSelwidget(matched);
    m_AddPic->setFixedHeight(200);
    matchedBox->addWidget(m_AddPic);
    // Free text beside the library picture: narrower fields than the time
    // fields, so that the column fits its half of the dialog.
    for (kvBaseLineEdit *f : {m_pLineGroup, m_pLineName, m_pLineAge, m_pLineSex, m_pLineCountry, m_pLineNationality,
                              m_pLineNativePlace, m_pLineIdCode, m_pLineOccupation, m_pLinePhoneNum, m_pLineEmail,
                              m_pLineResidence, m_pLineRemark})
        f->setMinimumWidth(kDlgLibraryFieldWidth);
    scroll->setWidget(matched);
    columns->addWidget(scroll, 1);
    m_StackMatchedAndSnaped->addWidget(detail);

    auto *stranger = new QWidget;
    auto *strangerBox = new QVBoxLayout(stranger);
    auto *strangerInfo = new QWidget(stranger);
    strangerInfo->setMinimumWidth(400);
    auto *si = new QVBoxLayout(strangerInfo);
    si->addWidget(new QLabel(dlgText(kDlgTextSnapped), strangerInfo));
    auto *strangerTop = new QHBoxLayout;
    m_PicSnapedStrangerPage = new KvFacePicWidget(strangerInfo);
    m_PicSnapedStrangerPage->setFixedSize(154, 150);
    strangerTop->addWidget(m_PicSnapedStrangerPage);
    auto *strangerRows = new QWidget(strangerInfo);
    auto *sr = new QGridLayout(strangerRows);
    // The narrow stranger view keeps every margin it can for the times.
    sr->setContentsMargins(0, 0, 0, 0);
    sr->setHorizontalSpacing(4);
    strangerTop->setSpacing(4);
    strangerBox->setContentsMargins(0, 0, 0, 0);
    si->setContentsMargins(6, 6, 6, 6);
    m_pLineChannelSnaped = dlgRow(sr, 0, 0, kDlgTextChannel);
    m_pLineStartTimeSnaped = dlgRow(sr, 1, 0, kDlgTextStart);
    m_pLineScoreSnaped = dlgRow(sr, 2, 0, kDlgTextScore);
    m_pLineEndTimeSnaped = dlgRow(sr, 3, 0, kDlgTextEnd);
    for (kvBaseLineEdit *f : {m_pLineChannelSnaped, m_pLineStartTimeSnaped, m_pLineScoreSnaped, m_pLineEndTimeSnaped})
        f->setMinimumWidth(f->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) +
                           kDlgNarrowPadding);
    strangerTop->addWidget(strangerRows, 1);
    si->addLayout(strangerTop);
    m_PicSnapedBodyStrangerPage = new KvFacePicWidget(strangerInfo);
    m_PicSnapedBodyStrangerPage->setMaximumHeight(300);
    si->addWidget(m_PicSnapedBodyStrangerPage, 1);
    m_pBtnModifyStrangerPage = new QPushButton(dlgText(kDlgTextAddToGroup), strangerInfo);
    m_pBtnModifyStrangerPage->setMinimumSize(100, 35);
    si->addWidget(m_pBtnModifyStrangerPage, 0, Qt::AlignRight);
    strangerBox->addWidget(strangerInfo);
    m_StackMatchedAndSnaped->addWidget(stranger);

    // Edit page; it scrolls where the dialog is smaller than its rows.
    auto *editScroll = new QScrollArea;
    editScroll->setWidgetResizable(true);
    editScroll->setFrameShape(QFrame::NoFrame);
    auto *edit = new QWidget;
    editScroll->setWidget(edit);
    auto *editBox = new QVBoxLayout(edit);
    auto *editForm = new QWidget(edit);
    auto *eg = new QGridLayout(editForm);
    m_pLineNameEditPage = dlgRow(eg, 0, 0, kDlgTextName, false);
    auto *sexLabel = new QLabel(dlgText(kDlgTextSex), editForm);
    m_pComboSexEditPage = new KvXPComboBox(editForm);
    m_pComboSexEditPage->setFixedHeight(kDlgFieldHeight);
    eg->addWidget(sexLabel, 0, 2);
    eg->addWidget(m_pComboSexEditPage, 0, 3);
    m_pLineAgeEditPage = dlgRow(eg, 1, 0, kDlgTextAge, false);
    m_pLineCountryEditPage = dlgRow(eg, 1, 2, kDlgTextCountry, false);
    m_pLineNationalityEditPage = dlgRow(eg, 2, 0, kDlgTextNation, false);
    m_pLineNativePlaceEditPage = dlgRow(eg, 2, 2, kDlgTextNativePlace, false);
    m_pLineIdCodeEditPage = dlgRow(eg, 3, 0, kDlgTextIdCode, false);
    m_pLineOccupationEditPage = dlgRow(eg, 4, 0, kDlgTextJob, false);
    m_pLinePhoneNumEditPage = dlgRow(eg, 5, 0, kDlgTextPhone, false);
    m_pLineEmailEditPage = dlgRow(eg, 5, 2, kDlgTextEmail, false);
    m_pLineResidenceEditPage = dlgRow(eg, 6, 0, kDlgTextDomicile, false);
    m_pLineRemarkEditPage = dlgRow(eg, 7, 0, kDlgTextRemark, false);
    auto *head = new QVBoxLayout;
    m_PicWidEditPage = new KvFacePicWidget(editForm);
    m_PicWidEditPage->setFixedSize(150, 154);
    m_pBtnChangeHead = new QPushButton(dlgText(kDlgTextChangeHead), editForm);
    m_pBtnChangeHead->setMinimumSize(100, 25);
    head->addWidget(m_PicWidEditPage);
    head->addWidget(m_pBtnChangeHead);
    eg->addLayout(head, 0, 5, 6, 1);
    editBox->addWidget(editForm);
    editBox->addWidget(new QLabel(dlgText(kDlgTextExtra), edit));
    m_pAddPicEditPage = new kvPicSelwidget(edit);
    m_pAddPicEditPage->setFixedHeight(200);
    editBox->addWidget(m_pAddPicEditPage);
    m_pBtnSaveEditPage = new QPushButton(dlgText(kDlgTextSave), edit);
    m_pBtnSaveEditPage->setMinimumSize(100, 25);
    editBox->addWidget(m_pBtnSaveEditPage, 0, Qt::AlignRight);
    m_StackDetailAndEdit->addWidget(editScroll);
}

void KvRepeatVisitorsDetailInfomation::init()
{
    setFixedSize(kWidth, kHeight);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    m_pComboSexEditPage->addItem(dlgText(kDlgTextMale), 0);
    m_pComboSexEditPage->addItem(dlgText(kDlgTextFemale), 1);
    m_DetailPage->setName(dlgText(kDlgTextDetailTab));
    m_EditPage->setName(dlgText(kDlgTextEditTab));
    m_DetailPage->setObjectName("DetailPage");
    m_EditPage->setObjectName("EditPage");
    m_DetailPage->hideClose();
    m_EditPage->hideClose();
    m_pLineAgeEditPage->setValidator(new QRegExpValidator(
        QRegExp("^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$"), m_pLineAgeEditPage));
    m_StackDetailAndEdit->setCurrentIndex(0);
    m_DetailPage->setSelectedEx(true, false);
    m_EditPage->setSelectedEx(false, false);
    m_StackMatchedAndSnaped->setCurrentIndex(0);
}

void KvRepeatVisitorsDetailInfomation::CreateConnect()
{
    connect(m_DetailPage, &KvFaceDevBtn::btnClicked, this, &KvRepeatVisitorsDetailInfomation::OnDetailPageClick);
    connect(m_EditPage, &KvFaceDevBtn::btnClicked, this, &KvRepeatVisitorsDetailInfomation::OnEditPageClick);
    connect(m_pBtnModifyStrangerPage, &QPushButton::clicked, this,
            &KvRepeatVisitorsDetailInfomation::OnBtnModifyStrangerClick);
    connect(m_pBtnChangeHead, &QPushButton::clicked, this, &KvRepeatVisitorsDetailInfomation::OnBtnChangeHeadClick);
    connect(m_pBtnSaveEditPage, &QPushButton::clicked, this, &KvRepeatVisitorsDetailInfomation::OnBtnSaveClick);
    connect(m_pAddPicEditPage, &kvPicSelwidget::AddPicFinish, this, &KvRepeatVisitorsDetailInfomation::OnAddPinFinish);
    connect(m_pAddPicEditPage, &kvPicSelwidget::DelPicFinish, this, &KvRepeatVisitorsDetailInfomation::OnDelPicFinish);
}

bool KvRepeatVisitorsDetailInfomation::send(const QJsonObject &request, const QString &path)
{
    return m_pDevice && KvRepeatVisitors::env().send(m_pDevice, request, path, false);
}

void KvRepeatVisitorsDetailInfomation::updateInfo(KvRepeatVisitorsObj *visitor, DeviceIteminfo *device, bool matched)
{
    if (!visitor || !device)
        return;
    setFixedSize(kWidth, kHeight);
    if (m_pDevice)
        if (auto *old = qobject_cast<FaceOperateObj *>(m_pDevice->m_faceOperate)) {
            disconnect(old, &FaceOperateObj::Req_Failed, this, &KvRepeatVisitorsDetailInfomation::On_Req_Failed_Slot);
            disconnect(old, &FaceOperateObj::RepeatVisitor_rsp, this,
                       &KvRepeatVisitorsDetailInfomation::RepeatVisitor_rspSlot);
        }
    m_pDevice = device;
    m_pVisitor = visitor;
    if (auto *own = qobject_cast<FaceOperateObj *>(device->m_faceOperate)) {
        connect(own, &FaceOperateObj::Req_Failed, this, &KvRepeatVisitorsDetailInfomation::On_Req_Failed_Slot,
                Qt::UniqueConnection);
        connect(own, &FaceOperateObj::RepeatVisitor_rsp, this, &KvRepeatVisitorsDetailInfomation::RepeatVisitor_rspSlot,
                Qt::UniqueConnection);
    }
    m_jsonSnaped = visitor->snapInfo;
    m_jsonMatched = visitor->matchedFaceInfo;
    m_StackMatchedAndSnaped->setCurrentIndex(matched ? 0 : 1);
    if (matched) {
        m_EditPage->show();
        setSnapedFaceInfo(m_jsonSnaped);
        setMatchedFaceInfo(m_jsonMatched);
        getExtraFaces(visitor);
        return;
    }
    m_EditPage->hide();
    setFixedSize(kStrangerWidth, kHeight);
    setSnapedFaceInfo(m_jsonSnaped);
}

kvChannelData *KvRepeatVisitorsDetailInfomation::GetChByObj(const QJsonObject &record) const
{
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (!tree || !m_pDevice)
        return nullptr;
    QList<kvChannelData *> found;
    tree->getChsForDev(m_pDevice->deviceId(), found, record.value("Chn").toInt(), 2);
    return found.value(0, nullptr);
}

void KvRepeatVisitorsDetailInfomation::setSnapedFaceInfo(const QJsonObject &snaped)
{
    QString channel;
    if (kvChannelData *ch = GetChByObj(snaped))
        channel = ch->itemName() + QStringLiteral("(%1)").arg(Model_ServiceLocator::getChName(ch));
    m_pLineChannel->setText(channel);
    m_pLineChannelSnaped->setText(channel);
    const QString start = dlgTimeText(snaped.value("StartTime"));
    const QString end = dlgTimeText(snaped.value("EndTime"));
    m_pLineStartTime->setText(start);
    m_pLineStartTimeSnaped->setText(start);
    m_pLineEndTime->setText(end);
    m_pLineEndTimeSnaped->setText(end);
    const QString score = QString::number(snaped.value("Score").toInt());
    m_pLineScore->setText(score);
    m_pLineScoreSnaped->setText(score);
    if (m_pVisitor) {
        m_pLineFaceId->setText(QString::number(m_pVisitor->snapId));
        m_pLineAlarm->setText(m_pVisitor->listType == 0 ? QStringLiteral("Allow") : QStringLiteral("Deny"));
    }
    const QByteArray face = dlgDecoded(snaped.value("FaceImage"));
    const QByteArray body = dlgDecoded(snaped.value("Background"));
    dlgShowPicture(m_PicSnaped, face);
    dlgShowPicture(m_PicSnapedStrangerPage, face);
    dlgShowPicture(m_PicSnapedBody, body);
    dlgShowPicture(m_PicSnapedBodyStrangerPage, body);
}

void KvRepeatVisitorsDetailInfomation::setMatchedFaceInfo(const QJsonObject &matched)
{
    const qint64 group = matched.value("GrpId").toVariant().toLongLong();
    m_pLineGroup->setText(m_pDevice && m_pDevice->m_faceGroups.contains(group)
                              ? m_pDevice->m_faceGroups.value(group).value("Name").toString()
                              : QString());
    const QList<QPair<kvBaseLineEdit *, kvBaseLineEdit *>> pairs{
        {m_pLineName, m_pLineNameEditPage},           {m_pLineCountry, m_pLineCountryEditPage},
        {m_pLineNationality, m_pLineNationalityEditPage}, {m_pLineNativePlace, m_pLineNativePlaceEditPage},
        {m_pLineIdCode, m_pLineIdCodeEditPage},       {m_pLineOccupation, m_pLineOccupationEditPage},
        {m_pLinePhoneNum, m_pLinePhoneNumEditPage},   {m_pLineEmail, m_pLineEmailEditPage},
        {m_pLineResidence, m_pLineResidenceEditPage}, {m_pLineRemark, m_pLineRemarkEditPage}};
    const QStringList keys{"Name", "Country", "Nation", "NativePlace", "IdCode",
                           "Job",  "Phone",   "Email",  "Domicile",    "Remark"};
    for (int i = 0; i < pairs.size(); ++i) {
        pairs.at(i).first->setText(matched.value(keys.at(i)).toString());
        pairs.at(i).second->setText(matched.value(keys.at(i)).toString());
    }
    const QString age = QString::number(matched.value("Age").toInt());
    m_pLineAge->setText(age);
    m_pLineAgeEditPage->setText(age);
    const int sex = matched.value("Sex").toInt(-1);
    if (sex == 0 || sex == 1) {
        m_pLineSex->setText(dlgText(sex == 0 ? kDlgTextMale : kDlgTextFemale));
        m_pComboSexEditPage->setCurrentIndex(sex);
    }
    const QByteArray picture = dlgDecoded(matched.value("Image1"));
    dlgShowPicture(m_PicMatched, picture);
    dlgShowPicture(m_PicWidEditPage, picture);
}

void KvRepeatVisitorsDetailInfomation::getExtraFaces(KvRepeatVisitorsObj *visitor)
{
    if (!visitor)
        return;
    send(QJsonObject{{"msgType", "AI_getExtraFaces"},
                     {"data", QJsonObject{{"MsgId", kDlgExtraFacesId},
                                          {"FaceId", visitor->matchedFaceId},
                                          {"WithImage", 1},
                                          {"WithFeature", 0}}}},
         "/API/AI/ExtraFaces/Get");
}

void KvRepeatVisitorsDetailInfomation::refillStrips()
{
    m_AddPic->RepeatAddPicWidget(m_listExtraFaces, kDlgViewOnly, m_pDevice, nullptr);
    m_pAddPicEditPage->RepeatAddPicWidget(m_listExtraFaces, kDlgEditable, m_pDevice, m_pVisitor);
}

void KvRepeatVisitorsDetailInfomation::parseRepeatDetailObj_GetExtraFaces(const QJsonObject &data)
{
    // Only what the array holds: a larger "Count" adds no empty pictures.
    m_listExtraFaces = kvvisitors::countedObjects(data, "ExtFaceInfo");
    refillStrips();
}

void KvRepeatVisitorsDetailInfomation::OnAddPinFinish()
{
    m_listExtraFaces << m_pAddPicEditPage->m_addedFaces;
    refillStrips();
    m_pAddPicEditPage->m_addedFaces.clear();
    getExtraFaces(m_pVisitor);
}

void KvRepeatVisitorsDetailInfomation::OnDelPicFinish()
{
    const int at = m_listExtraFaces.indexOf(m_pAddPicEditPage->m_delFace);
    if (at >= 0)
        m_listExtraFaces.removeAt(at);
    refillStrips();
    KvRepeatVisitors::env().stopWait();
}

void KvRepeatVisitorsDetailInfomation::RepeatVisitor_rspSlot(QJsonObject reply)
{
    const QJsonObject data = reply.value("data").toObject();
    const QString id = data.value("MsgId").toString();
    if (id == QLatin1String(kDlgExtraFacesId))
        parseRepeatDetailObj_GetExtraFaces(data);
    else if (id == QLatin1String(kDlgModifyId))
        parseRepeatDetailObj_ModifyFaces(data);
    else if (id == QLatin1String(kDlgAddId))
        parseRepeatDetailObj_AddFaces(data);
}

void KvRepeatVisitorsDetailInfomation::On_Req_Failed_Slot(int msgType)
{
    Q_UNUSED(msgType);
    KvRepeatVisitors::env().stopWait();
}

void KvRepeatVisitorsDetailInfomation::closeDialogSlot()
{
    emit doneRequest(ResultAccepted, nullptr);
    KvRepeatVisitors::env().stopWait();
}

void KvRepeatVisitorsDetailInfomation::OnDetailPageClick()
{
    m_StackDetailAndEdit->setCurrentIndex(0);
    m_DetailPage->setSelectedEx(true, false);
    m_EditPage->setSelectedEx(false, false);
}

void KvRepeatVisitorsDetailInfomation::OnEditPageClick()
{
    m_StackDetailAndEdit->setCurrentIndex(1);
    m_EditPage->setSelectedEx(true, false);
    m_DetailPage->setSelectedEx(false, false);
}

// ---- editing and saving ----

void KvRepeatVisitorsDetailInfomation::OnBtnChangeHeadClick()
{
    const int source = hooks().chooseSource(this);
    QList<QJsonObject> chosen;
    if (source == 1) {
        if (!selPicByDevCapture(chosen))
            return;
    } else if (source == 0) {
        selPicByLocal(chosen);
    } else {
        return;
    }
    if (chosen.size() != 1)
        return;
    m_jsonMatched.insert("Image1", chosen.first().value("Image1"));
    if (m_pVisitor)
        m_pVisitor->matchedFaceInfo = m_jsonMatched;
    dlgShowPicture(m_PicWidEditPage, dlgDecoded(m_jsonMatched.value("Image1")));
}

void KvRepeatVisitorsDetailInfomation::selPicByLocal(QList<QJsonObject> &out)
{
    const QStringList files = hooks().chooseFiles(this);
    if (files.size() != 1) {
        KvRepeatVisitors::env().message(kDlgTextPictureCount, false);
        return;
    }
    Model_ServiceLocator::s_bcurPath = QFileInfo(files.first()).absolutePath();
    QFile file(files.first());
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    out << QJsonObject{{"Image1", QString::fromLatin1(bytes.toBase64())}};
}

bool KvRepeatVisitorsDetailInfomation::selPicByDevCapture(QList<QJsonObject> &out)
{
    FaceOperateObj::s_EngineType = 1;
    QList<QJsonObject> faces;
    const bool picked = hooks().pickSnapped(this, m_pDevice, m_jsonMatched, faces);
    FaceOperateObj::s_EngineType = 0;
    if (!picked)
        return true;
    if (faces.size() != 1) {
        KvRepeatVisitors::env().message(kDlgTextPictureCount, false);
        return false;
    }
    const QJsonObject face = faces.first();
    const bool libraryPicture = face.contains("bFaceImage") && !face.value("bFaceImage").toBool();
    out << QJsonObject{{"Image1", face.value(libraryPicture ? "Image1" : "FaceImage")}};
    return true;
}

QJsonObject KvRepeatVisitorsDetailInfomation::faceObject(bool add) const
{
    QJsonObject face{{"Name", m_pLineNameEditPage->text()},
                     {"Age", m_pLineAgeEditPage->text().toInt()},
                     {"Sex", m_pComboSexEditPage->currentIndex()},
                     {"Country", m_pLineCountryEditPage->text()},
                     {"Nation", m_pLineNationalityEditPage->text()},
                     {"NativePlace", m_pLineNativePlaceEditPage->text()},
                     {"IdCode", m_pLineIdCodeEditPage->text()},
                     {"Job", m_pLineOccupationEditPage->text()},
                     {"Phone", m_pLinePhoneNumEditPage->text()},
                     {"Email", m_pLineEmailEditPage->text()},
                     {"Domicile", m_pLineResidenceEditPage->text()},
                     {"Remark", m_pLineRemarkEditPage->text()}};
    auto copied = [this](const char *key) {
        const QJsonValue v = m_jsonMatched.value(key);
        return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
    };
    if (add) {
        face.insert("GrpId", m_nAddGroupId);
        face.insert("Image1", m_jsonSnaped.value("FaceImage"));
        return face;
    }
    face.insert("GrpId", copied("GrpId"));
    face.insert("Chn", copied("Chn"));
    face.insert("Id", copied("Id"));
    face.insert("Image1", copied("Image1"));
    if (m_jsonMatched.contains("Feature")) {
        face.insert("Feature", copied("Feature"));
        face.insert("FtVersion", copied("FtVersion"));
    }
    return face;
}

void KvRepeatVisitorsDetailInfomation::OnBtnSaveClick()
{
    if (m_nSaveMode == kDlgSaveModeAdd) {
        OnAddFaceReq();
        return;
    }
    const QJsonObject face = faceObject(false);
    const QJsonObject request{{"msgType", "AI_modifyFaces"},
                              {"data", QJsonObject{{"MsgId", kDlgModifyId}, {"FaceInfo", QJsonArray{face}}}}};
    m_jsonMatched = face;
    if (!m_pDevice || !m_pDevice->m_faceOperate)
        return;
    if (send(request, "/API/AI/Faces/Modify"))
        KvRepeatVisitors::env().startWait(this, kSaveWaitSec);
}

void KvRepeatVisitorsDetailInfomation::OnAddFaceReq()
{
    const QJsonObject face = faceObject(true);
    const QJsonObject request{{"msgType", "AI_addFaces"},
                              {"data", QJsonObject{{"MsgId", kDlgAddId}, {"FaceInfo", QJsonArray{face}}}}};
    m_jsonMatched = face;
    if (send(request, "/API/AI/Faces/Add"))
        KvRepeatVisitors::env().startWait(this, kSaveWaitSec);
}

void KvRepeatVisitorsDetailInfomation::parseRepeatDetailObj_ModifyFaces(const QJsonObject &data)
{
    const int result = data.value("Result").toArray().at(0).toInt(-1);
    if (result != 0) {
        KvRepeatVisitors::env().message(kDlgTextModifyFailed, false);
    } else {
        KvRepeatVisitors::env().message(kDlgTextModified, true);
        if (m_pVisitor)
            m_pVisitor->matchedFaceInfo = m_jsonMatched;
        setSnapedFaceInfo(m_jsonSnaped);
        setMatchedFaceInfo(m_jsonMatched);
    }
    KvRepeatVisitors::env().stopWait();
}

void KvRepeatVisitorsDetailInfomation::OnBtnModifyStrangerClick()
{
    qint64 group = -1;
    if (hooks().pickGroup(this, m_pDevice, group))
        m_nAddGroupId = group;
    if (m_nAddGroupId == -1)
        return;
    dlgShowPicture(m_PicWidEditPage, dlgDecoded(m_jsonSnaped.value("FaceImage")));
    setFixedSize(kAddWidth, kAddHeight);
    m_StackDetailAndEdit->setCurrentIndex(1);
    m_EditPage->setSelectedEx(true, false);
    m_DetailPage->setSelectedEx(false, false);
    m_pBtnChangeHead->setEnabled(false);
    m_pAddPicEditPage->setBtn(true);
    m_DetailPage->hide();
    m_EditPage->hide();
    m_nSaveMode = kDlgSaveModeAdd;
}

void KvRepeatVisitorsDetailInfomation::parseRepeatDetailObj_AddFaces(const QJsonObject &data)
{
    const int result = data.value("Result").toArray().at(0).toInt(-1);
    if (result != 0) {
        KvRepeatVisitors::env().message(kDlgTextAddFailed, false);
        KvRepeatVisitors::env().stopWait();
        return;
    }
    KvRepeatVisitors::env().message(kDlgTextAdded, true);
    m_nSaveMode = -1;
    setSnapedFaceInfo(m_jsonSnaped);
    setMatchedFaceInfo(m_jsonMatched);
    // Face ids are 64-bit on the device; a 32-bit read would cut large ids.
    const qint64 newId = data.value("Id").toArray().at(0).toVariant().toLongLong();
    m_jsonMatched.insert("Id", newId);
    if (m_pVisitor) {
        m_pVisitor->matchedFaceId = newId;
        m_pVisitor->isStranger = false;
        m_pVisitor->matchedFaceInfo = m_jsonMatched;
        m_pVisitor->snapInfo = m_jsonSnaped;
        emit SaveFinshed(m_pVisitor);
    }
    KvRepeatVisitors::env().stopWait();
}
