#pragma once
#include <QMenu>
#include <QWidget>

class QHBoxLayout;
class QPropertyAnimation;
class QTimer;
class QToolButton;

// Base of the side panels that slide in over a page.
class kvpopupwidget : public QWidget {
    Q_OBJECT
public:
    explicit kvpopupwidget(QWidget *parent = nullptr);
    void SetWidth(int width);
    int panelWidth() const { return m_width; }

private:
    int m_width = 0;
};

// The overlay that darkens a page and slides a panel in from its right edge.
class kvpopupdialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;

    kvpopupdialog(kvpopupwidget *content, QWidget *parent = nullptr);
    void setPopAnimation();
    QWidget *slidingFrame() const { return m_frame; }
    QWidget *titleStrip() const { return m_title; }
    QPropertyAnimation *animation() const { return m_animation; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void hideSig();

public slots:
    void hidewidget();

protected:
    // Paints the darkening colour itself: the theme's opaque background of
    // plain widgets would hide the page.
    void paintEvent(QPaintEvent *event) override;

private:
    void onAnimationFinished();
    void resetLayout(bool withFrame);

    kvpopupwidget *m_content = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_title = nullptr;
    QWidget *m_frame = nullptr;
    QWidget *m_filler = nullptr;
    QPropertyAnimation *m_animation = nullptr;
};

// The client's context menu; a close request hides it, never destroys it.
class kvPopMenuWidget : public QMenu {
    Q_OBJECT
public:
    explicit kvPopMenuWidget(QWidget *parent = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
};

// A side bar with a handle that shows or hides its content, and can hide the
// content by itself when the mouse leaves ("gen/sidebarautohide").
class KvDockSideBar : public QWidget {
    Q_OBJECT
public:
    explicit KvDockSideBar(QWidget *parent = nullptr);
    void setWidget(QWidget *content);
    QWidget *widget() const { return m_content; }
    bool contentShown() const { return m_visible; }
    QToolButton *handle() const { return m_handle; }
    QTimer *hideTimer() const { return m_timer; }

    // The auto-hide delay in seconds (-1 off, 0 at once), read each time.
    static int autoHideSeconds();

public slots:
    void contentVisiBle(bool visible);
    void hideTimeout();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onLeaveOrShow();
    void setContentShown(bool shown);

    QWidget *m_content = nullptr;
    bool m_visible = true;
    QToolButton *m_handle = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QTimer *m_timer = nullptr;
};
