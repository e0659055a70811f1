#include "KvPersonManagementModel.h"

#include "CXmlLanguage.h"
#include "KvCheckTableRules.h"
#include "QDataBaseEvent.h"

#include <QVariant>

namespace {

constexpr int kPersonCentred = Qt::AlignCenter;
constexpr int kPersonTitleIds[] = {154, 717, 2358, 941, 942, 947, 946, 760};
constexpr int kTextMale = 926;
constexpr int kTextFemale = 927;

std::function<QString(DeviceIteminfo *, int)> &groupNameSource()
{
    static std::function<QString(DeviceIteminfo *, int)> source;
    return source;
}

// Persons the worker read but the model never adopted are freed with the container.
std::shared_ptr<KvPersonMap> newPersonMap()
{
    return std::shared_ptr<KvPersonMap>(new KvPersonMap, [](KvPersonMap *m) {
        qDeleteAll(*m);
        delete m;
    });
}

std::shared_ptr<KvPersonList> newPersonList()
{
    return std::shared_ptr<KvPersonList>(new KvPersonList, [](KvPersonList *l) {
        qDeleteAll(*l);
        delete l;
    });
}

} // namespace

KvPersonManagementModel::KvPersonManagementModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_titles << tr(" ");
    for (int id : kPersonTitleIds)
        m_titles << LoadStringFromID(id);
}

KvPersonManagementModel::~KvPersonManagementModel()
{
    qDeleteAll(m_persons);
    qDeleteAll(m_unlisted);
    qDeleteAll(m_stored);
}

void KvPersonManagementModel::setGroupNameSource(std::function<QString(DeviceIteminfo *, int)> source)
{
    groupNameSource() = std::move(source);
}

int KvPersonManagementModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_persons.size();
}

int KvPersonManagementModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant KvPersonManagementModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_persons.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kPersonCentred;
    const KvPersonData *p = m_persons.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return p->checkState;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1:
        return index.row() + 1;
    case 2:
        return p->faceName;
    case 3:
        return m_device && groupNameSource() ? groupNameSource()(m_device, p->grpId) : QString();
    case 4:
        return LoadStringFromID(p->sex == 0 ? kTextMale : kTextFemale);
    case 5:
        return p->age;
    case 6:
        return p->idCode;
    case 7:
        return p->phone;
    default:
        return QVariant();
    }
}

QVariant KvPersonManagementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return kvchecktable::headerText(m_titles, section, orientation, role);
}

Qt::ItemFlags KvPersonManagementModel::flags(const QModelIndex &index) const
{
    return kvchecktable::cellFlags(index);
}

bool KvPersonManagementModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role == Qt::CheckStateRole && index.isValid() && index.row() < m_persons.size() && value.isValid()) {
        m_persons.at(index.row())->checkState = value.toInt();
        emit dataChanged(index, index);
        analyseDataChange();
    }
    return true;
}

void KvPersonManagementModel::analyseDataChange()
{
    emit checkstatetoheadview(kvchecktable::summary(kvchecktable::checkedCount(m_persons), m_persons.size()));
}

void *KvPersonManagementModel::nextRequest()
{
    return reinterpret_cast<void *>(++m_requestCounter);
}

void KvPersonManagementModel::deletePersons()
{
    // The face index refers to these persons: it goes with them, and so does
    // any comparison still waiting for the database.
    m_faceIndex.clear();
    m_compareRequest = nullptr;
    m_pendingStored.reset();
    qDeleteAll(m_persons);
    m_persons.clear();
    qDeleteAll(m_unlisted);
    m_unlisted.clear();
}

void KvPersonManagementModel::AddPersonInfo(const QList<QJsonObject> &faces, quint64 devId)
{
    beginResetModel();
    deletePersons();
    m_faces.clear();
    for (const QJsonObject &face : faces) {
        auto *p = new KvPersonData(this);
        p->age = face.value(QStringLiteral("Age")).toInt();
        p->sex = face.value(QStringLiteral("Sex")).toInt();
        p->grpId = face.value(QStringLiteral("GrpId")).toInt();
        p->ftVersion = face.value(QStringLiteral("FtVersion")).toInt();
        p->faceId = face.value(QStringLiteral("Id")).toVariant().toLongLong();
        p->phone = face.value(QStringLiteral("Phone")).toString();
        p->idCode = face.value(QStringLiteral("IdCode")).toString();
        p->feature = face.value(QStringLiteral("Feature")).toString();
        p->faceName = face.value(QStringLiteral("Name")).toString();
        p->country = face.value(QStringLiteral("Country")).toString();
        p->nation = face.value(QStringLiteral("Nation")).toString();
        p->job = face.value(QStringLiteral("Job")).toString();
        p->domicile = face.value(QStringLiteral("Domicile")).toString();
        p->nativePlace = face.value(QStringLiteral("NativePlace")).toString();
        p->email = face.value(QStringLiteral("Email")).toString();
        p->remark = face.value(QStringLiteral("Remark")).toString();
        p->deviceId = qint64(devId);
        m_persons << p;
        m_faceIndex.insert(p->faceId, p);
        m_faces.insert(p->faceId, face);
    }
    // The rows show at once; the comparison follows the database's answer.
    endResetModel();

    qDeleteAll(m_stored);
    m_stored.clear();
    m_pendingStored = newPersonMap();
    m_compareRequest = nextRequest();
    KvPersonnelManagementTable::getAllPerSonnelsByDevID(m_pendingStored, this, devId, m_compareRequest);
}

void KvPersonManagementModel::getAllPersonInfo()
{
    beginResetModel();
    deletePersons();
    endResetModel();
    m_pendingAll = newPersonList();
    m_allRequest = nextRequest();
    KvPersonnelManagementTable::getAllPerSonnels(m_pendingAll, this, m_allRequest);
}

void KvPersonManagementModel::ClearAllFaceInfo()
{
    beginResetModel();
    deletePersons();
    m_allRequest = nullptr;
    m_pendingAll.reset();
    endResetModel();
}

void KvPersonManagementModel::customEvent(QEvent *event)
{
    if (event->type() != kPersonnelLoadedEvent)
        return;
    auto *e = static_cast<QDataBaseEvent *>(event);
    if (e->operation() != DBOperationCode::Load || !e->result() || !e->user())
        return;
    if (e->user() == m_compareRequest && m_pendingStored) {
        // Adopt what the worker read; it has finished with the map.
        m_stored = *m_pendingStored;
        m_pendingStored->clear();
        m_pendingStored.reset();
        m_compareRequest = nullptr;
        compareWithStored();
    } else if (e->user() == m_allRequest && m_pendingAll) {
        beginResetModel();
        for (KvPersonData *p : *m_pendingAll) {
            p->setParent(this);
            m_persons << p;
        }
        m_pendingAll->clear();
        m_pendingAll.reset();
        m_allRequest = nullptr;
        endResetModel();
    }
}

void KvPersonManagementModel::compareWithStored()
{
    KvPersonList updates;
    KvPersonList deletes;
    KvPersonList inserts;
    for (auto it = m_stored.constBegin(); it != m_stored.constEnd(); ++it) {
        if (KvPersonData *current = m_faceIndex.value(it.key())) {
            current->id = it.value()->id;
            updates << current;
        } else {
            deletes << it.value();
        }
    }
    for (auto it = m_faceIndex.constBegin(); it != m_faceIndex.constEnd(); ++it) {
        if (!m_stored.contains(it.key()))
            inserts << it.value();
    }
    beginResetModel();
    if (!KvPersonnelManagementTable::updataPerSonnelInfo(inserts, updates, deletes)) {
        // The table empties, but a page may still hold a person it took
        // before the answer: the persons stay alive until the next refill.
        m_faceIndex.clear();
        m_unlisted << m_persons;
        m_persons.clear();
    }
    getfillcheck();
    endResetModel();
    analyseDataChange();
    emit SaveFaceInfoFinished();
}

void KvPersonManagementModel::oncheckstatechange(int state)
{
    beginResetModel();
    kvchecktable::setAllChecks(m_persons, state);
    endResetModel();
}

QList<KvPersonData *> KvPersonManagementModel::getCheckPersonInfo() const
{
    return kvchecktable::checkedRows(m_persons);
}

KvPersonData *KvPersonManagementModel::getRowPersonInfo(int row) const
{
    return m_persons.value(row, nullptr);
}

KvPersonData *KvPersonManagementModel::getPersonInfo(qint64 faceId) const
{
    return m_faceIndex.value(faceId, nullptr);
}

QJsonObject KvPersonManagementModel::getFaceInfo(qint64 faceId) const
{
    return m_faces.value(faceId);
}

QMap<qint64, KvPersonData *> KvPersonManagementModel::getPersonMap(const QString &filter) const
{
    if (filter.isEmpty())
        return m_faceIndex;
    QMap<qint64, KvPersonData *> out;
    for (auto it = m_faceIndex.constBegin(); it != m_faceIndex.constEnd(); ++it) {
        if (it.value()->faceName.contains(filter, Qt::CaseInsensitive))
            out.insert(it.key(), it.value());
    }
    return out;
}

void KvPersonManagementModel::setCurRowChange(KvPersonData *)
{
    beginResetModel();
    endResetModel();
}

void KvPersonManagementModel::getfillcheck()
{
    for (KvPersonData *p : m_faceIndex) {
        qDeleteAll(p->fillChecks);
        p->fillChecks.clear();
        kvPersonelFillCheckTable::getFillCheckInfos(p->fillChecks, p->id);
    }
}
