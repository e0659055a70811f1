#pragma once
#include "Widget_DialogBase.h"

#include <QDialog>
#include <QFrame>
#include <QPoint>
#include <QRect>

class KvClientSvgPushBtn;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The client's 30-pixel title bar of dialogs and of the message pop-up:
// title, icon, close button, optional maximise button and size menu; a
// drag on it asks the window to move.
class Dialog_TitleBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 30;

    explicit Dialog_TitleBar(int styleIndex, QWidget *parent = nullptr);

    int getStyleIndex() const { return m_styleIndex; }
    void setTitle(const QString &title);
    QString title() const;
    void setTitleIcon(QString name);
    void hideInfo();
    void setCloseBtnEnabled(bool on);
    void setMaxOrMinxBtnEnable(bool on);
    void setMoreBtnVisble(bool on);
    bool isMaximised() const { return m_maximised; }

    QToolButton *closeButton() const { return m_close; }
    KvClientSvgPushBtn *maxButton() const { return m_max; }
    QToolButton *moreButton() const { return m_more; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *iconLabel() const { return m_icon; }
    QAction *cifAction() const { return m_cif; }
    QAction *cif4Action() const { return m_cif4; }
    // The theme picture last given to the maximise button.
    QString maxImage() const { return m_maxImage; }

    QSize minimumSizeHint() const override { return QSize(0, kHeight); }

signals:
    void closeRequest();
    void moveWindowRequest(QPoint point);
    void maxOrRestoredRequest(bool max);
    void onChangedDialogSize(int mode);

public slots:
    void setCloseStatus(bool status);
    void onBtnMaxMinClicked();
    void onCIFBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setMaxImage(const char *name);

    int m_styleIndex;
    bool m_maximised = false;
    bool m_dragging = false;
    QPoint m_lastPos;
    QLabel *m_title = nullptr;
    QLabel *m_icon = nullptr;
    QHBoxLayout *m_row = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_more = nullptr;
    KvClientSvgPushBtn *m_max = nullptr;
    QMenu *m_sizeMenu = nullptr;
    QAction *m_cif = nullptr;
    QAction *m_cif4 = nullptr;
    QAction *m_remembered = nullptr;
    QString m_maxImage;
};

// The frameless dialog window that hosts one content page under the
// client's title bar. exec() returns the content's result code
// (ResultType: -1 closed, 0 confirmed, 1 accepted with a result object).
class Dialog_Base : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCifWidth = 352;
    static constexpr int kCifHeight = 288;
    static constexpr int k4CifWidth = 704;
    static constexpr int k4CifHeight = 576;
    static constexpr int kFileDialogWidth = 590;
    static constexpr int kFileDialogHeight = 365;

    Dialog_Base(QWidget *content, const QString &title, QWidget *parent = nullptr, bool counted = true,
                int titleBarStyle = 0);
    explicit Dialog_Base(QWidget *parent = nullptr);
    // Older form used by the shell: an empty frame whose content is given
    // afterwards with setContentWidget. `modal` sets the window modality.
    Dialog_Base(const QString &title, QWidget *parent, bool modal, int titleBarStyle);
    ~Dialog_Base() override;

    QWidget *getMainWidget() const { return m_content; }
    QWidget *contentWidget() const { return m_content; }
    Dialog_TitleBar *getDialogTitle() const { return m_titleBar; }
    void setDialogTitle(const QString &title);
    void setTitle(const QString &title);
    void setTitleIcon(QString name);
    void hideBtnInfo();
    void hideTitleBar();
    void setCloseEnabled(bool on);
    void setMaxOrMinEnable(bool on);
    void SetMaxWidget();
    void setWindowStaysOnTopHint(bool on);
    void setNullParent();
    // Puts a content into a frame built without one (the older form).
    void setContentWidget(QWidget *content);
    // The object handed over with the last result 1.
    QObject *resultObject() const { return m_resultObject; }

    virtual void CreateWidget() {}
    void CreateConnection();
    // A frame that has the keyboard gives it back to the window it was
    // opened from before it hides (kvdialogs::giveKeyboardBack).
    void setVisible(bool visible) override;

    static int m_wincount;
    bool m_bMaxByContent = false;

signals:
    void sendCloseReq();
    void sendSizechangeSig(int w, int h);
    void sendmaxchangeSig();

public slots:
    void closeDialog();
    void closeDialog(int r);
    void maxOrRestoredRespone(bool r);
    void MoveWindow(QPoint point);
    void doneResponse(ResultType r, QObject *out);
    // Older form: ends the dialog with a result code.
    void doneRequest(int r) { doneResponse(static_cast<ResultType>(r), nullptr); }
    void OnChangeDialogSize(int mode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildForm();
    void attachContent();
    void SetStyle();
    void fixFrameToContent();

    QObject *m_resultObject = nullptr;
    bool m_counted = false;
    QRect m_savedGeometry;
    QVBoxLayout *m_pMainLayout = nullptr;
    QVBoxLayout *m_verticalLayout = nullptr;
    QWidget *m_content = nullptr;
    Dialog_TitleBar *m_titleBar = nullptr;
};
