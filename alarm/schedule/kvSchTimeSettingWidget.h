/*
 * Pairs a row widget, which edits a single period, with the dialog that creates the rows and
 * gathers their values on save. The row's isCheck and getPeriod read the live editors, while the
 * dialog's getWeekdays and periods return stored results that match the screen only after an
 * accepted save.
 */
#pragma once
// The time dialog of one day of a week schedule: eight period rows typed to
// the minute, the weekdays the result is copied to, save and cancel.
#include "KvPeriodTime.h"
#include "Widget_DialogBase.h"

class QCheckBox;
class QPushButton;
class QTimeEdit;

class kvSchTimeItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowText = 2945;
    kvSchTimeItem(int index, const _KvPERIODTIME &period, bool checked, QWidget *parent = nullptr);
    bool isCheck() const;
    _KvPERIODTIME getPeriod() const;
    QCheckBox *checkBox() const { return m_checkBox; }
    QTimeEdit *startEdit() const { return m_startEdit; }
    QTimeEdit *endEdit() const { return m_endEdit; }

private:
    void Init();
    int m_index = 0;
    QCheckBox *m_checkBox = nullptr;
    QTimeEdit *m_startEdit = nullptr;
    QTimeEdit *m_endEdit = nullptr;
    // Start values for Init; getPeriod reads the editors, so later typing does not reach this
    // field.
    _KvPERIODTIME m_period;
    bool m_checked = false;
};

class kvSchTimeSettingWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRows = 8;
    kvSchTimeSettingWidget(int day, const QList<_KvPERIODTIME> &periods, QWidget *parent = nullptr);

    QList<int> getWeekdays() const { return m_weekdays; }
    QList<_KvPERIODTIME> periods() const { return m_periods; }
    // Null for a row out of range, as QList::value then returns a default pointer.
    kvSchTimeItem *item(int row) const { return m_items.value(row); }
    QPushButton *dayButton(int day) const { return m_dayButtons.value(day); }
    QPushButton *saveButton() const { return m_saveBtn; }
    QPushButton *cancelButton() const { return m_cancelBtn; }

public slots:
    void SaveConfigSlot();
    void CancelConfigSlot();

private:
    void Init();
    int m_day = 0;
    QList<kvSchTimeItem *> m_items;
    QList<QPushButton *> m_dayButtons;
    QPushButton *m_saveBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    // The periods passed in, until a save replaces them with the merged list.
    QList<_KvPERIODTIME> m_periods;
    QList<int> m_weekdays;
};
