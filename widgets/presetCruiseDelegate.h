#pragma once
#include <QJsonObject>
#include <QStyledItemDelegate>
#include <QVector>

class SSPushButton;

// The preset table of the PTZ panels: name and dwell time edited in place,
// three buttons per row (go to, save, delete the preset).
class presetCruiseDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum Button { Call = 0, Add = 1, Delete = 2 };
    static constexpr int kNameColumn = 1;
    static constexpr int kTimeColumn = 2;
    static constexpr int kButtonColumn = 3;

    explicit presetCruiseDelegate(QObject *parent = nullptr);
    ~presetCruiseDelegate() override;
    static bool restoreCursor();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool OperateEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                      const QModelIndex &index);
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // Rectangle of one button inside a cell.
    QRect buttonRect(const QRect &cell, int button) const;
    int lookType() const { return m_nType; }

signals:
    void callPoint(int row, QString name, int time);
    void addPoint(int row, QString name, int time);
    void deletePoint(int row, QString name, int time);
    void renamePoint(int row, QString name, int time) const;
    void changeCruiseTime(int row, QString name, int time) const;

private:
    static QString nameByRow(const QAbstractItemModel *model, int row);
    static int timeByRow(const QAbstractItemModel *model, int row);

    SSPushButton *m_buttons[3] = {nullptr, nullptr, nullptr};
    QPoint m_lastPos;
    int m_width = 20;
    int m_height = 20;
    int m_spacing = 2;
    int m_nType = -1;
    bool m_consume = false;
};

// The tour table: preset number, speed and time chosen from drop-downs.
class presetTourDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kValueRole = Qt::UserRole + 1;
    // The most entries one speed or time drop-down offers.
    static constexpr qint64 kMaxRangeEntries = 10000;

    using QStyledItemDelegate::QStyledItemDelegate;
    void setTimeData(QJsonObject range) { m_time = range; }
    void setSpeedData(QJsonObject range) { m_speed = range; }
    void setPresetData(QVector<QJsonObject> presets) { m_presets = presets; }
    // The preset a preset cell without a preset (-1) shows; the PTZ panel sets
    // it to the preset it put into a new tour row. 0: the count of presets.
    int m_defaultPreset = 0;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    QJsonObject m_time;
    QJsonObject m_speed;
    QVector<QJsonObject> m_presets;
};

// The hot-key table: the key cell is edited by capturing one hot key.
class HotkeyItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kKeyColumn = 1;

    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    void ModifyHotReq(int row, int keyIndex) const;
};
