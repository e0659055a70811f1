#pragma once
// What the switch port pages share: the choice texts of their tables, the
// table and button set-up, the refresh notice, and the port-settings
// envelope {"data": {"port": [...]}} of the replies they read and the bodies
// they save.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <initializer_list>

class KvPortSwControlHeaderView;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QModelIndex;
class QPainter;
class QPushButton;
class QStyledItemDelegate;
class QStyleOptionViewItem;
class QTableView;

namespace kvswitchports {
// Roles of the port table models: a cell's value as a position in its
// choice list, and that list.
constexpr int kValueRole = 257;
constexpr int kChoicesRole = 258;
constexpr int kRowHeight = 40;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonMinHeight = 25;
// How long a page's notice stays up.
constexpr int kNoticeMs = 3000;
// "port_category" of an uplink port.
extern const char *const kUplink;

// The texts of string ids, in order.
QStringList texts(std::initializer_list<int> ids);
QString autoText();
QString offText();
QString onText();
QStringList onOffChoices();
// The automatic setting, "10M", "100M" and "1000M".
QStringList headerRateChoices();

// Table look of every port page: no vertical header, no focus, whole-row
// single selection, alternating rows, no grid, the page's header installed
// with its last section stretched, model and delegate installed, 40-pixel rows.
void setupPortTable(QTableView *table, KvPortSwControlHeaderView *header, QAbstractItemModel *model,
                    QAbstractItemDelegate *delegate);
// Save and Refresh: their texts, the table-button look and their least size.
void setupPageButtons(QPushButton *save, QPushButton *refresh);
// Keeps a combo box open on every row of the given columns.
void openRowEditors(QTableView *table, const QList<int> &columns);
// Shows the "refreshed" notice once when the page asked for the data.
void showRefreshNotice(bool &refreshPending);
// Paints a cell the styled way without its focus frame.
void paintWithoutFocus(const QStyledItemDelegate *delegate, QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index);

// A child widget of the form with its object name and, when given, its least size.
template <class W>
W *namedChild(QWidget *parent, const char *name, const QSize &minimum = QSize())
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    if (minimum.isValid())
        w->setMinimumSize(minimum);
    return w;
}

// reply["data"]["port"].
QJsonArray replyPorts(const QJsonObject &reply);
// {"data": {"port": ports} + extra members of "data"}.
QJsonObject portSaveBody(const QJsonArray &ports, const QJsonObject &extraData = QJsonObject());
} // namespace kvswitchports
