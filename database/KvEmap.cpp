#include "KvEmap.h"

KvEmap::KvEmap(QObject *parent) : QObject(parent) {}

KvEmap::KvEmap(const QString &name, const QString &path, QObject *parent)
    : QObject(parent), path(path), m_name(name)
{
}

KvEmap::KvEmap(const KvEmap &other) : QObject(nullptr) { copyMembers(other); }

KvEmap &KvEmap::operator=(const KvEmap &other)
{
    if (this != &other)
        copyMembers(other);
    return *this;
}

KvEmap::~KvEmap() = default;

void KvEmap::copyMembers(const KvEmap &other)
{
    m_children = other.m_children;
    m_parentItem = other.m_parentItem;
    m_id = other.m_id;
    m_parentId = other.m_parentId;
    m_type = other.m_type;
    m_name = other.m_name;
    path = other.path;
    zoomRate = other.zoomRate;
    CoordinateX = other.CoordinateX;
    CoordinateY = other.CoordinateY;
    width = other.width;
    height = other.height;
}

void KvEmap::appendChild(KvEmap *child)
{
    if (!child)
        return;
    m_children.append(child);
    child->setParent(this);
    child->m_parentItem = this;
}

KvEmap *KvEmap::child(int index) const
{
    if (index < 0 || index >= m_children.size())
        return nullptr;
    return m_children.at(index);
}

void KvEmap::killChild(KvEmap *child)
{
    if (!child)
        return;
    for (int i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i)->getID() == child->getID()) {
            m_children.removeAt(i);
            return;
        }
    }
}

int KvEmap::row() const
{
    if (!m_parentItem)
        return 0;
    return m_parentItem->m_children.indexOf(const_cast<KvEmap *>(this));
}

bool KvEmap::compare(const QRegExp &pattern, int kind) const
{
    if (kind != 0)
        return false;
    return pattern.indexIn(m_name, 0) >= 0;
}

void KvEmap::setCenterZoom(double x, double y, double zoom)
{
    CoordinateX = x;
    CoordinateY = y;
    zoomRate = zoom;
}

KvEmapObject::KvEmapObject(QObject *parent) : QObject(parent) {}

KvEmapObject::KvEmapObject(const KvEmapObject &other) : QObject(nullptr) { *this = other; }

KvEmapObject &KvEmapObject::operator=(const KvEmapObject &other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    CoordinateX = other.CoordinateX;
    CoordinateY = other.CoordinateY;
    Type = other.Type;
    EmapID = other.EmapID;
    ChannelID = other.ChannelID;
    LinkMapID = other.LinkMapID;
    Name = other.Name;
    colorName = other.colorName;
    picType = other.picType;
    ipcAngle = other.ipcAngle;
    bgColor = other.bgColor;
    return *this;
}
