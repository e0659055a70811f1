#pragma once
// Shows a page spinning once about its vertical axis: a front page and a
// back page, each rendered off screen and turned by the animated angle.
#include <QMap>
#include <QWidget>

class QPropertyAnimation;

class kvTransformWidget : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double tranformY READ tranformY WRITE setTranformY NOTIFY tranformYChanged)
public:
    static constexpr int kWidth = 350;
    static constexpr int kHeight = 510;
    static constexpr int kDurationMs = 2000;

    explicit kvTransformWidget(QWidget *parent = nullptr);

    // Pages are neither owned, reparented nor shown; a null page is ignored.
    void setFront(QWidget *page);
    void setBack(QWidget *page);
    QWidget *front() const;
    QWidget *back() const;
    // One run; each run goes the other way from the one before.
    void start();

    double tranformY() const { return m_angle; }
    void setTranformY(double angle);

    // "back" between 90 and 180 and between 270 and 360 (bounds excluded),
    // otherwise "front".
    static QString pageNameAt(double angle);
    QPropertyAnimation *animation() const { return m_animation; }

signals:
    void tranformYChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_angle = 0;
    QPropertyAnimation *m_animation = nullptr;
    QMap<QString, QWidget *> m_pages;
};
