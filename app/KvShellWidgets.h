#pragma once
// Small widgets of the shell that stand where later parts of the client put
// theirs: the lock screen, the confirmation box, and the empty page of a
// feature not built yet.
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
// A modal notice with one button that closes it; the box grows so that every
// line of the text shows whole (a list of files).
int notice(const QString &text, const QString &title, QWidget *parent);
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
    // Gives the password field the keyboard focus.
    void setDefaultFouce();
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *unlockButton() const { return m_unlock; }
signals:
    void UnlockApp();
    void moveWindowRequest(QPoint point);
protected:
    // The strip stands in the title bar's place: dragging it moves the window.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Return and Enter unlock wherever the focus is in the strip.
    void keyPressEvent(QKeyEvent *event) override;
private slots:
    void tryUnlock();
private:
    QLineEdit *m_password = nullptr;
    QPushButton *m_unlock = nullptr;
    QLabel *m_hint = nullptr;
    bool m_dragging = false;
    QPoint m_lastPos;
};

