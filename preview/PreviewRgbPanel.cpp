/*
 * Builds a pop-up of sliders paired with number boxes and keeps each pair on one value. The slider
 * leads: a typed number goes to the slider, whose change updates the box and emits
 * refreshRgbRequest(), and value() reads the slider alone. setValues() fills both halves with
 * their signals blocked, so loading values does not look like an operator's move.
 */
#include "PreviewRgbPanel.h"

#include "CXmlLanguage.h"
#include "ResFun.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kIconSide = 20;
constexpr int kSpinWidth = 42;
constexpr int kSpinHeight = 20;
constexpr int kTextInfo = 789;
constexpr int kTextApply = 788;
constexpr int kTextDefault = 53;

// The table below needs one entry per Row value, in the same order, because the constructor
// indexes it by row.
struct RowLook {
    const char *image;
    int tip;
};
// Colour, brightness, contrast, saturation, sharpness.
const RowLook kRows[PreviewRgbPanel::RowCount] = {
    {"preview/rgb_chroma", 805},   {"preview/rgb_ruvoziness", 807}, {"preview/rgb_contrast", 806},
    {"preview/rgb_saturation", 808}, {"preview/rgb_sharpness", 2193},
};
} // namespace

// As a Qt::Popup the frame closes on a click outside it.
PreviewRgbPanel::PreviewRgbPanel(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("rgbPanel"));
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    auto *rows = new QGridLayout;
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(4);
    for (int r = 0; r < RowCount; ++r) {
        auto *icon = new QToolButton(this);
        icon->setFixedSize(kIconSide, kIconSide);
        icon->setIconSize(QSize(kIconSide, kIconSide));
        icon->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(kRows[r].image))));
        icon->setToolTip(LoadStringFromID(kRows[r].tip));
        icon->setAutoRaise(true);
        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(0, kValueMax);
        auto *spin = new QSpinBox(this);
        spin->setRange(0, kValueMax);
        spin->setFixedSize(kSpinWidth, kSpinHeight);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setAlignment(Qt::AlignCenter);
        rows->addWidget(icon, r, 0);
        rows->addWidget(slider, r, 1);
        rows->addWidget(spin, r, 2);
        m_icons[r] = icon;
        m_sliders[r] = slider;
        m_spins[r] = spin;
        // Slider and box show one value; a move of either reports it.
        connect(slider, &QSlider::valueChanged, this, [this, r](int v) {
            {
                // Keeps the box from sending the value back to the slider. The block ends before
                // the signal below, so its receivers find both controls equal and live.
                const QSignalBlocker block(m_spins[r]);
                m_spins[r]->setValue(v);
            }
            emit refreshRgbRequest();
        });
        // Typing 120 moves the slider to 120, which finds the box already there and reports once.
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    }
    column->addLayout(rows);
    m_pLabInfo = new QLabel(LoadStringFromID(kTextInfo), this);
    m_pLabInfo->setWordWrap(true);
    column->addWidget(m_pLabInfo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pBtnApply = new QPushButton(LoadStringFromID(kTextApply), this);
    m_pBtnDefault = new QPushButton(LoadStringFromID(kTextDefault), this);
    buttons->addWidget(m_pBtnApply);
    buttons->addWidget(m_pBtnDefault);
    column->addLayout(buttons);
    column->addStretch(1);
    // Each slider change already asks for a refresh through the same signal this button would
    // send.
    m_pBtnApply->hide();
    // The device has no sharpness value here.
    m_icons[Sharpness]->hide();
    // Only the view is hidden: setValues() still stores a sharpness and value(Sharpness) returns
    // it.
    m_sliders[Sharpness]->hide();
    m_spins[Sharpness]->hide();
    connect(m_pBtnApply, &QPushButton::clicked, this, &PreviewRgbPanel::refreshRgbRequest);
    connect(m_pBtnDefault, &QPushButton::clicked, this, &PreviewRgbPanel::resetRgbRequest);
}

void PreviewRgbPanel::setValues(uchar chroma, uchar ruvoziness, uchar contrast, uchar saturation, uchar sharpness)
{
    const uchar values[RowCount] = {chroma, ruvoziness, contrast, saturation, sharpness};
    for (int r = 0; r < RowCount; ++r) {
        const QSignalBlocker blockSlider(m_sliders[r]);
        const QSignalBlocker blockSpin(m_spins[r]);
        // A blocked slider cannot pass its value on, so the box needs its own setValue().
        m_sliders[r]->setValue(values[r]);
        m_spins[r]->setValue(values[r]);
    }
}

// The cast loses nothing, since the slider's range is 0 to 255.
uchar PreviewRgbPanel::value(Row row) const { return uchar(m_sliders[row]->value()); }
