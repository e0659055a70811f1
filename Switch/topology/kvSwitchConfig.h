#pragma once
// The level pop-up of the topology view: how many levels of the switch tree
// are shown expanded (1 to 10), kept in the client settings.
#include "Widget_DialogBase.h"

class QLabel;
class QPushButton;
class QSlider;

class kvSwitchConfig : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kDefaultLevel = 7;
    static constexpr int kMinLevel = 1;
    static constexpr int kMaxLevel = 10;

    explicit kvSwitchConfig(QWidget *parent = nullptr);

    void InitStatus();
    int level() const { return m_level; }
    QSlider *slider() const { return m_pSliderLevel; }
    QLabel *readOut() const { return m_pLabLevelNum; }
    QPushButton *okButton() const { return m_pBtnOK; }

signals:
    void setConfirmlevel();

public slots:
    void LevelNumChange(int value);
    void OnOKClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Init();
    void CreateConnect();

    int m_level = kDefaultLevel;
    QLabel *m_pLabSetLevel = nullptr;
    QSlider *m_pSliderLevel = nullptr;
    QLabel *m_pLabLevelNum = nullptr;
    QPushButton *m_pBtnOK = nullptr;
};
