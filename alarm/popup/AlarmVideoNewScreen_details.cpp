// The alarm pop-up screen's details pages, snapshot and processing notes.
#include "AlarmVideoNewScreen.h"

#include "BlackListInfo.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAlarmLiveView.h"
#include "KvAlarmProcess.h"
#include "KvDate.h"
#include "KvFacePicWidget.h"
#include "KvUser.h"
#include "Model_ServiceLocator.h"
#include "Widget_Menu_OpenPicture.h"
#include "alarm_tablemodel.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {
constexpr int kTextMale = 926;
constexpr int kTextFemale = 927;
constexpr int kTextNone = 155;
constexpr int kTextUnknown = 648;
constexpr int kTextWorn = 1353;
constexpr int kTextNoPicture = 1907;
constexpr int kTextPictureTitle = 165;
constexpr int kProcessOffset = 5;
// Stack indexes follow the order in which buildForm adds the pages: the no-records page first, the
// record list second.
constexpr int kNoRecordsPage = 0;
constexpr int kRecordsPage = 1;
} // namespace

QString AlarmVideoNewScreen::sexText(int sex)
{
    if (sex == 0)
        return LoadStringFromID(kTextMale);
    if (sex == 1)
        return LoadStringFromID(kTextFemale);
    // Unknown: nothing, rather than the sex of the alarm shown before.
    return QString();
}

// Zero means none and -1 means unknown; every other value counts as worn, so 1 and 2 give the same
// text.
QString AlarmVideoNewScreen::wearText(int state)
{
    if (state == 0)
        return LoadStringFromID(kTextNone);
    if (state == -1)
        return LoadStringFromID(kTextUnknown);
    return LoadStringFromID(kTextWorn);
}

// Fills the details area for page m_pageIndex of the shown channel's alarm list. The early returns
// leave the page and m_curItem as they were.
void AlarmVideoNewScreen::updataPage()
{
    kvChannelData *shown = shownChannel();
    if (!shown)
        return;
    auto it = m_map.constFind(shown);
    if (it == m_map.constEnd())
        return;
    const int n = it->size();
    // Page numbers count from 1. With three items, pages 1 to 3 pass and read list positions 0 to
    // 2; an empty list fails for every page number, so at() stays in range.
    if (n < m_pageIndex || m_pageIndex < 1)
        return;
    m_itemCount = n;
    m_curItem = it->at(m_pageIndex - 1);
    // The list holds pointers, so the mark stays on the stored item when the user pages away.
    m_curItem->viewed = true;
    const BlackListInfo &item = *m_curItem;
    AlarmVideoNewScreenForm &f = m_form;

    const bool special = item.isBlacklist || item.attributeKind > 0;
    // This matters only for a special item. An attributeKind of 2 opens the plate page unless
    // isFaceBlack is set; a blacklist item of kind 0 without isFaceBlack opens it too.
    const bool face = item.isFaceBlack || item.attributeKind == 1;
    if (special) {
        if (face) {
            f.stackedWidget->setCurrentIndex(FacePage);
            f.m_pLabDevName_2->setText(item.devName);
            f.m_pLabChName_2->setText(item.chName);
            f.m_pLabTime_2->setText(item.time);
            f.ageattr->setText(QString::number(item.age));
            f.genderattr->setText(sexText(item.sex));
            f.maskattr->setText(wearText(item.mouthMask));
            f.glassattr->setText(wearText(item.glassesType));
            f.widget_3->m_picData = item.image1;
            f.widget_3->update();
            f.widget_4->m_picData = item.image2;
            f.widget_4->update();
        } else {
            f.stackedWidget->setCurrentIndex(PlatePage);
            f.m_pLabDevName_3->setText(item.devName);
            f.m_pLabChName_3->setText(item.chName);
            f.m_pLabTime_3->setText(item.time);
            f.m_pLabSnapId->setText(item.snapId);
            f.Owner->setText(item.owner);
            f.Type->setText(item.carType);
            f.Brand->setText(item.carBrand);
            f.PlateColor->setText(item.plateColor);
            f.widget_2->m_picData = item.image1;
            f.widget_2->update();
        }
        if (item.snapshotPath.isEmpty()) {
            f.m_pRecordFrame->hide();
            f.m_pChkAutoUpdata->hide();
        }
    } else {
        f.stackedWidget->setCurrentIndex(OrdinaryPage);
        // A special item shown earlier may have hidden the frame, so its visibility is set afresh
        // here.
        f.m_pRecordFrame->setVisible(Model_ServiceLocator::kv_nLoginType != 1);
        f.m_pLabDevName->setText(item.devName);
        f.m_pLabChName->setText(item.chName);
        f.m_pLabType->setText(item.alarmText);
        f.m_pLabTime->setText(item.time);
        // The armed timer and the zeroed counter give a newly shown item its own full set of
        // retries, whatever the previous item used up.
        m_picTimer->start(kPictureRetryMs);
        m_picRetries = 0;
        if (!item.snapshotPath.isEmpty())
            showPicture();
        else
            f.m_pLabPic->setText(LoadStringFromID(kTextNoPicture));
        // One list widget serves all items, so the former item's records must go before this one's
        // are appended.
        f.m_pRecListWidget->clearAll();
        if (item.processRecords.isEmpty()) {
            f.m_stackedWidget->setCurrentIndex(kNoRecordsPage);
        } else {
            f.m_stackedWidget->setCurrentIndex(kRecordsPage);
            for (const ProcessInfo &record : item.processRecords)
                f.m_pRecListWidget->appendRecord(record);
        }
    }
    f.m_pLabPage->setText(QStringLiteral("%1/%2").arg(m_pageIndex).arg(n));
}

// Loads the current item's snapshot scaled to the picture label; false while
// the file cannot be read (still being written).
void AlarmVideoNewScreen::showPicture()
{
    QLabel *label = m_form.m_pLabPic;
    // Clearing first drops the old pixmap, so a failed load leaves the label without one;
    // delayshowPic takes that as its sign to try again.
    label->clear();
    const QImage image(m_curItem->snapshotPath);
    if (!image.isNull())
        label->setPixmap(QPixmap::fromImage(image.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void AlarmVideoNewScreen::delayshowPic()
{
    if (!m_curItem)
        return;
    if (m_curItem->snapshotPath.isEmpty()) {
        m_picRetries = 0;
        m_form.m_pLabPic->setText(LoadStringFromID(kTextNoPicture));
        return;
    }
    showPicture();
    const QPixmap *shown = m_form.m_pLabPic->pixmap();
    // A readable picture ends the retries; otherwise the timer is armed again, at most
    // kPictureRetries times for one item.
    if ((!shown || shown->isNull()) && m_picRetries < kPictureRetries) {
        m_picTimer->start(kPictureRetryMs);
        ++m_picRetries;
    }
}

void AlarmVideoNewScreen::openPic()
{
    if (!m_curItem || !m_curItem->hasSnapshot)
        return;
    auto *viewer = new Widget_Menu_OpenPicture(nullptr, nullptr);
    viewer->openNewPicture(m_curItem->snapshotPath);
    auto *dialog = new Dialog_Base(viewer, LoadStringFromID(kTextPictureTitle), this, true, 0);
    dialog->exec();
    delete dialog;
}

bool AlarmVideoNewScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form.m_pLabPic && event->type() == QEvent::MouseButtonDblClick)
        openPic();
    return Widget_DialogBase::eventFilter(watched, event);
}

// Places the popup below the button with the right edges nearly aligned. For a button 28 wide and
// high at (500, 100) and a popup 200 wide, p is (505, 105) and the popup goes to (333, 133): it
// ends 5 to the right of the button and starts 5 below it.
void AlarmVideoNewScreen::processPopup()
{
    const QPushButton *button = m_form.m_pBtnProcess;
    const QPoint p = button->mapToGlobal(QPoint(kProcessOffset, kProcessOffset));
    m_process->move(p.x() + button->width() - m_process->width(), p.y() + button->height());
    m_process->show();
}

void AlarmVideoNewScreen::processRecord(const QString &text)
{
    if (!m_curItem)
        return;
    ProcessInfo record;
    if (const KvUser *user = Model_ServiceLocator::getCurUser())
        record.user = user->name();
    record.note = text;
    record.time = KvDateTime::display(QDateTime::currentDateTime(), KvDateTime::DisplayDateTimeFormat(0));
    // The newest record goes first both in the item and in the list widget, so updataPage, which
    // appends in stored order, later shows the same sequence.
    m_curItem->processRecords.prepend(record);
    m_form.m_stackedWidget->setCurrentIndex(kRecordsPage);
    m_form.m_pRecListWidget->prependRecord(record);
    // A negative rowId has no table row to update. The test must come before the cast, which would
    // turn -1 into a huge unsigned id.
    if (m_curItem->rowId < 0)
        return;
    alarm_tablemodel *linkage = m_linkage ? m_linkage.data() : alarm_tablemodel::getATModel();
    linkage->updateProcess(quint64(m_curItem->rowId), record);
}
