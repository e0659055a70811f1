#pragma once
// The drop-down list of a device's plate groups that the capture searches
// offer: an "all" entry and one tick box per group. Openers fill it, show it
// under their group button and read the ticked group ids when they search.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

class QJsonArray;
class QListWidget;
class QListWidgetItem;

class PopupListWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 209;
    static constexpr int kHeight = 406;
    static constexpr int kRowHeight = 30;

    explicit PopupListWidget(QWidget *parent = nullptr);
    ~PopupListWidget() override;

    void AddItemsByJson(const QJsonArray &groups);
    void AddItemByList(const QList<QJsonObject> &groups, const QList<qint64> &checkedIds);
    // Entries from names alone: they carry no group id.
    void AddListWidgetItems(const QStringList &names);
    void ClearListItem();
    QList<qint64> getSelectGrpId() const;
    QStringList getSelectGroup() const;
    QListWidget *listWidget() const { return m_list; }

public slots:
    void OnGrpItemClicked(QListWidgetItem *item);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QListWidgetItem *makeItem(const QString &text, Qt::CheckState state);

    QListWidget *m_list = nullptr;
    QMap<QListWidgetItem *, int> m_itemIds;
};
