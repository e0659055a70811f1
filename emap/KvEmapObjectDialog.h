#pragma once
// The dialog content that changes one map object: name, text and background
// colour, icon kind and camera angle. Every change is announced at once so
// that the canvas can preview it; the dialog writes nothing itself.
#include "Widget_DialogBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class KvEmapObject;

class Widget_emap_modify_object : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_emap_modify_object(KvEmapObject *object, QWidget *parent = nullptr);

    QString getObjectName() const;
    // Fixed colour names ("red", ...); empty for no choice.
    QString getColorName() const;
    QString getBackGroundName() const;
    int getPicType() const;
    int getIPCAngle() const;

    QLineEdit *nameEdit() const { return m_name; }
    QComboBox *textColourBox() const { return m_text; }
    QComboBox *backgroundBox() const { return m_background; }
    QComboBox *pictureBox() const { return m_picture; }
    QSpinBox *angleBox() const { return m_angle; }
    // The list position of a colour name (-1 when it is none of the seven).
    static int colourIndex(const QString &name);

public slots:
    void yes();
    void cancel();

signals:
    void textColorChange(const QString &colour);
    void backGroundColorChange(const QString &colour);
    void objectNameChange(const QString &name);
    void picTypeChange(int type);
    void ipcAngleChange(int angle);

private:
    QLineEdit *m_name = nullptr;
    QComboBox *m_text = nullptr;
    QComboBox *m_background = nullptr;
    QComboBox *m_picture = nullptr;
    QSpinBox *m_angle = nullptr;
};
