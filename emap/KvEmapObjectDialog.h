#pragma once
// The dialog content that changes one map object: name, text and background
// colour, icon kind and camera angle. Every change is announced at once so
// that the canvas can preview it; the dialog writes nothing itself.
#include "Widget_DialogBase.h"

#include <QPair>

class KvXPComboBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class KvEmapObject;

class Widget_emap_modify_object : public Widget_DialogBase
{
    Q_OBJECT
public:
    // The angle the picture type's change sets.
    static constexpr int kTypeChangeAngle = 90;
    // Said at the name field when OK finds no name.
    static constexpr int kNameMissingText = 534;

    Widget_emap_modify_object(KvEmapObject *object, QWidget *parent = nullptr);
    // The form and its button texts only: no lists, values or connections.
    explicit Widget_emap_modify_object(QWidget *parent);
    void setStyle() {}

    QString getObjectName() const;
    // Fixed colour names ("red", ...); empty for no choice.
    QString getColorName() const;
    QString getBackGroundName() const;
    int getPicType() const;
    int getIPCAngle() const;

    QLineEdit *nameEdit() const;
    QComboBox *textColourBox() const;
    QComboBox *backgroundBox() const;
    QComboBox *pictureBox() const;
    QSpinBox *angleBox() const { return m_pSpinBoxAngle; }
    QListWidget *linkList() const { return m_listWidget; }
    // The list position of a colour name in any letter case (-1 when it is
    // none of the seven).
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
    // Builds the form; the confirm and cancel buttons come back for wiring.
    QPair<QPushButton *, QPushButton *> buildForm();
    void initCombox();
    void init(KvEmapObject *object);
    void setTypeChange(int type);

    QLabel *m_objectNamelable = nullptr;
    QLineEdit *m_objectname_edit = nullptr;
    QLabel *m_linkLanle = nullptr;
    QListWidget *m_listWidget = nullptr;
    QLabel *m_colorLable = nullptr;
    KvXPComboBox *m_comboBox = nullptr;
    QLabel *m_picLabel = nullptr;
    KvXPComboBox *m_picComBox = nullptr;
    QLabel *m_backgroundlabel = nullptr;
    KvXPComboBox *m_comboBoxBackGround = nullptr;
    QLabel *m_pLabAngle = nullptr;
    QSpinBox *m_pSpinBoxAngle = nullptr;
};
