#pragma once
// The card of one person or object in the AI scene pages and its picture
// tile. Kinds: 0 attendance person (clock-in and clock-out), 1 matched face
// (two pictures and four attributes), 2 snapshot (date, time, channel).
#include <QByteArray>
#include <QTime>
#include <QWidget>

struct AttendancePicInfo;
class QGridLayout;
class QLabel;
class QSpacerItem;

class kvAISceneAttendancepic : public QWidget {
    Q_OBJECT
public:
    explicit kvAISceneAttendancepic(QWidget *parent = nullptr);
    void setImage(QByteArray picture, int kind, QByteArray second);
    int kind() const { return m_kind; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QByteArray m_picture;
    QByteArray m_second;
    int m_kind = -1;
};

class kvAISceneAttendanceWid : public QWidget {
    Q_OBJECT
public:
    explicit kvAISceneAttendanceWid(QWidget *parent = nullptr);

    void setcurInfo(AttendancePicInfo *info, int kind);
    void setcurStatus(QTime onDuty, QTime offDuty);
    void setImage();
    int kind() const { return m_kind; }

    QLabel *m_pLabChannel = nullptr;
    QLabel *m_pLabDatetime = nullptr;
    QLabel *m_pLabName = nullptr;
    QLabel *m_pLabInfo1 = nullptr;
    QLabel *m_pLabInfo2 = nullptr;
    QLabel *m_pLabInfo3 = nullptr;
    QLabel *m_pLabInfo4 = nullptr;
    kvAISceneAttendancepic *m_pWidPic = nullptr;

    // The colour of a line that is on time, by edition.
    static QString normalColour();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildForm();

    int m_kind = -1;
    QGridLayout *m_picLayout = nullptr;
    QSpacerItem *m_headerSpacer = nullptr;
};
