#include "Widget_Menu_OpenPicture.h"

#include "CXmlLanguage.h"
#include "FileSearch.h"
#include "KvAppSettings.h"
#include "KvComboBox.h"
#include "KvLocalFilesHooks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
const QSize kViewerSize(630, 570);
constexpr int kChooserHeight = 35;
constexpr int kChooserBottomMargin = 10;
const QSize kOptionSize(250, 117);
const QSize kLocalButtonMin(150, 30);
constexpr int kCapturedButtonMinHeight = 30;
} // namespace

Widget_Menu_OpenPicture::Widget_Menu_OpenPicture(QObject *, QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Menu_OpenPicture"));
    resize(kViewerSize);
    setMinimumSize(kViewerSize);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *layout = new QVBoxLayout(this);
    // The picture area is a fixed 800 x 600: never let the window cut it off.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto *top = new QHBoxLayout();
    const QMargins m = top->contentsMargins();
    top->setContentsMargins(m.left(), m.top(), m.right(), kChooserBottomMargin);
    m_pSelectPicture = new KvFileComboBox(this);
    m_pSelectPicture->setObjectName(QStringLiteral("m_pSelectPicture"));
    m_pSelectPicture->setFixedHeight(kChooserHeight);
    top->addWidget(m_pSelectPicture);
    top->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(top);
    showPictureLabel = new QLabel(this);
    showPictureLabel->setObjectName(QStringLiteral("showPictureLabel"));
    showPictureLabel->setFixedSize(kPictureWidth, kPictureHeight);
    layout->addWidget(showPictureLabel);
    InitWindows();
    connect(m_pSelectPicture, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            OpenFile(m_pSelectPicture->itemText(index));
    });
}

void Widget_Menu_OpenPicture::InitWindows()
{
    m_pSelectPicture->setFixedWidth(kChooserWidth);
    m_pSelectPicture->setFileMode(QFileDialog::ExistingFile);
    m_pSelectPicture->setTitle(LoadStringFromID(kMsgChooserTitle));
    if (KvAppSettings *s = KvAppSettings::instance())
        m_pSelectPicture->setCurrentDir(s->getCapturePath());
    m_pSelectPicture->setNameFilter(FileSearch::captureFilter());
}

void Widget_Menu_OpenPicture::openNewPicture(const QString &path)
{
    m_pSelectPicture->insertItem(0, path);
    if (m_pSelectPicture->count() > 1)
        m_pSelectPicture->removeItem(m_pSelectPicture->count() - 1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    m_pSelectPicture->setCurrentDir(slash < 0 ? path : path.left(slash));
}

void Widget_Menu_OpenPicture::OpenFile(QString path)
{
    const QString suffix = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    if (FileSearch::captureSuffixs().contains(suffix)) {
        m_picture.load(path);
        if (m_picture.isNull()) {
            showPictureLabel->clear();
            return;
        }
        showPictureLabel->setPixmap(
            m_picture.scaled(showPictureLabel->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        return;
    }
    showPictureLabel->clear();
    m_pSelectPicture->removeItem(0);
}

AddOptionDialog::AddOptionDialog(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("AddOptionDialog"));
    resize(kOptionSize);
    auto *grid = new QGridLayout(this);
    m_pBtnLocal = new QPushButton(this);
    m_pBtnLocal->setObjectName(QStringLiteral("m_pBtnLocal"));
    m_pBtnLocal->setMinimumSize(kLocalButtonMin);
    m_pBtnCaptrue = new QPushButton(this);
    m_pBtnCaptrue->setObjectName(QStringLiteral("m_pBtnCaptrue"));
    m_pBtnCaptrue->setMinimumHeight(kCapturedButtonMinHeight);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(m_pBtnLocal, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(m_pBtnCaptrue, 3, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);
    m_pBtnLocal->setText(LoadStringFromID(kMsgLocal));
    m_pBtnCaptrue->setText(LoadStringFromID(kMsgCaptured));
    KvLocalFilesHooks::topWidget(this, true);
    connect(m_pBtnLocal, &QPushButton::clicked, this, [this] {
        m_nType = 0;
        emit doneRequest(ResultAccepted, nullptr);
    });
    connect(m_pBtnCaptrue, &QPushButton::clicked, this, [this] {
        m_nType = 1;
        emit doneRequest(ResultAccepted, nullptr);
    });
}

AddOptionDialog::~AddOptionDialog() { KvLocalFilesHooks::topWidget(this, false); }
