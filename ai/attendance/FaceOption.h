#pragma once
// The date range and working weekdays of a face attendance search, in a
// small pop-up frame.
#include <QDate>
#include <QFrame>
#include <QList>

class KvDateTimeEdit;
class QCheckBox;
class QLabel;

class FaceOption : public QFrame {
    Q_OBJECT
public:
    static constexpr int MaxDays = 31;

    explicit FaceOption(QWidget *parent = nullptr);

    // The dates of the range; empty when the range is refused (another year,
    // reversed, or more than MaxDays dates).
    QList<QDate> getAllDate();
    // Weekday numbers (1 Monday .. 7 Sunday) of the unchecked boxes.
    QList<int> getRestDays() const;
    QDate getStartTime() const;
    QDate getEndTime() const;

    // The range rules without the widgets.
    static bool judgeDate(const QDate &start, const QDate &end);
    static QList<QDate> sortDate(const QDate &start, const QDate &end);

    QLabel *m_pLabStartTime = nullptr;
    KvDateTimeEdit *m_pDateStart = nullptr;
    QLabel *m_pLabEndTime = nullptr;
    KvDateTimeEdit *m_pDateEnd = nullptr;
    QLabel *m_pLabWorkingDay = nullptr;
    QCheckBox *m_pCheckSun = nullptr;
    QCheckBox *m_pCheckMon = nullptr;
    QCheckBox *m_pCheckTue = nullptr;
    QCheckBox *m_pCheckWed = nullptr;
    QCheckBox *m_pCheckThu = nullptr;
    QCheckBox *m_pCheckFri = nullptr;
    QCheckBox *m_pCheckSat = nullptr;

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
};
