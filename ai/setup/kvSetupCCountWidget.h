#pragma once
// The cross-counting page of the AI setup window: per channel the counting
// settings and one counting rule, a line with a direction and a rectangle
// kept around it, drawn with the mouse on the channel's live picture.

#include "kvAiSetupCanvasPage.h"
#include "kvSetupDeleteButtons.h"

#include <QRect>
#include <QSet>

class QTimeEdit;

namespace kvaisetup {
// The line frame of a counting line: origin at the line's midpoint, first
// axis along the line, second across it (single precision, as the device
// computes it).
void toMidLineCoordinate(QPoint p1, QPoint p2, QPoint p, QPoint &out);
void toMFCCoordinate(QPoint p1, QPoint p2, QPoint q, QPoint &out);
} // namespace kvaisetup

class kvSetupCCountWidget : public kvAiSetupCanvasPage {
    Q_OBJECT
public:
    enum RuleEditMode {
        EditNone = -1,
        EditDraw = 0,
        EditCorner1 = 1,
        EditCorner4 = 4,
        EditMove = 5,
        EditLineStart = 6,
        EditLineEnd = 7,
    };

    explicit kvSetupCCountWidget(QWidget *parent = nullptr);
    ~kvSetupCCountWidget() override;

    void setPixmap(const QPixmap &pixmap);
    void analysisCCRange(const QJsonObject &reply);
    void analysisCCData(const QJsonObject &reply);
    void updateCCInterface(const QString &channel);
    // The Set body; a pending Reset count goes out in this body only.
    QJsonObject getJsonObject();
    void clearData();
    void refreshTimeOut();
    void hideWidget() override;
    void saveCCountChannelConfig(const QString &channel);
    void changeLayout() override;
    void deleteRect();

    // For tests: the rule state.
    bool ruleSelected() const { return m_selected; }
    bool ruleShown() const { return m_ruleShown; }
    int editMode() const { return m_editMode; }

signals:
    void refreshCCReq();
    void saveCCountReq();
    void channelChange(QString channel);

public slots:
    void setBtnstatus(bool status);
    void currentChannelChange(const QString &curChannel);
    void ruleTypeChange(const QString &curType);

protected:
    void resetRuleView() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Maxima {
        int xR = 0;
        int yR = 0;
        int xL = 0;
        int yL = 0;
    };

    void buildForm();
    void init();
    void createConnect();
    void resetReq();
    // The channel's display name and its device key.
    static QString displayName(const QString &deviceKey);
    QString comboChannelKey() const;
    Maxima maxima() const;
    bool canvasUsable(const Maxima &m) const;
    bool inPicture(QPoint p) const;
    QJsonObject ruleObject() const;
    void storeRule(const QJsonObject &rule);
    QPoint toDev(QPoint p, int xMax, int yMax) const;
    QPoint toPic(QPoint d, int xMax, int yMax) const;
    bool cornerInPicture(QPoint d, int xMax, int yMax) const;
    void stepCorner(int n, QJsonObject &rect, const QJsonObject &line, const Maxima &m);
    void stepMove(QPoint delta, QJsonObject &rect, QJsonObject &line, const Maxima &m);
    void stepLineEnd(bool start, QPoint delta, QJsonObject &rect, QJsonObject &line, const Maxima &m);
    void finishDrawing();

    // The form.
    QLabel *m_LabCCchannel = nullptr;
    QLabel *m_LabCCenable = nullptr;
    QLabel *m_LabCCsensitivity = nullptr;
    QLabel *m_LabCCdynamic = nullptr;
    QLabel *m_LabCCtype = nullptr;
    QLabel *m_LabCCalarmType = nullptr;
    QLabel *m_LabCCalarmNumberRange = nullptr;
    QLabel *m_LabCCstartTime = nullptr;
    QLabel *m_LabCCendTime = nullptr;
    QLabel *m_LabCCruleNumber = nullptr;
    QLabel *m_LabCCruleSwitch = nullptr;
    QLabel *m_LabCCruleType = nullptr;
    QLabel *m_LabCCResHint = nullptr;
    KvXPComboBox *m_CombCCchannel = nullptr;
    KvXPComboBox *m_CombCCsensitivity = nullptr;
    KvXPComboBox *m_CombCCtype = nullptr;
    KvXPComboBox *m_CombCCruleNumber = nullptr;
    KvXPComboBox *m_CombCCruleType = nullptr;
    KvAlarmConfigBtn *m_BtnCCenable = nullptr;
    KvAlarmConfigBtn *m_BtnCCdynamic = nullptr;
    KvAlarmConfigBtn *m_BtnCCruleSwitch = nullptr;
    QSpinBox *m_SpinbCCalarmNumber = nullptr;
    QTimeEdit *m_TimeCCstartTime = nullptr;
    QTimeEdit *m_TimeCCendTime = nullptr;
    QPushButton *m_BtnCCsave = nullptr;
    QPushButton *m_BtnCCrefresh = nullptr;
    QPushButton *m_BtnCCresetCount = nullptr;
    QPushButton *m_BtnDelete = nullptr;
    QPushButton *m_BtnDeleteAll = nullptr;
    kvSetupDeleteButtons m_delete;
    QVector<QSpacerItem *> m_rowSpacers;
    QSpacerItem *m_hintSpacer = nullptr;

    // The canvas.
    bool m_drawing = false;
    int m_editMode = EditNone;
    QPoint m_cornerOffsets[5]; // 1..4
    bool m_selected = false;
    bool m_ruleShown = false;
    QRect m_labelRect;

    // Channels whose count the operator asked to reset; the next Set body
    // carries "reset_count": true for them, and no later one: a later Save
    // of other settings would otherwise wipe the count again.
    QSet<QString> m_resetPending;
};
