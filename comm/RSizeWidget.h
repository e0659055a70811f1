#pragma once
#include <QRect>
#include <QString>
#include <QWidget>

// The client's rules for a window scale factor: one proposed from the primary
// screen's size and density, and the supported steps a requested scale maps to.
class RSizeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit RSizeWidget(QWidget *parent = nullptr);

    // Built on first call; null once it has been deleted at exit.
    static RSizeWidget *getInstance();

    // Scale proposed for the primary screen (1.0 without a screen).
    double resizeWnd();
    // Maps the scale to a supported step and logs the command line that
    // would start the client with it; starts nothing.
    void resetWnd(double scale);

    // geometry in device-independent pixels; logicalDpiY of the screen.
    static double proposedScale(const QRect &geometry, bool portrait, double logicalDpiY);
    static double scaleStep(double requested);
    static QString restartCommandLine(double step);
};
