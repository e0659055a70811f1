#pragma once
#include <QMainWindow>

class QLabel;

// The client's main window.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Keeps the splash screen up until the services are ready and at least
    // 4001 ms have passed, or 600000 ms in all; the GUI stays responsive.
    void WaitForSplashsreen();
    bool getServiceState() const;
    void onShowctrl();
    void showMaxReq();
};
