#include "Widget_Account_Add.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvAccountForms.h"
#include "KvAccountRightsStore.h"
#include "KvAccountSecret.h"
#include "KvAppSettings.h"
#include "KvChannelRightTable.h"
#include "KvCheckIndicator.h"
#include "KvCurUserRight.h"
#include "KvDialogRunner.h"
#include "KvTreeView.h"
#include "KvUser.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_Account_Copy.h"
#include "Widget_CipherStrength.h"
#include "kvAccountTableModel.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvItemData.h"
#include "kvLineEdit.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvTreeTextColour.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>
#include <memory>

namespace {
constexpr int kRoleText = 834;
constexpr int kNameText = 300;
constexpr int kCurPwdText = 835;
constexpr int kNewPwdText = 836;
constexpr int kAddPwdText = 174;
constexpr int kConfirmText = 837;
constexpr int kBaseRightsText = 838;
constexpr int kAllText = 227;
constexpr int kChannelRightsText = 844;
constexpr int kChannelText = 845;
constexpr int kCopyText = 716;
constexpr int kDefaultText = 53;
constexpr int kOkText = 715;
constexpr int kSuperUserText = 647;
constexpr int kOrdinaryUserText = 688;
constexpr int kVexlorRoleText = 734;
constexpr int kTooShortText = 1212;
constexpr int kMismatchText = 852;
constexpr int kTooLongText = 4014;
constexpr int kNotStoredText = 4375; // no stored form could be made of a valid password
constexpr int kNameTakenText = 2214;
constexpr int kAddFailedText = 1173;
constexpr int kNoNameText = 576;
constexpr int kWrongCurrentText = 851;
constexpr int kSameAsCurrentText = 2773;
constexpr int kCopiedText = 690;
constexpr int kMinPasswordChars = 8;
constexpr int kMaxNameChars = 32;
constexpr int kFieldWidth = 180;
constexpr int kFieldHeight = 35;
constexpr int kDialogWidth = 560;
constexpr int kDialogHeight = 661;
constexpr int kButtonWidth = 100;
constexpr int kButtonSpacing = 9;
constexpr int kTreeSectionSize = 20;
constexpr int kTreeIconSize = 16;
constexpr int kMessageMs = 3000;
constexpr int kChecked = Qt::Checked;
constexpr int kUnchecked = Qt::Unchecked;
const char kAdminName[] = "admin";
const int kChannelRightTexts[Widget_Account_Add::kChannelRightCount] = {846, 669, 30, 204, 2173, 847, 1020, 849};

bool *rightOf(KvChannelRight *r, int which)
{
    bool *fields[Widget_Account_Add::kChannelRightCount] = {&r->LiveView,       &r->PTZControl, &r->Capture,
                                                           &r->Record,         &r->Playback,   &r->DownloadRecord,
                                                           &r->RemoteRecord,   &r->LocalPlayBack};
    return fields[qBound(0, which, Widget_Account_Add::kChannelRightCount - 1)];
}

void setAllRights(KvChannelRight *r, bool on)
{
    for (int i = 0; i < Widget_Account_Add::kChannelRightCount; ++i)
        *rightOf(r, i) = on;
}

// The feature flags in the order of the dialog's boxes.
bool KvUser::*const kFeatureFlags[Widget_Account_Add::kFeatureCount] = {
    &KvUser::AlarmConfig, &KvUser::AISearchOP,    &KvUser::DataAnalyzeOP,  &KvUser::AIConfigOP, &KvUser::ChangePwdOP,
    &KvUser::EmapOP,      &KvUser::DeviceOP,      &KvUser::LogOP,          &KvUser::LocalRecScheOP,
    &KvUser::TopologyOP,  &KvUser::AttendanceOP,  &KvUser::AISceneOP,      &KvUser::UploadCloudOP};
const int kFeatureTexts[Widget_Account_Add::kFeatureCount] = {841, 1529, 1530, 1393, 2034, 842, 843,
                                                             839, 840,  1699, 1598, 1531, 2040};
const int kFeaturePlace[Widget_Account_Add::kFeatureCount][2] = {{2, 2}, {4, 0}, {4, 1}, {5, 0}, {5, 1}, {3, 0}, {2, 0},
                                                                {2, 1}, {6, 0}, {3, 2}, {3, 1}, {4, 2}, {5, 2}};
enum Feature { kEmapBox = 5, kRecordBox = 8, kTopologyBox = 9, kAttendanceBox = 10, kAISceneBox = 11, kCloudBox = 12 };

KvUser *loggedIn() { return Model_ServiceLocator::getCurUser(); }

kvTreeModel *treeModel() { return Model_ServiceLocator::getGroupModel(); }
} // namespace

// ---- KvChannelRightDelega ----

void KvChannelRightDelega::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem o(option);
    o.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, o, index);
}

void KvChannelRightDelega::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    kvTree::useThemeTextColour(option);
    // The tree keeps the rights state under its own role, not Qt::CheckStateRole.
    const QVariant v = index.isValid() ? index.data(kvTree::RightsRole) : QVariant();
    if (v.isValid() && !v.isNull() && v.toString() != QLatin1String(kvTree::kUnShowCheckBox)) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(v.toInt());
    }
}

bool KvChannelRightDelega::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    const Qt::ItemFlags flags = model->flags(index);
    const QVariant value = index.data(kvTree::RightsRole);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !(option.state & QStyle::State_Enabled) ||
        !value.isValid() || value.toString() == QLatin1String(kvTree::kUnShowCheckBox))
        return false;
    const QEvent::Type t = event->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseButtonDblClick)
        return true;
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    if (!kvaccounts::leftClickOnCheckIndicator(event, o))
        return false;
    if (t != QEvent::MouseButtonRelease) {
        const int next = value.toInt() == kChecked ? kUnchecked : kChecked;
        model->setData(index, next, kvTree::RightsRole);
        emit UpdataRightTree();
    }
    return true;
}

// ---- Widget_Account_Add ----

Widget_Account_Add::Widget_Account_Add(bool add, KvUser *user, int row, QWidget *parent)
    : Widget_DialogBase(parent), m_add(add), m_row(add ? -1 : row), m_user(add || !user ? new KvUser : user),
      m_ownsUser(add || !user)
{
    if (m_ownsUser)
        m_user->Type = 1;
    buildForm();
    Init();
    CreatConnection();
    const KvAppSettings *s = Model_ServiceLocator::getSettings();
    if (!s || !(s->isQEL || s->isOlvane))
        m_pEdtUserName->setValidator(
            new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]+$")), m_pEdtUserName));
}

Widget_Account_Add::~Widget_Account_Add()
{
    if (m_ownsUser)
        delete m_user;
    releaseRights();
}

void Widget_Account_Add::releaseRights()
{
    kvaccountrights::releaseLater(m_rights);
    m_rights.clear();
}

QCheckBox *Widget_Account_Add::box(int textId)
{
    auto *b = new QCheckBox(LoadStringFromID(textId), this);
    b->setObjectName(QStringLiteral("ChkAlarm"));
    return b;
}

void Widget_Account_Add::buildForm()
{
    setObjectName(QStringLiteral("Widget_Account_Add"));
    auto *grid = new QGridLayout(this);

    auto *account = new QGridLayout;
    auto label = [this](int id) { return new QLabel(LoadStringFromID(id), this); };
    auto field = [this](kvBaseLineEdit *e) {
        e->setMinimumSize(kFieldWidth, kFieldHeight);
        return e;
    };
    m_pLabRoleRight = new QLabel(this);
    m_pEdtUserName = static_cast<kvBaseLineEdit *>(field(new kvBaseLineEdit(this)));
    m_pEdtUserName->setMaxLength(kMaxNameChars);
    m_pLabCurPwd = label(kCurPwdText);
    m_pEdtCurPwd = static_cast<kvLineEdit *>(field(new kvLineEdit(this)));
    m_pLabNewPwd = label(m_add ? kAddPwdText : kNewPwdText);
    m_pEdtNewPwd = static_cast<kvLineEdit *>(field(new kvLineEdit(this)));
    m_pEdtConfirm = static_cast<kvLineEdit *>(field(new kvLineEdit(this)));
    m_pEdtConfirm->setMaxLength(kMaxNameChars);
    for (kvLineEdit *e : {m_pEdtCurPwd, m_pEdtNewPwd, m_pEdtConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setEyesShow(true);
    }
    m_pWidgetCipherStrength = new Widget_CipherStrength(this);
    m_pLabTips = new QLabel(this);
    m_pLabTips->setObjectName(QStringLiteral("LabelRedTip"));
    m_pLabTips->setWordWrap(true);
    account->addWidget(label(kRoleText), 0, 1);
    account->addWidget(m_pLabRoleRight, 0, 2);
    account->addWidget(label(kNameText), 1, 1);
    account->addWidget(m_pEdtUserName, 1, 2);
    account->addWidget(m_pLabCurPwd, 2, 1);
    account->addWidget(m_pEdtCurPwd, 2, 2);
    account->addWidget(m_pLabNewPwd, 3, 1);
    account->addWidget(m_pEdtNewPwd, 3, 2);
    account->addWidget(m_pWidgetCipherStrength, 4, 2);
    account->addWidget(label(kConfirmText), 5, 1);
    account->addWidget(m_pEdtConfirm, 5, 2);
    account->addWidget(m_pLabTips, 6, 1, 1, 2);
    account->setColumnStretch(0, 1);
    account->setColumnStretch(3, 1);
    grid->addLayout(account, 0, 0);

    auto *features = new QGridLayout;
    features->addWidget(label(kBaseRightsText), 0, 0, 1, 3);
    m_pChkAll = box(kAllText);
    m_pChkAll->setTristate(true);
    features->addWidget(m_pChkAll, 1, 0, 1, 3);
    for (int i = 0; i < kFeatureCount; ++i) {
        QCheckBox *b = box(kFeatureTexts[i]);
        m_boxes.append(b);
        features->addWidget(b, kFeaturePlace[i][0], kFeaturePlace[i][1]);
    }
    m_pChkRecordOP = m_boxes[kRecordBox];
    m_pChkUploudCloudOP = m_boxes[kCloudBox];
    for (int c = 0; c < 3; ++c)
        features->setColumnStretch(c, 1);
    grid->addLayout(features, 1, 0);

    auto *channels = new QHBoxLayout;
    channels->setSpacing(0);
    auto *left = new QVBoxLayout;
    left->addWidget(label(kChannelRightsText));
    m_pListRights = new QListWidget(this);
    m_pListRights->setFocusPolicy(Qt::NoFocus);
    left->addWidget(m_pListRights);
    auto *right = new QVBoxLayout;
    right->addWidget(label(kChannelText));
    m_pTreeGroup = new KvTreeView(this);
    m_pTreeGroup->header()->setDefaultSectionSize(kTreeSectionSize);
    right->addWidget(m_pTreeGroup);
    channels->addLayout(left);
    channels->addLayout(right, 1);
    grid->addLayout(channels, 2, 0);
    grid->setRowStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonSpacing);
    buttons->addStretch();
    auto button = [this, buttons](int id) {
        auto *b = new QPushButton(LoadStringFromID(id), this);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
        b->setMinimumWidth(kButtonWidth);
        buttons->addWidget(b);
        return b;
    };
    m_pBtnCopy = button(kCopyText);
    m_pBtnDefault = button(kDefaultText);
    m_pBtnOk = button(kOkText);
    grid->addLayout(buttons, 3, 0);
    setMinimumWidth(kDialogWidth);
    resize(kDialogWidth, kDialogHeight);
}

bool Widget_Account_Add::editsAnotherUser() const
{
    const KvUser *me = loggedIn();
    return !m_add && m_user->Type == 1 && (!me || me->Name != m_user->Name);
}

void Widget_Account_Add::Init()
{
    const KvAppSettings *s = Model_ServiceLocator::getSettings();
    const KvUser *me = loggedIn();
    kvTreeModel *tree = treeModel();
    if (m_add) {
        m_pBtnCopy->hide();
        m_pEdtCurPwd->hide();
        m_pLabCurPwd->hide();
        if (tree)
            tree->SetItemDisable(false);
        OnChkAllClicked(true);
    } else {
        m_pBtnCopy->show();
        for (int i = 0; i < kFeatureCount; ++i) {
            m_boxes[i]->setChecked(m_user->*kFeatureFlags[i]);
            OnChkRight();
        }
        const bool locked = !m_user->ChangePwdOP && (!me || me->Name != QLatin1String(kAdminName));
        for (QLineEdit *e : {static_cast<QLineEdit *>(m_pEdtUserName), static_cast<QLineEdit *>(m_pEdtCurPwd),
                             static_cast<QLineEdit *>(m_pEdtNewPwd), static_cast<QLineEdit *>(m_pEdtConfirm)})
            e->setEnabled(!locked);
        m_pEdtUserName->setText(m_user->Name);
        if (editsAnotherUser()) {
            // The stored form is never shown; empty fields keep it.
            m_pEdtCurPwd->hide();
            m_pLabCurPwd->hide();
        }
        if (m_user->Type == 0)
            m_pEdtUserName->setEnabled(false);
        const bool self = me && me->ID == m_user->ID;
        if (tree)
            tree->SetItemDisable(self);
        if (self) {
            SetAllChkEnabled(false);
            m_pBtnDefault->setEnabled(false);
        }
    }
    if (s && s->isVexlor)
        m_pLabRoleRight->setText(LoadStringFromID(kVexlorRoleText));
    else
        m_pLabRoleRight->setText(LoadStringFromID(m_user->Type == 0 ? kSuperUserText : kOrdinaryUserText));

    const bool tolva = s && s->isTolva;
    m_boxes[kEmapBox]->setVisible(!tolva);
    m_boxes[kAISceneBox]->setVisible(!tolva);
    const bool topologyEdition = s && (s->isNormal || s->isQIV || s->isQuarn || s->isPadrim || s->isWK || s->isSorvik);
    const KvCurUserRight *rights = Model_ServiceLocator::getCurUserRight();
    m_boxes[kTopologyBox]->setVisible(!tolva && topologyEdition && rights && rights->isPermissionTopologyOP());
    m_boxes[kAttendanceBox]->setVisible(s && s->isDravikSecurity);
    OnChkRight();

    for (int id : kChannelRightTexts)
        m_pListRights->addItem(LoadStringFromID(id));
    m_pListRights->setCurrentRow(0);

    m_pTreeGroup->setFocusPolicy(Qt::NoFocus);
    m_pTreeGroup->setIconSize(QSize(kTreeIconSize, kTreeIconSize));
    m_pTreeGroup->setDragEnabled(false);
    if (tree) {
        m_proxy = new kvTreeModelProxy(true, this);
        m_proxy->setRexType(kvTreeModelProxy::rexCommonChannels);
        m_proxy->setSourceModel(tree);
        m_proxy->setDynamicSortFilter(true);
        m_pTreeGroup->setModel(m_proxy);
        m_pTreeGroup->setProxyModel(m_proxy);
    }
    m_pTreeGroup->header()->setStretchLastSection(true);
    m_pTreeGroup->setTextElideMode(Qt::ElideMiddle);
    m_pTreeGroup->expandAll();
    m_delegate = new KvChannelRightDelega(this);
    m_pTreeGroup->setItemDelegate(m_delegate);
    connect(m_delegate, &KvChannelRightDelega::UpdataRightTree, m_pTreeGroup->viewport(),
            QOverload<>::of(&QWidget::update));

    releaseRights();
    if (!m_add) {
        KvChannelRightTable table;
        m_rights = table.getChannelRights(m_user);
    }
    SetChannelRights();

    m_pChkRecordOP->hide();
    m_pChkUploudCloudOP->hide();
    if (!(s && s->isQuarn))
        m_pBtnCopy->hide();
}

void Widget_Account_Add::CreatConnection()
{
    for (QCheckBox *b : qAsConst(m_boxes))
        connect(b, &QCheckBox::clicked, this, &Widget_Account_Add::OnChkRight);
    connect(m_pChkAll, &QCheckBox::clicked, this, &Widget_Account_Add::OnChkAllClicked);
    connect(m_pEdtNewPwd, &kvLineEdit::pwdChanged, m_pWidgetCipherStrength,
            &Widget_CipherStrength::onPasswordEditTextChange);
    connect(m_pBtnOk, &QPushButton::clicked, this, &Widget_Account_Add::OnBtnOk);
    connect(m_pBtnDefault, &QPushButton::clicked, this, &Widget_Account_Add::OnBtnDefault);
    connect(m_pBtnCopy, &QPushButton::clicked, this, &Widget_Account_Add::OnBtnCopy);
    connect(m_pListRights, &QListWidget::currentItemChanged, this, &Widget_Account_Add::OnListItemChanged);
}

void Widget_Account_Add::OnChkAllClicked(bool checked)
{
    for (QCheckBox *b : qAsConst(m_boxes))
        b->setChecked(checked);
    OnChkRight();
}

void Widget_Account_Add::OnChkRight(bool)
{
    int shown = 0;
    int checked = 0;
    for (QCheckBox *b : qAsConst(m_boxes)) {
        if (b->isHidden())
            continue;
        ++shown;
        checked += b->isChecked() ? 1 : 0;
    }
    const QSignalBlocker block(m_pChkAll);
    m_pChkAll->setCheckState(checked == shown ? Qt::Checked : (checked == 0 ? Qt::Unchecked : Qt::PartiallyChecked));
}

void Widget_Account_Add::SetAllChkEnabled(bool enabled)
{
    m_pChkAll->setEnabled(enabled);
    for (QCheckBox *b : qAsConst(m_boxes))
        b->setEnabled(enabled);
    m_pBtnCopy->setEnabled(enabled);
}

void Widget_Account_Add::SetChannelRights()
{
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    if (!m_rights.isEmpty()) {
        for (KvChannelRight *r : qAsConst(m_rights)) {
            kvChannelData *ch = tree->getChForID(quint64(r->GroupChannelID), kvTreeModel::EveryChannel);
            if (!ch)
                continue;
            const int state = *rightOf(r, m_selectedRight) ? kChecked : kUnchecked;
            ch->setCheckState(kvTree::RightsRole, state);
            const QModelIndex idx = tree->getModelIndex(ch);
            if (idx.isValid())
                tree->setData(idx, state, kvTree::RightsRole);
        }
    } else {
        tree->AllChannelCheck();
        for (kvChannelData *ch : tree->getAllChannel(kvTreeModel::DeviceGroupChs)) {
            auto *r = new KvChannelRight;
            r->initDefaultRight(m_user->ID, qint64(ch->getID()));
            m_rights.insert(ch->getID(), r);
        }
    }
    m_pTreeGroup->viewport()->update();
}

void Widget_Account_Add::CheckChannelRights()
{
    kvTreeModel *tree = treeModel();
    if (!tree)
        return;
    for (kvChannelData *ch : tree->getAllChannel(kvTreeModel::DeviceGroupChs)) {
        KvChannelRight *r = m_rights.value(ch->getID());
        if (r && r->UserID != m_user->ID)
            r = nullptr;
        if (!r) {
            r = new KvChannelRight;
            r->initDefaultRight(m_user->ID, qint64(ch->getID()));
            // A record of another user under this id is replaced, not lost.
            if (KvChannelRight *old = m_rights.value(ch->getID()))
                delete old;
            m_rights.insert(ch->getID(), r);
        }
        *rightOf(r, m_selectedRight) = ch->checkState(kvTree::RightsRole) == kChecked;
    }
}

void Widget_Account_Add::OnListItemChanged(QListWidgetItem *current, QListWidgetItem *)
{
    CheckChannelRights();
    m_selectedRight = qMax(0, m_pListRights->row(current));
    SetChannelRights();
}

void Widget_Account_Add::OnBtnDefault()
{
    OnChkAllClicked(true);
    for (KvChannelRight *r : qAsConst(m_rights))
        setAllRights(r, true);
    if (kvTreeModel *tree = treeModel())
        tree->AllChannelCheck();
    m_pTreeGroup->viewport()->update();
}

bool Widget_Account_Add::checkInput()
{
    const QString name = m_pEdtUserName->text();
    const QString newPwd = m_pEdtNewPwd->text();
    const QString confirm = m_pEdtConfirm->text();
    const QString curPwd = m_pEdtCurPwd->text();
    const bool keep = editsAnotherUser() && newPwd.isEmpty() && confirm.isEmpty();
    auto fail = [this](int id) {
        m_pLabTips->setText(LoadStringFromID(id));
        return false;
    };
    kvAccountTableModel *accounts = Model_ServiceLocator::getUsers();
    if (!keep && newPwd.size() < kMinPasswordChars)
        return fail(kTooShortText);
    if (!keep && kvaccountforms::tooLong(newPwd))
        return fail(kTooLongText);
    if (!keep && newPwd != confirm)
        return fail(kMismatchText);
    if (name != m_user->Name && accounts && accounts->checkuser(name))
        return fail(kNameTakenText);
    if (name.isEmpty())
        return fail(kNoNameText);
    if (!m_pEdtCurPwd->isHidden() &&
        KvAccountSecret::verify(curPwd, m_user->Password) == KvAccountSecret::Verdict::Refused)
        return fail(kWrongCurrentText);
    if (!keep && !m_add && curPwd == newPwd && !m_pEdtCurPwd->isHidden())
        return fail(kSameAsCurrentText);
    if (!keep && (newPwd.isEmpty() || confirm.isEmpty() || newPwd != confirm))
        return fail(kMismatchText);

    QString stored;
    if (!keep) {
        stored = KvAccountSecret::hash(newPwd);
        if (stored.isEmpty())
            return fail(kNotStoredText);
    }
    m_user->Name = name;
    if (!keep)
        m_user->setPassword(stored, newPwd.size());
    for (int i = 0; i < kFeatureCount; ++i)
        m_user->*kFeatureFlags[i] = m_boxes[i]->isChecked();
    m_pLabTips->clear();
    return true;
}

void Widget_Account_Add::OnBtnOk()
{
    if (!checkInput())
        return;
    kvAccountTableModel *accounts = Model_ServiceLocator::getUsers();
    if (m_add) {
        // The tree's states of the selected right go into the map first: the
        // account and its channel rights are stored in one transaction, so
        // that a failed write or an end of the program between the two
        // never leaves an account without its rights.
        CheckChannelRights();
        if (!accounts || !accounts->addUser(m_user, m_rights.values())) {
            // Nothing stored; the name is taken when another window stored it meanwhile.
            std::unique_ptr<KvUser> stored(KvUserTable().getUser(m_user->Name));
            m_pLabTips->setText(LoadStringFromID(stored ? kNameTakenText : kAddFailedText));
            return;
        }
        m_ownsUser = false;
        kvAccountTableModel::writeLog(kvAccountTableModel::LogKind::AddAccount, *m_user);
        accounts->updateSort();
    } else {
        if (accounts)
            accounts->ModifyUserInfo(m_row, m_user);
        CheckChannelRights();
        // The super user has every right and keeps no rows of its own.
        if (m_user->Type != 0)
            kvaccountrights::store(m_user->ID, m_rights);
        kvAccountTableModel::writeLog(kvAccountTableModel::LogKind::ModifyAccount, *m_user);
    }
    emit doneRequest(ResultConfirmed, nullptr);
}

void Widget_Account_Add::copyUserInfo(KvUser *target)
{
    for (int i = 0; i < kFeatureCount; ++i)
        target->*kFeatureFlags[i] = m_boxes[i]->isChecked();
    if (kvAccountTableModel *accounts = Model_ServiceLocator::getUsers())
        accounts->ModifyCopyUserInfo(target);
}

void Widget_Account_Add::CopyChannelRights(KvUser *target, const QMap<quint64, KvChannelRight *> &rights)
{
    QMap<quint64, KvChannelRight *> copies;
    for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
        auto *r = new KvChannelRight(*it.value());
        r->UserID = target->ID;
        copies.insert(it.key(), r);
    }
    kvaccountrights::store(target->ID, copies);
    kvaccountrights::releaseLater(copies);
}

void Widget_Account_Add::OnBtnCopy()
{
    kvAccountTableModel *accounts = Model_ServiceLocator::getUsers();
    if (m_add || !accounts)
        return;
    const QList<KvUser *> users = accounts->getUserList();
    auto *copy = new Widget_Account_Copy(m_user, users);
    Dialog_Base dialog(copy, LoadStringFromID(kCopyText), this);
    dialog.raise();
    dialog.activateWindow();
    if (kvwidgets::runDialog(&dialog) == ResultConfirmed) {
        for (KvUser *target : copy->chosenUsers()) {
            copyUserInfo(target);
            CopyChannelRights(target, m_rights);
            kvAccountTableModel::writeLog(kvAccountTableModel::LogKind::ModifyAccount, *target);
        }
        Msg()->setMsg(LoadStringFromID(kCopiedText), true, 0, false, kMessageMs, true);
    }
    qDeleteAll(users);
}
