#pragma once
// The occupancy display at the entrance of a counted area: the scene's
// advertising pictures one after another on the left, and on the right a
// green or red people or vehicle icon, a hint and the available, stay,
// enter and exit counts. The group view feeds it and moves it into and out
// of its full-screen window.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QWidget>

#include "kvDisplayNumbar.h"

class QLabel;
class QTimer;

class kvSceneAdvertising : public QWidget {
    Q_OBJECT
public:
    explicit kvSceneAdvertising(QWidget *parent = nullptr);

    void setnumber(displayNumbar number);
    void setScenedata(QString enter, QString exit, QString stay, QString available, QString caption);
    void setCurIcon(const QPixmap *icon);
    // Dwell time in seconds; a running show keeps its interval until restarted.
    void setCurImageConfig(bool keepAspect, int seconds);
    void setImageMap(QMap<QString, QByteArray> images);
    void openOrcloseTimer(bool start);
    void setfullshow(bool full) { m_bFullShow = full; }

    // Where a picture of size w x h is drawn in an area of W x H.
    static QRect targetRect(QSize picture, QSize area, bool keepAspect);

    // ---- read by tests ----
    QTimer *timer() const { return m_pTimer; }
    int interval() const { return m_nInterval; }
    bool isLoading() const { return m_bLoading; }
    bool isFullShow() const { return m_bFullShow; }
    QString currentName() const;
    QLabel *label(const char *name) const;

public slots:
    void setNextImage();

signals:
    void exitFullScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setIcon(const char *name);
    void setAvailableColour(bool red);
    void paintPicture();

    QTimer *m_pTimer = nullptr;
    int m_nInterval = 0;
    bool m_bKeepAspect = false;
    QByteArray m_curImage;
    QMap<QString, QByteArray> m_imageMap;
    QMap<QString, QByteArray>::const_iterator m_curIter;
    bool m_bFullShow = false;
    bool m_bLoading = false;

    QWidget *m_pWidImage = nullptr;
    QLabel *m_pLabCh_2 = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *m_pLabPlease_2 = nullptr;
    QLabel *m_pIntAvailable_2 = nullptr;
    QLabel *m_pLabAvailable_2 = nullptr;
    QLabel *m_pIntStay_2 = nullptr;
    QLabel *m_pLabStay_2 = nullptr;
    QLabel *m_pIntEnter_2 = nullptr;
    QLabel *m_pLabEnter_2 = nullptr;
    QLabel *m_pIntExit_2 = nullptr;
    QLabel *m_pLabExit_2 = nullptr;
};
