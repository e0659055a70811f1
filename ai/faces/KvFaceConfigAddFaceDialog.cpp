#include "KvFaceConfigAddFaceDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvApplyToDeviceModel.h"
#include "KvFacePicWidget.h"
#include "KvFileDialog.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "Widget_Menu_OpenPicture.h"
#include "kvBaseLineEdit.h"
#include "kvFaceDeviceTable.h"
#include "kvFaceRules.h"
#include "kvFaceSideDialogs.h"
#include "kvFacesEnv.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kAddWidth = 762;
constexpr int kAddHeight = 777;
constexpr int kAddFieldHeight = 35;
constexpr int kAddButtonWidth = 100;
constexpr int kAddButtonHeight = 25;
constexpr int kAddComboWidth = 150;
constexpr int kAddStripMin = 200;
constexpr int kAddStripMax = 215;
constexpr int kMediaProtocolAdd = 2;

const char *const kAddAgePattern = "^([0-1][0-9][0-9])|([2][0-4][0-9])|([2][5][0-5])|([0-9][0-9])$";

} // namespace

KvFaceConfigAddFaceDialog::KvFaceConfigAddFaceDialog(QWidget *parent, DeviceIteminfo *device)
    : Widget_DialogBase(parent), m_pDev(device)
{
    buildForm();
    init();
    CreateConnect();
}

KvFaceConfigAddFaceDialog::~KvFaceConfigAddFaceDialog()
{
    if (m_model)
        m_model->clearChk();
}

void KvFaceConfigAddFaceDialog::buildForm()
{
    resize(kAddWidth, kAddHeight);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_pLabAddGroup = new QLabel(this);
    m_pComboxGroup = new KvXPComboBox(this);
    m_pComboxGroup->setMinimumSize(kAddComboWidth, kAddFieldHeight);
    top->addWidget(m_pLabAddGroup);
    top->addWidget(m_pComboxGroup);
    top->addStretch();
    outer->addLayout(top);
    auto *page = new QWidget(this);
    page->setMaximumSize(900, 750);
    auto *grid = new QGridLayout(page);
    auto line = [page] {
        auto *e = new kvBaseLineEdit(page);
        e->setMinimumHeight(kAddFieldHeight);
        return static_cast<QLineEdit *>(e);
    };
    auto label = [page, grid](int id, int row, int column, int span) {
        auto *l = new QLabel(LoadStringFromID(id), page);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(l, row, column, 1, span);
    };
    m_pLineNameEditPage = line();
    m_pComboSexEditPage = new KvXPComboBox(page);
    m_pLineAgeEditPage = line();
    m_pLineCountryEditPage = line();
    m_pLineNationalityEditPage = line();
    m_pLineNativePlaceEditPage = line();
    m_pLineIdCodeEditPage = line();
    m_pLineOccupationEditPage = line();
    m_pLinePhoneNumEditPage = line();
    m_pLineEmailEditPage = line();
    m_pLineResidenceEditPage = line();
    m_pLineRemarkEditPage = line();
    label(717, 0, 0, 1);
    grid->addWidget(m_pLineNameEditPage, 0, 1);
    label(941, 0, 2, 1);
    grid->addWidget(m_pComboSexEditPage, 0, 4);
    label(942, 1, 0, 1);
    grid->addWidget(m_pLineAgeEditPage, 1, 1);
    label(943, 1, 2, 1);
    grid->addWidget(m_pLineCountryEditPage, 1, 4);
    label(944, 2, 0, 1);
    grid->addWidget(m_pLineNationalityEditPage, 2, 1);
    label(945, 2, 2, 2);
    grid->addWidget(m_pLineNativePlaceEditPage, 2, 4);
    label(947, 3, 0, 1);
    grid->addWidget(m_pLineIdCodeEditPage, 3, 1, 1, 4);
    label(948, 4, 0, 1);
    grid->addWidget(m_pLineOccupationEditPage, 4, 1, 1, 4);
    label(946, 5, 0, 1);
    grid->addWidget(m_pLinePhoneNumEditPage, 5, 1);
    label(833, 5, 2, 1);
    grid->addWidget(m_pLineEmailEditPage, 5, 3, 1, 2);
    label(1234, 6, 0, 1);
    grid->addWidget(m_pLineResidenceEditPage, 6, 1, 1, 5);
    label(950, 7, 0, 1);
    grid->addWidget(m_pLineRemarkEditPage, 7, 1, 1, 5);
    auto *head = new QWidget(page);
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    headLayout->setSpacing(0);
    m_PicWidEditPage = new KvFacePicWidget(head);
    m_PicWidEditPage->setFixedSize(150, 154);
    m_pBtnChangeHead = new QPushButton(head);
    m_pBtnChangeHead->setMinimumSize(kAddButtonWidth, kAddButtonHeight);
    headLayout->addWidget(m_PicWidEditPage);
    headLayout->addWidget(m_pBtnChangeHead);
    grid->addWidget(head, 0, 5, 6, 1);
    outer->addWidget(page);
    m_pLabAdditionalEditPage = new QLabel(this);
    m_pAddPicEditPage = new kvPicSelwidget(this);
    m_pAddPicEditPage->setMinimumHeight(kAddStripMin);
    m_pAddPicEditPage->setMaximumHeight(kAddStripMax);
    outer->addWidget(m_pLabAdditionalEditPage);
    outer->addWidget(m_pAddPicEditPage);
    m_pLabApply = new QLabel(QStringLiteral("Sync to Device"), this);
    m_pTableDev = new QTableView(this);
    outer->addWidget(m_pLabApply);
    outer->addWidget(m_pTableDev);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    m_pBtnSaveEditPage = new QPushButton(this);
    m_pBtnSaveEditPage->setMinimumSize(kAddButtonWidth, kAddButtonHeight);
    bottom->addWidget(m_pBtnSaveEditPage);
    outer->addLayout(bottom);
}

void KvFaceConfigAddFaceDialog::init()
{
    m_pLineAgeEditPage->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QLatin1String(kAddAgePattern)), m_pLineAgeEditPage));
    const QRegularExpression digits(QStringLiteral("[0-9]+$"));
    m_pLinePhoneNumEditPage->setValidator(new QRegularExpressionValidator(digits, m_pLinePhoneNumEditPage));
    m_pLineIdCodeEditPage->setValidator(new QRegularExpressionValidator(digits, m_pLineIdCodeEditPage));
    m_pComboSexEditPage->addItem(LoadStringFromID(926));
    m_pComboSexEditPage->addItem(LoadStringFromID(927));
    m_pLabAddGroup->setText(LoadStringFromID(937) + QLatin1Char(' ') + LoadStringFromID(940));
    m_pBtnChangeHead->setText(LoadStringFromID(2112));
    m_pLabAdditionalEditPage->setText(LoadStringFromID(952));
    m_pBtnSaveEditPage->setText(LoadStringFromID(221));
    m_pAddPicEditPage->setBtn(true);
    m_model = kvfaces::applyModel();
    m_pHeaderChk = kvfaces::setupApplyTable(m_pTableDev, m_model, m_pDev ? m_pDev->m_name : QString());
    const QMap<qint64, QJsonObject> groups = m_pDev ? m_pDev->m_faceGroups : QMap<qint64, QJsonObject>();
    int entry = 0;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (kvfaces::isListedGroup(it.key(), it.value()))
            m_pComboxGroup->addItem(it.value().value(QStringLiteral("Name")).toString(), entry++);
    if (groups.isEmpty())
        kvfaces::notice(kvfaces::TextNoGroups);
}

void KvFaceConfigAddFaceDialog::CreateConnect()
{
    connect(m_pAddPicEditPage, &kvPicSelwidget::AddPicFinish, this, &KvFaceConfigAddFaceDialog::OnAddPinFinish);
    connect(m_pAddPicEditPage, &kvPicSelwidget::DelPicFinish, this, &KvFaceConfigAddFaceDialog::OnDelPicFinish);
    connect(m_pBtnChangeHead, &QPushButton::clicked, this, &KvFaceConfigAddFaceDialog::OnBtnChangeHeadClick);
    connect(m_pBtnSaveEditPage, &QPushButton::clicked, this, &KvFaceConfigAddFaceDialog::OnBtnSaveClick);
    connect(this, &KvFaceConfigAddFaceDialog::headerViewStateChange, m_model,
            &KvApplyToDeviceModel::headerViewStateToTable);
    connect(m_pHeaderChk, &QCheckBox::clicked, this, &KvFaceConfigAddFaceDialog::headerCheckBoxRsp);
    connect(m_model, &KvApplyToDeviceModel::checkStateToHeaderView, this,
            &KvFaceConfigAddFaceDialog::tableItemChangedRsp);
    if (FaceOperateObj *face = kvfaces::faceOperate(m_pDev))
        connect(face, &FaceOperateObj::FaceConfigAddFaceDialog, this,
                &KvFaceConfigAddFaceDialog::FaceConfigAddFaceDialogSlot, Qt::UniqueConnection);
    m_model->init();
}

void KvFaceConfigAddFaceDialog::setTablehide()
{
    m_tableHidden = true;
    m_pTableDev->hide();
    m_pLabApply->hide();
}

void KvFaceConfigAddFaceDialog::headerCheckBoxRsp() { emit headerViewStateChange(kvfaces::headerClickState(m_pHeaderChk)); }

void KvFaceConfigAddFaceDialog::tableItemChangedRsp(int state) { kvfaces::showHeaderState(m_pHeaderChk, state); }

void KvFaceConfigAddFaceDialog::takePicture(const QString &image1)
{
    m_newPicture.insert(QStringLiteral("Image1"), image1);
    m_face.insert(QStringLiteral("Image1"), image1);
    m_PicWidEditPage->m_picData = QByteArray::fromBase64(image1.toLatin1());
    m_PicWidEditPage->repaint();
}

void KvFaceConfigAddFaceDialog::OnBtnChangeHeadClick()
{
    auto *option = new AddOptionDialog(nullptr);
    QPointer<AddOptionDialog> guard(option);
    int type = -1;
    connect(option, &Widget_DialogBase::doneRequest, this, [&type, guard](ResultType, QObject *) {
        if (guard)
            type = guard->m_nType;
    });
    if (kvfaces::runFramedRaised(option, LoadStringFromID(607), this) != ResultAccepted)
        return;
    QList<QJsonObject> pictures;
    if (type == 1) {
        if (!selPicByDevCapture(pictures))
            return;
    } else if (type == 0) {
        selPicByLocal(pictures);
    }
    if (pictures.size() == 1)
        takePicture(pictures.first().value(QStringLiteral("Image1")).toString());
}

bool KvFaceConfigAddFaceDialog::selPicByLocal(QList<QJsonObject> &out)
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strDir = kvfaces::lastFolder();
    dialog.m_strFilter = QStringLiteral("*.jpg *.jpeg *.png ");
    dialog.showDialog();
    if (dialog.m_fileList.size() != 1) {
        kvfaces::notice(kvfaces::TextChooseOnePicture);
        return false;
    }
    const QString path = dialog.m_fileList.first();
    kvfaces::setLastFolder(QFileInfo(path).path());
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    out << QJsonObject{{QStringLiteral("Image1"), QString::fromLatin1(bytes.toBase64())}};
    return true;
}

bool KvFaceConfigAddFaceDialog::selPicByDevCapture(QList<QJsonObject> &out)
{
    QList<QJsonObject> chosen;
    const int result = kvfaces::runSnapshotPicker(this, m_pDev, true, chosen);
    if (result != ResultAccepted)
        return true;
    if (chosen.size() != 1) {
        kvfaces::notice(kvfaces::TextChooseOnePicture);
        return false;
    }
    out << QJsonObject{{QStringLiteral("Image1"), kvfaces::snapshotPicture(chosen.first())}};
    return true;
}

void KvFaceConfigAddFaceDialog::initDataByObj(const QJsonObject &face)
{
    m_face = face;
    const QString group = GetGroupName(m_pDev, face.value(QStringLiteral("GrpId")).toVariant().toLongLong());
    const int entry = m_pComboxGroup->findText(group);
    if (!group.isEmpty() && entry >= 0)
        m_pComboxGroup->setCurrentIndex(entry);
    m_pLineNameEditPage->setText(face.value(QStringLiteral("Name")).toString());
    m_pLineAgeEditPage->setText(QString::number(face.value(QStringLiteral("Age")).toInt()));
    m_pComboSexEditPage->setCurrentIndex(face.value(QStringLiteral("Sex")).toInt());
    m_pLineCountryEditPage->setText(face.value(QStringLiteral("Country")).toString());
    m_pLineNationalityEditPage->setText(face.value(QStringLiteral("Nation")).toString());
    m_pLineNativePlaceEditPage->setText(face.value(QStringLiteral("NativePlace")).toString());
    m_pLineIdCodeEditPage->setText(face.value(QStringLiteral("IdCode")).toString());
    m_pLineOccupationEditPage->setText(face.value(QStringLiteral("Job")).toString());
    m_pLinePhoneNumEditPage->setText(face.value(QStringLiteral("Phone")).toString());
    m_pLineEmailEditPage->setText(face.value(QStringLiteral("Email")).toString());
    m_pLineRemarkEditPage->setText(face.value(QStringLiteral("Remark")).toString());
    m_pLineResidenceEditPage->setText(face.value(QStringLiteral("Domicile")).toString());
    m_PicWidEditPage->m_picData = QByteArray::fromBase64(face.value(QStringLiteral("Image1")).toString().toLatin1());
    m_PicWidEditPage->update();
    kvfaces::sendToDevice(m_pDev, QStringLiteral("/API/AI/ExtraFaces/Get"),
                          kvfaces::extraFacesRequest(face.value(QStringLiteral("Id")), false),
                          kvfaces::MsgAddFaceDialog, kvfaces::kRequestTimeoutSec, true);
}

void KvFaceConfigAddFaceDialog::OngetExtraFinish(QJsonObject data)
{
    m_extraFaces = kvfaces::extraFaces(data);
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_face);
}

void KvFaceConfigAddFaceDialog::OnAddPinFinish()
{
    m_extraFaces += m_pAddPicEditPage->m_addedFaces;
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_face);
    m_pAddPicEditPage->m_addedFaces.clear();
    initDataByObj(m_face);
}

void KvFaceConfigAddFaceDialog::OnDelPicFinish()
{
    m_extraFaces.removeOne(m_pAddPicEditPage->m_delFace);
    m_pAddPicEditPage->FaceConfigAddEtrFace(m_extraFaces, m_pDev, m_face);
    kvfaces::stopWait();
}

void KvFaceConfigAddFaceDialog::OnSearchFail(int) { kvfaces::stopWait(); }

void KvFaceConfigAddFaceDialog::getSelDevice(QList<ApplyToDevice *> &out) const { out += kvfaces::usableRows(m_model); }

void KvFaceConfigAddFaceDialog::getSelDeviceInfoByTable(QList<DeviceIteminfo *> &out) const
{
    out += kvfaces::targetDevices(m_model);
}

qint64 KvFaceConfigAddFaceDialog::IsHaveGroup(const QMap<qint64, QJsonObject> &groups) const
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (it.value().value(QStringLiteral("Name")).toString() == m_pComboxGroup->currentText())
            return it.key();
    return -1;
}

QString KvFaceConfigAddFaceDialog::GetGroupName(DeviceIteminfo *device, qint64 id) const
{
    return device ? kvfaces::groupName(device->m_faceGroups, id) : QString();
}

bool KvFaceConfigAddFaceDialog::AddGroupReq(DeviceIteminfo *device)
{
    return kvfaces::sendToDevice(device, QStringLiteral("/API/AI/FDGroup/Add"),
                                 kvfaces::addGroupRequest(m_pComboxGroup->currentText(), false),
                                 kvfaces::MsgAddFaceDialog, kvfaces::kRequestTimeoutSec, true);
}

QJsonObject KvFaceConfigAddFaceDialog::formRecord(qint64 groupId, bool modify) const
{
    const QJsonObject &source = m_nEditMode != 0 ? m_face : m_newPicture;
    QJsonObject record{{QStringLiteral("Name"), m_pLineNameEditPage->text()},
                       {QStringLiteral("Age"), m_pLineAgeEditPage->text().toInt()},
                       {QStringLiteral("Nation"), m_pLineNationalityEditPage->text()},
                       {QStringLiteral("Phone"), m_pLinePhoneNumEditPage->text()},
                       {QStringLiteral("Sex"), m_pComboSexEditPage->currentIndex()},
                       {QStringLiteral("Country"), m_pLineCountryEditPage->text()},
                       {QStringLiteral("NativePlace"), m_pLineNativePlaceEditPage->text()},
                       {QStringLiteral("IdCode"), m_pLineIdCodeEditPage->text()},
                       {QStringLiteral("Job"), m_pLineOccupationEditPage->text()},
                       {QStringLiteral("Domicile"), m_pLineResidenceEditPage->text()},
                       {QStringLiteral("Remark"), m_pLineRemarkEditPage->text()},
                       {QStringLiteral("Email"), m_pLineEmailEditPage->text()},
                       {QStringLiteral("GrpId"), groupId},
                       {QStringLiteral("Image1"), source.value(QStringLiteral("Image1"))}};
    if (modify)
        record.insert(QStringLiteral("Id"), m_face.value(QStringLiteral("Id")));
    return record;
}

bool KvFaceConfigAddFaceDialog::AddFaceInfoReq(DeviceIteminfo *device, qint64 groupId)
{
    const bool modify = m_nEditMode != 0 && device == m_pDev;
    const QJsonObject record = formRecord(groupId, modify);
    m_lastFace = record;
    m_newPicture = record;
    const bool sent = kvfaces::sendToDevice(
        device, modify ? QStringLiteral("/API/AI/Faces/Modify") : QStringLiteral("/API/AI/Faces/Add"),
        kvfaces::faceRequest(record, modify, false), kvfaces::MsgAddFaceDialog, kvfaces::kRequestTimeoutSec, true);
    kvfaces::markRequestRows(m_model, device, m_nEditMode != 0 ? kvfaces::statusEditing() : kvfaces::statusAdding(),
                             kvfaces::statusUnsupported());
    m_pTableDev->viewport()->update();
    return sent;
}

void KvFaceConfigAddFaceDialog::OnBtnSaveClick()
{
    const bool hasPicture = m_nEditMode != 0 ? !m_face.value(QStringLiteral("Image1")).isUndefined()
                                                   && !m_face.value(QStringLiteral("Image1")).isNull()
                                             : !m_newPicture.isEmpty();
    if (!hasPicture) {
        kvfaces::notice(kvfaces::TextNoPicture);
        return;
    }
    if (m_pLineNameEditPage->text().isEmpty() || m_pLineAgeEditPage->text().isEmpty()) {
        kvfaces::notice(kvfaces::TextNameAgeMissing);
        return;
    }
    QList<DeviceIteminfo *> targets;
    getSelDeviceInfoByTable(targets);
    if (kvfaces::saveToDevices(this, targets, &FaceOperateObj::FaceConfigAddFaceDialog))
        kvfaces::startWait(this, kvfaces::kWaitSec);
}

void KvFaceConfigAddFaceDialog::FaceConfigAddFaceDialogSlot(QJsonObject reply, DeviceIteminfo *device)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == kvfaces::extraFacesMsgId(false))
        OngetExtraFinish(data);
    else if (msgId == kvfaces::addGroupMsgId(false))
        OnAddGroupFinish(data, device);
    else if (msgId == kvfaces::addFaceMsgId(false))
        OnFaceConfigFaceReq(data, device);
}

void KvFaceConfigAddFaceDialog::OnAddGroupFinish(QJsonObject data, DeviceIteminfo *device)
{
    kvfaces::continueAfterGroup(this, data, device);
}

void KvFaceConfigAddFaceDialog::OnFaceConfigFaceReq(QJsonObject data, QObject *device)
{
    // A reply without a result code is no proof that the device took the face.
    const int code = kvfaces::firstResult(data, -1);
    if (m_tableHidden) {
        kvfaces::stopWait();
        emit doneRequest(code == 0 ? ResultAccepted : ResultConfirmed, nullptr);
        return;
    }
    OnAddFaceFinish(code, qobject_cast<DeviceIteminfo *>(device));
}

void KvFaceConfigAddFaceDialog::OnAddFaceFinish(int result, DeviceIteminfo *device)
{
    kvfaces::markFaceResult(m_model, device, result, false);
    m_pTableDev->viewport()->update();
    kvfaces::stopWait();
}
