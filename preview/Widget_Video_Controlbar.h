#pragma once
// The strip of image buttons laid over the bottom of a video window. Its
// owner hands it the buttons and decides, when asked through
// updateBtnStatus(), which of them are visible; the strip places the visible
// ones that fit into its width and puts the rest into a pop-up menu that
// opens from a menu button at the end of the row.
#include <QFrame>
#include <QList>

class KvClientSvgPushBtn;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

class Widget_Video_Controlbar_Menu : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 30;
    static constexpr int kSideMargin = 10;
    static constexpr int kButtonGap = 4;

    Widget_Video_Controlbar_Menu(QWidget *parent, const QList<KvClientSvgPushBtn *> &first,
                                 const QList<KvClientSvgPushBtn *> &second);
    void setBtns(const QList<KvClientSvgPushBtn *> &first, const QList<KvClientSvgPushBtn *> &second);
    QList<KvClientSvgPushBtn *> firstList() const { return m_first; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Init();

    QList<KvClientSvgPushBtn *> m_first;
    QList<KvClientSvgPushBtn *> m_second;
    QVBoxLayout *m_frameLayout = nullptr;
    QHBoxLayout *m_firstRow = nullptr;
    QHBoxLayout *m_secondRow = nullptr;
};

class Widget_Video_Controlbar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;
    static constexpr int kMargin = 5;
    static constexpr int kSpacing = 4;
    static constexpr int kButtonWidth = 24;
    static constexpr int kFirstLayoutDelayMs = 50;

    Widget_Video_Controlbar(QWidget *parent, QList<KvClientSvgPushBtn *> &buttons, bool unused);
    ~Widget_Video_Controlbar() override;

    // The edition whose menu button is a transparent 24 x 24 icon: the
    // edition string "TRANSPARENTMENUBUTTON", or this flag (set by tests).
    static bool s_transparentMenuButton;
    static bool transparentMenuButtonEdition();

    // How many buttons a bar of this width holds.
    static int capacity(int width);

    void RefreshControlBtn();
    void removebtn(QList<KvClientSvgPushBtn *> buttons);
    void setMenuHide();
    bool isShowMenu() const;
    QRect menuRect() const;

    // For tests and the owner: the buttons placed in the row, in order, and
    // the menu's and menu button's parts.
    QList<KvClientSvgPushBtn *> rowButtons() const;
    Widget_Video_Controlbar_Menu *menu() const { return m_menu; }
    QToolButton *menuButton() const { return m_menuBtn; }
    QSize sizeHint() const override;

signals:
    void updateBtnStatus();
    void controlBarWasHiden();

public slots:
    void showMenu();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Init();

    QHBoxLayout *m_layout = nullptr;
    QList<KvClientSvgPushBtn *> m_buttons;
    QToolButton *m_menuBtn = nullptr;
    Widget_Video_Controlbar_Menu *m_menu = nullptr;
    int m_margin = kMargin;
    int m_spacing = kSpacing;
    int m_btnWidth = kButtonWidth;
    bool m_bFirstShow = true;
};
