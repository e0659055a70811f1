#pragma once
// A camera hot spot on a group map: a ball picture, the camera's name and
// its enter and exit counts; it can be selected and, in edit mode, dragged.
#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class kvEditSceneObject;

class kvEditScene_emap_Object : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 130;
    static constexpr int kHeight = 144;
    // Offset of the hot spot's point from its top-left corner.
    static constexpr int kPointOffset = 20;

    kvEditScene_emap_Object(kvEditSceneObject *object, QWidget *parent = nullptr);

    void updateMapChannelInfo();
    kvEditSceneObject *getEmapObject() const { return m_pObject; }
    void mousePress();
    void clearMousePress();
    bool isPressed() const { return m_bPressed; }
    QString getObjectNameDrawText() const;
    static QRect ballArea() { return {0, 0, 60, 76}; }

    QLabel *nameLabel() const { return mLabChannelName; }
    QLabel *enterLabel() const { return m_LabdisplayEnter; }
    QLabel *exitLabel() const { return m_LabdisplayExit; }

signals:
    void eMapObjectPress();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    kvEditSceneObject *m_pObject = nullptr;
    QString m_name;
    QColor m_penColor{QStringLiteral("Black")};
    bool m_bPressed = false;
    QLabel *mLabChannelName = nullptr;
    QLabel *m_LabEnter = nullptr;
    QLabel *m_LabdisplayEnter = nullptr;
    QLabel *m_LabExit = nullptr;
    QLabel *m_LabdisplayExit = nullptr;
};
