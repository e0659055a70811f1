#pragma once
// The narrow side panel of the live view with the face, object and plate
// alarms as they arrive: two small buttons over the alarm list. It keeps its
// width in step with the main window (at most 540 or 800 pixels) and hides
// itself 3 s after the mouse left it in auto-hide mode or full screen.
#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

class KvAppSettings;
class QListWidget;
class QToolButton;

class KvFaceAlarmReport : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 266;
    static constexpr int kHeight = 190;
    static constexpr int kListMinWidth = 262;
    static constexpr int kButtonSize = 24;
    static constexpr int kNarrowMax = 540;
    static constexpr int kWideMax = 800;
    static constexpr int kWideWindowFrom = 1281;
    static constexpr int kHideDelayMs = 3000;

    explicit KvFaceAlarmReport(QWidget *parent = nullptr);
    ~KvFaceAlarmReport() override;

    // What the report needs of the program's main window and of the alarm
    // list, which live in higher layers; the program installs them.
    struct Hooks {
        // Whether a top window is the client's framed main window.
        std::function<bool(QWidget *)> isMainWindow;
        // Connects or disconnects the window's title bar minimise and
        // maximise requests to the report's two slots.
        std::function<void(KvFaceAlarmReport *, QWidget *, bool)> bindTitleBar;
        // Makes the alarm list (the live face list) inside the report.
        std::function<QWidget *(QWidget *)> makeList;
    };
    static Hooks &hooks();
    // The panel's ground under the editions of these settings.
    static QColor backgroundFor(const KvAppSettings *settings);
    static void resetHooks();

    void setSolideWidget();
    void SetFullScreen(bool fullScreen);
    bool isFixed() const { return m_fixed; }
    bool isFullScreen() const { return m_fullScreen; }
    QToolButton *fixButton() const { return m_pbtnFix; }
    QToolButton *setupButton() const { return m_pbtnsetup; }
    QWidget *list() const { return m_list; }
    const QTimer &hideTimer() const { return m_hideTimer; }

signals:
    void Adjustlayout(int fixed);
    void HideFaceReport();
    void OpenAlarmConfigReq();

public slots:
    void SetSolidOrDynamic();
    void CreateTitleBarConnect();
    void WinBaseMinRequestSlot();
    void WinBaseMaxRequestSlot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void resizeInSplitter(int width);
    void setMaxWidthFor(QWidget *top);

    QToolButton *m_pbtnFix = nullptr;
    QToolButton *m_pbtnsetup = nullptr;
    QWidget *m_list = nullptr;
    QTimer m_hideTimer;
    bool m_fixed = false;
    bool m_fullScreen = false;
    QWidget *m_page = nullptr;
    QWidget *m_topWindow = nullptr;
};
