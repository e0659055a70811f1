#pragma once
// The plain widget the player draws decoded video into. While no session
// draws, Qt fills it evenly; while the player renders, Qt must not paint its
// surface at all.
#include <QWidget>

class Widget_Video : public QWidget {
    Q_OBJECT
public:
    explicit Widget_Video(QWidget *parent = nullptr);

    // true: the player owns the native surface from now on.
    void RenderImageBySdk(bool bySdk);
    bool isRenderBySdk() const { return m_renderBySdk; }

    QPaintEngine *paintEngine() const override;
    // The even fill while no session draws, by customer edition.
    static QColor emptyColour();
    // The two editions (by their edition word) that choose the fill before
    // the dark scheme does.
    static constexpr const char *kBlackVideoEdition = "BLACKVIDEO";
    static constexpr const char *kInkVideoEdition = "INKVIDEO";

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_renderBySdk = false;
};
