#pragma once
// The two records of the e-maps: one map (a node of the map tree, one row of
// TEmap) and one object on a map (a channel hot spot or a link spot, one row
// of TEmapObject).
#include <QList>
#include <QObject>
#include <QRegExp>
#include <QString>

class KvEmap : public QObject
{
    Q_OBJECT
public:
    // Map kinds (the item type).
    enum Kind : int {
        PictureMap = 0,
        OnlineMapFirst = 1,
        OnlineMapSecond = 2,
    };

    explicit KvEmap(QObject *parent = nullptr);
    KvEmap(const QString &name, const QString &path, QObject *parent = nullptr);
    // Copies every member, the child list and the parent item pointer
    // included (the pointers are shared, not the sub-maps); no QObject parent.
    KvEmap(const KvEmap &other);
    KvEmap &operator=(const KvEmap &other);
    ~KvEmap() override;

    // Appends the child, becomes its QObject parent and its parent item.
    void appendChild(KvEmap *child);
    KvEmap *child(int index) const;
    int childCount() const { return m_children.size(); }
    QList<KvEmap *> children() const { return m_children; }
    // Removes the first child whose ID equals the given map's; neither deletes
    // nor re-parents it.
    void killChild(KvEmap *child);
    int row() const;
    // Kind 0: whether the item name contains a match of the pattern.
    bool compare(const QRegExp &pattern, int kind) const;

    void setItemName(const QString &name) { m_name = name; }
    QString getItemName() const { return m_name; }
    void setItemType(int type) { m_type = type; }
    int getItemType() const { return m_type; }
    void setID(quint64 id) { m_id = id; }
    quint64 getID() const { return m_id; }
    void setParentID(quint64 id) { m_parentId = id; }
    quint64 getParentID() const { return m_parentId; }
    KvEmap *getParentItem() const { return m_parentItem; }
    void setCenterZoom(double x, double y, double zoom);

    QString path;
    double zoomRate = 0;
    double CoordinateX = 0;
    double CoordinateY = 0;
    double width = 0;
    double height = 0;

private:
    void copyMembers(const KvEmap &other);

    QList<KvEmap *> m_children;
    KvEmap *m_parentItem = nullptr;
    quint64 m_id = 0;
    quint64 m_parentId = 0;
    int m_type = OnlineMapFirst;
    QString m_name;
};

class KvEmapObject : public QObject
{
    Q_OBJECT
public:
    // Object kinds (Type).
    enum ObjectType : quint8 {
        HotSpot = 0,
        LinkSpot = 1,
    };
    static constexpr quint64 kNoId = ~quint64(0);
    static constexpr int kDefaultAngle = 90;

    explicit KvEmapObject(QObject *parent = nullptr);
    KvEmapObject(const KvEmapObject &other);
    KvEmapObject &operator=(const KvEmapObject &other);

    quint64 ID = 0;
    double CoordinateX = 0;
    double CoordinateY = 0;
    quint8 Type = HotSpot;
    quint64 EmapID = 0;
    quint64 ChannelID = kNoId;
    quint64 LinkMapID = kNoId;
    QString Name;
    QString colorName = QStringLiteral("Black");
    quint8 picType = 0;
    int ipcAngle = kDefaultAngle;
    QString bgColor = QStringLiteral("White");
};
