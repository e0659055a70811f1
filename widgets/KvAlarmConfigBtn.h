#pragma once
#include <QFrame>
#include <QRect>
#include <QSlider>
#include <QWidget>

class QLabel;
class QPropertyAnimation;
class QToolButton;

// Colours of the on/off switch, chosen by the customer edition.
enum class KvTogglePalette { Blue = 1, Crimson, Charcoal, Orange, Green, Slate, Amber, Brick, Red, Violet, Tangerine, Teal };

struct KvToggleColours {
    const char *settledOn;
    const char *enabledOn;
    const char *enabledOff;
    const char *disabledOn;
    const char *disabledOff;
};

KvTogglePalette kvTogglePalette();
KvToggleColours kvToggleColours(KvTogglePalette palette);

// The animated on/off switch: a white knob sliding over a coloured track.
class KvAlarmConfigBtn : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 47;
    static constexpr int kHeight = 20;
    static constexpr int kSlideMs = 100;

    explicit KvAlarmConfigBtn(QWidget *parent = nullptr);

    bool getBtnStatus() const { return m_status; }
    void setBtnStatus(bool on);
    void setEnable(bool on);
    QLabel *knob() const { return m_knob; }
    QString trackColour() const { return m_trackColour; }
    void animationMove();

    int m_row = 0;
    int m_itemId = 0;

signals:
    void statusChange(bool newstatus);

public slots:
    void changeStatus();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setTrack(const char *rgba);
    static QRect knobRect(bool on);

    bool m_status = false;
    QString m_baseStyle;
    QString m_trackColour;
    QPropertyAnimation *m_animation = nullptr;
    QLabel *m_knob = nullptr;
};

// An on/off switch drawn from two images of its owner.
class KvSwitchControl : public QWidget {
    Q_OBJECT
public:
    explicit KvSwitchControl(QWidget *parent = nullptr);
    void setImage(QString unchecked, QString checked);
    void setChecked(bool checked, bool notify);
    bool isChecked() const { return m_checked; }

signals:
    void checkedChanged(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_checked = false;
    QString m_uncheckedImage;
    QString m_checkedImage;
};

// A slider that reports its release point as a percentage of its width.
class kvSlider : public QSlider {
    Q_OBJECT
public:
    explicit kvSlider(QWidget *parent = nullptr);
    void setDisableWheel(bool disabled) { m_wheelDisabled = disabled; }

signals:
    void sliderClickSig(int percent);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_wheelDisabled = false;
};

// Pop-up with four buttons that choose how video fits its window.
class KvSwitchScale : public QFrame {
    Q_OBJECT
public:
    enum Scale { Stretch = 0, Original = 1, Scale43 = 2, Scale169 = 3 };

    explicit KvSwitchScale(QWidget *parent = nullptr);
    void Init();
    void CreateConnect();

    QToolButton *m_pBtnStretch = nullptr;
    QToolButton *m_pBtnOriginal = nullptr;
    QToolButton *m_pBtnScale43 = nullptr;
    QToolButton *m_pBtnScale169 = nullptr;

signals:
    void switchScale(int index);

public slots:
    void onStretchClicked();
    void onOriginalClicked();
    void onScale43Clicked();
    void onScale169Clicked();

protected:
    void closeEvent(QCloseEvent *event) override;
};
