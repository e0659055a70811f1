#include "previewPTZ.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvDevParamWrap.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "PtzLensModes.h"
#include "ResFun.h"

#include <QComboBox>
#include <QDebug>
#include <QDateTime>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace ptz_lens {
std::function<qint64()> s_clock;
qint64 nowMs() { return s_clock ? s_clock() : QDateTime::currentMSecsSinceEpoch(); }

QLabel *captionLabel(QWidget *parent, const char *name, const QString &text, int points)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(points);
    l->setFont(f);
    return l;
}

void fillSteps(KvXPComboBox *box, const QJsonArray &items)
{
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < items.size(); ++i)
        box->addItem(QString::number(items.at(i).toInt()), i);
    if (box->count() > 0)
        box->setCurrentIndex(0);
}
} // namespace ptz_lens

using namespace ptz_lens;

void previewPTZ::setClock(std::function<qint64()> clock) { s_clock = std::move(clock); }

previewPTZ::previewPTZ(QWidget *parent) : QWidget(parent)
{
    setupUi();
    m_pStateTimer = std::make_unique<QTimer>();
    connect(m_pStateTimer.get(), &QTimer::timeout, this, &previewPTZ::getPtzStat);
    m_pLockTimer = new QTimer(this);
    m_pLockTimer->setSingleShot(true);
    m_pLockTimer->setInterval(kLockMs);
    connect(m_pLockTimer, &QTimer::timeout, this, &previewPTZ::zoomtimeout);
    for (QObject *o : std::initializer_list<QObject *>{m_HSZoStep, m_HSFoStep, m_pBtnZoStepRe, m_pBtnZoStepAdd,
                                                       m_pBtnFoStepRe, m_pBtnFoStepAdd})
        o->installEventFilter(this);
    connect(m_HSZoStep, &QSlider::valueChanged, this, [this](int v) { m_HSZoStep->setToolTip(QString::number(v)); });
    connect(m_HSFoStep, &QSlider::valueChanged, this, [this](int v) { m_HSFoStep->setToolTip(QString::number(v)); });
    connect(m_pBtnRestore, &QPushButton::clicked, this, [this] {
        emit NewptzNormalCtrl(0, true, m_speed, QStringLiteral("Ptz_Btn_Default"));
        if (m_bHttp)
            SetPreviewPtzDiasbled(true);
    });
    connect(m_pBtnAutoFocus, &QPushButton::clicked, this, [this] {
        emit NewptzNormalCtrl(19, true, m_speed, QStringLiteral("Ptz_Btn_AutoFocus"));
        if (m_bHttp)
            SetPreviewPtzDiasbled(true);
    });
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &previewPTZ::doRefresh);
    for (QComboBox *b : {m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF})
        connect(b, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &previewPTZ::comboBoxSlot);
    connect(m_comboBoxAFModeAPI, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &previewPTZ::comboBoxAFmode);
}

previewPTZ::~previewPTZ() = default;

void previewPTZ::setupUi()
{
    setObjectName(QStringLiteral("previewPTZ"));
    setWindowTitle(QStringLiteral("Form"));
    resize(258, 731);
    setMinimumWidth(240);
    auto *v = new QVBoxLayout(this);
    // The panel heading; the PTZ dialog's own title names the panel.
    m_LabPTZSetting = captionLabel(this, "m_LabPTZSetting", LoadStringFromID(663), 12);
    m_LabPTZSetting->setAlignment(Qt::AlignCenter);
    m_LabPTZSetting->hide();
    v->addWidget(m_LabPTZSetting);
    auto stepRows = [&](QLabel *&heading, const char *headingName, int headingId, QLabel *&caption,
                        const char *captionName, KvXPComboBox *&box, const char *boxName, QPushButton *&minus,
                        const char *minusName, QSlider *&slider, const char *sliderName, QPushButton *&plus,
                        const char *plusName) {
        heading = captionLabel(this, headingName, LoadStringFromID(headingId), 12);
        v->addWidget(heading);
        auto *row = new QHBoxLayout;
        caption = captionLabel(this, captionName, LoadStringFromID(1705), 10);
        box = new KvXPComboBox(this);
        box->setObjectName(QLatin1String(boxName));
        box->setMinimumSize(80, 35);
        for (int i = 0; i < 3; ++i)
            box->addItem(QString::number(i == 0 ? 1 : i == 1 ? 5 : 20), i);
        row->addWidget(caption);
        row->addStretch();
        row->addWidget(box);
        v->addLayout(row);
        auto *moves = new QHBoxLayout;
        moves->setSpacing(20);
        minus = new QPushButton(this);
        minus->setObjectName(QLatin1String(minusName));
        minus->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/-Btn"))));
        slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QLatin1String(sliderName));
        slider->setRange(0, 100);
        slider->setValue(50);
        plus = new QPushButton(this);
        plus->setObjectName(QLatin1String(plusName));
        plus->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/+Btn"))));
        for (QPushButton *b : {minus, plus}) {
            b->setIconSize(QSize(24, 24));
            b->setAutoRepeat(true);
        }
        moves->addWidget(minus);
        moves->addWidget(slider);
        moves->addWidget(plus);
        v->addLayout(moves);
    };
    // The lens's zoom heading has a text of its own: text 315 is the client's
    // digital zoom everywhere else (the live and playback bars, the
    // questions that turn it off), which the motorised lens is not.
    stepRows(m_LabZOOM, "m_LabZOOM", 3534, m_LabZoStep, "m_LabZoStep", m_CBxZoStepNum, "m_CBxZoStepNum",
             m_pBtnZoStepRe, "m_pBtnZoStepRe", m_HSZoStep, "m_HSZoStep", m_pBtnZoStepAdd, "m_pBtnZoStepAdd");
    stepRows(m_LabFOCUS, "m_LabFOCUS", 1704, m_LabFoStep, "m_LabFoStep", m_CBxFoStepNum, "m_CBxFoStepNum",
             m_pBtnFoStepRe, "m_pBtnFoStepRe", m_HSFoStep, "m_HSFoStep", m_pBtnFoStepAdd, "m_pBtnFoStepAdd");
    auto *modes = new QGridLayout;
    label_7 = new QLabel(QStringLiteral("AF Mode"), this);
    label_7->setObjectName(QStringLiteral("label_7"));
    m_comboBoxAFModeAPI = new QComboBox(this);
    m_comboBoxAFModeAPI->setObjectName(QStringLiteral("m_comboBoxAFModeAPI"));
    label_4 = new QLabel(QStringLiteral("AF Mode"), this);
    label_4->setObjectName(QStringLiteral("label_4"));
    m_comboBoxAFMode = ptzlens::box(this, ptzlens::afItems(), 3);
    label_5 = new QLabel(QStringLiteral("Power Mode"), this);
    label_5->setObjectName(QStringLiteral("label_5"));
    m_comboBoxPowerMode = ptzlens::box(this, ptzlens::powerItems(), 2);
    label_6 = new QLabel(QStringLiteral("TDN AF"), this);
    label_6->setObjectName(QStringLiteral("label_6"));
    m_comboBoxTDNAF = ptzlens::box(this, ptzlens::tdnItems(), 1);
    m_comboBoxAFMode->setObjectName(QStringLiteral("m_comboBoxAFMode"));
    m_comboBoxPowerMode->setObjectName(QStringLiteral("m_comboBoxPowerMode"));
    m_comboBoxTDNAF->setObjectName(QStringLiteral("m_comboBoxTDNAF"));
    const std::pair<QLabel *, QComboBox *> rows[] = {{label_7, m_comboBoxAFModeAPI}, {label_4, m_comboBoxAFMode},
                                                     {label_5, m_comboBoxPowerMode}, {label_6, m_comboBoxTDNAF}};
    for (int i = 0; i < 4; ++i) {
        modes->addWidget(rows[i].first, i, 0);
        modes->addWidget(rows[i].second, i, 1);
        rows[i].first->hide();
        rows[i].second->hide();
    }
    v->addLayout(modes);
    auto action = [this](int id) {
        auto *b = new QPushButton(LoadStringFromID(id), this);
        b->setToolTip(LoadStringFromID(id));
        b->setMinimumSize(101, 32);
        return b;
    };
    m_pBtnAutoFocus = action(1634);
    m_pBtnRestore = action(218);
    m_pBtnRestore->setMaximumHeight(32);
    m_pBtnRefresh = action(1231);
    for (QPushButton *b : {m_pBtnAutoFocus, m_pBtnRestore, m_pBtnRefresh}) {
        auto *row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(b);
        row->addStretch();
        v->addLayout(row);
    }
    v->addStretch();
    for (QPushButton *b : {m_pBtnZoStepRe, m_pBtnZoStepAdd, m_pBtnFoStepRe, m_pBtnFoStepAdd, m_pBtnAutoFocus,
                           m_pBtnRestore, m_pBtnRefresh})
        b->setObjectName(QStringLiteral("tablebtn"));
}

// ---- gestures --------------------------------------------------------------------------------

bool previewPTZ::isptzClickable(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    const bool enabled = w && w->isEnabled();
    if (event && event->type() == QEvent::MouseButtonRelease)
        SetButtonDiasbled(true, true);
    return enabled;
}

bool previewPTZ::eventFilter(QObject *watched, QEvent *event)
{
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return false;
    const bool enabled = isptzClickable(watched, event);
    const int x = static_cast<QMouseEvent *>(event)->pos().x();
    if (press) {
        if (!enabled)
            return false;
        m_pressMs = nowMs();
        stepButton(watched, true);
        return false;
    }
    if (!enabled)
        return false;
    // A release that follows its press too closely waits for the rest of the
    // minimum press time, so that start and stop stay that far apart.
    const qint64 held = nowMs() - m_pressMs;
    if (held > 0 && held < kMinPressMs) {
        QPointer<previewPTZ> alive(this);
        QPointer<QObject> target(watched);
        QEventLoop wait;
        QTimer::singleShot(int(kMinPressMs - held), Qt::PreciseTimer, &wait, &QEventLoop::quit);
        wait.exec();
        // The wait runs the event loop: the panel or its control may be gone.
        // A gone control must not get the release: false would let Qt deliver
        // it to the freed widget, so the event is stopped here.
        if (!target)
            return true;
        if (!alive)
            return false;
    }
    release(watched, x);
    return false;
}

void previewPTZ::release(QObject *watched, int x)
{
    auto *slider = qobject_cast<QSlider *>(watched);
    if (slider && slider->width() > 0) {
        const int v = slider->minimum() + int(double(x) / slider->width() * (slider->maximum() - slider->minimum()));
        if (v != slider->value())
            slider->setValue(v);
    }
    if (watched == m_HSZoStep)
        emit NewptzNormalCtrl(21, false, m_speed, QStringLiteral("Ptz_Zoom_Position"));
    else if (watched == m_HSFoStep)
        emit NewptzNormalCtrl(22, false, m_speed, QStringLiteral("Ptz_Focus_Position"));
    else
        stepButton(watched, false);
}

void previewPTZ::stepButton(QObject *watched, bool press)
{
    struct Step {
        QPushButton *button;
        QSlider *slider;
        KvXPComboBox *box;
        int sign;
        int code;
        const char *name;
    };
    const Step steps[] = {{m_pBtnZoStepAdd, m_HSZoStep, m_CBxZoStepNum, 1, 10, "Ptz_Cmd_ZoomAdd"},
                          {m_pBtnZoStepRe, m_HSZoStep, m_CBxZoStepNum, -1, 11, "Ptz_Cmd_ZoomMinus"},
                          {m_pBtnFoStepRe, m_HSFoStep, m_CBxFoStepNum, -1, 12, "Ptz_Cmd_FocusMinus"},
                          {m_pBtnFoStepAdd, m_HSFoStep, m_CBxFoStepNum, 1, 13, "Ptz_Cmd_FocusAdd"}};
    for (const Step &s : steps) {
        if (watched != s.button)
            continue;
        const int index = s.box->currentIndex();
        if (index >= 0 && index <= 2)
            m_step = index == 0 ? 1 : index == 1 ? 5 : 20;
        s.slider->setValue(s.slider->value() + s.sign * m_step);
        emit NewptzNormalCtrl(s.code, press, m_speed, QLatin1String(s.name));
    }
}

// ---- lock --------------------------------------------------------------------------------------

bool previewPTZ::isLocked() const { return !m_HSZoStep->isEnabled(); }

void previewPTZ::SetButtonDiasbled(bool disabled, bool afEnabled)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_HSZoStep, m_pBtnZoStepRe, m_pBtnZoStepAdd, m_CBxZoStepNum,
                                                       m_CBxFoStepNum, m_HSFoStep, m_pBtnFoStepRe, m_pBtnFoStepAdd,
                                                       m_pBtnAutoFocus, m_pBtnRefresh, m_pBtnRestore, label_4,
                                                       label_5, label_6, m_comboBoxPowerMode})
        w->setDisabled(disabled);
    m_comboBoxTDNAF->setDisabled(disabled != (m_comboBoxAFMode->currentIndex() == 1));
    if (disabled)
        m_pLockTimer->start();
    else
        m_pLockTimer->stop();
    m_comboBoxAFMode->setDisabled(!afEnabled);
}

void previewPTZ::zoomtimeout()
{
    qDebug() << "zoomtimerout";
    SetButtonDiasbled(false, true);
    if (m_pStateTimer->isActive()) {
        m_pStateTimer->stop();
        qDebug() << "###timer stop!";
    }
}

void previewPTZ::resetButtons()
{
    m_pStateTimer->stop();
    m_pLockTimer->stop();
    SetButtonDiasbled(false, true);
}

void previewPTZ::setDisable(bool disable)
{
    for (QWidget *w : std::initializer_list<QWidget *>{label_4, label_5, label_6, m_comboBoxPowerMode})
        w->setDisabled(disable);
    m_comboBoxTDNAF->setDisabled((m_comboBoxAFMode->currentIndex() == 1) != disable);
}

// ---- device state ------------------------------------------------------------------------------

void previewPTZ::setLoginRsp(KvDevParamWrap *wrap)
{
    if (m_pWrap)
        disconnect(m_pWrap, &KvDevParamWrap::updatePTZIpcStat, this, &previewPTZ::updateButtonStatus);
    m_pWrap = wrap;
    if (!wrap)
        return;
    connect(wrap, &KvDevParamWrap::updatePTZIpcStat, this, &previewPTZ::updateButtonStatus, Qt::UniqueConnection);
    setControlStatus(wrap->m_LoginRsp.value(QStringLiteral("autoFocus")).toObject());
}

void previewPTZ::setControlStatus(const QJsonObject &a)
{
    m_HSZoStep->setMaximum(a.value(QStringLiteral("maxZoomPosition")).toInt());
    m_HSZoStep->setMinimum(a.value(QStringLiteral("mixZoomPosition")).toInt());
    m_HSFoStep->setMinimum(a.value(QStringLiteral("mixFocusPosition")).toInt());
    m_HSFoStep->setMaximum(a.value(QStringLiteral("maxFocusPosition")).toInt());
}

void previewPTZ::updateButtonStatus(QJsonObject s)
{
    const int af = s.value(QStringLiteral("autoFocusState")).toInt();
    SetButtonDiasbled(af == 1, af != 1);
    m_HSZoStep->setValue(s.value(QStringLiteral("curZoomValue")).toInt());
    m_HSFoStep->setValue(s.value(QStringLiteral("curFocusValue")).toInt());
    m_CBxZoStepNum->setCurrentIndex(s.value(QStringLiteral("zoomStep")).toInt());
    m_CBxFoStepNum->setCurrentIndex(s.value(QStringLiteral("focusStep")).toInt());
}

void previewPTZ::analyPTZData(const QJsonObject &obj)
{
    qDebug() << "analyPTZData" << obj;
    const QJsonValue isctl = obj.value(QStringLiteral("isctl"));
    if (isctl.isBool())
        SetButtonDiasbled(!isctl.toBool(), true);
    if (obj.contains(QStringLiteral("speed"))) {
        const QJsonObject s = obj.value(QStringLiteral("speed")).toObject();
        m_speed = (s.value(QStringLiteral("max")).toInt() + s.value(QStringLiteral("min")).toInt()) / 2;
    }
    if (obj.contains(QStringLiteral("auto_focus"))) {
        const QJsonObject af = obj.value(QStringLiteral("auto_focus")).toObject();
        const QJsonObject items = af.value(QStringLiteral("items")).toObject();
        const QSignalBlocker block(m_comboBoxAFModeAPI);
        if (items.isEmpty()) {
            m_comboBoxAFModeAPI->setCurrentText(af.value(QStringLiteral("AF Mode")).toString());
        } else {
            const QJsonObject mode = items.value(QStringLiteral("AF Mode")).toObject();
            if (!mode.isEmpty()) {
                m_comboBoxAFModeAPI->clear();
                const QJsonArray list = mode.value(QStringLiteral("items")).toArray();
                for (int i = 0; i < list.size(); ++i)
                    m_comboBoxAFModeAPI->addItem(list.at(i).toString(), i);
            }
        }
        label_7->show();
        m_comboBoxAFModeAPI->show();
    }
    const bool rangeForm = obj.contains(QStringLiteral("btn_autofocus")) || obj.contains(QStringLiteral("btn_refresh")) ||
                           obj.contains(QStringLiteral("zoom_minus_add"));
    if (rangeForm) {
        for (QPushButton *b : {m_pBtnAutoFocus, m_pBtnRestore, m_pBtnRefresh})
            b->hide();
        fillSteps(m_CBxZoStepNum, obj.value(QStringLiteral("zoom_step")).toObject().value(QStringLiteral("items")).toArray());
        const std::pair<const char *, QSlider *> sliders[] = {{"zoom_slider", m_HSZoStep}, {"focus_slider", m_HSFoStep}};
        for (const auto &s : sliders) {
            const QJsonObject range = obj.value(QLatin1String(s.first)).toObject();
            s.second->setVisible(!range.isEmpty());
            if (!range.isEmpty()) {
                s.second->setMaximum(range.value(QStringLiteral("max")).toInt());
                s.second->setMinimum(range.value(QStringLiteral("min")).toInt());
            }
        }
        fillSteps(m_CBxFoStepNum, obj.value(QStringLiteral("focus_step")).toObject().value(QStringLiteral("items")).toArray());
        auto shown = [&](const char *key) { return !obj.value(QLatin1String(key)).toObject().isEmpty(); };
        m_pBtnAutoFocus->setVisible(shown("btn_autofocus"));
        m_pBtnRestore->setVisible(shown("btn_default"));
        m_pBtnRefresh->setVisible(shown("btn_refresh"));
    } else {
        if (!obj.contains(QStringLiteral("zoom_slider")) || !obj.contains(QStringLiteral("focus_slider")))
            return;
        const QJsonValue z = obj.value(QStringLiteral("zoom_slider"));
        const QJsonValue f = obj.value(QStringLiteral("focus_slider"));
        if (z.isDouble() && f.isDouble())
            setZoomAndFocusValue(z.toInt(), f.toInt());
    }
    if (isVisible() && parentWidget()) {
        parentWidget()->setFixedHeight(minimumSizeHint().height());
        if (QWidget *g = parentWidget()->parentWidget())
            g->adjustSize();
    }
}

void previewPTZ::setZoomAndFocusValue(int zoom, int focus)
{
    const QSignalBlocker bz(m_HSZoStep);
    const QSignalBlocker bf(m_HSFoStep);
    m_HSZoStep->setValue(zoom);
    m_HSFoStep->setValue(focus);
}

void previewPTZ::setCHPTZ(const QJsonObject &obj)
{
    if (!m_pWrap)
        return;
    const ptzlens::Modes modes = ptzlens::read(obj, m_pWrap->isIPCDevice());
    const int af = modes.af;
    ptzlens::show(m_comboBoxAFMode, m_comboBoxPowerMode, m_comboBoxTDNAF, modes);
    setDisable(af == 0);
}

void previewPTZ::comboBoxSlot()
{
    const int af = m_comboBoxAFMode->currentIndex();
    const int power = m_comboBoxPowerMode->currentIndex();
    const int tdn = m_comboBoxTDNAF->currentIndex();
    SetButtonDiasbled(af == 0, true);
    if (!m_pWrap)
        return;
    if (m_pWrap->isIPCDevice())
        emit setPTZconSig(ptzlens::json({af, power, tdn}));
    else
        emit setPTZJsonData(af, power, tdn);
}

void previewPTZ::comboBoxAFmode()
{
    emit setAFMode(QStringLiteral("Ptz_Param_AutoFocus"), m_comboBoxAFModeAPI->currentText());
}

void previewPTZ::httpError(const QJsonObject &reply)
{
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("failed"))
        return;
    if (Model_MsgHelper *m = Msg())
        m->setMsg(reply.value(QStringLiteral("reason")).toString(), false, 0, false, 3000, true);
}

void previewPTZ::setVisibleAFMode(bool visible)
{
    label_7->setVisible(visible);
    m_comboBoxAFModeAPI->setVisible(visible);
}

void previewPTZ::setmodeHide(bool visible)
{
    if (KvAppSettings::instance()->isQuarn)
        for (QWidget *w : std::initializer_list<QWidget *>{label_4, label_5, label_6, m_comboBoxAFMode,
                                                           m_comboBoxPowerMode, m_comboBoxTDNAF})
            w->setVisible(visible);
    for (QPushButton *b : {m_pBtnRestore, m_pBtnRefresh, m_pBtnAutoFocus})
        b->setVisible(visible);
}

void previewPTZ::setAFDisable(bool disable) { m_comboBoxAFMode->setDisabled(disable); }

void previewPTZ::doRefresh() { emit NewptzNormalCtrl(20, true, m_speed, QStringLiteral("Ptz_Btn_Refresh")); }

void previewPTZ::ZoomPtzGet() { emit getZoomPtzSig(); }

void previewPTZ::getCurZoFo(int &zoomStep, int &zoomSlider, int &focusStep, int &focusSlider) const
{
    zoomStep = m_CBxZoStepNum->currentText().toInt();
    zoomSlider = m_HSZoStep->isHidden() ? 50 : m_HSZoStep->value();
    focusStep = m_CBxFoStepNum->currentText().toInt();
    focusSlider = m_HSFoStep->isHidden() ? 50 : m_HSFoStep->value();
}
