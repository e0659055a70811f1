/*
 * Shows the client's actions and their keys in a table and saves them. The model holds the
 * choices, the delegate edits them and reports each change back to the model by signal. Saving
 * takes the key indices out of the model, refuses the whole set if two rows share a key, and
 * otherwise writes one setting per row. The caller must look at the result of the save, as a
 * refusal leaves the settings untouched.
 */
#include "widget_config_hotkey.h"

#include "KvConfigPageForward.h"

#include "HotkeyItemModel.h"
#include "KvAppSettingItem.h"
#include "Model_MsgHelper.h"
#include "CXmlLanguage.h"
#include "presetCruiseDelegate.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QMap>
#include <QSettings>
#include <QTableView>

namespace {
constexpr int kTextDuplicate = 1403;
constexpr int kHotkeyMessageMs = 3000;
constexpr int kKeyPadding = 16;
} // namespace

widget_config_hotkey::widget_config_hotkey(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_config_hotkey"));
    resize(400, 300);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    grid->addWidget(tableView, 0, 0);

    m_model = new HotkeyItemModel(this);
    m_delegate = new HotkeyItemDelegate(this);
    tableView->setModel(m_model);
    tableView->setItemDelegate(m_delegate);
    connect(m_delegate, &HotkeyItemDelegate::ModifyHotReq, m_model, &HotkeyItemModel::ModifyHotRes);

    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->horizontalHeader()->setFixedHeight(kHeaderHeight);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->verticalHeader()->setVisible(false);
    tableView->setMouseTracking(true);
    tableView->horizontalHeader()->setMouseTracking(true);
    tableView->resizeColumnsToContents();
    // Key names such as "Ctrl+W" must show whole in the client's font.
    int keyWidth = kKeyColumnWidth;
    // The widest name plus padding wins over the minimum: a name 95 pixels wide gives 95 + 16 =
    // 111, one of 70 gives 86 and the column stays at 100. These widths are set after
    // resizeColumnsToContents, which would otherwise override them.
    for (const QString &name : HotkeyItemModel::m_KeyList)
        keyWidth = qMax(keyWidth, tableView->fontMetrics().horizontalAdvance(name) + kKeyPadding);
    tableView->setColumnWidth(0, kActionColumnWidth);
    tableView->setColumnWidth(1, keyWidth);
    tableView->setAlternatingRowColors(true);
    tableView->setShowGrid(false);
}

QString widget_config_hotkey::duplicateMessage(const QList<int> &keys)
{
    QMap<int, int> uses; // ordered by key index
    // For the keys {2, 5, 2} the map becomes {2: 2, 5: 1}, so only the name at index 2 is listed,
    // and once however often it is used. No index is exempt from the count.
    for (int k : keys)
        ++uses[k];
    QString names;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        if (it.value() > 1)
            names += HotkeyItemModel::m_KeyList.value(it.key()) + QLatin1Char(' ');
    if (names.isEmpty())
        return QString();
    return QStringLiteral("%1%2").arg(names, LoadStringFromID(kTextDuplicate));
}

bool widget_config_hotkey::SaveCurHotConfig()
{
    const QList<int> keys = m_model->keyIndices();
    // The check covers all rows before the first write, so a refused set never leaves half of its
    // keys stored.
    const QString refused = duplicateMessage(keys);
    if (!refused.isEmpty()) {
        // The keys named are in sight when Save was pressed on another page.
        kvlocalconfig::bringPageForward(this);
        Msg()->setMsg(refused, false, 0, false, kHotkeyMessageMs, true);
        return false;
    }
    QSettings *settings = KvAppSettingItemBase::settings();
    const QStringList &settingKeys = m_model->settingsKeys();
    // Row number ties a key to its setting, so both lists must keep the same order; the shorter
    // one ends the loop. What is stored is the index into m_KeyList, not the name, so reordering
    // that list would change the meaning of saved settings.
    for (int row = 0; row < keys.size() && row < settingKeys.size(); ++row)
        settings->setValue(settingKeys.at(row), keys.at(row));
    return true;
}

void widget_config_hotkey::setDefault() { m_model->initModel(true); }
