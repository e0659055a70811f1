#pragma once
#include <QPushButton>
#include <QSize>

class QStateMachine;

// A flat button drawn from one picture of three frames side by side
// (normal, hover, pressed); a state machine follows the mouse.
class KvPushButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(double o1 MEMBER o1)
    Q_PROPERTY(double o2 MEMBER o2)
    Q_PROPERTY(double o3 MEMBER o3)
public:
    explicit KvPushButton(QWidget *parent = nullptr);
    KvPushButton(const QString &picture, const QSize &frameSize, QWidget *parent = nullptr);

    void setResName(const QString &picture, const QSize &frameSize, const QString &toolTip);
    void setResName(const QString &picture, int frameCount);
    QSize frameSize() const { return m_frameSize; }
    // 0 normal, 1 hover, 2 pressed: the frame that shows.
    int shownFrame() const;

public slots:
    void onAnimationChanged(const QVariant &);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildStateMachine();

    double o1 = 1.0;
    double o2 = 0.0;
    double o3 = 0.0;
    QString m_picture;
    QSize m_frameSize{-1, -1};
    QStateMachine *m_machine = nullptr;
};
