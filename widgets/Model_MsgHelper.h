#pragma once
#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <functional>

class Dialog_TitleBar;
class MainWindow;
class QUrl;
class QVBoxLayout;

// A picture label that reports a press.
class Picture_label : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void openFileReq();
protected:
    void mousePressEvent(QMouseEvent *event) override;
};

// The small borderless message window at the bottom right of the screen's
// free area (Model_MsgHelper::messagePlace):
// a text, or a link to a saved file, that closes by itself after a time.
class Widget_Popup : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;
    static constexpr int kHeight = 165;
    static constexpr int kDefaultDurationMs = 3000;

    Widget_Popup(QWidget *parent, int duration, bool keep, int titleBarStyle);

    void initPopup(int duration, bool keep, int titleBarStyle);
    void setTitle(const QString &title);
    Dialog_TitleBar *getTitle() const { return m_titleBar; }
    void setCustomstyle(bool success, bool plainFailure);
    bool setText(const QString &text, int kind);
    void setpromptInfo(int state);
    QString getUrlText() const { return m_text; }
    void OpenResponse();

    int kind() const { return m_kind; }
    int duration() const { return m_duration; }
    const QTimer &timer() const { return m_timer; }
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *iconLabel() const { return m_iconLabel; }
    Picture_label *pictureLabel() const { return m_pictureLabel; }
    QString iconName() const { return m_iconName; }

    QSize sizeHint() const override { return QSize(200, 150); }

    // Opens a URL with the desktop (the file manager for a folder); tests
    // install their own. Returns whether it was handed over.
    static void setUrlOpener(std::function<bool(const QUrl &)> opener);

    // A text message with one link under it; the link closes the message and
    // runs action. Any other text set later drops the action.
    void setActionText(const QString &text, const QString &linkText, std::function<void()> action);
    bool hasAction() const { return bool(m_action); }

signals:
    void HideWidget();

public slots:
    void closeResponse();
    void openFile();
    void openFolder(QString url);
    // A link of the text: the action of an action message, else the file's folder.
    void onLinkActivated(const QString &link);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Init(int titleBarStyle);
    void setIcon(const char *name);
    void startTimerIfTimed();

    int m_kind = 0;
    int m_duration = kDefaultDurationMs;
    bool m_keep = false;
    QString m_text;
    QTimer m_timer;
    // The height before a long text made the window taller (0: not grown).
    int m_grownFrom = 0;
    QLabel *m_textLabel = nullptr;
    Picture_label *m_pictureLabel = nullptr;
    QLabel *m_iconLabel = nullptr;
    QVBoxLayout *m_layout = nullptr;
    Dialog_TitleBar *m_titleBar = nullptr;
    QString m_iconName;
    std::function<void()> m_action;
    bool m_actionText = false; // the text's link is an action, never a file
};

// The one message service of the client: short outcome messages, file
// links, the information variant, the start-up notice and alarm points.
class Model_MsgHelper : public QObject {
    Q_OBJECT
public:
    explicit Model_MsgHelper(QObject *parent = nullptr);
    ~Model_MsgHelper() override;

    void setMsg(const QString &text, bool success, int kind = 0, bool keep = false,
                int duration = Widget_Popup::kDefaultDurationMs, bool plainFailure = true);
    // Short form for warnings (limits reached, refusals, full disk): a message
    // in the plain failure look that stays durationMs milliseconds.
    void setMsg(const QString &text, int durationMs);
    // A warning that offers one thing to do: linkText under the text runs
    // action. It stays until closed or used.
    void setActionMsg(const QString &text, const QString &linkText, std::function<void()> action);
    // A warning that stays until the operator closes it: a message shown
    // before that takes its place only for its own time, and then this one
    // shows again. An empty text lets a standing message go (it is not
    // shown again; one on the screen stays until closed).
    void setStandingMsg(const QString &text);
    QString standingMsg() const { return m_standing; }
    Model_MsgHelper &operator<<(const QString &text);
    void Popup(const QString &text, int kind, bool success, bool keep, int duration, bool plainFailure);
    void Popinfo(const QString &text, int kind);
    void NoticeInfo(const QString &title, const QString &text, int state, int keep);
    void PopAlarmPoint(const QString &text, int kind, bool success, bool keep, int duration, bool plainFailure);
    void WriteLine(const QString &text);
    void setWinMain(MainWindow *w) { m_mainWindow = w; }

    Widget_Popup *popup() const { return m_popup; }
    Widget_Popup *alarmPointPopup() const { return m_alarmPoint; }
    int alarmPointCount() const { return m_alarmPointCount; }

    // Where a message of `size` shows: at the bottom right of the default
    // screen's free area, raised above the buttons and fields of the
    // client's windows it would cover there.
    static QRect messagePlace(const QSize &size, const QWidget *message = nullptr);

    // The service registry installs the one helper at start-up.
    static void setInstance(Model_MsgHelper *helper);
    static Model_MsgHelper *instance();

signals:
    void writeLineRequest(QString text);
    void showFaceAlarm();

public slots:
    void supportFaceAlarmResp();

private:
    void placeAndShow(Widget_Popup *w);
    Widget_Popup *ensurePopup();

    void showStanding();
    void popupClosed();

    Widget_Popup *m_popup = nullptr;
    QString m_standing;         // the standing message, until the operator closes it
    bool m_standingShown = false; // it is what the pop-up shows now
    bool m_showingStanding = false;
    MainWindow *m_mainWindow = nullptr;
    Widget_Popup *m_alarmPoint = nullptr;
    int m_alarmPointCount = 0;
};

// The message service. Before the service registry installs its helper a
// process-wide one answers, so that an early message is never lost.
Model_MsgHelper *Msg();

// Waits ms milliseconds while processing events (at most 100 ms per round).
void my_sleep(int ms);
