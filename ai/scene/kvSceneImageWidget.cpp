/*
 * Draws named Base64 pictures onto a cached canvas, keeps a mouse selection over them and asks its
 * owner by signal to add or delete. getImageMap fills three maps that share the picture name as
 * key; the next paint renders the canvas and stores the cell rectangles that hit testing needs.
 * Later paints only copy the canvas and add the selection frames. The buttons never change
 * m_images themselves: the display changes when the owner calls getImageMap again.
 */
#include "kvSceneImageWidget.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAISceneEnv.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace sceneimages {
constexpr int kTextHint = 1539;
constexpr int kTextAddTip = 2751;
constexpr int kTextDeleteTip = 2752;
constexpr int kTextTooMany = 1298;
constexpr int kTextChooseFewer = 3676;
constexpr int kTextTooLarge = 1541;
constexpr int kPreviewWidth = 700;
constexpr int kPreviewHeight = 500;

bool controlHeld(const QMouseEvent *e) { return e->modifiers() & Qt::ControlModifier; }
} // namespace sceneimages

kvSceneImageWidget::kvSceneImageWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("kvSceneImageWidget"));
    resize(181, 56);
    setWindowTitle(QStringLiteral("Form"));
    auto *column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    const QMargins m = column->contentsMargins();
    column->setContentsMargins(m.left(), m.top(), 0, m.bottom());
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins rm = row->contentsMargins();
    row->setContentsMargins(10, rm.top(), 5, rm.bottom());
    m_LabHint = new QLabel(this);
    m_LabHint->setObjectName(QStringLiteral("m_LabHint"));
    m_LabHint->setWordWrap(true);
    row->addWidget(m_LabHint, 1);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnAdd = new QPushButton(this);
    m_btnDelete = new QPushButton(this);
    for (QPushButton *b : {m_btnAdd, m_btnDelete}) {
        b->setFixedSize(30, 30);
        row->addWidget(b);
    }
    column->addLayout(row);
    column->addItem(new QSpacerItem(20, 514, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // The size fits the grid: the last column ends at 30 + 3 * 220 + 200 = 890 of 920, and the
    // last row at 50 + 3 * 180 + 150 = 740 of 780, which leaves room for the names below it.
    setFixedSize(kWidth, kHeight);
    m_LabHint->setText(LoadStringFromID(sceneimages::kTextHint));
    m_LabHint->setStyleSheet(QStringLiteral("color:#000000"));
    // Both buttons carry the same object name, so a lookup by name cannot tell them apart; use
    // addButton and deleteButton.
    m_btnAdd->setObjectName(QStringLiteral("tablebtn"));
    m_btnDelete->setObjectName(QStringLiteral("tablebtn"));
    m_btnAdd->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/AddDevice"), true,
                                                       QStringLiteral("svg"))));
    m_btnDelete->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/DeleteDevice"), true,
                                                          QStringLiteral("svg"))));
    m_btnAdd->setToolTip(LoadStringFromID(sceneimages::kTextAddTip));
    m_btnDelete->setToolTip(LoadStringFromID(sceneimages::kTextDeleteTip));

    connect(this, &kvSceneImageWidget::mouseDoubleSig, this, &kvSceneImageWidget::mouseDoubleSlot);
    connect(m_btnDelete, &QPushButton::clicked, this, &kvSceneImageWidget::deleteBtnClicked);
    connect(m_btnAdd, &QPushButton::clicked, this, &kvSceneImageWidget::addBtnClicked);
}

// Sent while the object is still a complete kvSceneImageWidget; a receiver must drop its pointer,
// not keep it for later.
kvSceneImageWidget::~kvSceneImageWidget() { emit clearWidget(); }

void kvSceneImageWidget::getImageMap(QMap<QString, QByteArray> images)
{
    m_bRedraw = true;
    m_images = images;
    m_rectMap.clear();
    m_selectMap.clear();
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it) {
        // The rectangles stay null until renderCanvas runs. A null rectangle intersects nothing,
        // so a click before the next paint selects no picture.
        m_rectMap.insert(it.key(), QRect());
        m_selectMap.insert(it.key(), false);
    }
    update();
}

QRect kvSceneImageWidget::cellRect(int index)
{
    // Index 5 is column 1, row 1: x = 30 + 220 = 250, y = 50 + 180 = 230.
    return QRect(kLeft + kStepX * (index % kColumns), kTop + kStepY * (index / kColumns), kCellWidth, kCellHeight);
}

// Small pictures are centred and never enlarged; larger ones shrink until the tighter side fits.
// 100 x 300 becomes 50 x 150 at x = 75; 600 x 300 compares 2.0 by height with 3.0 by width and
// becomes 200 x 100 at y = 25.
QRect kvSceneImageWidget::placeInCell(QSize picture)
{
    const int w = picture.width();
    const int h = picture.height();
    if (w <= 0 || h <= 0)
        return {};
    auto byHeight = [&] {
        // The 64-fold width only keeps the box from limiting the result: height decides, and the
        // scaled width cannot pass 200 in the cases that come here.
        const QSize s = picture.scaled(QSize(kCellWidth * 64, kCellHeight), Qt::KeepAspectRatio);
        return QRect((kCellWidth - s.width()) / 2, 0, s.width(), s.height());
    };
    auto byWidth = [&] {
        const QSize s = picture.scaled(QSize(kCellWidth, kCellHeight * 64), Qt::KeepAspectRatio);
        return QRect(0, (kCellHeight - s.height()) / 2, s.width(), s.height());
    };
    if (w <= kCellWidth && h <= kCellHeight)
        return QRect((kCellWidth - w) / 2, (kCellHeight - h) / 2, w, h);
    if (w <= kCellWidth)
        return byHeight();
    if (h <= kCellHeight)
        return byWidth();
    return double(h) / kCellHeight > double(w) / kCellWidth ? byHeight() : byWidth();
}

// The image format is detected from the decoded bytes. Data that cannot be read gives a null
// pixmap of size 0 x 0, which callers check for.
QPixmap kvSceneImageWidget::decode(const QByteArray &base64)
{
    QImage image;
    image.loadFromData(QByteArray::fromBase64(base64));
    return QPixmap::fromImage(image);
}

void kvSceneImageWidget::renderCanvas()
{
    m_bRedraw = false;
    QPixmap canvas(size());
    QPainter p(&canvas);
    p.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // A new QPixmap has undefined content, so the whole canvas is filled before anything is drawn.
    p.fillRect(canvas.rect(), palette().brush(QPalette::Current, QPalette::Window));
    const QFontMetrics fm(p.font());
    int i = 0;
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it, ++i) {
        const QRect cell = cellRect(i);
        const QPixmap pix = decode(it.value());
        const QRect place = placeInCell(pix.size());
        // Empty when decoding failed or when scaling rounded a side down to zero. The cell is
        // still registered and the name still written, so such a picture can be selected and
        // deleted.
        if (!place.isEmpty()) {
            // The target size already has the right proportions, so the ratio is ignored here;
            // keeping it again could round a side differently.
            const QPixmap shown = place.size() == pix.size()
                                      ? pix
                                      : pix.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            p.drawPixmap(place.translated(cell.topLeft()).topLeft(), shown);
        }
        // The whole cell is the click target, including the blank area round a small picture.
        m_rectMap[it.key()] = cell;
        const QRect tr = fm.boundingRect(it.key());
        // Row 0 cells end at y = 200; 202 plus the text height puts the name just below them, and
        // each further row adds 180.
        const int baseline = kStepY * (i / kColumns) + 202 + tr.height();
        // A name wider than the cell starts at the cell's left edge and is not shortened.
        const int x = tr.width() <= kCellWidth ? cell.x() + (kCellWidth - tr.width()) / 2 : cell.x();
        p.drawText(x, baseline, it.key());
    }
    p.end();
    m_cachePixmap = canvas;
}

void kvSceneImageWidget::paintEvent(QPaintEvent *)
{
    if (m_bRedraw)
        renderCanvas();
    // Frames go on a copy, so the cached canvas stays free of them and a selection change needs no
    // new decoding.
    QPixmap copy = m_cachePixmap;
    QPainter p(&copy);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 85, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    for (auto it = m_selectMap.cbegin(); it != m_selectMap.cend(); ++it) {
        if (it.value())
            p.drawRect(m_rectMap.value(it.key()).adjusted(-1, -1, 1, 1));
    }
    p.end();
    QPainter w(this);
    w.drawPixmap(0, 0, copy);
}

void kvSceneImageWidget::updateState(int mode)
{
    // Normalized so that a drag up or to the left works too. A plain click has equal corners,
    // which still make a 1 x 1 rectangle that can hit a cell.
    const QRect r = QRect(m_pressPos, m_curPos).normalized();
    for (auto it = m_rectMap.cbegin(); it != m_rectMap.cend(); ++it) {
        bool &selected = m_selectMap[it.key()];
        // In mode 1 a hit picture flips: selected gives !(true && true) = false, unselected gives
        // true. In mode 0 the bracket is false, so a hit always selects.
        if (r.intersects(it.value()))
            selected = !(mode == 1 && selected);
        else if (mode == 0)
            selected = false;
    }
}

QStringList kvSceneImageWidget::selectedNames() const
{
    QStringList names;
    for (auto it = m_selectMap.cbegin(); it != m_selectMap.cend(); ++it) {
        if (it.value())
            names << it.key();
    }
    return names;
}

void kvSceneImageWidget::mousePressEvent(QMouseEvent *event)
{
    // Both corners restart here, so an earlier drag does not widen the new selection.
    m_pressPos = m_curPos = event->pos();
    updateState(sceneimages::controlHeld(event) ? 1 : 0);
    event->accept();
    update();
}

void kvSceneImageWidget::mouseMoveEvent(QMouseEvent *event)
{
    // Measured from the last accepted position, not from the press, so a slow drag counts once it
    // adds up to more than 10 pixels on either axis.
    const QPoint d = event->pos() - m_curPos;
    if (qAbs(d.x()) <= kMoveSlack && qAbs(d.y()) <= kMoveSlack)
        return;
    m_curPos = event->pos();
    // With Control held the press has already toggled the picture; updating again on a move or
    // release would undo or replace that choice.
    if (!sceneimages::controlHeld(event))
        updateState(0);
    event->accept();
    update();
}

void kvSceneImageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Takes the exact end point, including a last movement that was within the slack.
    m_curPos = event->pos();
    if (!sceneimages::controlHeld(event))
        updateState(0);
    event->accept();
    update();
}

void kvSceneImageWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressPos = m_curPos = event->pos();
    // The selection must be settled before the signal, because mouseDoubleSlot reads it. Cells do
    // not overlap, so at most one picture is selected; a double click in a gap selects none and
    // opens nothing.
    updateState(0);
    update();
    emit mouseDoubleSig();
}

void kvSceneImageWidget::mouseDoubleSlot()
{
    const QStringList selected = selectedNames();
    if (selected.isEmpty())
        return;
    const QString name = selected.first();
    auto *label = new QLabel;
    label->setFixedSize(sceneimages::kPreviewWidth, sceneimages::kPreviewHeight);
    label->setAlignment(Qt::AlignCenter);
    const QPixmap pix = decode(m_images.value(name));
    // Scales up as well as down: 100 x 100 becomes 500 x 500, 1400 x 500 becomes 700 x 250. An
    // unreadable picture leaves the label blank.
    if (!pix.isNull())
        label->setPixmap(pix.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto *dialog = new Dialog_Base(label, name, this, true, 0);
    kvwidgets::runDialog(dialog);
    delete dialog;
}

void kvSceneImageWidget::deleteBtnClicked()
{
    const QStringList names = selectedNames();
    if (!names.isEmpty())
        emit deleteImage(names, this);
}

void kvSceneImageWidget::addBtnClicked()
{
    if (m_images.size() >= kMaxPictures) {
        kvaiscene::message(LoadStringFromID(sceneimages::kTextTooMany), false);
        return;
    }
    KvFileDialog chooser;
    chooser.m_fileMode = QFileDialog::ExistingFiles;
    chooser.m_acceptMode = QFileDialog::AcceptOpen;
    chooser.m_filterList = QStringList{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp")};
    chooser.m_strDir = Model_ServiceLocator::s_bcurPath;
    chooser.showDialog();
    const QStringList files = chooser.m_fileList;
    if (files.isEmpty())
        return;
    Model_ServiceLocator::s_bcurPath = QFileInfo(files.first()).absolutePath();
    for (const QString &file : files) {
        // One file over the limit refuses the whole choice. Exactly 2097152 bytes still passes,
        // and the size on disk counts, not the longer Base64 text.
        if (QFileInfo(file).size() > kMaxFileBytes) {
            kvaiscene::message(LoadStringFromID(sceneimages::kTextTooLarge), false);
            return;
        }
    }
    // The grid holds 16 pictures: a selection that would pass the limit is
    // refused as a whole, and the operator may choose fewer.
    if (m_images.size() + files.size() > kMaxPictures) {
        // With 14 pictures present, two more pass and three are refused. Each chosen file counts,
        // even if its name is already in the set.
        kvaiscene::message(LoadStringFromID(sceneimages::kTextChooseFewer), false);
        return;
    }
    emit addImages(files, this);
}
