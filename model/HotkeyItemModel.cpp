#include "HotkeyItemModel.h"

#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "CXmlLanguage.h"
#include "kvBaseLineEdit.h"

#include <QColor>
#include <QSettings>

#include <iterator>

QStringList HotkeyItemModel::m_KeyList;

namespace {

constexpr int kTitleAction = 1413;
constexpr int kTitleKey = 1414;
constexpr int kDirectDeviceLogin = 1;
constexpr int kHotkeyCentred = Qt::AlignCenter;
constexpr int kMonitorRow = 5;
constexpr int kMonitorTextTolva = 2625;

struct HotkeyAction {
    int textId;
    const char *settingsKey;
    int defaultKey;
};

// The eleven actions of an account login, in row order.
const HotkeyAction kActions[] = {
    {2743, "hotkey/RecordType", 12},   {131, "hotkey/OpenPreview", 13},   {213, "hotkey/OpenPlayBack", 14},
    {276, "hotkey/OpenSystem", 15},    {4, "hotkey/OpenEvent", 16},       {630, "hotkey/OpenMoniton", 17},
    {843, "hotkey/OpenEquipment", 18}, {440, "hotkey/LockScreen", 32},    {274, "hotkey/SwitchUser", 20},
    {1411, "hotkey/AlarmSound", 21},   {1042, "hotkey/LocalRecord", 22},
};
// The rows of kActions a direct device login shows.
const int kDeviceLoginRows[] = {0, 4, 7, 9};

bool editionA()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->isEditionA;
}

// The stored key index of an action; its default when the entry is missing,
// not a number, or outside the key list (an edited settings file).
int storedKey(const HotkeyAction &action)
{
    QSettings *settings = KvAppSettingItemBase::settings();
    if (!settings)
        return action.defaultKey;
    const QVariant stored = settings->value(QLatin1String(action.settingsKey));
    int key = action.defaultKey;
    if (!stored.isValid() || !kvsettings::convertSetting<int>(stored, &key))
        return action.defaultKey;
    if (key < 0 || key >= HotkeyItemModel::kKeyCount)
        return action.defaultKey;
    return key;
}

} // namespace

HotkeyItemModel::HotkeyItemModel(QObject *parent) : QAbstractTableModel(parent)
{
    setHorizontalHeaderList();
    initModel(false);
}

void HotkeyItemModel::setHorizontalHeaderList()
{
    m_titles << LoadStringFromID(kTitleAction) << LoadStringFromID(kTitleKey);
}

void HotkeyItemModel::initModel(bool useDefaults)
{
    beginResetModel();
    m_actionNames.clear();
    m_keyIndices.clear();
    m_settingsKeys.clear();
    m_KeyList.clear();

    QList<int> rows;
    if (KvAppSettings::loginType() == kDirectDeviceLogin) {
        for (int r : kDeviceLoginRows)
            rows << r;
    } else {
        for (int r = 0; r < int(std::size(kActions)); ++r)
            rows << r;
    }
    const KvAppSettings *s = KvAppSettings::instance();
    const bool tolva = s && s->isTolva && KvAppSettings::loginType() != kDirectDeviceLogin;
    for (int r : rows) {
        const HotkeyAction &action = kActions[r];
        const int textId = (tolva && r == kMonitorRow) ? kMonitorTextTolva : action.textId;
        m_actionNames << LoadStringFromID(textId);
        m_settingsKeys << QLatin1String(action.settingsKey);
        m_keyIndices << (useDefaults ? action.defaultKey : storedKey(action));
    }

    m_KeyList = HotkeyLineEdit::keyList();
    endResetModel();
}

int HotkeyItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_keyIndices.size();
}

int HotkeyItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_titles.size();
}

QVariant HotkeyItemModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::TextAlignmentRole:
        return kHotkeyCentred;
    case Qt::BackgroundRole:
        if (editionA())
            return QColor(row % 2 ? QStringLiteral("#c1c1c1") : QStringLiteral("#f5f7f8"));
        return QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (index.column() == 0) {
            if (role == Qt::DisplayRole && row < m_actionNames.size() && row < m_keyIndices.size())
                return m_actionNames.at(row);
            return QVariant();
        }
        if (index.column() == 1 && row < m_keyIndices.size()) {
            const int key = m_keyIndices.at(row);
            // ModifyHotRes may have stored anything; show nothing for a key
            // the list does not have rather than index past it.
            return (key >= 0 && key < m_KeyList.size()) ? m_KeyList.at(key) : QString();
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant HotkeyItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return kHotkeyCentred;
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_titles.size())
        return m_titles.at(section);
    return QVariant();
}

Qt::ItemFlags HotkeyItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool HotkeyItemModel::setData(const QModelIndex &index, const QVariant &, int)
{
    if (!index.isValid() || index.row() >= m_keyIndices.size())
        return false;
    // The binding itself arrives through ModifyHotRes; this only reports the cell.
    emit dataChanged(index, index);
    return true;
}

void HotkeyItemModel::ModifyHotRes(int row, int keyIndex)
{
    if (row < 0 || row >= m_keyIndices.size())
        return;
    m_keyIndices[row] = keyIndex;
}
