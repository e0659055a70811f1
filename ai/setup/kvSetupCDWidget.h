#pragma once
// The crowd-density page of the AI setup window (two instances: crowd
// density and queue length): per channel the analysis settings and one
// detection region of eight corners drawn on the channel's live picture.

#include "kvAiSetupCanvasPage.h"
#include "kvSetupDeleteButtons.h"

#include <QRect>

namespace kvaisetup {
// True when no two edges of the closed polygon p[0]..p[7] that share no
// corner cross each other; touching (a corner on another edge) and
// collinear overlaps are no crossing. A real crossing point is asked for:
// a test that also rejected a vertical edge merely beside another edge's x
// span would send a sound region to the device as zeros, losing it.
bool regionEdgesClear(const QPoint (&p)[8]);
// p inside the closed polygon p[0]..p[7] (crossing number, as the
// quadrilateral test: both ends of an edge's y range count).
bool insideRegion(QPoint p, const QPoint (&poly)[8]);
} // namespace kvaisetup

class kvSetupCDWidget : public kvAiSetupCanvasPage {
    Q_OBJECT
public:
    static constexpr int kCorners = 8;
    enum RuleEditMode { EditNone = -1, EditDraw = 0, EditCorner1 = 1, EditCorner8 = 8, EditMove = 9 };

    explicit kvSetupCDWidget(QWidget *parent = nullptr);
    ~kvSetupCDWidget() override;

    void setPixmap(const QPixmap &pixmap);
    void changeLayout() override;
    void hideWidget() override;
    void analysisCDRange(const QJsonObject &reply);
    void analysisCDData(const QJsonObject &reply);
    void updateCDInterface(const QString &channel);
    QJsonObject getJsonObject() const;
    void refreshTimeOut();
    // False (nothing stored, nothing to send) when the form's pixel sizes are
    // refused; a channel without values stores nothing and is true.
    bool saveCDChannelConfig(const QString &channel);
    void deleteRect();

    bool ruleSelected() const { return m_selected; }
    bool drawing() const { return m_drawing; }

signals:
    void channelChange(QString channel);
    void saveCDReq();
    void refreshCdReq();

public slots:
    void setBtnstatus(bool status);
    void currentChannelChange(const QString &curChannel);
    void ChangeMode(const QString &mode);

protected:
    void resetRuleView() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct SpinRow {
        const char *key;
        QLabel *label;
        QSpinBox *spin;
        QLabel *range;
        int spacer;
    };
    void buildForm();
    void init();
    void createConnect();
    QVector<SpinRow> spinRows() const;
    bool fullScreen() const;
    int xMax() const;
    int yMax() const;
    bool usableScale() const;
    bool inPicture(QPoint p) const;

    QLabel *m_LabChannel_3 = nullptr;
    QLabel *m_LabCDEnable = nullptr;
    QLabel *m_LabCDSensitivity = nullptr;
    QLabel *m_LabDMarking_3 = nullptr;
    QLabel *m_LabMinpixel = nullptr;
    QLabel *m_LabMaxpixel = nullptr;
    QLabel *m_LabDTypenumber = nullptr;
    QLabel *m_LabMaxPro = nullptr;
    QLabel *m_LabDTyperange = nullptr;
    QLabel *m_LabRuleNumber = nullptr;
    QLabel *m_LabRuleSwitch = nullptr;
    QLabel *m_LabMinScope = nullptr;
    QLabel *m_LabMaxScope = nullptr;
    QLabel *m_LabMaxDetectScope = nullptr;
    QLabel *m_LabMaxProScope = nullptr;
    QLabel *m_LabResHint_3 = nullptr;
    KvXPComboBox *m_ComboxChannel_3 = nullptr;
    KvXPComboBox *m_ComboxCDSensitivity = nullptr;
    KvXPComboBox *m_ComboxDTyperange = nullptr;
    KvXPComboBox *m_ComboxRuleNumber = nullptr;
    KvAlarmConfigBtn *m_BtnCDEnable = nullptr;
    KvAlarmConfigBtn *m_BtnDMaking_3 = nullptr;
    KvAlarmConfigBtn *m_BtnRuleSwitch = nullptr;
    QSpinBox *m_SpinBoxMinpix = nullptr;
    QSpinBox *m_SpinBoxMaxpix = nullptr;
    QSpinBox *m_spinBoxDType = nullptr;
    QSpinBox *m_spinBoxMaxTime = nullptr;
    QPushButton *m_BtnSave_3 = nullptr;
    QPushButton *m_BtnRefresh_3 = nullptr;
    QPushButton *m_BtnDelete_3 = nullptr;
    QPushButton *m_BtnDeleteAll_3 = nullptr;
    kvSetupDeleteButtons m_delete;
    QVector<QSpacerItem *> m_rowSpacers;
    QSpacerItem *m_hintSpacer = nullptr;

    // The region editor.
    bool m_drawing = false;
    int m_pointCount = 0;
    int m_editMode = EditNone;
    bool m_selected = false;
    bool m_ruleShown = false;
    QRect m_labelRect;
};
