#pragma once
#include <QDialog>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

class QLabel;
class QMovie;
class QToolButton;

// The small busy window: an animated loading image on a translucent dark
// rounded square.
class WaitingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 130;
    static constexpr int kHeight = 89;
    static constexpr int kNoCloseMode = 1;

    explicit WaitingDialog(QWidget *parent = nullptr, int mode = kNoCloseMode);
    ~WaitingDialog() override;

    void Start();
    void Stop();
    bool isAnimationStopped() const { return m_stopped; }
    QToolButton *closeButton() const { return m_closeBtn; }
    // Hiding gives the keyboard back to the window the wait was shown over
    // first (kvdialogs::giveKeyboardBack).
    void setVisible(bool visible) override;

signals:
    void canselProcessReq();

public slots:
    void on_closeBtn_clicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_closeBtn = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_label = nullptr;
    bool m_stopped = true;
    QMovie *m_movie = nullptr;
};

// Controller of the one waiting window: each start shows it modally and
// returns when stopWaitForDialg() or the time-out closes it.
class kvWaitingDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 35000;

    explicit kvWaitingDialog(QObject *parent = nullptr);
    ~kvWaitingDialog() override;

    void startWaitForDialg(QWidget *widget, int seconds);
    void startWaitForDialg(int x, int y, int seconds);
    void startWaitForDialg(QPoint point, QWidget *widget, int seconds);
    void stopWaitForDialg();
    // Runs `work` on a thread of its own while the window waits over
    // `over`, so that the client keeps drawing; returns once it has ended
    // (also when the time-out closed the window first). Runs it here when
    // called off the GUI thread or while a wait is already shown.
    void runWhileWaiting(QWidget *over, const std::function<void()> &work, int seconds);

    WaitingDialog *window() const { return m_window; }
    const QTimer &timeoutTimer() const { return m_timer; }

private:
    void wait(const QPoint &centre, QWidget *over, int seconds);

    WaitingDialog *m_window = nullptr;
    QTimer m_timer;
};
