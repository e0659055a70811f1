#pragma once
// The round direction disc of the PTZ panels. Its look is one slice of a
// sprite sheet (slice 0 at rest, slice k with segment k pressed: the theme's
// "preview/PTZ_disc", or "preview/Ptz_discUtc" in coaxial mode); a press or
// release on one of the eight segments or the centre emits posPtzCurise with
// the segment's code, the pressed flag and its command name.
#include <QStringList>
#include <QWidget>

class PTZPushButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCentre = 5;
    struct Zone {
        int code = 0; // 0: no zone
        QString command;
    };

    explicit PTZPushButton(QWidget *parent = nullptr);
    void setBorderImage(const QString &path, const int &size);
    // The zone of a point of a disc of the given size.
    static Zone zoneAt(const QPointF &p, const QSizeF &size);
    int shownSlice() const { return m_shownSlice; }
    const QStringList &slices() const { return m_slices; }
    // The centre toggle shared by every disc (true: the next centre press starts).
    static bool centreToggle();
    static void resetCentreToggle();

signals:
    void posPtzCurise(int code, bool pressed, QString command);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void pressOrRelease(const QPointF &pos, bool pressed);
    void showSlice(int slice);

    QString m_imagePath;
    QStringList m_slices;
    QString m_styleTemplate;
    int m_shownSlice = 0;
};
