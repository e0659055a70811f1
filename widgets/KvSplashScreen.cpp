/*
 * Builds the start-up splash and the page of the about dialog. The splash constructor creates the
 * animation, the hidden progress label and the optional logo, then loads the background.
 * Afterwards two slots drive the progress: updateRepairLocalRecFiles stores the total and reveals
 * the label, and updateCurRepairLocalRecFile fills in the current number as long as the label is
 * not hidden. The about page does everything in its constructor, first laying out fixed rows and
 * then filling them from the settings and the edition look, which decides the logo, icon, name
 * style and e-mail row.
 */
#include "KvSplashScreen.h"

#include "CXmlLanguage.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvEditionLook.h"
#include "KvFacePicWidget.h"
#include "ResFun.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QMovie>
#include <QSettings>
#include <QShowEvent>
#include <QSpacerItem>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
const int kProgressTextId = 1053;
const char kSupportEmailKey[] = "function-customize/SupportEmail";

QHBoxLayout *centred(QWidget *w)
{
    // The row has no parent here: it belongs to the caller until addLayout takes it over. Equal
    // stretches on both sides keep the widget in the middle at any width.
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(w);
    row->addStretch();
    return row;
}
} // namespace

// ---- KvSplashScreen -------------------------------------------------------

KvSplashScreen::KvSplashScreen(QWidget *) : QSplashScreen(QPixmap())
{
    CreateLayout();
    InitWindows();
}

KvSplashScreen::~KvSplashScreen() = default;

void KvSplashScreen::CreateLayout()
{
    // The movie is a child of the splash, as are the labels and the logo, so QObject deletes them
    // with it.
    m_movie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("splash/splash_load"), true), QByteArray(), this);
    auto *animation = new QLabel(this);
    animation->setMovie(m_movie);
    m_progress = new QLabel(this);
    m_progress->hide();
    // Kept as a template with its %1 and %2 intact, since each progress update fills in a fresh
    // copy.
    m_pattern = LoadStringFromID(kProgressTextId);
    if (kvEditionLook().splashLogo)
        m_logo = new QSvgWidget(ResFun::GetSvgResUrlByName(QStringLiteral("login/Logo"), true), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 100, 0, 0);
    layout->addStretch(0);
    if (m_logo)
        layout->addLayout(centred(m_logo));
    // Against the stretch of 0 above, this one takes the spare height: the logo stays near the
    // top, below the 100 pixel margin, while progress and animation are pushed to the bottom.
    layout->addStretch(100);
    layout->addLayout(centred(m_progress));
    layout->addSpacing(2);
    layout->addLayout(centred(animation));
    layout->addSpacing(6);
}

void KvSplashScreen::InitWindows()
{
    const QString name = kvEditionLook().mirad ? QStringLiteral("splash/splash_mirad") : QStringLiteral("splash/splash");
    // Replaces the empty pixmap given to the base class; QSplashScreen takes its size from the
    // pixmap, so this also sizes the window.
    setPixmap(QPixmap(ResFun::GetPngResUrlByName(name, true)));
}

void KvSplashScreen::showEvent(QShowEvent *event)
{
    m_movie->start();
    QSplashScreen::showEvent(event);
}

void KvSplashScreen::hideEvent(QHideEvent *event)
{
    m_movie->stop();
    QSplashScreen::hideEvent(event);
}

// Has to run before updateCurRepairLocalRecFile, which relies on the total stored here and on the
// label revealed here. A total of 0 or less is stored but leaves the label as it was.
void KvSplashScreen::updateRepairLocalRecFiles(int total)
{
    m_total = total;
    if (total <= 0)
        return;
    // replace() changes the string it is called on, hence the copy of m_pattern. With a total of
    // 5, %1 becomes 1 and %2 becomes 5.
    m_progress->setText(QString(m_pattern).replace(QLatin1String("%1"), QStringLiteral("1"))
                            .replace(QLatin1String("%2"), QString::number(total)));
    // In a tolva edition the label keeps its text but stays hidden, which also turns later calls
    // of updateCurRepairLocalRecFile into no-ops.
    if (!kvEditionLook().tolva)
        m_progress->setVisible(true);
}

void KvSplashScreen::updateCurRepairLocalRecFile(int current)
{
    // isHidden() asks whether the label itself was hidden. isVisible() would also be false while
    // the splash is not on screen, and updates would then be lost.
    if (m_progress->isHidden())
        return;
    m_progress->setText(QString(m_pattern).replace(QLatin1String("%1"), QString::number(current))
                            .replace(QLatin1String("%2"), QString::number(m_total)));
}

// ---- Widget_About ---------------------------------------------------------

Widget_About::Widget_About(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    resize(327, 142);
    setWindowTitle(tr("Form"));
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    // Expanding spacers fill the cells around (1, 1), so the icon and the name grid placed there
    // stay centred as the page grows.
    outer->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    outer->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    outer->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    outer->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_LabIcon = new KvFacePicWidget(this);
    row->addWidget(m_LabIcon);
    // Kept in a variable because the aboutLogo branch below takes it out again.
    auto *spacer = new QSpacerItem(20, 20, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(spacer);
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(9);
    m_NameLab = new QLabel(tr("Name"), this);
    m_LabName = new QLabel(this);
    m_VersionLab = new QLabel(tr("Version"), this);
    m_LabVersion = new QLabel(this);
    m_EmailLab = new QLabel(tr("Email"), this);
    m_LabEmail = new QLabel(this);
    grid->addWidget(m_NameLab, 0, 0);
    grid->addWidget(m_LabName, 0, 1);
    grid->addWidget(m_VersionLab, 1, 0);
    grid->addWidget(m_LabVersion, 1, 1);
    grid->addWidget(m_EmailLab, 2, 0);
    grid->addWidget(m_LabEmail, 2, 1);
    row->addLayout(grid);
    outer->addLayout(row, 1, 1);
    auto *texts = new QVBoxLayout;
    texts->setObjectName(QStringLiteral("verticalLayout"));
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    texts->addWidget(label_2);
    texts->addSpacing(6);
    texts->addWidget(label);
    outer->addLayout(texts, 3, 0, 1, 3);

    m_NameLab->setText(LoadStringFromID(717));
    m_VersionLab->setText(LoadStringFromID(832));
    m_EmailLab->setText(LoadStringFromID(833));
    const KvAppSettings *settings = KvAppSettings::instance();
    // Without settings the page keeps its three captions, but the values, the icon and the two
    // texts below stay empty, and so does iconPath().
    if (!settings)
        return;
    // Qt gives this path with forward slashes on every platform, so the last section is the file
    // name: C:/Apps/Viewer.exe gives Viewer.exe, then Viewer.
    QString program = QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1);
    program.remove(QStringLiteral(".exe"));
    m_LabVersion->setText(QStringLiteral(":  ") + settings->version + QStringLiteral("(x64)"));
    const KvEditionLook look = kvEditionLook();
    if (look.trademarkName)
        m_LabName->setText(QStringLiteral(":  <span style='font-family:arial;'><em>%1</em>&trade;</span>").arg(program));
    else
        m_LabName->setText(QStringLiteral(":  ") + program);

    if (look.svgIcon) {
        m_iconPath = ResFun::GetImageFromFile(QStringLiteral("app.svg"));
        auto *svg = new QSvgWidget(m_iconPath, this);
        svg->setFixedSize(82, 48);
        // The SVG takes slot 0, ahead of the spacer. m_LabIcon leaves the row but lives on as a
        // hidden child, so the public pointer stays valid.
        row->removeWidget(m_LabIcon);
        m_LabIcon->hide();
        row->insertWidget(0, svg);
    } else {
        if (look.aboutLogo) {
            // removeItem only detaches the spacer and passes ownership back, so it is deleted by
            // hand, and only after the layout has let go of it.
            row->removeItem(spacer);
            delete spacer;
            m_LabIcon->setFixedSize(240, 60);
            m_iconPath = ResFun::GetPngResUrlByName(QStringLiteral("login/Logo"), true);
            label_2->setAlignment(Qt::AlignCenter);
            label->setAlignment(Qt::AlignCenter);
        } else {
            m_iconPath = ResFun::GetImageFromFile(QStringLiteral("app.png"));
            m_LabIcon->setFixedSize(48, 48);
        }
        // Handed over as encoded bytes, which the picture widget paints
        // scaled to its whole area.
        const QImage image(m_iconPath);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A buffer has no file name to derive a format from, so the last three letters of the path
        // name it: Logo.png gives png. If the image did not load, save() fails and the bytes stay
        // empty.
        image.save(&buffer, m_iconPath.section(QLatin1Char('/'), -1).right(3).toLatin1().constData());
        // Setting the field does not repaint by itself, hence the update() that follows.
        m_LabIcon->m_picData = bytes;
        m_LabIcon->update();
    }
    if (look.sorvik) {
        QSettings *s = KvAppSettingItemBase::settings();
        // Without a settings store the address is empty and the row still shows its colon.
        const QString email = s ? s->value(QString::fromLatin1(kSupportEmailKey)).toString() : QString();
        m_LabEmail->setText(QStringLiteral(":  ") + email);
        m_EmailLab->show();
        m_LabEmail->show();
    } else {
        m_EmailLab->hide();
        m_LabEmail->hide();
    }
    label_2->setText(LoadStringFromID(2759));
    label->setText(LoadStringFromID(2760));
}
