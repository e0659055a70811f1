#pragma once
// A list of channels, one row each: a check box, the name and edit and
// delete buttons that show while the mouse is over the row.
#include <QListWidget>
#include <QMap>
#include <QWidget>

class KvClientSvgPushBtn;
class QCheckBox;
class QLabel;
class QListWidgetItem;
class kvChannelData;

class KvCustomChannelListItem : public QWidget {
    Q_OBJECT
public:
    KvCustomChannelListItem(const QString &name, QListWidgetItem *item, QWidget *parent, bool showName);

    void setCheckBoxState(bool checked);
    bool getCheckBoxState() const;
    void setChannelName(const QString &name);
    void ShowOrHideOpBtn(bool show);
    QListWidgetItem *listItem() const { return m_item; }

    QCheckBox *m_pchksel = nullptr;
    QLabel *label = nullptr;
    QLabel *m_pLabName = nullptr;
    KvClientSvgPushBtn *m_pbtnModify = nullptr;
    KvClientSvgPushBtn *m_pbtndelete = nullptr;

signals:
    void modifyItemReq(KvCustomChannelListItem *item);
    void deleteItemReq(KvCustomChannelListItem *item);
    void stateChangeReq(int state);

private:
    QListWidgetItem *m_item = nullptr;
};

class KvCustomChannelPlanList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;

    explicit KvCustomChannelPlanList(QWidget *parent = nullptr);

    void addItemList(const QList<kvChannelData *> &channels, bool clear);
    KvCustomChannelListItem *addCruisePlanItemSub(const QString &name, bool showName);
    // Removes the ticked rows and appends their channel ids.
    void DelSelChannelList(QList<quint64> &ids);
    void setSelStatus(bool checked);
    const QMap<KvCustomChannelListItem *, kvChannelData *> &rows() const { return m_rows; }

signals:
    void StateChangeReq(int state);

public slots:
    void ModifyItemRsp(KvCustomChannelListItem *item);
    void DeleteItemRsp(KvCustomChannelListItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void removeRow(KvCustomChannelListItem *row);

    QMap<KvCustomChannelListItem *, kvChannelData *> m_rows;
    QList<kvChannelData *> m_channels;
    bool m_busy = false;
};
