#pragma once
// What the line-crossing and perimeter pages of the AI setup window share:
// the form (detection switch, sensitivity, scene, dynamic marking, detection
// type, and the rule number, switch and type of up to four rules), the
// per-channel tables of the Range and Get replies, the Set body, and the
// state of the editor that draws each rule's shape on the live picture.
// The pages differ in the shape a rule carries (a line of two points or a
// zone of four corners) and in how the editor draws and edits it.

#include "kvAiSetupEditorLook.h"
#include "kvAiSetupPage.h"

#include <QPoint>
#include <QRect>
#include <functional>

class QCheckBox;

class kvAiRuleSetupPage : public kvAiSetupPage {
    Q_OBJECT
public:
    static constexpr int kRuleCount = 4;

    void analysisRange(const QJsonObject &reply);
    void analysisValue(const QJsonObject &reply);
    void updateInterface(const QString &channel);
    void saveChannelConfig(const QString &channel);
    QJsonObject getHttpObject() const;

    void hideWidget();
    void refreshTimeOut();
    void setPixmap(const QPixmap &pixmap);
    // Keeps Delete and Delete All under the picture and centred on it.
    void changeLayout();

    // Rule n (1 to 4) of the channel on show as the page keeps it; the Set
    // body may send other corners for it.
    QJsonObject storedRule(int n) const { return m_valueMap.value(m_curChannel).value(ruleKey(n)).toJsonObject(); }

    // The page position of the picture's top-left pixel (from the last paint).
    QPoint pictureOrigin() const { return m_pictureOrigin; }

signals:
    void refreshReq();
    void saveReq();
    void channelChange(QString channel);

public slots:
    void OnEnableBtnClicked(bool state);
    void rNumberItemChange(const QString &curItem);
    void rTypeChange(const QString &curType);
    void OnDeleteBtnClicked();
    void OnDeleteAllBtnClicked();
    void curChannelChange(const QString &curChannel);

protected:
    // What a rule's shape is on one page.
    struct Shape {
        const char *geometryKey; // "rule_line" or "rule_rect"
        int points;              // 2 or 4
        const char *page;        // "page" of each channel in the Set body
        bool zoneTest;           // zones that are not proper convex outlines go out as zeros
    };
    kvAiRuleSetupPage(const Shape &shape, QWidget *parent);

    // Zeroes the shape of rule n (1 to 4) of the channel on show, keeping
    // the rule's other members; the rule and the channel's entry are created
    // when absent. No repaint.
    void clearShape(int n);

    // Editor access to the channel on show.
    using Scale = kvaisetup::editor::Scale;
    static QString ruleKey(int n) { return QStringLiteral("rule_number%1").arg(n); }
    // The rule number chosen in the rule controls (1 to 4), or 0.
    int currentRule() const;
    QJsonObject shapeOf(int n) const;
    void storeShape(int n, const QJsonObject &shape);
    // The device scale of rule n's shape; usable() false when the picture or
    // the scale would make the mapping divide by zero.
    Scale scaleOf(int n) const;
    bool usable(Scale s) const;
    QPoint toPicture(QPoint device, Scale s) const;
    QPoint toDevice(QPoint picture, Scale s) const;
    static QPoint pointOf(const QJsonObject &shape, int k);
    static void setPoint(QJsonObject &shape, int k, QPoint device);
    bool inPicture(QPoint p) const;
    // Shifts every point of rule n's shape by delta picture pixels, unless a
    // point would leave the picture or land on its top or left edge.
    void moveShape(int n, QPoint delta);
    void moveSelectedShapes(QPoint delta);
    // The keyboard focus order of the form's controls.
    void setFocusOrder(const QWidgetList &order);
    bool anySelected() const;
    // The mouse position in picture coordinates.
    QPoint picturePoint(const QMouseEvent *event) const;
    // Move steps shared by both editors: a position inside the picture
    // becomes the current point; true, with the step from the last applied
    // point, when the step reaches 4 px along an axis and the channel has values.
    bool moveStep(const QMouseEvent *event, QPoint &delta);
    // Press step shared by both editors, over the drawn rules in number
    // order: a press in a rule's check box flips its selection (only one rule
    // stays selected) and ends the walk with true; each selected rule whose
    // scale is usable is offered to grab with its shape and scale.
    bool pressOnRules(QPoint p, const std::function<void(int n, const QJsonObject &shape, Scale s)> &grab);
    // Whether a press may start drawing rule n: a rule is chosen, it has no
    // shape on show, no rule is selected and its scale is usable.
    bool canStartDrawing(int n) const;
    // Paints the picture, then the rules in number order through paintRule,
    // when the channel on show has both Range data and values.
    void paintEvent(QPaintEvent *event) override;
    // Paints rule n: its device shape at scale s; beingDrawn when the mouse
    // is drawing it now. False leaves the rules after it unpainted.
    virtual bool paintRule(QPainter &painter, int n, Scale s, const QJsonObject &shape, bool beingDrawn) = 0;
    // The check box, number disc and tick of rule n at anchor; marks the
    // rule's shape as drawn.
    void paintCheckBox(QPainter &painter, int n, QPoint anchor);

    struct RuleView {
        bool selected = false;
        bool drawn = false;
        QRect hit;
    };
    RuleView m_view[kRuleCount + 1]; // by rule number; [0] unused
    bool m_drawing = false;
    int m_editMode = -1;
    int m_vertexCount = 0;
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    QPoint m_lastPoint;
    QPoint m_pictureOrigin;

    QString m_curRuleNumber;
    QMap<QString, QString> m_detectionTypeForm;

    // The form (object names as the style sheets and tests know them).
    QLabel *m_LabChannel = nullptr;
    QLabel *m_LabEnable = nullptr;
    QLabel *m_LabSensitivity = nullptr;
    QLabel *m_LabScene = nullptr;
    QLabel *m_LabDMarking = nullptr;
    QLabel *m_LabDType = nullptr;
    QLabel *m_LabRNumber = nullptr;
    QLabel *m_LabRSwitch = nullptr;
    QLabel *m_LabRType = nullptr;
    QLabel *m_LabResHint = nullptr;
    KvXPComboBox *m_ComboxChannel = nullptr;
    KvXPComboBox *m_ComboxSensitivity = nullptr;
    KvXPComboBox *m_ComboxScene = nullptr;
    KvXPComboBox *m_ComboxDType = nullptr;
    KvXPComboBox *m_ComboxRNumber = nullptr;
    KvXPComboBox *m_ComboxRType = nullptr;
    KvAlarmConfigBtn *m_BtnEnable = nullptr;
    KvAlarmConfigBtn *m_BtnDMaking = nullptr;
    KvAlarmConfigBtn *m_BtnRSwitch = nullptr;
    QWidget *m_checkPanel = nullptr;
    QCheckBox *m_pChkPedestrian = nullptr;
    QCheckBox *m_pChkMotorVehicle = nullptr;
    QCheckBox *m_pChkNomotorizedVehicle = nullptr;
    QPushButton *m_BtnSave = nullptr;
    QPushButton *m_BtnRefresh = nullptr;
    QPushButton *m_BtnDelete = nullptr;
    QPushButton *m_BtnDeleteAll = nullptr;

private:
    void buildForm();
    void init();
    void createConnect();
    void onSave();
    void resetEditorView();
    bool toggleCheckBox(int n, QPoint p);
    // Opens a paint on the picture; false (nothing painted) unless the
    // channel on show has both Range data and values.
    bool beginPaint(QPainter &painter);
    QCheckBox *typeBox(int i) const;

    Shape m_shape;
    QVBoxLayout *m_deleteColumn = nullptr;
    QHBoxLayout *m_deleteRow = nullptr;
    QSpacerItem *m_hintSpacer = nullptr;
    QSpacerItem *m_channelSpacer = nullptr;
    QSpacerItem *m_sensitivitySpacer = nullptr;
    QSpacerItem *m_sceneSpacer = nullptr;
    QSpacerItem *m_typeSpacer = nullptr;
    QSpacerItem *m_ruleNumberSpacer = nullptr;
    QSpacerItem *m_ruleTypeSpacer = nullptr;
    // The operator picked an entry of the scene or detection type box since
    // the channel was shown: only then does the box decide what is stored.
    bool m_scenePicked = false;
    bool m_typePicked = false;
};
