#include "kvEditSceneGroupEmapWidget.h"

#include "CXmlLanguage.h"
#include "KvEmapCanvasParts.h"
#include "kvAISceneEnv.h"
#include "kvEditScene_emap_Object.h"
#include "kvEditScene_thumbnails_preview.h"
#include "kvSceneSingleEmap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kWheelStep = 1.1;
constexpr double kButtonStep = 1.07;
constexpr int kLargerMinStep = 4;
constexpr double kRateTolerance = 1e-12;
constexpr double kFitTolerance = 1e-10;
constexpr double kPercent = 100.0;
const double kTw = kvEditScene_thumbnails_preview::kAreaWidth;
const double kTh = kvEditScene_thumbnails_preview::kAreaHeight;

bool nearlyEqual(double a, double b) { return std::fabs(a - b) <= kRateTolerance * std::max(std::fabs(a), std::fabs(b)); }

QPixmap mapPicture(const QByteArray &stored)
{
    QPixmap p;
    if (!p.loadFromData(stored))
        p.loadFromData(QByteArray::fromBase64(stored));
    return p;
}
} // namespace

kvEditSceneGroupEmapWidget::kvEditSceneGroupEmapWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kvEditSceneGroupEmapWidget"));
}

void kvEditSceneGroupEmapWidget::init(kvSceneSingleEmap *map)
{
    if (m_pEmap)
        disconnect(m_pEmap, &kvSceneSingleEmap::updateChannelinfo, this, nullptr);
    m_pEmap = map;
    if (m_pEmap)
        connect(m_pEmap, &kvSceneSingleEmap::updateChannelinfo, this, [this] {
            if (!m_pPreview)
                return;
            for (kvEditScene_emap_Object *spot : qAsConst(m_pPreview->m_emapObjects))
                spot->updateMapChannelInfo();
        });
    if (!m_pMovePanel) {
        m_pMovePanel = new Widget_emap_movePanel(this);
        m_pMovePanel->getSlider()->setRange(kSliderMin, kSliderMax);
        connect(m_pMovePanel, &Widget_emap_movePanel::forwordToLeft, this, &kvEditSceneGroupEmapWidget::forwordToLeft);
        connect(m_pMovePanel, &Widget_emap_movePanel::forwordToUp, this, &kvEditSceneGroupEmapWidget::forwordToUp);
        connect(m_pMovePanel, &Widget_emap_movePanel::forwordToDown, this, &kvEditSceneGroupEmapWidget::forwordToDown);
        connect(m_pMovePanel, &Widget_emap_movePanel::forwordToRight, this,
                &kvEditSceneGroupEmapWidget::forwordToRight);
        connect(m_pMovePanel, &Widget_emap_movePanel::fullScreen, this, &kvEditSceneGroupEmapWidget::fullScreen);
        connect(m_pMovePanel, &Widget_emap_movePanel::larger, this, &kvEditSceneGroupEmapWidget::largerres);
        connect(m_pMovePanel, &Widget_emap_movePanel::smaller, this, &kvEditSceneGroupEmapWidget::smaller);
        connect(m_pMovePanel, &Widget_emap_movePanel::valueChangedReq, this,
                &kvEditSceneGroupEmapWidget::valueChangedRes);
        m_pPreview = new kvEditScene_thumbnails_preview(this);
        connect(m_pPreview, &kvEditScene_thumbnails_preview::updateEditEmapRequest, this,
                &kvEditSceneGroupEmapWidget::updateEditEmapRes);
    }
    m_pPreview->InitWidget(map);
    m_pPreview->hide();
    m_pMovePanel->setVisible(map && !map->m_mapImage.isEmpty());
    m_pixMap = map ? mapPicture(map->m_mapImage) : QPixmap();
    m_sourceRect = QRectF(QPointF(0, 0), QSizeF(m_pixMap.size()));
    caculateComparedRate(0, 0);
    createWidget();
    restoreEmapInitStateFromDb();
    update();
}

void kvEditSceneGroupEmapWidget::caculateComparedRate(int width, int height)
{
    const double W = width ? width : this->width();
    const double H = height ? height : this->height();
    // Without a picture there is nothing to fit: scale 1.
    if (m_pixMap.isNull() || m_pixMap.width() <= 0 || m_pixMap.height() <= 0) {
        m_compareRate = 1.0;
        return;
    }
    m_compareRate = std::min(W / m_pixMap.width(), H / m_pixMap.height());
}

void kvEditSceneGroupEmapWidget::setSlider(int value)
{
    if (m_pMovePanel)
        m_pMovePanel->getSlider()->setValue(value);
}

void kvEditSceneGroupEmapWidget::createWidget()
{
    double scale = m_pEmap && m_pEmap->m_dZoom > 0 ? m_pEmap->m_dZoom : m_compareRate;
    if (scale > kRateTolerance) {
        setSlider(int(scale * kPercent));
    } else {
        setSlider(int(m_compareRate * kPercent));
        scale = m_compareRate;
    }
    m_zoomRate = scale;
    if (m_pPreview)
        m_pPreview->move(width() - m_pPreview->width(), height() - m_pPreview->height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void kvEditSceneGroupEmapWidget::restoreEmapInitStateFromDb()
{
    if (!m_pEmap) {
        kvaiscene::message(LoadStringFromID(1607), false);
        return;
    }
    m_zoomRate = m_pEmap->m_dZoom > 0 ? m_pEmap->m_dZoom : m_compareRate;
    for (kvEditSceneObject *camera : qAsConst(m_pEmap->m_listObjects)) {
        auto *spot = new kvEditScene_emap_Object(camera, this);
        spot->show();
        m_pPreview->m_emapObjects.append(spot);
        connect(spot, &kvEditScene_emap_Object::eMapObjectPress, this,
                &kvEditSceneGroupEmapWidget::ProcessEmapObjectPress);
    }
    m_pPreview->m_viewRect = QRectF(m_pEmap->m_dViewX, m_pEmap->m_dViewY, m_pEmap->m_dBaseWidth,
                                    m_pEmap->m_dBaseHeight);
    caculateoutPutImageRectForRestore(0, 0);
}

void kvEditSceneGroupEmapWidget::computeOutputRect(int width, int height, bool announce)
{
    if (!m_pPreview)
        return;
    const double W = width ? width : this->width();
    const double H = height ? height : this->height();
    const double sw = m_zoomRate * m_pixMap.width();
    const double sh = m_zoomRate * m_pixMap.height();
    if (sw <= W && sh <= H) {
        m_outPutImageRect = QRectF((W - sw) / 2, (H - sh) / 2, sw, sh);
        if (announce)
            m_pPreview->setInputParam(0, 0, 0, 0);
        else
            m_pPreview->restorLastStatus();
        return;
    }
    if (sw > W && sh > H)
        m_outPutImageRect = QRectF(0, 0, W, H);
    else if (sw < W)
        m_outPutImageRect = QRectF((W - sw) / 2, 0, sw, H);
    else if (sh < H)
        m_outPutImageRect = QRectF(0, (H - sh) / 2, W, sh);
    if (announce)
        m_pPreview->setInputParam(kTw * W / sw, kTh * H / sh, 0, 0);
    else
        m_pPreview->restorLastStatus();
}

void kvEditSceneGroupEmapWidget::caculateoutPutImageRect(int width, int height) { computeOutputRect(width, height, true); }

void kvEditSceneGroupEmapWidget::caculateoutPutImageRectForRestore(int width, int height)
{
    computeOutputRect(width, height, false);
}

void kvEditSceneGroupEmapWidget::updateEditEmapRes()
{
    const QRectF V = m_pPreview->m_viewRect;
    const double w = m_pixMap.width();
    const double h = m_pixMap.height();
    const bool whole = V.x() == 0 && V.y() == 0 && nearlyEqual(V.width(), kTw) && nearlyEqual(V.height(), kTh);
    if (whole)
        m_sourceRect = QRectF(0, 0, w, h);
    else
        m_sourceRect = QRectF(w * V.x() / kTw, h * V.y() / kTh, w * V.width() / kTw, h * V.height() / kTh);
    update();
    updateEmapObjectsShow();
}

void kvEditSceneGroupEmapWidget::updateEmapObjectsShow()
{
    for (kvEditScene_emap_Object *spot : qAsConst(m_pPreview->m_emapObjects))
        if (!spot->isHidden())
            caculateEmapObjectsShowPos(spot);
}

void kvEditSceneGroupEmapWidget::caculateEmapObjectsShowPos(kvEditScene_emap_Object *spot)
{
    if (!m_pPreview->m_emapObjects.contains(spot))
        return;
    const QRectF V = m_pPreview->m_viewRect;
    const QRectF O = m_outPutImageRect;
    if (V.width() <= 0 || V.height() <= 0)
        return;
    const kvEditSceneObject *camera = spot->getEmapObject();
    const int off = kvEditScene_emap_Object::kPointOffset;
    spot->move(int((camera->xPos - V.x()) * O.width() / V.width() - off + O.x()),
               int((camera->yPos - V.y()) * O.height() / V.height() - off + O.y()));
}

void kvEditSceneGroupEmapWidget::ProcessEmapObjectPress()
{
    auto *spot = qobject_cast<kvEditScene_emap_Object *>(sender());
    if (!spot || !m_pPreview->m_emapObjects.contains(spot))
        return;
    if (m_pPreview->m_pCurEmapObject && m_pPreview->m_pCurEmapObject != spot)
        m_pPreview->m_pCurEmapObject->clearMousePress();
    m_pPreview->m_pCurEmapObject = spot;
    spot->raise();
    m_pPreview->raise();
    spot->mousePress();
}

void kvEditSceneGroupEmapWidget::shiftView(double dx, double dy)
{
    const QRectF V = m_pPreview->m_viewRect;
    m_pPreview->setInputParam(V.width(), V.height(), dx, dy);
}

void kvEditSceneGroupEmapWidget::forwordToLeft() { shiftView(-kArrowStep, 0); }
void kvEditSceneGroupEmapWidget::forwordToUp() { shiftView(0, -kArrowStep); }
void kvEditSceneGroupEmapWidget::forwordToDown() { shiftView(0, kArrowStep); }
void kvEditSceneGroupEmapWidget::forwordToRight() { shiftView(kArrowStep, 0); }
void kvEditSceneGroupEmapWidget::fullScreen() { setSlider(int(m_compareRate * kPercent)); }

void kvEditSceneGroupEmapWidget::largerres()
{
    int v = int(kButtonStep * m_zoomRate * kPercent);
    if (v == int(m_zoomRate * kPercent))
        v += kLargerMinStep;
    setSlider(v);
}

void kvEditSceneGroupEmapWidget::smaller() { setSlider(int(m_zoomRate / kButtonStep * kPercent)); }

void kvEditSceneGroupEmapWidget::valueChangedRes(int value)
{
    m_zoomRate = value / kPercent;
    caculateoutPutImageRect(0, 0);
}

void kvEditSceneGroupEmapWidget::paintEvent(QPaintEvent *)
{
    if (m_pixMap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(m_outPutImageRect, m_pixMap, m_sourceRect);
}

void kvEditSceneGroupEmapWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    caculateComparedRate(0, 0);
    caculateoutPutImageRect(0, 0);
    if (m_pPreview)
        m_pPreview->move(width() - m_pPreview->width(), height() - m_pPreview->height());
}

void kvEditSceneGroupEmapWidget::wheelEvent(QWheelEvent *event)
{
    const double scale = event->angleDelta().y() > 0 ? m_zoomRate * kWheelStep : m_zoomRate / kWheelStep;
    setSlider(int(scale * kPercent));
}

QRect kvEditSceneGroupEmapWidget::thumbnailArea() const
{
    return QRect(width() - int(kTw), height() - int(kTh), int(kTw), int(kTh));
}

void kvEditSceneGroupEmapWidget::clearSelection()
{
    if (m_pPreview && m_pPreview->m_pCurEmapObject) {
        m_pPreview->m_pCurEmapObject->clearMousePress();
        m_pPreview->m_pCurEmapObject = nullptr;
    }
}

void kvEditSceneGroupEmapWidget::mousePressEvent(QMouseEvent *event)
{
    clearSelection();
    if (thumbnailArea().contains(event->pos())) {
        m_dragAnchor = QPoint(-1, -1);
        event->ignore();
        return;
    }
    m_dragAnchor = event->pos();
    event->accept();
}

void kvEditSceneGroupEmapWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pPreview)
        return;
    const QPoint p = event->pos();
    kvEditScene_emap_Object *spot = m_pPreview->m_pCurEmapObject;
    if (spot && spot->isPressed()) {
        if (!m_bEditMode || !m_outPutImageRect.contains(p))
            return;
        const int off = kvEditScene_emap_Object::kPointOffset;
        spot->move(p.x() - off, p.y() - off);
        const QRectF V = m_pPreview->m_viewRect;
        const QRectF O = m_outPutImageRect;
        kvEditSceneObject *camera = spot->getEmapObject();
        camera->xPos = V.x() + int(p.x() - O.x()) * V.width() / O.width();
        camera->yPos = V.y() + int(p.y() - O.y()) * V.height() / O.height();
        return;
    }
    const double sw = m_zoomRate * m_pixMap.width();
    const double sh = m_zoomRate * m_pixMap.height();
    if (thumbnailArea().contains(p) || m_dragAnchor.x() < 0 || std::fabs(m_compareRate) < kFitTolerance ||
        !(sw >= width() || sh >= height()) || !rect().contains(p))
        return;
    const QRectF V = m_pPreview->m_viewRect;
    shiftView((m_dragAnchor.x() - p.x()) * V.width() / width(), (m_dragAnchor.y() - p.y()) * V.height() / height());
    m_dragAnchor = p;
}

void kvEditSceneGroupEmapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pPreview)
        return;
    auto *spot = qobject_cast<kvEditScene_emap_Object *>(childAt(event->pos()));
    if (!spot && childAt(event->pos()))
        spot = qobject_cast<kvEditScene_emap_Object *>(childAt(event->pos())->parentWidget());
    if (spot && m_pPreview->m_emapObjects.contains(spot)) {
        const kvEditSceneObject *camera = spot->getEmapObject();
        const QRectF V = m_pPreview->m_viewRect;
        m_pPreview->saveEmapobjectPos(camera->xPos - V.x(), camera->yPos - V.y(), spot);
    }
}

void kvEditSceneGroupEmapWidget::AddEmapImage(const QByteArray &picture)
{
    m_pixMap.loadFromData(picture);
    m_sourceRect = QRectF(QPointF(0, 0), QSizeF(m_pixMap.size()));
    caculateComparedRate(0, 0);
    createWidget();
    if (m_pEmap) {
        m_pEmap->m_mapImage = picture.toBase64();
        if (m_pMovePanel)
            m_pMovePanel->setVisible(!m_pEmap->m_mapImage.isEmpty());
    }
    updateEditEmapRes();
    m_pPreview->ChangeBackImage(picture);
    caculateoutPutImageRect(0, 0);
}
