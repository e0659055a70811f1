#include "Attendance_PersonnelManagementWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentHeadView.h"
#include "kvTriStateHeaderView.h"
#include "KvEquipmentModel.h"
#include "KvFaceConfigAddFaceDialog.h"
#include "KvImageButtons.h"
#include "KvPersonManagementModel.h"
#include "KvPersonnelManagementTable.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAIAttendanceFillCheck.h"
#include "kvAttendanceExports.h"
#include "kvAttendanceRequests.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kPersonnelNoticeMs = 3000;
const char kGetIdsPath[] = "/API/AI/AddedFaces/GetId";
const char kGetByIdPath[] = "/API/AI/AddedFaces/GetById";
const char kRemovePath[] = "/API/AI/Faces/Remove";
const char kMsgGetIds[] = "PersonnelManagement_GetAddedFacesId_VMS";
const char kMsgGetFaces[] = "PersonnelManagement_GetAddedFaces_VMS";
const char kMsgGetFace[] = "PersonnelManagement_GetAddedFace_VMS";
const char kMsgRemove[] = "PersonnelManagement_RemoveFace_VMS";
constexpr int kPersonnelButtonSide = 24;
constexpr int kButtonPitch = 30;
constexpr int kButtonGroupWidth = 84;

void failure(int id) { Msg()->setMsg(LoadStringFromID(id), false, 0, false, kPersonnelNoticeMs, true); }

kvWaitingDialog *waiting() { return Model_ServiceLocator::getWaitingDialog(); }

// The person dialogs open in the middle of the screen the page is on.
void centreOnScreen(Dialog_Base &dialog, const QWidget *page)
{
    QScreen *screen = QGuiApplication::screenAt(page->mapToGlobal(page->rect().center()));
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        dialog.move(screen->geometry().center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    dialog.activateWindow();
}

void stopWaiting()
{
    if (kvWaitingDialog *w = waiting())
        w->stopWaitForDialg();
}

QJsonObject request(const char *msgType, const QJsonObject &data, bool versioned)
{
    QJsonObject r{{QStringLiteral("msgType"), QLatin1String(msgType)}, {QStringLiteral("data"), data}};
    if (versioned)
        r.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    return r;
}
} // namespace

// ---------------------------------------------------------------- delegate

KvPersonnelManagementDelegate::KvPersonnelManagementDelegate(QObject *parent) : kvButtonCellDelegate(parent)
{
    const char *names[kButtons] = {"Equipmentmanagement/Edit", "Equipmentmanagement/Setting",
                                   "Equipmentmanagement/delete"};
    for (int k = 0; k < kButtons; ++k) {
        m_buttons[k] = new SSPushButton;
        m_buttons[k]->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(names[k]), true, "svg"), 3, 20, 6, 0);
    }
}

KvPersonnelManagementDelegate::~KvPersonnelManagementDelegate() { qDeleteAll(m_buttons, m_buttons + kButtons); }

QRect KvPersonnelManagementDelegate::buttonRect(const QRect &cell, int k)
{
    const QPoint topLeft(cell.left() + (cell.right() - cell.left() - kButtonGroupWidth) / 2 + kButtonPitch * k,
                         cell.top() + (cell.bottom() - cell.top() - kPersonnelButtonSide) / 2);
    return QRect(topLeft, topLeft + QPoint(kPersonnelButtonSide, kPersonnelButtonSide));
}

void KvPersonnelManagementDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    paintCell(painter, option, index);
    if (index.column() != kButtonColumn)
        return;
    for (int k = 0; k < kButtons; ++k) {
        const QRect rect = buttonRect(option.rect, k);
        QStyle::State extra = QStyle::State_None;
        if (rect.contains(m_mousePos))
            extra = m_mouseState == 0 ? QStyle::State_MouseOver : m_mouseState == 1 ? QStyle::State_Sunken : extra;
        drawButton(painter, rect, extra, m_buttons[k]);
    }
}

bool KvPersonnelManagementDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                                const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    if (index.column() == 0 && (index.flags() & Qt::ItemIsUserCheckable))
        return handleCheckColumn(event, model, option, index);
    if (index.column() == kButtonColumn)
        return OperateEvent(event, option, index);
    return false;
}

int KvPersonnelManagementDelegate::OperateEvent(QEvent *event, const QStyleOptionViewItem &option,
                                                const QModelIndex &index)
{
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    m_mouseState = -1;
    m_result = 1;
    if (!mouse)
        return m_result;
    m_mousePos = mouse->localPos().toPoint();
    for (int k = 0; k < kButtons; ++k) {
        const bool inside = buttonRect(option.rect, k).contains(m_mousePos);
        if (event->type() == QEvent::MouseButtonPress) {
            m_result = 0;
            if (inside && mouse->button() == Qt::LeftButton)
                m_mouseState = 1;
        } else if (event->type() == QEvent::MouseButtonRelease && inside && mouse->button() == Qt::LeftButton) {
            if (k == 0)
                emit ModifyInfo(index.row());
            else if (k == 1)
                emit RemoteInfo(index.row());
            else
                emit deleteInfo(index.row());
        } else if (event->type() == QEvent::MouseMove && inside) {
            QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
            m_mouseState = 0;
        }
    }
    return m_result;
}

// ---------------------------------------------------------------- page

Attendance_PersonnelManagementWidget::Attendance_PersonnelManagementWidget(QWidget *parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Attendance_PersonnelManagementWidget"));
    resize(698, 415);
    setWindowTitle(QStringLiteral("Form"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    row->setSpacing(30);
    comDevList = new KvXPComboBox(this);
    comDevList->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    comDevList->setMinimumSize(200, 35);
    btnObtain = new QPushButton(this);
    btnExport = new QPushButton(this);
    for (QPushButton *b : {btnObtain, btnExport}) {
        b->setMinimumSize(75, 35);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    row->addWidget(comDevList);
    row->addWidget(btnObtain);
    row->addWidget(btnExport);
    row->addStretch(1);
    layout->addLayout(row);
    PersonTable = new QTableView(this);
    layout->addWidget(PersonTable);
    Init();
    Createconnect();
}

Attendance_PersonnelManagementWidget::~Attendance_PersonnelManagementWidget() = default;

void Attendance_PersonnelManagementWidget::fillDevices()
{
    comDevList->clear();
    for (DeviceIteminfo *d : kvattendancerequests::usableDevices())
        comDevList->addItem(d->m_name, QVariant::fromValue<quint64>(d->deviceId()));
}

void Attendance_PersonnelManagementWidget::Init()
{
    m_personModel = Model_ServiceLocator::getPersonModel();
    fillDevices();
    m_headView = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    fitHeaderToCheckBox(m_headView, m_headView->checkBoxRect(0));
    m_headView->setStretchLastSection(true);
    PersonTable->setHorizontalHeader(m_headView);
    PersonTable->setModel(m_personModel);
    m_delegate = new KvPersonnelManagementDelegate(this);
    PersonTable->setItemDelegate(m_delegate);
    PersonTable->verticalHeader()->hide();
    m_headView->setMouseTracking(true);
    PersonTable->setMouseTracking(true);
    PersonTable->setFocusPolicy(Qt::NoFocus);
    PersonTable->setSelectionMode(QAbstractItemView::SingleSelection);
    PersonTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    PersonTable->setAlternatingRowColors(true);
    PersonTable->setShowGrid(false);
    PersonTable->resizeColumnsToContents();
    DeviceIteminfo *held = m_personModel ? m_personModel->curDevice() : nullptr;
    if (held && kvattendancerequests::usableDevices().contains(held)) {
        bindDevice(held);
        const int at = comDevList->findData(QVariant::fromValue<quint64>(held->deviceId()));
        if (at >= 0)
            comDevList->setCurrentIndex(at);
    } else if (m_personModel) {
        m_personModel->ClearAllFaceInfo();
    }
    btnObtain->setText(LoadStringFromID(1708));
    btnExport->setText(LoadStringFromID(1156));
}

void Attendance_PersonnelManagementWidget::Createconnect()
{
    connect(btnObtain, &QPushButton::clicked, this, &Attendance_PersonnelManagementWidget::RecvDevFaceInfo);
    connect(btnExport, &QPushButton::clicked, this, &Attendance_PersonnelManagementWidget::exportFaceInfo);
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this,
                [this](qulonglong id) { connectStatusChanged(quint64(id)); });
    // A device added, removed or renamed in the tree changes the list at
    // once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_statusRebuild.answered();
            updataDevLogin();
        });
    if (m_personModel) {
        connect(m_personModel, &KvPersonManagementModel::checkstatetoheadview, m_headView,
                &KvEquipmentHeadView::onCheckStateChangeToTable);
        connect(m_personModel, &KvPersonManagementModel::SaveFaceInfoFinished, this, [] { stopWaiting(); });
        connect(m_headView, &KvEquipmentHeadView::checkStateChange, m_personModel,
                &KvPersonManagementModel::oncheckstatechange);
    }
    connect(m_delegate, &KvPersonnelManagementDelegate::ModifyInfo, this, &Attendance_PersonnelManagementWidget::ModifyInfo);
    connect(m_delegate, &KvPersonnelManagementDelegate::deleteInfo, this, &Attendance_PersonnelManagementWidget::deleteInfo);
    connect(m_delegate, &KvPersonnelManagementDelegate::RemoteInfo, this,
            &Attendance_PersonnelManagementWidget::FillCheckSetting);
    connect(comDevList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Attendance_PersonnelManagementWidget::OnSwitchDevslot);
}

void Attendance_PersonnelManagementWidget::bindDevice(DeviceIteminfo *device)
{
    FaceOperateObj *old = m_curDev ? deviceFaceOperate(m_curDev) : nullptr;
    FaceOperateObj *ops = device ? deviceFaceOperate(device) : nullptr;
    if (old && old != ops)
        disconnect(old, &FaceOperateObj::OnPersonnelManagementReq, this,
                   &Attendance_PersonnelManagementWidget::Personnel_rspSlot);
    if (ops)
        connect(ops, &FaceOperateObj::OnPersonnelManagementReq, this,
                &Attendance_PersonnelManagementWidget::Personnel_rspSlot, Qt::UniqueConnection);
    m_curDev = device;
}

void Attendance_PersonnelManagementWidget::updataDevLogin(quint64)
{
    {
        const QSignalBlocker block(comDevList);
        fillDevices();
    }
    chooseCurrentEntry();
}

void Attendance_PersonnelManagementWidget::connectStatusChanged(quint64 id)
{
    m_statusRebuild.request();
    // The current device going off line is what the operator sees: it leaves
    // the list at once, whenever the next rebuild comes.
    const bool current = id == comDevList->currentData().value<quint64>() || id == m_curDevId ||
                         (m_curDev && m_curDev->deviceId() == id);
    if (!m_statusRebuild.isPending() || !current)
        return;
    const int gone = comDevList->findData(QVariant::fromValue<quint64>(id));
    DeviceIteminfo *device = kvattendancerequests::deviceById(id);
    if (gone < 0 || kvattendancerequests::usableDevices().contains(device))
        return;
    {
        const QSignalBlocker block(comDevList);
        comDevList->removeItem(gone);
        comDevList->setCurrentIndex(comDevList->count() > 0 ? 0 : -1); // as a rebuild leaves it
    }
    chooseCurrentEntry();
}

void Attendance_PersonnelManagementWidget::chooseCurrentEntry()
{
    int at = comDevList->findData(QVariant::fromValue<quint64>(m_curDevId));
    if (at < 0) {
        if (!m_curDev)
            return;
        at = comDevList->findData(QVariant::fromValue<quint64>(m_curDev->deviceId()));
        if (at < 0)
            return;
    }
    comDevList->setCurrentIndex(at);
}

void Attendance_PersonnelManagementWidget::OnSwitchDevslot(int)
{
    m_curDevId = comDevList->currentData().value<quint64>();
}

bool Attendance_PersonnelManagementWidget::sendFaceIdsRequest()
{
    const QJsonObject data{{QStringLiteral("MsgId"), QLatin1String(kMsgGetIds)},
                           {QStringLiteral("GrpId"), kvattendancerequests::faceGroupIds(m_curDev)}};
    const bool sent = kvattendancerequests::send(m_curDev, QLatin1String(kGetIdsPath),
                                                 request("AI_getAddedFacesId", data, false), kMsgType);
    if (sent && waiting())
        waiting()->startWaitForDialg(this, kvattendancerequests::kBusySec);
    return sent;
}

void Attendance_PersonnelManagementWidget::RecvDevFaceInfo() { reloadFaces(); }

bool Attendance_PersonnelManagementWidget::reloadFaces()
{
    if (m_personModel)
        m_personModel->ClearAllFaceInfo();
    DeviceIteminfo *device = kvattendancerequests::deviceById(comDevList->currentData().value<quint64>());
    if (!device || !device->isOnlineDev())
        return false;
    bindDevice(device);
    if (m_personModel)
        m_personModel->setCurDevice(device);
    return sendFaceIdsRequest();
}

void Attendance_PersonnelManagementWidget::quickOpenSelectDev(DeviceIteminfo *device)
{
    updataDevLogin();
    if (!device)
        return;
    comDevList->setCurrentText(device->m_name);
    bindDevice(device);
    if (m_personModel)
        m_personModel->setCurDevice(device);
    if (Model_ServiceLocator::s_IsGetPersonnelManagement)
        return;
    Model_ServiceLocator::s_IsGetPersonnelManagement = true;
    sendFaceIdsRequest();
}

void Attendance_PersonnelManagementWidget::Personnel_rspSlot(const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    if (msgId == QLatin1String(kMsgGetIds))
        ParsePersonnelObj_GetAddedFacesId(data);
    else if (msgId == QLatin1String(kMsgGetFaces))
        ParsePersonnelObj_GetAddedFacesById(data);
    else if (msgId == QLatin1String(kMsgGetFace))
        ParsePersonnelObj_GetAddedFaceById(data);
    else if (msgId == QLatin1String(kMsgRemove))
        ParsePersonnelObj_RemoveFace(data);
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_GetAddedFacesId(const QJsonObject &data)
{
    m_faceIds = data.value(QStringLiteral("FaceIds")).toArray();
    if (m_faceIds.isEmpty()) {
        failure(1201);
        stopWaiting();
        return;
    }
    GetFaceInfos(m_faceIds);
}

void Attendance_PersonnelManagementWidget::GetFaceInfos(const QJsonArray &faceIds)
{
    // The records go without pictures, so one request carries every id.
    const QJsonObject data{{QStringLiteral("MsgId"), QLatin1String(kMsgGetFaces)},
                           {QStringLiteral("FacesId"), faceIds},
                           {QStringLiteral("SimpleInfo"), 0},
                           {QStringLiteral("WithImage"), 0},
                           {QStringLiteral("WithFeature"), 1}};
    // A request that could not leave gets no answer: the wait ends now.
    if (!kvattendancerequests::send(m_curDev, QLatin1String(kGetByIdPath),
                                    request("AI_getAddedFacesById", data, false), kMsgType))
        stopWaiting();
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_GetAddedFacesById(const QJsonObject &data)
{
    QList<QJsonObject> faces;
    for (const QJsonValue &v : data.value(QStringLiteral("FaceInfo")).toArray())
        faces << v.toObject();
    if (faces.isEmpty() || !m_personModel || !m_curDev) {
        stopWaiting();
        return;
    }
    m_personModel->AddPersonInfo(faces, m_curDev->deviceId());
}

void Attendance_PersonnelManagementWidget::GetFaceInfo(qint64 faceId)
{
    if (!m_curDev)
        return;
    const QJsonObject data{{QStringLiteral("MsgId"), QLatin1String(kMsgGetFace)},
                           {QStringLiteral("FacesId"), QJsonArray{double(faceId)}},
                           {QStringLiteral("SimpleInfo"), 0},
                           {QStringLiteral("WithImage"), 1},
                           {QStringLiteral("WithFeature"), 1}};
    kvattendancerequests::send(m_curDev, QLatin1String(kGetByIdPath), request("AI_getAddedFacesById", data, true),
                               kMsgType);
}

void Attendance_PersonnelManagementWidget::ModifyInfo(int row)
{
    if (KvPersonData *person = m_personModel ? m_personModel->getRowPersonInfo(row) : nullptr)
        GetFaceInfo(person->faceId);
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_GetAddedFaceById(const QJsonObject &data)
{
    const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
    if (faces.isEmpty()) {
        stopWaiting();
        return;
    }
    const QJsonObject face = faces.first().toObject();
    KvPersonData *person =
        m_personModel ? m_personModel->getPersonInfo(face.value(QStringLiteral("Id")).toVariant().toLongLong()) : nullptr;
    if (!person || !m_curDev)
        return;
    auto *content = new KvFaceConfigAddFaceDialog(this, m_curDev);
    content->setTablehide();
    content->initDataByObj(face);
    content->m_nEditMode = 1;
    Dialog_Base dialog(content, LoadStringFromID(919), this, true, 0);
    centreOnScreen(dialog, this);
    const int code = kvwidgets::runDialog(&dialog);
    if (code == 0) {
        failure(929);
        return;
    }
    if (code != 1)
        return;
    const QJsonObject edited = content->getFaceObject();
    if (edited.isEmpty())
        return;
    person->age = edited.value(QStringLiteral("Age")).toInt();
    person->sex = edited.value(QStringLiteral("Sex")).toInt();
    person->phone = edited.value(QStringLiteral("Phone")).toString();
    person->idCode = edited.value(QStringLiteral("IdCode")).toString();
    person->faceName = edited.value(QStringLiteral("Name")).toString();
    person->grpId = edited.value(QStringLiteral("GrpId")).toInt();
    KvPersonnelManagementTable::modifyPersonnel(person);
    m_personModel->setCurRowChange(person);
}

void Attendance_PersonnelManagementWidget::deleteInfo(int row)
{
    KvPersonData *person = m_personModel ? m_personModel->getRowPersonInfo(row) : nullptr;
    if (!person || !m_curDev)
        return;
    const QJsonObject data{{QStringLiteral("FaceInfo"), QJsonArray{m_personModel->getFaceInfo(person->faceId)}},
                           {QStringLiteral("Count"), 1},
                           {QStringLiteral("MsgId"), QLatin1String(kMsgRemove)}};
    if (kvattendancerequests::send(m_curDev, QLatin1String(kRemovePath), request("AI_deleteFaces", data, true),
                                   kMsgType) &&
        waiting())
        waiting()->startWaitForDialg(this, kvattendancerequests::kBusySec);
}

void Attendance_PersonnelManagementWidget::ParsePersonnelObj_RemoveFace(const QJsonObject &data)
{
    for (const QJsonValue &v : data.value(QStringLiteral("Result")).toArray()) {
        if (v.toInt() != 0) {
            failure(1417);
            stopWaiting();
            return;
        }
    }
    // The reload continues under the removal's wait; a reload that sends
    // nothing (device gone or offline, request refused) ends it.
    if (!reloadFaces())
        stopWaiting();
}

void Attendance_PersonnelManagementWidget::FillCheckSetting(int row)
{
    KvPersonData *person = m_personModel ? m_personModel->getRowPersonInfo(row) : nullptr;
    if (!person)
        return;
    auto *content = new kvAIAttendanceFillCheck;
    content->getPersonFillCheckInfo(person->id);
    Dialog_Base dialog(content, LoadStringFromID(1635), this, true, 0);
    centreOnScreen(dialog, this);
    kvwidgets::runDialog(&dialog);
}

void Attendance_PersonnelManagementWidget::exportFaceInfo()
{
    // Copied before the dialog: a face reply handled while it is open
    // (a fetch outlasting its wait, the analysis window's person load)
    // refills the shared model and deletes these persons.
    const QList<kvattendanceexports::PersonRow> rows =
        m_personModel ? kvattendanceexports::personRows(m_personModel->getCheckPersonInfo())
                      : QList<kvattendanceexports::PersonRow>();
    if (rows.isEmpty()) {
        failure(1616);
        return;
    }
    const QString path = kvattendanceexports::chooseSavePath();
    if (!path.isEmpty())
        kvattendanceexports::reportSaved(path, kvattendanceexports::writePersons(path, rows));
}

void Attendance_PersonnelManagementWidget::resizeEvent(QResizeEvent *)
{
    const int w = PersonTable->width();
    const int share = (w - 150) / 7;
    PersonTable->setColumnWidth(0, 20);
    PersonTable->setColumnWidth(1, 30);
    PersonTable->setColumnWidth(2, 100);
    for (int c = 3; c <= 8; ++c)
        PersonTable->setColumnWidth(c, share);
}
