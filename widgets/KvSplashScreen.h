#pragma once
#include "Widget_DialogBase.h"

#include <QSplashScreen>
#include <QWidget>

class KvFacePicWidget;
class QLabel;
class QMovie;
class QSvgWidget;

// The start-up splash: background picture, optional logo, a loading
// animation and the progress of the local record-file repair.
class KvSplashScreen : public QSplashScreen {
    Q_OBJECT
public:
    explicit KvSplashScreen(QWidget *parent = nullptr);
    ~KvSplashScreen() override;
    QLabel *progressLabel() const { return m_progress; }

public slots:
    void updateRepairLocalRecFiles(int total);
    void updateCurRepairLocalRecFile(int current);

protected:
    // The loading animation plays only while the splash is shown: finished
    // (or never shown, as at a direct login) it stays for the process's life,
    // and a playing animation would wake the GUI thread for every frame.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CreateLayout();
    void InitWindows();

    int m_total = 0;
    QString m_pattern;
    QMovie *m_movie = nullptr;
    QLabel *m_progress = nullptr;
    QSvgWidget *m_logo = nullptr;
};

// Content of the about dialog: icon, program name, version, optional e-mail.
class Widget_About : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_About(QWidget *parent = nullptr);
    QLabel *m_NameLab = nullptr;
    QLabel *m_LabName = nullptr;
    QLabel *m_VersionLab = nullptr;
    QLabel *m_LabVersion = nullptr;
    QLabel *m_EmailLab = nullptr;
    QLabel *m_LabEmail = nullptr;
    KvFacePicWidget *m_LabIcon = nullptr; // paints the image bytes handed to it
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QString iconPath() const { return m_iconPath; }

signals:
    void doneRequest(int result, QObject *object);

private:
    QString m_iconPath;
};
