#pragma once
// The cells of the face group policy table: the policy icon button, the
// name editor, the alarm switch, the policy combo box, the similarity spin
// box and the three settings pictures that open a group's linkage, schedule
// and alarm channel dialogs. Also a plain on/off switch delegate for tables
// that keep an int under role 269.
#include <QIcon>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class KvAlarmConfigBtn;
class KvXPComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The alarm switch of a group row. Reports the operator's toggles only:
// setting the state from the model writes nothing back.
class kvFaceAlarmEnable : public QWidget {
    Q_OBJECT
public:
    explicit kvFaceAlarmEnable(QWidget *parent = nullptr);
    void setState(bool on);
    KvAlarmConfigBtn *switchButton() const { return m_switch; }
    int m_row = 0;
signals:
    void EnableStatusChanged(int status, int row);

private:
    KvAlarmConfigBtn *m_switch = nullptr;
    bool m_filling = false;
};

// The similarity threshold of a group row: sign, spin box (0-100), unit.
// Reports the operator's changes only.
class KvFaceAlarmSimilarity : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximum = 100;
    explicit KvFaceAlarmSimilarity(QWidget *parent = nullptr);
    void setValue(int value);
    void setSign(const QString &sign);
    QSpinBox *spinBox() const { return m_spin; }
    QLabel *signLabel() const { return m_sign; }
    QLabel *unitLabel() const { return m_unit; }
    int m_row = 0;
signals:
    void Spinboxchanged(int value, int row);

private:
    QLabel *m_sign = nullptr;
    QSpinBox *m_spin = nullptr;
    QLabel *m_unit = nullptr;
    bool m_filling = false;
};

class kvalarmFDdelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCellButton = 25;
    static constexpr int kIconSize = 19;
    explicit kvalarmFDdelegate(QWidget *parent = nullptr);
    ~kvalarmFDdelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    QStringList getTriggerList(const QJsonObject &alarmOut) const;
    QStringList getChannelList(const QStringList &names, const QJsonArray &bits) const;
    // The 25 x 25 square centred in a cell.
    static QRect cellButtonRect(const QRect &cell);
    static constexpr int kGroupNameMissingText = 4001;
    // A group name the device may keep is not blank. One that is blank is
    // marked at its editor until corrected, and the reason shows there.
    static bool acceptGroupName(QLineEdit *edit);
    int linkageChannel() const { return m_linkageChannel; }
    QString scheduleChannel() const { return m_scheduleChannel; }

signals:
    void SaveAlarm();
    void SaveAlarmSchedule();
    void ChangeSimilarityData(int value, int row);
    void ChangeEnableData(int status, int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool openChannels(QAbstractItemModel *model, const QModelIndex &index);
    bool openSchedule(QAbstractItemModel *model, const QModelIndex &index);
    bool openLinkage(QAbstractItemModel *model, const QModelIndex &index);
    QWidget *dialogParent() const;

    QPoint m_lastPos;
    QPushButton *m_statusButton = nullptr;
    QPushButton *m_alarmButton = nullptr;
    QPushButton *m_scheduleButton = nullptr;
    QPushButton *m_channelButton = nullptr;
    KvXPComboBox *m_policyCombo = nullptr;
    int m_linkageChannel = 0;
    QJsonObject m_lastObject;
    QStringList m_policyNames;
    QString m_scheduleChannel;
};

// An on/off switch drawn in column 1 of a table whose model keeps 0 or 1
// under role 269; a release of the left button on it toggles the value.
class kvFaceAlarmDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kSwitchRole = Qt::UserRole + 13;
    static constexpr int kSwitchWidth = 47;
    static constexpr int kSwitchHeight = 16;
    explicit kvFaceAlarmDelegate(QObject *parent = nullptr);
    ~kvFaceAlarmDelegate() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    static QRect switchRect(const QRect &cell);
    bool EnableEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index,
                     QAbstractItemModel *model);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QPushButton *m_button = nullptr;
    QIcon m_on;
    QIcon m_off;
};
