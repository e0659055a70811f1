#pragma once
// The attendance scene's statistics: one panel per attendance group (a
// colour chip naming the group, then its total, present and absent counts)
// and the person cards, in rows that wrap.
#include <QList>
#include <QTime>
#include <QWidget>

struct AttendancePicInfo;
struct AttendanceStruct;
class KvAttendancelayout;
class QLabel;

class kvAIsceneAttendancedata : public QWidget {
    Q_OBJECT
public:
    static const QStringList &chipColours();

    kvAIsceneAttendancedata(QWidget *parent, QString title);
    void setCurData(int total, int present, int absent, int colourIndex);
    QString title() const { return m_title; }

    QLabel *m_chip = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_present = nullptr;
    QLabel *m_absent = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_title;
};

class kvAISceneWidgetShow : public QWidget {
    Q_OBJECT
public:
    explicit kvAISceneWidgetShow(QWidget *parent = nullptr);

    void AddGroupData(QList<AttendanceStruct *> groups);
    void AddImagePic(QList<AttendancePicInfo *> people);
    void curdutyTimeChange(QTime onDuty, QTime offDuty);
    void clearRayout();

    QList<QWidget *> groupPanels() const { return m_groups; }
    QList<QWidget *> personCards() const { return m_cards; }

private:
    void dropAll(QList<QWidget *> &widgets);

    QTime m_onDuty;
    QTime m_offDuty;
    KvAttendancelayout *m_layout = nullptr;
    QList<QWidget *> m_groups;
    QList<QWidget *> m_cards;
};
