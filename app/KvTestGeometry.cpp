#include "KvTestGeometry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPixmap>
#include <QLineEdit>
#include <QMenu>
#include <QWidgetAction>
#include <QSaveFile>
#include <QTabBar>
#include <QTableView>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <memory>

namespace kvtestaid {
namespace {

constexpr int kDumpIntervalMs = 150;
constexpr int kIconKeySide = 16;
constexpr int kMaxRows = 500;

QString clean(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void writeRect(QTextStream &out, const QRect &r)
{
    out << r.x() << '\t' << r.y() << '\t' << r.width() << '\t' << r.height();
}

// A digest of the pixels of a row's icon: equal pictures give equal keys.
QString iconKey(const QModelIndex &index)
{
    const QVariant v = index.data(Qt::DecorationRole);
    QImage image;
    if (v.canConvert<QIcon>())
        image = qvariant_cast<QIcon>(v).pixmap(kIconKeySide, kIconKeySide).toImage();
    else if (v.canConvert<QPixmap>())
        image = qvariant_cast<QPixmap>(v).toImage();
    if (image.isNull())
        return QStringLiteral("-");
    image = image.convertToFormat(QImage::Format_ARGB32);
    const QByteArray bits(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    return QString::fromLatin1(QCryptographicHash::hash(bits, QCryptographicHash::Md5).toHex().left(12));
}

// The rows of an item view that lie in its viewport, top to bottom.
void dumpRows(QTextStream &out, const QString &top, QAbstractItemView *view)
{
    QWidget *port = view->viewport();
    QModelIndex index = view->indexAt(QPoint(1, 1));
    auto *tree = qobject_cast<QTreeView *>(view);
    for (int n = 0; index.isValid() && n < kMaxRows; ++n) {
        const QRect r = view->visualRect(index);
        if (r.top() > port->height())
            break;
        out << "row\t" << top << '\t' << view->metaObject()->className() << '\t' << view->objectName() << '\t';
        writeRect(out, QRect(port->mapToGlobal(r.topLeft()), r.size()));
        out << '\t' << clean(index.data(Qt::DisplayRole).toString()) << '\t' << iconKey(index) << '\n';
        index = tree ? tree->indexBelow(index) : index.sibling(index.row() + 1, index.column());
    }
}

// The columns of a table that lie in its viewport, for a test to find a cell
// of a row: the column's stretch of the viewport, its header text and its
// number in the model.
void dumpColumns(QTextStream &out, const QString &top, QTableView *table)
{
    const QHeaderView *header = table->horizontalHeader();
    QWidget *port = table->viewport();
    for (int logical = 0; header && logical < header->count(); ++logical) {
        const int x = header->sectionViewportPosition(logical);
        if (header->isSectionHidden(logical) || x >= port->width() || x + header->sectionSize(logical) <= 0)
            continue;
        out << "column\t" << top << '\t' << table->metaObject()->className() << '\t' << table->objectName() << '\t';
        writeRect(out, QRect(port->mapToGlobal(QPoint(x, 0)), QSize(header->sectionSize(logical), port->height())));
        const QAbstractItemModel *model = table->model();
        out << '\t' << clean(model ? model->headerData(logical, Qt::Horizontal).toString() : QString()) << '\t'
            << logical << '\n';
    }
}

// The part of `rect` (a widget's, on the screen) that the viewports of the
// scroll areas around the widget leave in view.
QRect inScrolledView(const QWidget *w, QRect rect)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        if (area && area->viewport() == p)
            rect &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
    }
    return rect;
}

// The tabs of a tab bar that it shows, for a test to click each.
void dumpTabs(QTextStream &out, const QString &top, QTabBar *bar)
{
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        if (!bar->isTabVisible(i) || !r.intersects(bar->rect()))
            continue;
        out << "tab\t" << top << '\t' << bar->metaObject()->className() << '\t' << bar->objectName() << '\t';
        writeRect(out, QRect(bar->mapToGlobal(r.topLeft()), r.size()));
        out << '\t' << clean(bar->tabText(i)) << '\t' << (i == bar->currentIndex() ? "current" : "-") << '\n';
    }
}

// The entries of a shown menu, for a test to pick each: its text (for an
// entry drawn by a widget, that widget's labels), and whether it is
// enabled and opens a sub-menu.
void dumpActions(QTextStream &out, const QString &top, QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        const QRect r = menu->actionGeometry(a);
        if (r.isEmpty())
            continue;
        QString text = a->text();
        if (auto *wa = qobject_cast<QWidgetAction *>(a); wa && wa->defaultWidget())
            for (QLabel *l : wa->defaultWidget()->findChildren<QLabel *>())
                text += l->text();
        out << "action\t" << top << '\t' << menu->metaObject()->className() << '\t' << menu->objectName() << '\t';
        writeRect(out, QRect(menu->mapToGlobal(r.topLeft()), r.size()));
        out << '\t' << clean(text) << '\t' << (a->isEnabled() ? "enabled" : "disabled") << (a->menu() ? ",menu" : "")
            << '\n';
    }
}

void dumpWidget(QTextStream &out, const QString &top, QWidget *w)
{
    if (!w->isVisible())
        return;
    const char *cls = w->metaObject()->className();
    const bool own = cls[0] != 'Q';
    if (own || !w->objectName().isEmpty()) {
        const QRect rect(w->mapToGlobal(QPoint(0, 0)), w->size());
        out << "widget\t" << top << '\t' << cls << '\t' << w->objectName() << '\t';
        writeRect(out, rect);
        QString text;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            text = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            text = e->echoMode() == QLineEdit::Normal ? e->text() : QString(); // never a password
        const QRect shown = inScrolledView(w, rect);
        out << '\t' << clean(text) << '\t' << shown.x() << ',' << shown.y() << ',' << shown.width() << ','
            << shown.height() << '\n';
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w))
        dumpRows(out, top, view);
    if (auto *table = qobject_cast<QTableView *>(w))
        dumpColumns(out, top, table);
    if (auto *bar = qobject_cast<QTabBar *>(w))
        dumpTabs(out, top, bar);
    if (auto *menu = qobject_cast<QMenu *>(w))
        dumpActions(out, top, menu);
    // Child windows (dialogs parented to a page) are top-levels of their own.
    for (QObject *child : w->children())
        if (child->isWidgetType() && !static_cast<QWidget *>(child)->isWindow())
            dumpWidget(out, top, static_cast<QWidget *>(child));
}

// Every top-level window shown since start, by class and object name: a
// message window may close again before the next dump, so its showing is
// kept here for the dump to report.
class ShownWindows : public QObject {
public:
    explicit ShownWindows(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }
    void write(QTextStream &out) const
    {
        for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it) {
            out << "shown\t" << it->times << '\t' << it.key().first << '\t' << it.key().second << '\t';
            writeRect(out, it->rect);
            out << '\t' << it->labels << '\n';
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow()) {
                Shown &s = m_shown[{QString::fromLatin1(w->metaObject()->className()), w->objectName()}];
                ++s.times;
                s.rect = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
                // What it says, as shown (labels never hold what a password field holds).
                QStringList labels;
                for (QLabel *l : w->findChildren<QLabel *>())
                    if (l->isVisibleTo(w) && !l->text().isEmpty())
                        labels << clean(l->text());
                s.labels = labels.join(QLatin1Char(' '));
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Shown {
        int times = 0;
        QRect rect;
        QString labels;
    };
    QMap<QPair<QString, QString>, Shown> m_shown;
};

} // namespace

void startGeometryDump(QObject *owner)
{
    const QString path = qEnvironmentVariable("KV_TEST_GEOMETRY_FILE");
    if (path.isEmpty())
        return;
    auto *timer = new QTimer(owner);
    auto *shown = new ShownWindows(timer);
    auto last = std::make_shared<QByteArray>();
    QObject::connect(timer, &QTimer::timeout, timer, [path, last, shown] {
        QByteArray text;
        QTextStream out(&text);
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            // Lines name their top-level by its X window, which a test also
            // needs for the requests a window manager would send.
            const QString window = QString::number(quint64(top->winId()));
            out << "window\t" << window << '\t' << top->metaObject()->className() << '\t' << top->objectName() << '\t';
            writeRect(out, QRect(top->mapToGlobal(QPoint(0, 0)), top->size()));
            out << "\t\n";
            dumpWidget(out, window, top);
        }
        shown->write(out);
        out.flush();
        if (text == *last)
            return;
        // Written whole and renamed, so a reader never sees half a dump.
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
            *last = text;
    });
    timer->start(kDumpIntervalMs);
}

} // namespace kvtestaid
