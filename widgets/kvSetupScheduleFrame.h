#pragma once
#include "Widget_DialogBase.h"

#include <QByteArray>
#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QStringList>

class QCheckBox;
class KvXPComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

// Weekly arming schedule of the AI setup pages: seven day blocks of one row
// per alarm kind, 48 half-hour columns; a dragged rectangle flips the cells
// of the selected kind. Buffer: n x 7 x 48 bytes, row r is day r / n and
// kind r mod n; bit k of a byte (the record bit) means armed.
class kvSetupScheduleFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kColumns = 48;
    static constexpr int kDays = 7;
    static constexpr int kBytesPerKind = kDays * kColumns;
    static constexpr int kRulerHeight = 30;

    explicit kvSetupScheduleFrame(QWidget *parent = nullptr);

    void setData(uchar *data, bool *changed, int count);
    uchar *getDataPointer() { return reinterpret_cast<uchar *>(m_data.data()); }
    void SetRecType(int recordBit);
    void SetType(QString key) { m_kindKey = key; }
    int labelWidth() const { return m_labelWidth; }
    float cellWidth() const { return m_cellWidth; }
    float rowHeight() const { return m_rowHeight; }
    // The kind index of a key, or -1 for a key outside the list.
    static int kindIndex(const QString &key);

signals:
    void ChangeSchedule(quint8 *data);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updatePaintInfo();
    void UpdateScheduleView();
    void DrawLines();
    void UpdateScheduleData();

    float m_cellWidth = 0;
    float m_rowHeight = 0;
    float m_cellHeight = 0;
    int m_width = 0;
    int m_height = 0;
    int m_editedKind = 0;
    int m_labelWidth = 0;
    QPixmap m_cells;
    QPixmap m_ruler;
    QPoint m_pressPoint;
    QPoint m_curPoint;
    QColor m_kindColours[8];
    QColor m_fineGrid{100, 100, 100, 80};
    QColor m_coarseGrid{100, 100, 100, 200};
    QColor m_rulerColour{72, 72, 72, 200};
    QString m_kindKey{QStringLiteral("fd")};
    QStringList m_dayNames;
    QByteArray m_data;
    int m_recordBit = 0;
    bool *m_changed = nullptr;
    int m_count = 0;
};

// Content of the copy-settings dialog of the AI setup container: a source
// channel, target channels and days.
class kvSetupCopyWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kChannelsPerRow = 8;

    explicit kvSetupCopyWidget(QWidget *parent = nullptr);

    void setDayItems(QStringList days);
    void setChannelItems(QStringList channels, QString current, QString label);

    KvXPComboBox *channelCombo() const { return m_Combchannel; }
    QCheckBox *dayAllBox() const { return m_BoxDayAll; }
    QCheckBox *channelAllBox() const { return m_BoxChannelAll; }
    QList<QCheckBox *> dayBoxes() const;
    QList<QCheckBox *> channelBoxes() const;
    QPushButton *saveButton() const { return m_BtnSave; }
    QPushButton *cancelButton() const { return m_BtnCancel; }
    QLabel *channelLabel() const { return m_Labchannel; }

signals:
    void copyRequest(QString fromItem, QStringList toItems, QStringList checkedDays);

private slots:
    void curItemChange(QString curItem);
    void dayChanged(int state);
    void channelChanged(int state);
    void dayAllChanged(int state);
    void channelAllChanged(int state);
    void save();

private:
    QLabel *m_Labchannel = nullptr;
    KvXPComboBox *m_Combchannel = nullptr;
    QLabel *m_LabTargetParam = nullptr;
    QCheckBox *m_BoxDayAll = nullptr;
    QWidget *m_BoxDayWidget = nullptr;
    QHBoxLayout *m_BoxDayLayout = nullptr;
    QLabel *m_LabParamType = nullptr;
    QCheckBox *m_BoxChannelAll = nullptr;
    QWidget *m_BoxChannelWidget = nullptr;
    QGridLayout *m_BoxChannelLayout = nullptr;
    QPushButton *m_BtnSave = nullptr;
    QPushButton *m_BtnCancel = nullptr;
    int m_dayCount = 1;
    int m_channelCount = 1;
    int m_uncheckedDays = 0;
};
