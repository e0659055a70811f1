#pragma once
// Edits one end of a download's time span as a time of day, inside what the
// other end and a fixed bound leave: an accepted start lies in
// [lower bound, end), an accepted end in (start, upper bound].
#include "Widget_DialogBase.h"

#include <QString>
#include <QTime>

class QLabel;
class QPushButton;
class QTimeEdit;

class kvModifyDownloadTime : public Widget_DialogBase {
    Q_OBJECT
public:
    // Refusals of OK (text ids): start before the lower bound, start not
    // before the end, end not after the start, end after the upper bound.
    static constexpr int kStartTooEarly = 1137;
    static constexpr int kEndTooLate = 1138;
    static constexpr int kEndNotAfterStart = 1139;
    static constexpr int kStartNotBeforeEnd = 1140;

    kvModifyDownloadTime(const QString &startText, const QString &endText, const QTime &lowerBound,
                         const QTime &upperBound, bool editStart, QWidget *parent = nullptr);

    void SetTime(const QTime &time);
    // The editor's time as "hh:mm:ss".
    QString getTime() const;
    // The text id OK would refuse the editor's time with, 0 when accepted.
    int refusalFor(const QTime &time) const;

    QTimeEdit *timeEdit() const { return m_ptimeEdit; }
    QPushButton *okButton() const { return m_pOk; }
    QPushButton *cancelButton() const { return m_pCancel; }
    QLabel *rangeLabel() const { return m_range; }
    QLabel *endLabel() const { return m_endLabel; }

private:
    void onOk();

    bool m_editStart = true;
    QString m_startText;
    QString m_endText;
    QTime m_lower;
    QTime m_upper;
    QTime m_start;
    QTime m_end;
    QTimeEdit *m_ptimeEdit = nullptr;
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;
    QLabel *m_range = nullptr;
    QLabel *m_endLabel = nullptr;
};

// Shows a picture cut out of a playback picture and asks whether to keep
// it: Save ends with 0, Exit with -1.
class KvPlayBackScreenShotPic : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit KvPlayBackScreenShotPic(QWidget *parent = nullptr);
    // Fills the picture label, stretched to its size.
    void showshotPic(const QPixmap &picture);

    QLabel *imageLabel() const { return m_pshotimage; }
    QPushButton *saveButton() const { return m_btnSave; }
    QPushButton *exitButton() const { return m_btnExit; }

private:
    QLabel *m_pshotimage = nullptr;
    QPushButton *m_btnSave = nullptr;
    QPushButton *m_btnExit = nullptr;
};
