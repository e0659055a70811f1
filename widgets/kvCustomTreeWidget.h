#pragma once
#include <QSortFilterProxyModel>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

class DeviceIteminfo;
class kvChannelData;
class kvGroupData;
class QAction;
class QTreeView;
class kvBaseLineEdit;

// The filter proxy of the searchable tree: keeps the rows whose name
// contains the search text (literally, any case) and their ancestors.
class kvCustomTreeProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit kvCustomTreeProxy(QObject *parent = nullptr);
    Q_INVOKABLE void setRegExp(const QRegExp &expression);
public slots:
    void update();
};

// A device tree with a search field above it. The tree model and the views
// of the device pages plug in through the source model and the node access
// below; item types: 1 device root, 3 group, 4 channel.
class kvCustomTreeWidget : public QWidget {
    Q_OBJECT
public:
    enum CUSTOM_TREE { PreviewTreeKind = 0, EmapDeviceTreeKind = 1, EmapTreeKind = 2 };
    static constexpr int kItemGroup = 3;
    static constexpr int kItemChannel = 4;
    static constexpr int kFilterPreviewExpand = 14;

    // What the widget needs to know about the nodes of the source model.
    struct NodeAccess {
        std::function<int(const QModelIndex &source)> itemType;
        std::function<DeviceIteminfo *(const QModelIndex &source)> channelDevice;
        std::function<quint64(const QModelIndex &source)> groupId;
        std::function<DeviceIteminfo *(quint64 groupId)> deviceByGroupId;
    };
    static void setNodeAccess(NodeAccess access);
    // The model shown by new widgets; without one a widget starts empty
    // (the live view's view factory gives its tree the device tree model).
    static void setDefaultSourceModel(QAbstractItemModel *model);
    // Builds the view of a tree kind over the proxy (installed by the page
    // that brings its own tree view and delegate: the live view for kind 0,
    // the e-map page for kind 1); without one a plain tree view shows it.
    // Kind 2 shows the e-map tree: its view comes over a filter of its own,
    // which then takes the search text in place of the tree proxy.
    using ViewFactory = std::function<QTreeView *(QWidget *parent, QSortFilterProxyModel *proxy)>;
    static void setViewFactory(CUSTOM_TREE treeKind, ViewFactory factory);
    static void setPreviewViewFactory(ViewFactory factory) { setViewFactory(PreviewTreeKind, std::move(factory)); }
    // Makes the tree proxy of a filter kind (installed at start-up: the
    // device tree's own proxy, whose nodes filter by kind); without it the
    // search text alone filters. A proxy offers setRegExp(QRegExp) and
    // update() by name.
    using ProxyFactory = std::function<QSortFilterProxyModel *(int filterKind, QObject *parent)>;
    static void setProxyFactory(ProxyFactory factory);

    kvCustomTreeWidget(int filterKind, CUSTOM_TREE treeKind, QWidget *parent = nullptr);

    QTreeView *getPreviewTree() const { return m_view; }
    QTreeView *getEmapDevTreeView() const { return m_view; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    // The proxy the search text goes to: the e-map tree's own filter for
    // kind 2, the tree proxy otherwise.
    QSortFilterProxyModel *searchProxy() const { return m_searchProxy ? m_searchProxy : m_proxy; }
    CUSTOM_TREE treeKind() const { return m_treeKind; }
    kvBaseLineEdit *searchField() const { return m_search; }
    void setSourceModel(QAbstractItemModel *model);
    DeviceIteminfo *getCurSelDevItem() const;
    void updatemodel();
    int filterKind() const { return m_filterKind; }

signals:
    // Relayed from the live view's tree (tree kind 0).
    void clickGroup(kvGroupData *group, int kind);
    void clickChannel(kvChannelData *channel, int kind);
    // Declared for the widget's users; the widget emits neither.
    void clicked(QModelIndex index);
    void doubleClicked(QModelIndex index);

public slots:
    void SearchFilter(bool expand);
    void SearchFilter() { SearchFilter(true); }
    void RefreshView(QModelIndex sourceIndex);

private:
    QTreeView *m_view = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QSortFilterProxyModel *m_searchProxy = nullptr;
    kvBaseLineEdit *m_search = nullptr;
    QAction *m_searchAction = nullptr;
    int m_filterKind;
    CUSTOM_TREE m_treeKind;
};

// Sorting of the device table: names by pinyin initial, addresses by their
// numbers, login status by three values.
//
// A sort compares each row some log n times. The rows' sort keys (the name's
// initial, the address's numbers, the three login values) are read from the
// source once per sort into one array by source row, and the comparisons
// read that array: read from the device objects at every comparison, a large
// site's sort paid the objects' scattered memory and the keys' making n log n
// times. The keys follow the source's changes (a changed row is read again,
// rows added, removed, moved or reset read all again at the next comparison)
// and an asked sort reads them all again.
class KvEquipmentProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    static constexpr int kLoggedInRole = Qt::UserRole + 1;
    static constexpr int kFirstLoginRole = Qt::UserRole + 6;
    static constexpr int kConnectStatusRole = Qt::UserRole + 7;

    explicit KvEquipmentProxy(QObject *parent = nullptr);
    static bool CompareName(const QVariant &left, const QVariant &right);
    static bool IpSort(const QVariant &left, const QVariant &right, int depth);
    static bool compareLogStatus(const QModelIndex &left, const QModelIndex &right);
    static char FirstLetter(const QString &text);

    void setSourceModel(QAbstractItemModel *model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct SortKey {
        std::array<int, 4> parts{}; // an address's numbers; logged in, first login, connection status
        quint64 number = 0;         // port, channels
        int textBegin = 0;          // name key or text, in m_keyText
        int textLength = 0;
    };
    // The comparison of two rows as read from the source at once.
    bool lessRead(const QModelIndex &left, const QModelIndex &right) const;
    bool keysReady(int column) const;
    SortKey readKey(int row, int column) const;
    void forgetKeys();
    void keysChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);

    mutable std::vector<SortKey> m_keys;
    mutable QString m_keyText;
    mutable int m_keyTextLive = 0;
    mutable int m_keyColumn = -1;
    mutable int m_keyRole = -1;
    mutable bool m_keysValid = false;
    QList<QMetaObject::Connection> m_sourceWatch;
};
