#pragma once
#include "Widget_DialogBase.h"

#include <QJsonArray>
#include <QList>
#include <QListWidget>
#include <QVector>
#include <QWidget>

class QGridLayout;
class QGroupBox;
class QPushButton;
class QVBoxLayout;
class Widget_Playback_CheckBox;

// The drop-down list of the record-type check combo; tells when it hides.
class RecordTypeListWidget : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;

signals:
    void listWidgetHide();

protected:
    void hideEvent(QHideEvent *event) override;
};

// The panel of record-type checks of the playback searches. It turns the
// checked boxes into the encodings the searches need: a 32-bit mask for
// recorders or cameras, an extended mask, type keys, local alarm codes and a
// 64-bit local mask.
class kvRecordTYpeWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    // Leaves in creation order (the order of the boxes' children).
    enum Leaf {
        Manual, Normal, IO, Motion, PIR, ANR, Sensor, Netbreak,
        PEAArea, TF, Exiting, RSD, QD, PCC, LPD, FDAttr, AVD, CD, Intrusion,
        VideoTampering, TM, PEALine, SoundAlarm, TP, HD, Person, Entrance, TL, FD,
        Vehicle, FireDetection, Measurement,
        LeafCount
    };
    static constexpr unsigned kAllTypes = 0xFFFFFFFFu;
    static constexpr unsigned kAllWithoutSmart = 0x7FFFFu;

    explicit kvRecordTYpeWidget(QWidget *parent = nullptr);

    void setRecordType(int mode);
    unsigned int getRecordType(bool camera);
    QJsonArray getRecordExType();
    QJsonArray getRecordArrType();
    QList<qint64> getLocalRecordType();
    quint64 getLocalType();
    QList<int> getCheckState();
    void setChkState(unsigned int mask, bool camera);
    int getOptionHeight();
    bool getAllIntelligentCheck();
    void setPopup();
    void changeCheckstatus(bool on);
    void changeALLstate();
    // Shares each grid's width among its columns so that the names wrap as
    // little as the width allows. Runs on every resize and show; a host that
    // changes the grids' margins runs it again.
    void fitColumnsToNames();

    Widget_Playback_CheckBox *leaf(Leaf which) const { return m_leaves.at(which); }
    QGridLayout *alarmLayout() const { return m_AlarmLayout; }
    QGridLayout *smartLayout() const { return m_SmartLayout; }

    bool m_bShow = false;

    Widget_Playback_CheckBox *m_pChkALLWidget = nullptr;
    Widget_Playback_CheckBox *m_pChkALLNormalWidget = nullptr;
    Widget_Playback_CheckBox *m_pChkALLAlarmWidget = nullptr;
    Widget_Playback_CheckBox *m_pChkALLSmartWidget = nullptr;
    QGroupBox *m_NormalBox = nullptr;
    QGroupBox *m_AlarmBox = nullptr;
    QGroupBox *m_SmartBox = nullptr;

signals:
    void pageClose();
    void chkChange(unsigned int mask, bool camera = false);

public slots:
    void UpdateNormalCheckBox(bool);
    void UpdateAlarmCheckBox(bool);
    void UpdateSmartCheckBox(bool);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onGroupAll(QGroupBox *box, bool on);
    void onOverallAll(bool on);
    void updateGroup(QGroupBox *box, Widget_Playback_CheckBox *all);
    void fitColumns(QGroupBox *box, QGridLayout *grid);
    bool shownChecked(Leaf which) const;
    bool checked(Leaf which) const;

    QVBoxLayout *m_layout = nullptr;
    QGridLayout *m_AlarmLayout = nullptr;
    QGridLayout *m_SmartLayout = nullptr;
    QVector<Widget_Playback_CheckBox *> m_leaves;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
