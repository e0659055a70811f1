#pragma once
// The colour pop-up of a live window: one row per picture value (colour,
// brightness, contrast, saturation, sharpness), each an icon, a slider and a
// spin box from 0 to 255. The panel only shows values and reports the
// operator's moves; its owner reads the values and hands them to the window.
#include <QFrame>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

class PreviewRgbPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 170;
    static constexpr int kValueMax = 255;
    enum Row { Chroma = 0, Ruvoziness, Contrast, Saturation, Sharpness, RowCount };

    explicit PreviewRgbPanel(QWidget *parent = nullptr);

    // Shows the values without reporting them (the signals stay blocked).
    void setValues(uchar chroma, uchar ruvoziness, uchar contrast, uchar saturation, uchar sharpness);
    uchar value(Row row) const;
    QSlider *slider(Row row) const { return m_sliders[row]; }
    QSpinBox *spinBox(Row row) const { return m_spins[row]; }
    QPushButton *applyButton() const { return m_pBtnApply; }
    QPushButton *defaultButton() const { return m_pBtnDefault; }

signals:
    void refreshRgbRequest();
    void resetRgbRequest();

private:
    QToolButton *m_icons[RowCount] = {};
    QSlider *m_sliders[RowCount] = {};
    QSpinBox *m_spins[RowCount] = {};
    QLabel *m_pLabInfo = nullptr;
    QPushButton *m_pBtnApply = nullptr;
    QPushButton *m_pBtnDefault = nullptr;
};
