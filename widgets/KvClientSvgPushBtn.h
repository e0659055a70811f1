#pragma once
#include <QFont>
#include <QPointer>
#include <QPushButton>
#include <QRectF>

class QPixmap;
class QSvgRenderer;
class QTimer;

// A widget that draws itself from one picture of state tiles.
class IWidgetBase {
public:
    virtual void LoadImagePath(QString path, QString text, int frames, int direction) = 0;
    virtual void SetScale(double scale) = 0;
};

// The push button of the tool and control bars: one sprite of state tiles
// (normal, hover, pressed or checked, disabled), a raster picture unless the
// path names an ".svg" file.
class KvClientSvgPushBtn : public QPushButton, public IWidgetBase {
    Q_OBJECT
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    explicit KvClientSvgPushBtn(QWidget *parent = nullptr);
    ~KvClientSvgPushBtn() override;

    void LoadImagePath(QString path, QString text, int frames, int direction) override;
    void SetScale(double scale) override;
    // Hides the base slot: the tile follows the checked state.
    void setChecked(bool checked);
    void updatePressStatus();
    void initCheckTimer();
    QSize sizeHint() const override;

    int state() const { return m_state; }
    // Source rectangle of the tile now shown.
    QRectF viewBox() const { return m_viewBox; }
    QSizeF tileSize() const { return {m_tileW, m_tileH}; }

signals:
    void SendMouseEvent(bool pressed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool isOnChecked() const { return isCheckable() && isChecked(); }
    bool loadSvg(const QString &path);
    bool loadRaster(const QString &path);
    void updateViewBox();
    void onCheckTimeout();

    QPixmap *m_pixmap = nullptr;
    int m_state = Normal;
    double m_tileW = 48;
    double m_tileH = 48;
    double m_baseW = 48;
    double m_baseH = 48;
    int m_direction = 2;
    int m_frames = 1;
    QString m_caption;
    QFont m_captionFont;
    QRectF m_imageRect{0, 0, 0, 0};
    QRectF m_viewBox{0, 0, 0, 0};
    QPointer<QSvgRenderer> m_svg; // shared with the buttons showing the same file
    bool m_hover = false;
    QTimer *m_checkTimer = nullptr;
};
