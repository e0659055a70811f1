/*
 * Declares a tab widget that keeps its visual status apart from the flags for enabled, selected
 * and held, so a passing look such as Hover does not lose the selection. Its signals carry the tab
 * itself, which lets one receiver serve many tabs, and the resting rectangle is kept apart from
 * the live geometry so that a dragged tab knows where to return.
 */
#pragma once
#include <QFont>
#include <QIcon>
#include <QVariant>
#include <QWidget>

class KvPushButton;
class QLabel;
class QLineEdit;
class QPropertyAnimation;

// One page tab of a title bar: icon, hover and current looks, a close button
// on hover, sideways dragging with a slide back, and for live-view tabs an
// index label and an add button. It only reports; the title bar decides.
class KvTab : public QWidget {
    Q_OBJECT
public:
    // These values travel as plain int through changeStatus() and status().
    enum Status { Normal = 0, Hover = 1, Current = 2, Disabled = 3 };
    static constexpr int kTitleMaxChars = 20;

    KvTab(const QString &icon, const QString &iconHover, const QString &text, QWidget *parent, bool closable,
          bool movable);
    ~KvTab() override;

    // The QWidget function of this name is not virtual: a call through a QWidget pointer reaches
    // the base version and leaves m_enabled unchanged.
    void setEnabled(bool enabled);
    void setPressed(bool pressed);
    void setAddEnable(bool add, const QString &indexName, const QString &mainName, const QString &title);
    void setClose(bool closable);
    void setMove(bool movable);
    void setData(const QVariant &data) { m_data = data; }
    QVariant data() const { return m_data; }

    QIcon getIcon() const { return m_icon; }
    QIcon getIcon_hover() const { return m_iconHover; }
    QString iconPath() const { return m_iconPath; }
    QString iconHoverPath() const { return m_iconHoverPath; }
    QString getText() const { return m_text; }
    QString getTitleName() const;
    QString getMainName() const { return m_mainName; }
    QString indexName() const { return m_indexName; }
    bool moveEnable() const { return m_movable; }
    bool closable() const { return m_closable; }
    bool mousePressed() const { return m_mousePressed; }
    bool dragEnable() const { return m_dragEnable; }
    int status() const { return m_status; }
    bool closeButtonShown() const;
    // The close button shows on hover and press only.
    void hideCloseButton();

    void changeStatus(int status);
    void animationMove();
    QRect restingRect() const { return m_restRect; }
    // Sets where the next slide ends without moving the tab; animationMove() takes it there.
    void setRestingRect(const QRect &r) { m_restRect = r; }

signals:
    // The event belongs to the running mouse handler, so a receiver must use it during the call
    // and not through a queued connection.
    void moveTab(KvTab *tab, QMouseEvent *event);
    void presseTab(KvTab *tab, QMouseEvent *event);
    void removeTab(KvTab *tab);

public slots:
    void closeBtnClicked();
    void addPreviewWnd();
    void titleNameMax(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateWidget();

    // The end point of the slide, in the parent's coordinates.
    QRect m_restRect;
    QString m_iconPath;
    QString m_iconHoverPath;
    // One of the names shared out by KvWindBase, given back in the destructor; empty when the tab
    // holds none.
    QString m_indexName;
    int m_status = Current;
    // Survives Hover, so the tab can go back to Current when the pointer leaves.
    bool m_selected = false;
    bool m_closable = false;
    bool m_movable = false;
    bool m_mousePressed = false;
    bool m_enabled = true;
    bool m_dragEnable = true;
    bool m_addEnable = false;
    // Null except in the editions where the title can be edited on the tab.
    QLineEdit *m_titleEdit = nullptr;
    QString m_mainName;
    QLabel *m_indexLabel = nullptr;
    QLabel *m_iconLabel = nullptr;
    QIcon m_icon;
    QIcon m_iconHover;
    QString m_text;
    QFont m_font;
    // In the tab's own coordinates, set on a left press.
    QPoint m_pressPos;
    QPropertyAnimation *m_slide = nullptr;
    QVariant m_data;
    KvPushButton *m_closeBtn = nullptr;
    KvPushButton *m_addBtn = nullptr;
};
