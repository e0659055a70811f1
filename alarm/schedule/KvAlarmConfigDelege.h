#pragma once
// The check-box delegate of the device trees whose pages keep one check
// state per feature in the tree model: it shows the mode's role as the
// item's check box, toggles it on a left press inside the indicator, and
// announces the toggle so the page can refresh what depends on it.
#include <QStyledItemDelegate>

class KvAlarmConfigDelege : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Mode {
        LocalRecord = 0,  // role 365
        CustomGroup = 2,  // role 380
        AlarmSelectable = 3, // role 386, the other side 387
        AlarmSelected = 4,   // role 387, the other side 386
        SpeakerRelation = 5, // role 390, refused while role 394 names a speaker
    };
    static constexpr int kLocalRecordRole = 365;
    static constexpr int kCustomGroupRole = 380;
    static constexpr int kAlarmLeftRole = 386;
    static constexpr int kAlarmRightRole = 387;
    static constexpr int kSpeakerRole = 390;
    static constexpr int kSpeakerNameRole = 394;
    static constexpr int kSpeakerTakenText = 2857;
    static constexpr int kMessageMs = 3000;

    explicit KvAlarmConfigDelege(int mode, QObject *parent = nullptr);
    int mode() const { return m_mode; }
    int role() const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void UpDateCustomGroupView();
    void UpDatascheduleView();
    void UpdateSpeakerSelected(QModelIndex index, Qt::CheckState state);
    void UpdateAlarmSelableView();
    void UpdateAlarmSelectedView();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_mode;
};
