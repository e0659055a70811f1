#pragma once
// Small widgets of the shell that stand where later parts of the client put
// theirs: the lock screen, the closing screen, the confirmation box, and the
// empty page of a feature not built yet.
#include <QFrame>
#include <QElapsedTimer>
#include <QPointer>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace kvshell {
// A modal yes/no question in the dialog frame; 0 when answered yes. With
// tipsOnly the only button cancels.
int confirm(const QString &text, const QString &title, bool tipsOnly, QWidget *parent);
} // namespace kvshell

// The page a feature shows until it is built: its title, centred.
class KvEmptyPage : public QFrame {
    Q_OBJECT
public:
    KvEmptyPage(const QString &title, QWidget *parent);
};

// Lock screen: asks for the current user's password.
class Widget_Account_Lock : public QFrame {
    Q_OBJECT
public:
    explicit Widget_Account_Lock(QWidget *parent = nullptr);
    void ClearPwd();
    void ShowPicOnly();
signals:
    void UnlockApp();
    void moveWindowRequest(QPoint point);
private slots:
    void tryUnlock();
private:
    QLineEdit *m_password = nullptr;
    QPushButton *m_unlock = nullptr;
    QLabel *m_hint = nullptr;
};

// The closing screen: waits until the workers are idle and at least 3 s
// have passed, but never longer than its bound; what is still busy then is
// logged and the client closes anyway.
class KvCloseFlash : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPollMs = 200;
    static constexpr int kMinimumMs = 3000;
    static constexpr int kMaximumMs = 30000;
    using BusyProbe = std::function<QStringList()>; // names of workers still busy
    explicit KvCloseFlash(BusyProbe probe, QWidget *parent = nullptr);
    void showCloseFlash();
signals:
    void closeMain();
private slots:
    void poll();
private:
    BusyProbe m_probe;
    QElapsedTimer m_elapsed;
    QTimer *m_timer = nullptr;
    bool m_done = false;
};
