#pragma once
// The two-step indicator above the pages of the first-run wizard: dotted
// runs between two step icons, the step names below, in the edition's colours.
#include <QColor>
#include <QWidget>

class Widget_Register_Wizard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDotSpacing = 6;
    static constexpr int kIconWidth = 44;
    static constexpr int kIconHeight = 32;

    // The colours of one edition.
    struct Colours {
        QColor accent;
        QColor background;
        QColor names;
        QColor dimmedName;
    };
    // The run lengths and icon places for a width and height.
    struct Geometry {
        int shortRun = 0;
        int longRun = 0;
        int icon1X = 0;
        int icon2X = 0;
        int iconY = 0;
        qreal lineY = 0;
    };
    static Colours editionColours();
    static Geometry geometry(int width, int height);
    static QColor pendingColour() { return QColor(243, 246, 247); }

    explicit Widget_Register_Wizard(QWidget *parent = nullptr);
    void setStep(int step);
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step = -1;
};
