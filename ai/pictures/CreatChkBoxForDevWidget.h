#pragma once
// Picks channels of one device: a select-all box and one box per channel
// ("CH1", "CH2" ...), one column up to 16 channels, rows of 16 beyond.
#include <QList>
#include <QWidget>

class DeviceIteminfo;
class QCheckBox;
class QGridLayout;

class CreatChkBoxForDevWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnLimit = 16;

    explicit CreatChkBoxForDevWidget(QWidget *parent = nullptr);
    ~CreatChkBoxForDevWidget() override;

    // Offers the device's channels; a second call replaces the boxes.
    void setDev(DeviceIteminfo *dev);
    void CreateLayout();
    // Appends the 0-based channel numbers of the checked boxes, in order.
    void getChNo(QList<int> &out) const;

    QCheckBox *allBox() const { return m_allBox; }
    const QList<QCheckBox *> &channelBoxes() const { return m_chBoxes; }
    QGridLayout *boxLayout() const { return m_pGridLayout; }

public slots:
    void changedAllState(int state);

private:
    void clearBoxes();

    QGridLayout *m_pGridLayout = nullptr;
    QList<QCheckBox *> m_chBoxes;
    DeviceIteminfo *m_chkDevice = nullptr;
    QCheckBox *m_allBox = nullptr;
    int m_checkedCount = 0;
};
