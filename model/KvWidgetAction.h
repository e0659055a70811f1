#pragma once
// The menu entry of the client's pop-up menus: instead of the standard menu
// row it shows a KvWidgetActionWidget (an optional icon button and a
// word-wrapped label of a fixed size) whose "hover" property style sheets
// can select on; an entry that owns a sub-menu can open it on hover and then
// draws an arrow.
#include <QFrame>
#include <QIcon>
#include <QSize>
#include <QWidgetAction>

class QHBoxLayout;
class QLabel;
class QPushButton;

class KvWidgetActionWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSpacing = 16;
    static constexpr int kIconSide = 40;

    explicit KvWidgetActionWidget(QFrame *parent = nullptr);

    void setIcon(const QIcon &icon);
    void hideIcon();
    void setText(const QString &text);
    QString text() const;
    void setActionSize(const QSize &size);
    void setMenuAutoPopup(bool on) { m_bMenuAutoPopup = on; }
    bool menuAutoPopup() const { return m_bMenuAutoPopup; }
    void setEventFilter();

    QPushButton *iconButton() const { return m_pBtnIcon; }
    QLabel *label() const { return m_pLabText; }
    bool isHovered() const { return property("hover").toBool(); }

signals:
    void triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    friend class KvWidgetAction;
    void setHover(bool on);

    QHBoxLayout *m_pLayout = nullptr;
    QPushButton *m_pBtnIcon = nullptr;
    QLabel *m_pLabText = nullptr;
    bool m_bMenuAutoPopup = false;
    // Set while the event filter reports a press; the entry then takes the
    // press so that the menu does not trigger the entry a second time.
    bool m_bInFilterPress = false;
    bool m_bTakePress = false;
    // Presses posted on hover to open the sub-menu; they open it but never
    // trigger the entry (an entry whose sub-menu was taken away would
    // otherwise run its action on hover).
    int m_nPostedPresses = 0;
};

class KvWidgetAction : public QWidgetAction {
    Q_OBJECT
public:
    explicit KvWidgetAction(QObject *parent = nullptr);

    // The entry's icon and label; the QAction's own text stays empty.
    void setIcon(const QIcon &icon);
    void setText(const QString &text);
    QString text() const;
    void setActionSize(const QSize &size);
    void hideIcon();
    void setEventFilter();
    // Opens the sub-menu (set before with setMenu) on hover.
    void setMenuAutoPopup(bool on);

    KvWidgetActionWidget *actionWidget() const { return m_pWidget; }

public slots:
    void menuAboutToHide();

private:
    void onWidgetTriggered();

    KvWidgetActionWidget *m_pWidget = nullptr;
};
