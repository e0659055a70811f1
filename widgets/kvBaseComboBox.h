#pragma once
#include <QComboBox>
#include <QVector>

class RecordTypeListWidget;
class Widget_Playback_CheckBox;

// An editable combo box whose line edit is read-only and always shows the
// start of its text.
class kvBaseComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit kvBaseComboBox(QWidget *parent = nullptr);
    void setReadAndWrite();

public slots:
    void setCursorToFirst();
};

// A drop-down of four check rows (all, normal, alarm, smart record types)
// that edits a record-type bit mask.
class CheckComboBox : public kvBaseComboBox {
    Q_OBJECT
public:
    static constexpr unsigned kAllTypes = 0xFFFFFFFFu;

    explicit CheckComboBox(QWidget *parent = nullptr);
    void setRecordChk(unsigned mask, bool layout);
    unsigned getMainRecordType(bool layout);
    void setText(QString text);
    void showPopup() override;
    void hidePopup() override;

    unsigned mask() const { return m_mask; }
    Widget_Playback_CheckBox *allRow() const { return m_all; }
    Widget_Playback_CheckBox *normalRow() const { return m_normal; }
    Widget_Playback_CheckBox *alarmRow() const { return m_alarm; }
    Widget_Playback_CheckBox *smartRow() const { return m_smart; }
    RecordTypeListWidget *listWidget() const { return m_list; }

signals:
    void chkChange(unsigned mask);

public slots:
    void recvChkAll(bool checked);
    void recvChkOne(bool checked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString summaryText() const;
    void updateAllRow();

    Widget_Playback_CheckBox *m_all = nullptr;
    Widget_Playback_CheckBox *m_normal = nullptr;
    Widget_Playback_CheckBox *m_alarm = nullptr;
    Widget_Playback_CheckBox *m_smart = nullptr;
    QVector<Widget_Playback_CheckBox *> m_subRows;
    unsigned m_mask = kAllTypes;
    bool m_firstShown = false;
    int m_smartCount = 12;
    int m_alarmCount = 3;
    RecordTypeListWidget *m_list = nullptr;
};
