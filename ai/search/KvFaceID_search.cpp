// Searches of the face search page: the snapped-face and the object search,
// the page fetch by UUId, the shown page, the result pager and the keyboard
// of the page fields, and the replies the page takes itself.
#include "KvFaceID.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAttributesWidget.h"
#include "KvClientSvgPushBtn.h"
#include "KvComparePicWidget.h"
#include "KvDateTimeEdit.h"
#include "KvFaceDevBtn.h"
#include "KvFacePicWidget.h"
#include "KvFacePlaybackWidget.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>

using namespace kvfacesearch;

namespace {

constexpr int kTextPlaying = 1260;
constexpr int kTextNoChannel = 605;
constexpr int kTextBadSpan = 473;
constexpr int kTextNoClass = 1305;
constexpr int kTextPageOutOfRange = 192;
const QString kMsgIdKey = QStringLiteral("MsgId");

// Built on first use and shared by every KvFaceID, so a parser set once serves all pages. While
// none is set it tests false, which On_FaceID_Req_Slot checks before calling it.
KvFaceID::ReplyParser &replyParserSlot()
{
    static KvFaceID::ReplyParser parser;
    return parser;
}

// One null result covers both a missing device and one without a FaceOperateObj.
FaceOperateObj *searchOpsOf(DeviceIteminfo *dev)
{
    return dev ? qobject_cast<FaceOperateObj *>(dev->m_faceOperate) : nullptr;
}

// An entry that is not a whole number becomes 0 rather than being left out, so the list keeps the
// length of the array.
QList<int> attributeList(const QJsonArray &values)
{
    QList<int> out;
    for (const QJsonValue &v : values)
        out.append(v.toInt());
    return out;
}

} // namespace

void KvFaceID::setReplyParser(ReplyParser parser) { replyParserSlot() = std::move(parser); }

bool KvFaceID::playing() const { return ui->m_pVideo->isPlaying(); }

// The qualified name is needed: inside the class a plain getTime would find this member and not
// the free function.
void KvFaceID::getTime(SearchTimeType_ type, const QDateTime &reference, QDateTime &start, QDateTime &end)
{
    kvfacesearch::getTime(int(type), reference, start, end);
}

// In date-only mode the combo box picks the kind of span and the end field serves as its
// reference, after which both times are replaced. The span must be at least 1 ms long, so equal
// times are refused.
bool KvFaceID::spanOfSearch(QDateTime &start, QDateTime &end) const
{
    start = ui->m_pDateStart->getDateTime();
    end = ui->m_pDateEnd->getDateTime();
    if (m_bDateOnly)
        getTime(SearchTimeType_(ui->comboBox_FaceType->currentIndex()), end, start, end);
    return start.msecsTo(end) >= 1;
}

// Empties the face panel only; setBeforeSwitchPage does the same for both panels.
void KvFaceID::clearFaceDetails()
{
    resetPlayback();
    ui->m_pFacePicWidget->m_picData.clear();
    ui->m_pFacePicWidget->update();
    for (QLineEdit *e : {ui->m_pEditChEx, ui->m_pEditStartEx, ui->m_pEditSimi, ui->m_pEditDevNameEx})
        e->clear();
}

void KvFaceID::resetPlayback() { ui->m_pVideo->setPlaybackParam(nullptr, QDateTime(), QDateTime(), QByteArray()); }

// Common start of both searches. Playback blocks a new search; otherwise the checked ids are
// dropped, since they name pictures of the old results.
bool KvFaceID::beginSearchClick()
{
    if (playing()) {
        notice(kTextPlaying);
        return false;
    }
    m_chkPicIds.clear();
    ui->m_pChkAllEx->setChecked(false);
    setControlPageBtn(true);
    return true;
}

// Chosen compare pictures turn the click into a comparison with them; without any it is a plain
// search by time, channel and attributes.
void KvFaceID::OnSearchBtnClick()
{
    if (!beginSearchClick())
        return;
    QStringList keys;
    ui->m_pComparePic->getSelPicByStr(keys, true);
    if (keys.isEmpty())
        OnSearchReq();
    else
        OnCompareReq(keys);
}

// Gathers what a face search needs, or shows a notice and returns false. The two static values are
// set before the checks, so they change even when the search is refused. s_EngineType matters
// later too: Get_PicInfo_By_Page and countReply pass it on with their requests.
bool KvFaceID::prepareFaceSearch(int searchType, FaceSearchInputs &in)
{
    clearFaceDetails();
    FaceOperateObj::s_SearchType = searchType;
    FaceOperateObj::s_EngineType = 0;
    if (!m_pTreeModel || m_pTreeModel->faceDevList().isEmpty()) {
        notice(kTextNoChannel);
        return false;
    }
    Get_AllDeviceItemInfo(in.devs, 0);
    if (!spanOfSearch(in.start, in.end)) {
        notice(kTextBadSpan);
        return false;
    }
    m_pAttributesWidget->getKvAttributesValue(in.gender, in.age, in.mask, in.glasses, in.expression);
    return true;
}

void KvFaceID::OnSearchReq()
{
    FaceSearchInputs in;
    if (!prepareFaceSearch(0, in))
        return;
    const QList<DeviceIteminfo *> &devs = in.devs;
    const QDateTime &start = in.start;
    const QDateTime &end = in.end;
    FaceAttributes attributes;
    attributes.gender = attributeList(in.gender);
    attributes.age = attributeList(in.age);
    attributes.mouthMask = attributeList(in.mask);
    attributes.glasses = attributeList(in.glasses);
    attributes.expression = attributeList(in.expression);
    bool accepted = false;
    for (DeviceIteminfo *dev : qAsConst(devs)) {
        // Channels and filter groups are looked up per device; a device without remembered groups
        // gets an empty list.
        const QJsonObject request =
            faceSearchRequest(start, end, checkedChannelsOf(dev, 0), attributes, m_filterGrpIdMap.value(dev));
        // sendSearch stands left of the || on purpose: the other way round, the first accepted
        // device would keep all later ones from being asked.
        accepted = m_session.sendSearch(dev, request) || accepted;
        // The grid empties for the new search and the old results go with it:
        // two listings of a large search are never held at once. The tiles
        // stay for the new page 1 to fill.
        m_session.m_faceResultMap.remove(dev);
        ui->m_pSearchPic->DelAllPicKeepingTiles();
    }
    // Marks the results as those of a plain search, so updatePicForPageRsp hands matched faces to
    // the grid and ShowInfoDialog keeps its lower buttons.
    m_bCompareResult = false;
    // With no search accepted there is no reply to end the wait, so it is not started.
    if (accepted)
        startWait();
}

// Unlike OnSearchReq, this drops the object results of all devices at once and empties grid and
// panels before the inputs are checked, so a refused search also leaves the page empty. The times
// come straight from the two date fields, without the date-only mode of spanOfSearch.
void KvFaceID::OnHVSearchBtnClick()
{
    if (!beginSearchClick())
        return;
    m_session.m_hvResultMap.clear();
    setBeforeSwitchPage();
    FaceOperateObj::s_EngineType = 0;
    if (!m_pTreeModel || m_pTreeModel->hvDevList().isEmpty()) {
        notice(kTextNoChannel);
        return;
    }
    ui->m_pSearchPic->AddPicWidget({}, {});
    const bool human = ui->m_pChkHuman->isChecked();
    const bool vehicle = ui->m_pChkVehicle->isChecked();
    const bool nonMotor = ui->m_pChkNoVehicle->isChecked();
    if (!human && !vehicle && !nonMotor) {
        notice(kTextNoClass);
        return;
    }
    QList<DeviceIteminfo *> devs;
    Get_AllDeviceItemInfo(devs, 1);
    const QDateTime start = ui->m_pDateStart->getDateTime();
    const QDateTime end = ui->m_pDateEnd->getDateTime();
    if (start.msecsTo(end) < 1) {
        notice(kTextBadSpan);
        return;
    }
    // The position in this array is the event index given to objectTypeCodes, so the order must
    // stay in step with that function.
    const QRadioButton *events[] = {ui->radioPD, ui->radioPID, ui->radioIntrusion, ui->radioEntrance,
                                    ui->radioExiting};
    // Starts at the array size, 5, which means no event is chosen. The loop ends at the first
    // checked button: radioIntrusion gives 2, and with none checked the index stays 5.
    int eventIndex = int(std::size(events));
    for (int i = 0; i < int(std::size(events)) && eventIndex == int(std::size(events)); ++i)
        if (events[i]->isChecked())
            eventIndex = i;
    const QJsonArray types = objectTypeCodes(human, vehicle, nonMotor, eventIndex);
    bool accepted = false;
    for (DeviceIteminfo *dev : qAsConst(devs))
        accepted = m_session.sendSearch(dev, objectSearchRequest(start, end, checkedChannelsOf(dev, 1), types)) ||
                   accepted;
    if (accepted)
        startWait();
}

// A page that needs no records gets no reply, so its completion is posted here instead. It must be
// queued: fetchCurrentPage calls startWait() after this returns, and a direct pageComplete() would
// call stopWait() too early and leave the wait running. By the time it runs the device may be gone
// or have lost its tab, hence the guarded pointer and the tab check.
bool KvFaceID::Get_PicInfo_By_Page(DeviceIteminfo *dev, int start)
{
    const bool sent =
        m_session.fetchPage(dev, start, ui->m_pSortComboBox->currentIndex(), FaceOperateObj::s_EngineType);
    // A page whose entries all carry their pictures is complete at once.
    if (sent && m_session.m_faceByIdPending == 0)
        QMetaObject::invokeMethod(
            this, [this, d = QPointer<DeviceIteminfo>(dev)] { if (d && deviceHasTab(d)) pageComplete(d); },
            Qt::QueuedConnection);
    return sent;
}

// Same course as Get_PicInfo_By_Page, with the pending count of the object records and no engine
// type. The completion is queued for the same reason.
bool KvFaceID::Get_HVPicInfo_By_Page(DeviceIteminfo *dev, int start)
{
    const bool sent = m_session.fetchPage(dev, start, ui->m_pSortComboBox->currentIndex());
    if (sent && m_session.m_hvByIdPending == 0)
        QMetaObject::invokeMethod(
            this, [this, d = QPointer<DeviceIteminfo>(dev)] { if (d && deviceHasTab(d)) pageComplete(d); },
            Qt::QueuedConnection);
    return sent;
}

void KvFaceID::FacePicSortByTime(QList<QJsonObject> &list) const
{
    facePicSortByTime(list, ui->m_pSortComboBox->currentIndex());
}

// Redraws the face grid for the selected tab. A null pdev accepts whichever device is selected;
// otherwise a reply for a device whose tab is not selected draws nothing.
void KvFaceID::updatePicForPageRsp(DeviceIteminfo *pdev)
{
    for (auto it = m_devBtnMap.begin(); it != m_devBtnMap.end(); ++it) {
        DeviceIteminfo *dev = it.value()->device;
        if (!it.key()->isSelectedEx() || (pdev && dev != pdev))
            continue;
        const FaceSearchResult result = m_session.m_faceResultMap.value(dev);
        // Sorting works on a copy, so the stored page keeps its order.
        QList<QJsonObject> page = result.pageList;
        FacePicSortByTime(page);
        ui->m_pSearchPic->SetCurrentDev(dev);
        // Stays empty for comparison results, so their hits are shown without matched faces.
        QMap<QVariant, QJsonObject> matched;
        if (!m_bCompareResult)
            for (auto m = result.matchedFaceMap.begin(); m != result.matchedFaceMap.end(); ++m)
                matched.insert(QVariant(m.key()), m.value());
        setControlPageBtn(true);
        ui->m_pSearchPic->AddPicWidget(page, matched);
        // The checks are restored from m_chkPicIds, which must not be reported back as clicks of
        // the user.
        const QSignalBlocker block(ui->m_pSearchPic);
        ui->m_pSearchPic->setInitCheck(m_chkPicIds);
    }
}

// Also makes the selected tab's device the current one, which the face version does not do.
void KvFaceID::updateHVPicForPageRsp()
{
    for (auto it = m_devBtnMap.begin(); it != m_devBtnMap.end(); ++it) {
        if (!it.key()->isSelectedEx())
            continue;
        m_pCurDev = it.value()->device;
        if (!searchOpsOf(m_pCurDev))
            continue;
        QList<QJsonObject> page = m_session.m_hvResultMap.value(m_pCurDev).pageList;
        FacePicSortByTime(page);
        ui->m_pSearchPic->SetCurrentDev(m_pCurDev);
        ui->m_pSearchPic->AddHVPicWidget(page);
        const QSignalBlocker block(ui->m_pSearchPic);
        ui->m_pSearchPic->setInitCheck(m_chkPicIds);
    }
}

// A new count always leads back to page 1, so the page field, label and buttons are reset
// together. showCount calls this for the selected tab only.
void KvFaceID::updatePageCountRsp(int total)
{
    m_facePageCount = pageCount(total, kResultsPerPage);
    ui->m_pLabPage->setText(QStringLiteral("/%1").arg(m_facePageCount));
    m_faceCurPage = 1;
    ui->m_pEditPage->setText(QStringLiteral("1"));
    updateResultPagerButtons();
}

// Clears the details of both kinds, whichever is shown, so nothing of the page being left stays
// beside the new one.
void KvFaceID::setBeforeSwitchPage()
{
    resetPlayback();
    ui->m_pHVPicWidget->m_picData.clear();
    ui->m_pHVPicWidget->update();
    for (QLineEdit *e : {ui->m_pEditCh, ui->m_pEditStart, ui->m_pEditID, ui->m_pEditType, ui->m_pEditDevName})
        e->clear();
    ui->m_pFacePicWidget->m_picData.clear();
    ui->m_pFacePicWidget->update();
    for (QLineEdit *e : {ui->m_pEditChEx, ui->m_pEditStartEx, ui->m_pEditSimi, ui->m_pEditDevNameEx})
        e->clear();
}

// Asks for the page in m_faceCurPage, so callers set that first. Pages count from 1 and entries
// from 0: page 1 starts at entry 0, page 3 at 2 * kResultsPerPage.
void KvFaceID::fetchCurrentPage()
{
    FaceOperateObj *ops = searchOpsOf(m_pCurDev);
    if (!ops)
        return;
    const int start = (m_faceCurPage - 1) * kResultsPerPage;
    bool sent = false;
    if (ui->stackedWidget->currentIndex() == 0) {
        ops->m_nFaceSortIndex = ui->m_pSortComboBox->currentIndex();
        sent = Get_PicInfo_By_Page(m_pCurDev, start);
    } else {
        ops->m_nHVSortIndex = ui->m_pSortComboBox->currentIndex();
        sent = Get_HVPicInfo_By_Page(m_pCurDev, start);
    }
    if (sent)
        startWait();
}

// One slot for the four pager buttons, told apart by sender(). Previous, next and last do nothing
// at the edge of the range, which keeps m_faceCurPage between 1 and the page count.
void KvFaceID::OnPageBtnClick()
{
    if (playing()) {
        notice(kTextPlaying);
        return;
    }
    QObject *b = sender();
    if (b == ui->m_pBtnFirst) {
        m_faceCurPage = 1;
    } else if (b == ui->m_pBtnLast) {
        if (m_faceCurPage >= m_facePageCount)
            return;
        m_faceCurPage = m_facePageCount;
    } else if (b == ui->m_pBtnPrev) {
        if (m_faceCurPage <= 1)
            return;
        --m_faceCurPage;
    } else if (b == ui->m_pBtnNext) {
        if (m_faceCurPage >= m_facePageCount)
            return;
        ++m_faceCurPage;
    } else {
        return;
    }
    ui->m_pEditPage->setText(QString::number(m_faceCurPage));
    updateResultPagerButtons();
    setBeforeSwitchPage();
    fetchCurrentPage();
}

// Acts on Return and Enter in three fields and passes everything else on. True swallows the key,
// so the page handlers decide through their result whether the field still sees it.
bool KvFaceID::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QFrame::eventFilter(watched, event);
    if (watched == ui->m_pEditSimilarity) {
        // Text that is no number counts as 0, and the slider keeps the value within its own range.
        ui->m_pSliderSimilarity->setValue(ui->m_pEditSimilarity->text().toInt());
        return true;
    }
    if (watched == ui->m_pEditPage)
        return pageEditReturn();
    if (watched == ui->m_pLinePage_2)
        return comparePageEditReturn();
    return QFrame::eventFilter(watched, event);
}

// Shared by both page fields. page is written only when the number is accepted, so a refused entry
// leaves the current page as it was. Text that is no number reads as 0 and is out of range; with a
// count of 0 every entry is refused.
bool KvFaceID::takeTypedPage(const QLineEdit *field, int count, int &page)
{
    if (playing()) {
        notice(kTextPlaying);
        return false;
    }
    const int n = field->text().toInt();
    if (n < 1 || n > count) {
        notice(kTextPageOutOfRange);
        return false;
    }
    page = n;
    return true;
}

// The result goes back through eventFilter: true ends the key press here, while false after a
// fetch lets the field handle it as well.
bool KvFaceID::pageEditReturn()
{
    if (!takeTypedPage(ui->m_pEditPage, m_facePageCount, m_faceCurPage))
        return true;
    updateResultPagerButtons();
    setBeforeSwitchPage();
    if (!searchOpsOf(m_pCurDev))
        return true;
    fetchCurrentPage();
    return false;
}

bool KvFaceID::comparePageEditReturn()
{
    // The label holds the count behind a slash, so "/3" gives 3. With 0 or no count there is
    // nothing to page through, and the key is swallowed without a notice.
    if (ui->m_pLabPage_3->text().remove(QLatin1Char('/')).toInt() == 0)
        return true;
    if (!takeTypedPage(ui->m_pLinePage_2, m_comparePageCount, m_compareCurPage))
        return true;
    updateComparePagerButtons();
    setBeforeSwitchPage();
    FaceOperateObj *ops = searchOpsOf(m_pCurDev);
    if (!ops)
        return true;
    // Set before getPicReq() so the request goes out with the sort order now chosen.
    ops->m_nFaceSortIndex = ui->m_pSortComboBox->currentIndex();
    getPicReq();
    return false;
}

// Finds the device a reply belongs to by the request object that sent it, so it gives an answer
// only inside a slot called by a signal. The compare device is tried last because its tab need not
// exist. Null if neither fits.
DeviceIteminfo *KvFaceID::deviceOfSender() const
{
    auto *ops = qobject_cast<FaceOperateObj *>(sender());
    if (!ops)
        return nullptr;
    for (FaceDevTab *tab : m_devBtnMap)
        if (searchOpsOf(tab->device) == ops)
            return tab->device;
    DeviceIteminfo *compareDev = m_session.m_pCompareDev;
    return searchOpsOf(compareDev) == ops ? compareDev : nullptr;
}

// A failure does not say which request it belongs to, so this works it out from what is still
// outstanding, in a fixed order: page fetch, then compare upload, then search. The wait ends in
// every case, also for other message types.
void KvFaceID::On_Req_Failed_Slot(int msgType)
{
    if (msgType == kMsgType) {
        DeviceIteminfo *dev = deviceOfSender();
        // Only the device whose page is being fetched can fail a page
        // request; another device's failure is its search's or upload's.
        const bool pageFetch = (m_session.m_faceByIdPending > 0 || m_session.m_hvByIdPending > 0) &&
                               (!dev || dev == m_session.pageDevice());
        QString uploadMsgId;
        if (pageFetch) {
            // Counted as answered for this page's kind, but only a later
            // reply shows the page.
            DeviceIteminfo *pageDev = nullptr;
            m_session.pageRequestFailed(pageDev);
            // The failure may as well be the search of that device: a search
            // left in flight would hold every later one of it back for good.
            if (dev)
                m_session.searchFailed(dev);
        } else if (dev && m_session.uploadOutstanding(dev)) {
            // A failure of a device that owes an upload answer is that
            // upload's: it counts as answered, so the strip is laid out (and
            // a manual comparison runs) once the others answered.
            if (m_session.compareUploadFailed(dev, uploadMsgId))
                compareUploadsAnswered(uploadMsgId);
        } else if (dev) {
            // A failed search lets the newer one waiting behind it leave.
            m_session.searchFailed(dev);
        }
    }
    stopWait();
}

// Entry point of the replies, sorted by the MsgId inside data. Upload answers go to their own
// handler and reach neither the table nor the extra parser.
void KvFaceID::On_FaceID_Req_Slot(QJsonObject obj)
{
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(kMsgIdKey).toString();
    DeviceIteminfo *dev = deviceOfSender();
    if (msgId == kMsgAddCompare || msgId == kMsgAddManualCompare) {
        parseFaceObj_Add_ComparePic(data, msgId, dev);
        return;
    }
    if (msgId == kMsgSearchFaces || msgId == kMsgCompareFaces || msgId == kMsgSearchObjects) {
        // Only the answer to the device's newest search is current; an older
        // one is dropped and the newer search, which waited, leaves now.
        if (!dev || !m_session.searchAnswered(dev))
            return;
    }
    // The result is not used: the extra parser is called after the page's own handling, also for a
    // MsgId the table does not know.
    dispatchReply(msgId, dev, data);
    if (const ReplyParser &parser = replyParserSlot())
        parser(this, dev, data);
}
