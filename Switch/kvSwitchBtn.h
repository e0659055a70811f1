#pragma once
// The text tab button of the switch settings window: a label, a selected
// state and a click; the style sheet styles it through the dynamic
// properties "hover", "selected" and "pressed".
#include <QFrame>
#include <QString>

class QEnterEvent;
class QGridLayout;
class QLabel;

class kvSwitchBtn : public QFrame {
    Q_OBJECT
public:
    explicit kvSwitchBtn(QWidget *parent = nullptr);
    ~kvSwitchBtn() override;

    void setName(QString name);
    QString name() const { return m_name; }
    void setNameDirection(Qt::Alignment alignment);
    void setWordWrap(bool on);
    void hoverColorChange(bool on);
    void setSelectedEx(bool selected, bool force);
    bool isSelected() const { return m_selected; }
    QLabel *label() const { return m_pLabName; }

signals:
    void btnClicked();
    void closeTabReq();

public slots:
    void updateBtnName(int total);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setFlag(const char *name, bool on);
    bool flag(const char *name) const;
    void repolish();

    QGridLayout *gridLayout = nullptr;
    QLabel *m_pLabName = nullptr;
    QString m_name;
    bool m_selected = false;
    bool m_hoverColour = false;
    bool m_pressArmed = false;
};
