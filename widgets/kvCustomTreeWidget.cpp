#include "kvCustomTreeWidget.h"

#include "CXmlLanguage.h"
#include "KvControlEditions.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"

#include <QAction>
#include <QPointer>
#include <QTextCodec>
#include <QTreeView>
#include <QVBoxLayout>

namespace kvctl_tree {
constexpr int kTextSearch = 475;

kvCustomTreeWidget::NodeAccess &access()
{
    static kvCustomTreeWidget::NodeAccess a;
    return a;
}

QPointer<QAbstractItemModel> &defaultModel()
{
    static QPointer<QAbstractItemModel> m;
    return m;
}

kvCustomTreeWidget::ProxyFactory &proxyFactory()
{
    static kvCustomTreeWidget::ProxyFactory f;
    return f;
}

kvCustomTreeWidget::ViewFactory &viewFactory(kvCustomTreeWidget::CUSTOM_TREE kind)
{
    static kvCustomTreeWidget::ViewFactory f[kvCustomTreeWidget::EmapTreeKind + 1];
    return f[qBound(0, int(kind), int(kvCustomTreeWidget::EmapTreeKind))];
}

struct LetterRange {
    int first;
    int last;
    char letter;
};
// Section-position codes of the GB2312 level-one characters by pinyin initial.
const LetterRange kRanges[] = {
    {1601, 1636, 'A'}, {1637, 1832, 'B'}, {1833, 2077, 'C'}, {2078, 2273, 'D'}, {2274, 2301, 'E'},
    {2302, 2432, 'F'}, {2433, 2593, 'G'}, {2594, 2786, 'H'}, {2787, 3105, 'J'}, {3106, 3211, 'K'},
    {3212, 3471, 'L'}, {3472, 3634, 'M'}, {3635, 3721, 'N'}, {3722, 3729, 'O'}, {3730, 3857, 'P'},
    {3858, 4026, 'Q'}, {4027, 4085, 'R'}, {4086, 4389, 'S'}, {4390, 4557, 'T'}, {4558, 4683, 'W'},
    {4684, 4924, 'X'}, {4925, 5248, 'Y'}, {5249, 5589, 'Z'},
};
constexpr ushort kHanFirst = 0x4E00;
constexpr ushort kHanLast = 0x9FA5;
constexpr int kGbOffset = 160;
} // namespace kvctl_tree

// ---- proxy ----

kvCustomTreeProxy::kvCustomTreeProxy(QObject *parent) : QSortFilterProxyModel(parent)
{
    setRecursiveFilteringEnabled(true);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
}

void kvCustomTreeProxy::setRegExp(const QRegExp &expression) { setFilterRegExp(expression); }

void kvCustomTreeProxy::update() { invalidateFilter(); }

// ---- widget ----

void kvCustomTreeWidget::setNodeAccess(NodeAccess access) { kvctl_tree::access() = std::move(access); }

void kvCustomTreeWidget::setViewFactory(CUSTOM_TREE treeKind, ViewFactory factory)
{
    kvctl_tree::viewFactory(treeKind) = std::move(factory);
}

void kvCustomTreeWidget::setDefaultSourceModel(QAbstractItemModel *model) { kvctl_tree::defaultModel() = model; }

void kvCustomTreeWidget::setProxyFactory(ProxyFactory factory) { kvctl_tree::proxyFactory() = std::move(factory); }

kvCustomTreeWidget::kvCustomTreeWidget(int filterKind, CUSTOM_TREE treeKind, QWidget *parent)
    : QWidget(parent), m_filterKind(filterKind), m_treeKind(treeKind)
{
    const KvControlEditions ed = kvControlEditions();
    m_search = new kvBaseLineEdit(this);
    m_search->setPlaceholderText(LoadStringFromID(kvctl_tree::kTextSearch));
    m_search->setClearButtonEnabled(true);
    m_searchAction = new QAction(
        QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true, QStringLiteral("png"))), QString(),
        m_search);
    m_search->addAction(m_searchAction, QLineEdit::TrailingPosition);

    if (kvctl_tree::proxyFactory())
        m_proxy = kvctl_tree::proxyFactory()(filterKind, this);
    if (!m_proxy)
        m_proxy = new kvCustomTreeProxy(this);
    m_proxy->setDynamicSortFilter(true);
    if (kvctl_tree::defaultModel())
        m_proxy->setSourceModel(kvctl_tree::defaultModel());
    if (const ViewFactory &makeView = kvctl_tree::viewFactory(treeKind)) {
        m_view = makeView(this, m_proxy);
        // The pages' tree classes lie above this layer: the live view's
        // click signals are relayed by name.
        const QMetaObject *tree = m_view->metaObject();
        if (treeKind == PreviewTreeKind && tree->indexOfSignal("clickGroup(kvGroupData*,int)") >= 0)
            connect(m_view, SIGNAL(clickGroup(kvGroupData*,int)), this, SIGNAL(clickGroup(kvGroupData*,int)));
        if (treeKind == PreviewTreeKind && tree->indexOfSignal("clickChannel(kvChannelData*,int)") >= 0)
            connect(m_view, SIGNAL(clickChannel(kvChannelData*,int)), this, SIGNAL(clickChannel(kvChannelData*,int)));
    } else {
        m_view = new QTreeView(this);
        m_view->setHeaderHidden(true);
        m_view->setModel(m_proxy);
    }
    if (treeKind == EmapTreeKind && m_view->model() != m_proxy)
        m_searchProxy = qobject_cast<QSortFilterProxyModel *>(m_view->model());
    // The live view's device list opens fully when the tree model asks for it.
    QAbstractItemModel *source = m_proxy->sourceModel();
    if (filterKind == kFilterPreviewExpand && source &&
        source->metaObject()->indexOfSignal("SendExpandPreviewSig()") >= 0)
        connect(source, SIGNAL(SendExpandPreviewSig()), m_view, SLOT(expandAll()), Qt::UniqueConnection);
    updatemodel();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(1);
    column->addWidget(m_search);
    column->addWidget(m_view);

    connect(m_searchAction, &QAction::triggered, this, qOverload<>(&kvCustomTreeWidget::SearchFilter));
    connect(m_search, &QLineEdit::textChanged, this, qOverload<>(&kvCustomTreeWidget::SearchFilter));
    SearchFilter(ed.tolva);

    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, ed.dostan ? QColor(83, 83, 83) : QColor(245, 247, 248));
    setPalette(pal);
}

void kvCustomTreeWidget::setSourceModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
    SearchFilter(false);
}

void kvCustomTreeWidget::SearchFilter(bool expand)
{
    // The text is matched literally, never as a pattern.
    QSortFilterProxyModel *target = searchProxy();
    QMetaObject::invokeMethod(target, "setRegExp", Qt::DirectConnection,
                              Q_ARG(QRegExp, QRegExp(m_search->text(), Qt::CaseInsensitive, QRegExp::FixedString)));
    QMetaObject::invokeMethod(target, "update", Qt::DirectConnection);
    if (expand)
        m_view->expandAll();
}

void kvCustomTreeWidget::RefreshView(QModelIndex sourceIndex)
{
    if (!sourceIndex.isValid()) {
        m_view->clearSelection();
        return;
    }
    const QModelIndex index = m_proxy->mapFromSource(sourceIndex);
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

DeviceIteminfo *kvCustomTreeWidget::getCurSelDevItem() const
{
    if (!m_view)
        return nullptr;
    const QModelIndex current = m_view->currentIndex();
    // A row of the e-map tree (kind 2) is a map, never a device.
    if (!current.isValid() || current.model() != m_proxy)
        return nullptr;
    const QModelIndex source = m_proxy->mapToSource(current);
    if (!source.isValid())
        return nullptr;
    const NodeAccess &a = kvctl_tree::access();
    const int type = a.itemType ? a.itemType(source) : 0;
    if (type == kItemChannel)
        return a.channelDevice ? a.channelDevice(source) : nullptr;
    if (type == kItemGroup && a.groupId && a.deviceByGroupId)
        return a.deviceByGroupId(a.groupId(source));
    return nullptr;
}

void kvCustomTreeWidget::updatemodel() { QMetaObject::invokeMethod(m_proxy, "update", Qt::DirectConnection); }

// ---- device table proxy ----

KvEquipmentProxy::KvEquipmentProxy(QObject *parent) : QSortFilterProxyModel(parent) { setDynamicSortFilter(true); }

char KvEquipmentProxy::FirstLetter(const QString &text)
{
    QTextCodec *gbk = QTextCodec::codecForName("GBK");
    const QByteArray bytes = gbk ? gbk->fromUnicode(text) : text.toLocal8Bit();
    if (bytes.isEmpty())
        return '\0';
    const int b0 = quint8(bytes.at(0));
    const int b1 = bytes.size() > 1 ? quint8(bytes.at(1)) : 0;
    if (b0 > kvctl_tree::kGbOffset && b1 > kvctl_tree::kGbOffset) {
        const int code = (b0 - kvctl_tree::kGbOffset) * 100 + (b1 - kvctl_tree::kGbOffset);
        for (const auto &r : kvctl_tree::kRanges)
            if (code >= r.first && code <= r.last)
                return r.letter;
        return '#';
    }
    return bytes.at(0);
}

bool KvEquipmentProxy::CompareName(const QVariant &left, const QVariant &right)
{
    auto key = [](QString text) {
        for (const QChar c : text)
            if (c.unicode() >= kvctl_tree::kHanFirst && c.unicode() <= kvctl_tree::kHanLast)
                return QString(QLatin1Char(FirstLetter(text)));
        return text;
    };
    return QString::compare(key(left.toString()), key(right.toString()), Qt::CaseInsensitive) < 0;
}

namespace {
// The number of part `part` of a dotted text (0 when it is not a number or
// there is no such part), read in place: a sort compares every address many
// times, and cutting the text into new strings at each comparison made the
// address sort most of the device table's sorting time.
int dottedPart(const QString &text, int part)
{
    int begin = 0;
    for (int i = 0; i < part; ++i) {
        begin = text.indexOf(QLatin1Char('.'), begin);
        if (begin < 0)
            return 0;
        ++begin;
    }
    int end = text.indexOf(QLatin1Char('.'), begin);
    if (end < 0)
        end = text.size();
    return text.midRef(begin, end - begin).toInt();
}
} // namespace

bool KvEquipmentProxy::IpSort(const QVariant &left, const QVariant &right, int depth)
{
    // Iterative form of the part-by-part comparison; depth 3 is the last part.
    const QString l = left.toString();
    const QString r = right.toString();
    for (int d = depth;; ++d) {
        const int a = dottedPart(l, d);
        const int b = dottedPart(r, d);
        if (a != b || d > 2)
            return a < b;
    }
}

bool KvEquipmentProxy::compareLogStatus(const QModelIndex &left, const QModelIndex &right)
{
    const bool l1 = left.data(kLoggedInRole).toBool();
    const bool r1 = right.data(kLoggedInRole).toBool();
    if (l1 != r1)
        return !l1;
    const bool l2 = left.data(kFirstLoginRole).toBool();
    const bool r2 = right.data(kFirstLoginRole).toBool();
    if (l2 != r2)
        return !l2;
    return left.data(kConnectStatusRole).toInt() < right.data(kConnectStatusRole).toInt();
}

bool KvEquipmentProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = left.data(sortRole());
    const QVariant r = right.data(sortRole());
    switch (left.column()) {
    case 2:
        return CompareName(l, r);
    case 3:
        return IpSort(l, r, 0);
    case 4:
    case 5:
    case 6:
        return QString::compare(l.toString(), r.toString(), Qt::CaseSensitive) < 0;
    case 7:
        return compareLogStatus(left, right);
    case 9:
    case 10:
        return l.toULongLong() < r.toULongLong();
    default:
        return false;
    }
}
