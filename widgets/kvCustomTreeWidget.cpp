/*
 * Joins a search field, a filter proxy and a tree view into one widget, and sorts a device table
 * through cached keys. Process-wide hooks supply the model, proxy, view and node lookups; a widget
 * reads the model and the two factories while it is constructed, so these must be installed
 * earlier, while node lookups are read at each call. Search text goes to the proxy by method name,
 * which lets a supplied proxy class stay unknown here. In the table proxy, source signals drop or
 * refresh the keys, and the next comparison rebuilds them when needed.
 */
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

// One object shared by all widgets, created on first use. Returning a reference lets the setter
// replace it in place; the hooks below work the same way.
kvCustomTreeWidget::NodeAccess &access()
{
    static kvCustomTreeWidget::NodeAccess a;
    return a;
}

// The QPointer turns null when the model is destroyed, so a widget made later starts without a
// source instead of using a dangling pointer.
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

// One slot for each tree kind. The clamp keeps the index inside the array: a kind below 0 uses the
// first slot, one above 2 the last.
kvCustomTreeWidget::ViewFactory &viewFactory(kvCustomTreeWidget::CUSTOM_TREE kind)
{
    static kvCustomTreeWidget::ViewFactory f[kvCustomTreeWidget::EmapTreeKind + 1];
    return f[qBound(0, int(kind), int(kvCustomTreeWidget::EmapTreeKind))];
}

// Both bounds are inclusive, and a code is the section times 100 plus the position. I, U and V
// have no range because no pinyin syllable starts with them.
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
    // A row stays when it or a descendant matches. A child that does not match is still hidden
    // under a parent that does.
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

// The order matters: the proxy must exist and have its source before a view factory receives it,
// and the view must exist before the first SearchFilter call, which may expand it.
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
    // Also covers a factory that returned null, so m_proxy is set from here on.
    if (!m_proxy)
        m_proxy = new kvCustomTreeProxy(this);
    m_proxy->setDynamicSortFilter(true);
    if (kvctl_tree::defaultModel())
        m_proxy->setSourceModel(kvctl_tree::defaultModel());
    // The factory must return a view: the result is used at once without a null check.
    if (const ViewFactory &makeView = kvctl_tree::viewFactory(treeKind)) {
        m_view = makeView(this, m_proxy);
        // The pages' tree classes lie above this layer: the live view's
        // click signals are relayed by name.
        const QMetaObject *tree = m_view->metaObject();
        // Checking the signature first avoids a failed connect, and its run-time warning, for a
        // tree class without this signal. The string must stay in Qt's normalized form, with no
        // extra spaces, or the lookup finds nothing.
        if (treeKind == PreviewTreeKind && tree->indexOfSignal("clickGroup(kvGroupData*,int)") >= 0)
            connect(m_view, SIGNAL(clickGroup(kvGroupData*,int)), this, SIGNAL(clickGroup(kvGroupData*,int)));
        if (treeKind == PreviewTreeKind && tree->indexOfSignal("clickChannel(kvChannelData*,int)") >= 0)
            connect(m_view, SIGNAL(clickChannel(kvChannelData*,int)), this, SIGNAL(clickChannel(kvChannelData*,int)));
    } else {
        m_view = new QTreeView(this);
        m_view->setHeaderHidden(true);
        m_view->setModel(m_proxy);
    }
    // A view that came with its own filter gets the search text there. If its model is not a sort
    // filter proxy the cast gives null, and searchProxy falls back to m_proxy.
    if (treeKind == EmapTreeKind && m_view->model() != m_proxy)
        m_searchProxy = qobject_cast<QSortFilterProxyModel *>(m_view->model());
    // The live view's device list opens fully when the tree model asks for it.
    QAbstractItemModel *source = m_proxy->sourceModel();
    // Tested after the view factory has run, since the factory may be what gives the proxy its
    // source.
    if (filterKind == kFilterPreviewExpand && source &&
        source->metaObject()->indexOfSignal("SendExpandPreviewSig()") >= 0)
        connect(source, SIGNAL(SendExpandPreviewSig()), m_view, SLOT(expandAll()), Qt::UniqueConnection);
    updatemodel();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(1);
    column->addWidget(m_search);
    column->addWidget(m_view);

    // The overload without arguments is chosen on purpose for its effect: it expands the tree,
    // while the bool overload would take the action's checked flag as its expand argument.
    connect(m_searchAction, &QAction::triggered, this, qOverload<>(&kvCustomTreeWidget::SearchFilter));
    connect(m_search, &QLineEdit::textChanged, this, qOverload<>(&kvCustomTreeWidget::SearchFilter));
    // The field is still empty here, so the filter lets every name through; the flag decides just
    // whether the tree starts expanded.
    SearchFilter(ed.tolva);

    // Without the automatic fill, a plain child widget would not paint the window colour set
    // below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, ed.dostan ? QColor(83, 83, 83) : QColor(245, 247, 248));
    setPalette(pal);
}

// The current search text is applied again to the new model, without expanding the tree.
void kvCustomTreeWidget::setSourceModel(QAbstractItemModel *model)
{
    m_proxy->setSourceModel(model);
    SearchFilter(false);
}

void kvCustomTreeWidget::SearchFilter(bool expand)
{
    // The text is matched literally, never as a pattern.
    QSortFilterProxyModel *target = searchProxy();
    // Called by name because the target is known just as a QSortFilterProxyModel. The direct calls
    // finish before expandAll, so the expansion works on the filtered rows. Fixed-string matching
    // makes "." find a dot, not any character.
    QMetaObject::invokeMethod(target, "setRegExp", Qt::DirectConnection,
                              Q_ARG(QRegExp, QRegExp(m_search->text(), Qt::CaseInsensitive, QRegExp::FixedString)));
    QMetaObject::invokeMethod(target, "update", Qt::DirectConnection);
    if (expand)
        m_view->expandAll();
}

// Takes an index of the proxy's source model, not of the view. A row that the filter hides maps to
// an invalid index, which leaves the view with no current row.
void kvCustomTreeWidget::RefreshView(QModelIndex sourceIndex)
{
    if (!sourceIndex.isValid()) {
        // This removes the selection but keeps the current index, which is what getCurSelDevItem
        // reads.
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
    // The node lookups expect source indexes, while the view hands out proxy ones.
    const QModelIndex source = m_proxy->mapToSource(current);
    if (!source.isValid())
        return nullptr;
    const NodeAccess &a = kvctl_tree::access();
    // Without an itemType lookup the type is 0, which matches neither case below and ends in null.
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

// Gives '\0' for empty text, the first byte unchanged for text such as "cam1", and '#' for a
// two-byte character outside the ranges. Example: the GBK bytes D6 D0 are 214 and 208, so the code
// is 54 * 100 + 48 = 5448, which lies in 5249 to 5589 and gives 'Z'.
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

namespace {
// The text a name sorts by: its pinyin initial when it holds a Chinese
// character, else the name itself.
QString nameSortKey(const QString &text)
{
    // A Chinese character anywhere in the name selects the initial, but the letter comes from the
    // first character of the text. Names with the same initial therefore compare equal, whatever
    // follows it.
    for (const QChar c : text)
        if (c.unicode() >= kvctl_tree::kHanFirst && c.unicode() <= kvctl_tree::kHanLast)
            return QString(QLatin1Char(KvEquipmentProxy::FirstLetter(text)));
    return text;
}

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

enum class SortBy { Nothing, Name, Address, Text, LoginStatus, Number };

// Ties the sorting to fixed column numbers, so moving a column in the source model means changing
// this switch. Both the cached and the direct comparison choose their rule here.
SortBy sortByOfColumn(int column)
{
    switch (column) {
    case 2:
        return SortBy::Name;
    case 3:
        return SortBy::Address;
    case 4:
    case 5:
    case 6:
        return SortBy::Text;
    case 7:
        return SortBy::LoginStatus;
    case 9:
    case 10:
        return SortBy::Number;
    default:
        return SortBy::Nothing;
    }
}

// Rows changed at once beyond this share of the table are read again all
// together at the next comparison.
constexpr int kRowsReadOneByOne = 8;
} // namespace

bool KvEquipmentProxy::CompareName(const QVariant &left, const QVariant &right)
{
    return QString::compare(nameSortKey(left.toString()), nameSortKey(right.toString()), Qt::CaseInsensitive) < 0;
}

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

// In ascending order rows not logged in come first, then the first-login flag decides, then the
// status number. readKey stores the three values in this same order, and the two must stay in
// step.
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

void KvEquipmentProxy::setSourceModel(QAbstractItemModel *model)
{
    // Drops the connections to the previous model, whose later changes would otherwise touch keys
    // that belong to the new one.
    for (const QMetaObject::Connection &c : qAsConst(m_sourceWatch))
        disconnect(c);
    m_sourceWatch.clear();
    forgetKeys();
    // Connected before the base class connects its own: the keys are current
    // when its handlers sort the rows the source changed.
    if (model) {
        using M = QAbstractItemModel;
        m_sourceWatch << connect(model, &M::dataChanged, this, &KvEquipmentProxy::keysChanged);
        // Forgetting both before and after the change matters: a comparison made in between could
        // have built keys from rows that are about to go.
        for (auto changed : {&M::modelAboutToBeReset, &M::modelReset})
            m_sourceWatch << connect(model, changed, this, &KvEquipmentProxy::forgetKeys);
        for (auto changed : {&M::layoutAboutToBeChanged, &M::layoutChanged})
            m_sourceWatch << connect(model, changed, this, &KvEquipmentProxy::forgetKeys);
        for (auto changed : {&M::rowsInserted, &M::rowsRemoved, &M::columnsInserted, &M::columnsRemoved})
            m_sourceWatch << connect(model, changed, this, &KvEquipmentProxy::forgetKeys);
        for (auto changed : {&M::rowsMoved, &M::columnsMoved})
            m_sourceWatch << connect(model, changed, this, &KvEquipmentProxy::forgetKeys);
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void KvEquipmentProxy::sort(int column, Qt::SortOrder order)
{
    forgetKeys();
    QSortFilterProxyModel::sort(column, order);
}

void KvEquipmentProxy::forgetKeys()
{
    m_keysValid = false;
    m_keys.clear();
    m_keyText.clear();
    m_keyTextLive = 0;
}

void KvEquipmentProxy::keysChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    // The keys cover top-level rows, so a change below a valid parent does not concern them.
    if (!m_keysValid || topLeft.parent().isValid())
        return;
    const int first = qMax(0, topLeft.row());
    const int last = qMin(bottomRight.row(), int(m_keys.size()) - 1);
    // With 800 keys, up to 100 changed rows are read one by one and 101 drop the whole cache. With
    // fewer than 8 keys the share is 0, so a single changed row drops it.
    if (last - first + 1 > int(m_keys.size()) / kRowsReadOneByOne) {
        forgetKeys();
        return;
    }
    for (int row = first; row <= last; ++row) {
        // The old length must be subtracted first, because readKey adds the length of the new text
        // to the same counter.
        m_keyTextLive -= m_keys[size_t(row)].textLength;
        m_keys[size_t(row)] = readKey(row, m_keyColumn);
    }
    // A changed text goes to the end of the text; the old one is read again
    // all together once it is most of it.
    if (m_keyText.size() > 2 * m_keyTextLive + 4096)
        forgetKeys();
}

// Although const, this appends to m_keyText and its live count, so calling it twice for a row
// stores the text twice. The key holds an offset, not a pointer, because appending may move the
// buffer.
KvEquipmentProxy::SortKey KvEquipmentProxy::readKey(int row, int column) const
{
    SortKey key;
    const QModelIndex index = sourceModel()->index(row, column);
    auto keepText = [&](const QString &text) {
        key.textBegin = m_keyText.size();
        key.textLength = text.size();
        m_keyText += text;
        m_keyTextLive += text.size();
    };
    switch (sortByOfColumn(column)) {
    case SortBy::Name:
        keepText(nameSortKey(index.data(sortRole()).toString()));
        break;
    case SortBy::Text:
        keepText(index.data(sortRole()).toString());
        break;
    case SortBy::Address: {
        const QString address = index.data(sortRole()).toString();
        // Missing or non-numeric parts become 0: "10.1" is stored as {10, 1, 0, 0}.
        for (int part = 0; part < 4; ++part)
            key.parts[size_t(part)] = dottedPart(address, part);
        break;
    }
    case SortBy::LoginStatus:
        key.parts = {index.data(kLoggedInRole).toBool() ? 1 : 0, index.data(kFirstLoginRole).toBool() ? 1 : 0,
                     index.data(kConnectStatusRole).toInt(), 0};
        break;
    case SortBy::Number:
        key.number = index.data(sortRole()).toULongLong();
        break;
    case SortBy::Nothing:
        break;
    }
    return key;
}

bool KvEquipmentProxy::keysReady(int column) const
{
    const QAbstractItemModel *source = sourceModel();
    const int rows = source ? source->rowCount() : 0;
    // Besides the flag, the column, the sort role and the row count must still match, since each
    // of them changes what the keys mean or which rows they cover.
    if (m_keysValid && m_keyColumn == column && m_keyRole == sortRole() && int(m_keys.size()) == rows)
        return true;
    if (!source)
        return false;
    m_keys.clear();
    m_keyText.clear();
    m_keyTextLive = 0;
    m_keyColumn = column;
    m_keyRole = sortRole();
    m_keys.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row)
        m_keys.push_back(readKey(row, column));
    // Set after the last row is read, when there is one key for each source row, indexed by row
    // number.
    m_keysValid = true;
    return true;
}

// Must order rows exactly as the cached path in lessThan does; otherwise a sort that used both
// could get contradictory answers.
bool KvEquipmentProxy::lessRead(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = left.data(sortRole());
    const QVariant r = right.data(sortRole());
    switch (sortByOfColumn(left.column())) {
    case SortBy::Name:
        return CompareName(l, r);
    case SortBy::Address:
        return IpSort(l, r, 0);
    case SortBy::Text:
        return QString::compare(l.toString(), r.toString(), Qt::CaseSensitive) < 0;
    case SortBy::LoginStatus:
        return compareLogStatus(left, right);
    case SortBy::Number:
        return l.toULongLong() < r.toULongLong();
    case SortBy::Nothing:
        return false;
    }
    return false;
}

bool KvEquipmentProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const int column = left.column();
    const SortBy by = sortByOfColumn(column);
    // Calling no row smaller makes all rows equal, so a column without a rule imposes no order.
    if (by == SortBy::Nothing)
        return false;
    // Rows of another model or parent, or a column apart, are read at once.
    if (left.model() != sourceModel() || right.model() != sourceModel() || left.parent().isValid() ||
        right.column() != column || !keysReady(column))
        return lessRead(left, right);
    const int rows = int(m_keys.size());
    if (left.row() < 0 || left.row() >= rows || right.row() < 0 || right.row() >= rows)
        return lessRead(left, right);
    const SortKey &a = m_keys[size_t(left.row())];
    const SortKey &b = m_keys[size_t(right.row())];
    // Views into m_keyText avoid a string copy at each comparison; they hold while nothing appends
    // to that text.
    auto text = [this](const SortKey &k) { return QStringView(m_keyText).mid(k.textBegin, k.textLength); };
    switch (by) {
    case SortBy::Name:
        return text(a).compare(text(b), Qt::CaseInsensitive) < 0;
    case SortBy::Text:
        return text(a).compare(text(b), Qt::CaseSensitive) < 0;
    case SortBy::Address:
    case SortBy::LoginStatus:
        // Arrays compare element by element from the front, so the first differing number decides,
        // as in IpSort and compareLogStatus.
        return a.parts < b.parts;
    case SortBy::Number:
        return a.number < b.number;
    case SortBy::Nothing:
        break;
    }
    return false;
}
