/*
 * Opens and closes the connection to one device and owns the sessions that run over it. login()
 * first clears away what an earlier login left, fills the connection record from the JSON text and
 * gives the SDK that record as its callback user data. Sessions enter the map through
 * add_session(), which finish_start() calls, and leave it by stop_session(),
 * remote_self_from_device_list() or logout(). logout() keeps a fixed order of sessions, record
 * copies, record index, connection and parameter pages, and the destructor goes through it as
 * well.
 */
#include "CKvDevice.h"

#include "CParamRemoteTest.h"
#include "base_instance.h"
#include "connection_messages.h"
#include "kv_connection.h"
#include "kv_wrapper_json.h"
#include "kv_wrapper_log.h"
#include "param_router.h"
#include "record_info.h"

#include "KvNet.h"

#include <cstring>

namespace {
// Index of a single byte in the 1232-byte device information record; analogy_channel_number()
// returns that byte unchanged.
constexpr std::size_t dev_analog_channel_offset = 245;
constexpr unsigned web_kind_remote_test = 7;
// Management-server reports need both numbers to match: kind 5 with a type other than 35 reaches
// no callback.
constexpr unsigned web_kind_cms = 5;
constexpr unsigned web_type_cms = 35;
} // namespace

CKvDevice::CKvDevice()
    : recordIndex_(new record_info()), conn_(new connection_record())
{
    // The record's way back to this object, set before a login can hand the record to the SDK.
    conn_->device = this;
    remoteTest_ = new CParamRemoteTest(this);
}

CKvDevice::~CKvDevice()
{
    // The connection has to stop before remoteTest_ is deleted, because tests with a callback gave
    // the SDK that object's address.
    logout();
    delete remoteTest_;
    remoteTest_ = nullptr;
}

void CKvDevice::add_device(CKvDevice *) {}

// The cast checks nothing: the handle must be the address of a living device. Null comes back as
// null.
CKvDevice *CKvDevice::get_device(void *handle) { return static_cast<CKvDevice *>(handle); }

void CKvDevice::add_session(base_instance *session)
{
    if (!session)
        return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sessions_.emplace(static_cast<void *>(session), session);
}

int CKvDevice::stop_session(void *handle)
{
    base_instance *session = nullptr;
    {
        // The lock covers only the lookup and the removal. Once the entry is out, a second call
        // with the same handle finds nothing and returns 0, so the session is stopped and deleted
        // once, and its stop() runs without this function holding the lock.
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto it = sessions_.find(handle);
        if (it == sessions_.end())
            return 0;
        session = it->second;
        sessions_.erase(it);
    }
    // A synchronous member is deactivated but not deleted here. It has already left the map, so
    // logout() will not delete it either.
    if (session->is_sync_member()) {
        session->deactivate();
    } else {
        session->stop();
        delete session;
    }
    return 0;
}

bool CKvDevice::is_session_exist(void *handle)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return sessions_.count(handle) != 0;
}

// Takes the session out of the map without stopping or deleting it; from then on stop_session()
// and logout() no longer reach it.
void CKvDevice::remote_self_from_device_list(base_instance *session)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    sessions_.erase(static_cast<void *>(session));
}

void *CKvDevice::finish_start(base_instance *session, bool started)
{
    if (!session)
        return nullptr;
    // A session that failed to start was never in the map, so deleting it here leaves no entry
    // behind.
    if (!started) {
        delete session;
        return nullptr;
    }
    add_session(session);
    return session;
}

// Returns 0 when the SDK gave a connection handle, -1 when it gave none and -3 when the text does
// not parse. 0 does not yet mean logged in: progress comes through the status callback.
int CKvDevice::login(const device_login_param *param)
{
    // Comes before the parsing, so even a text that is then refused ends the earlier login.
    logout();
    connection_record &c = *conn_;
    Json::Value req;
    if (!kvwrap::parse_object(param->json, req)) {
        kvwrap::log_line("[%s] call <connection login> error:kv_parse_json_error\n", c.name.c_str());
        return -3;
    }
    c.noAutoCommands = kvwrap::get_bool(req, "disable auto send msg");
    c.statusCallback = param->status_callback;
    c.alarmCallback = param->alarm_json_callback;
    c.rawAlarmCallback = param->alarm_binary_callback;
    c.user = param->user;
    c.identity = kvwrap::get_text(req, "ip or id");
    c.name = c.identity;
    // "port" wins when both keys are given; a "port" that is null counts as absent and lets "media
    // port" in.
    if (!req["port"].isNull())
        c.port = int32_t(kvwrap::get_int(req, "port"));
    else if (!req["media port"].isNull())
        c.port = int32_t(kvwrap::get_int(req, "media port"));
    c.password = kvwrap::get_text(req, "password");

    {
        // Same lock as device_info_copy(), so a copy taken meanwhile is not half cleared. Zeroing
        // keeps the former login's data from showing before the new one arrives.
        std::lock_guard<std::mutex> lock(c.infoMutex);
        std::memset(c.deviceInfo, 0, sizeof c.deviceInfo);
        std::memset(c.httpDeviceInfo, 0, sizeof c.httpDeviceInfo);
    }
    connection_messages::reset_tables(c);
    c.loginState = 0;
    c.connectionMode.clear();
    c.vid = c.pid = c.gid = 0;

    // These texts are named locals because p takes bare c_str() pointers: those of a temporary
    // would dangle before the start call.
    const std::string user = kvwrap::get_text(req, "user");
    const std::string ddns = kvwrap::get_text(req, "ddns id server addr");
    std::string terminal = kvwrap::get_text(req, "remote_terminal_info");
    if (terminal.empty())
        terminal = "mac";
    const std::string registerUid = kvwrap::get_text(req, "register_uid");
    const std::string eventCheck = kvwrap::get_text(req, "event_check_ext_data");

    KvNetConnectionParamV1 p;
    std::memset(&p, 0, sizeof p);
    p.ip_or_id = c.identity.c_str();
    p.port = uint32_t(c.port);
    p.user = user.c_str();
    p.password = c.password.c_str();
    p.user_data = &c;
    p.auto_reconnect = 1;
    p.alarm_callback = &connection::KvNetAlarmRptCallbackFun;
    p.spare_flag = 1;
    p.login_type = connection::p2p_type_number(kvwrap::get_text(req, "p2p type"));
    // An empty text goes as null here, as it does for register_uid and event_check_ext_data below.
    p.ddns_id_server_addr = ddns.empty() ? nullptr : ddns.c_str();
    p.oem_type = connection::oem_type_number(kvwrap::get_text(req, "oem type"));
    // The first key present decides and the later ones are ignored. With only "enable_http_check",
    // true gives mask 7 and false gives 1; with none of the three keys the mask stays 0 from the
    // memset.
    if (req.isMember("real_protocol")) {
        p.protocol_mask = uint8_t(connection::protocol_mode(kvwrap::get_text(req, "real_protocol")));
        p.has_real_protocol = 1;
    } else if (req.isMember("protocol")) {
        p.protocol_mask = uint8_t(connection::protocol_mode(kvwrap::get_text(req, "protocol")));
    } else if (req.isMember("enable_http_check")) {
        p.protocol_mask = kvwrap::get_bool(req, "enable_http_check") ? 7 : 1;
    }
    p.http_status_callback = &connection::KvNetHttpConnectionCallbackFun;
    p.status_callback = &connection::KvNetConnectionCallbackFun;
    p.remote_terminal_info = terminal.c_str();
    p.enable_http_api_version_check = kvwrap::get_bool(req, "enable_http_api_version_check") ? 1 : 0;
    p.disable_media_in_auto_mode = kvwrap::get_bool(req, "disable_media_in_auto_mode") ? 1 : 0;
    p.enable_new_cgi_check = kvwrap::get_bool(req, "enable_new_cgi_check") ? 1 : 0;
    p.register_uid = registerUid.empty() ? nullptr : registerUid.c_str();
    p.event_check_ext_data = eventCheck.empty() ? nullptr : eventCheck.c_str();

    // Open before the start: the SDK may report its first step ("connecting")
    // before the start call has returned.
    c.open = true;
    void *handle = KvNetConnectionStartV1(&p);
    c.handle = handle;
    // A failed start takes the flag back, so the next logout() finds neither flag nor handle and
    // skips the connection part.
    c.open = handle != nullptr;
    kvwrap::log_line("[%s] call <connection login> result:%s\n", c.name.c_str(), handle ? "success" : "fail");
    recordIndex_->set_identity(c.identity, c.port);
    return handle ? 0 : -1;
}

int CKvDevice::logout()
{
    // Held to the end, so other threads that add or stop sessions wait for the whole logout. The
    // mutex is recursive, which lets a session being stopped call back in on this thread.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    connection_record &c = *conn_;
    std::map<void *, base_instance *> sessions;
    // The loop walks a local map, so a session that removes itself from sessions_ during its
    // stop() cannot invalidate the iterator.
    sessions.swap(sessions_);
    for (auto &entry : sessions) {
        kvwrap::log_line("[%s] call <logout_clear_instance> name:%s\n", c.name.c_str(),
                         entry.second->kind_name().c_str());
        entry.second->stop();
        delete entry.second;
    }
    // After the sessions: a search deleted above has just closed its copies.
    release_record_copies_of(this);
    recordIndex_->clear();
    if (c.open || c.handle.load()) {
        c.open = false;
        // Taken out of the record before the stop, so login_handle() already answers null while
        // the connection is closing.
        void *handle = c.handle.exchange(nullptr);
        KvNetConnectionStop(&handle);
        // Tables and client callbacks go only after the stop, since until then the SDK holds this
        // record as its user data.
        connection_messages::release_tables(c);
        c.statusCallback = nullptr;
        c.alarmCallback = nullptr;
        c.rawAlarmCallback = nullptr;
        c.user = nullptr;
        kvwrap::log_line("[%s] call <connection logout> result:success\n", c.name.c_str());
    }
    // After the connection stopped: a page call of this device waiting on it ends first.
    param_router::global().forget(this);
    return 0;
}

int CKvDevice::reset_connection()
{
    // Read once, so the test and the call use the same value even if a logout clears the handle in
    // between. Without a connection nothing happens and the answer is still 0.
    void *handle = conn_->handle.load();
    if (handle) {
        KvNetResetConnection(handle);
        kvwrap::log_line("[%s] call <connection reset_connection> result:success\n", conn_->name.c_str());
    }
    return 0;
}

void *CKvDevice::login_handle() const { return conn_->handle.load(); }
const std::string &CKvDevice::name() const { return conn_->name; }
std::string CKvDevice::password() const { return conn_->password; }
int CKvDevice::port() const { return conn_->port; }
int CKvDevice::channel_number() const { return conn_->channelCount; }
int CKvDevice::analogy_channel_number() const { return device_info_copy()[dev_analog_channel_offset]; }

int CKvDevice::device_type() const
{
    uint64_t word;
    // memcpy reads the eight bytes without any demand on alignment. On a little-endian machine
    // bits 40..43 are the low half of byte 5: 0x14 there gives 4. A cleared record gives 0.
    std::memcpy(&word, conn_->deviceInfo, sizeof word);
    return int((word >> 40) & 0xF);
}

int CKvDevice::login_state() const { return conn_->loginState; }
const uint8_t *CKvDevice::device_info() const { return conn_->deviceInfo; }
std::array<uint8_t, 1232> CKvDevice::device_info_copy() const
{
    std::array<uint8_t, 1232> copy;
    static_assert(sizeof conn_->deviceInfo == copy.size(), "the record's size");
    std::lock_guard<std::mutex> lock(conn_->infoMutex);
    std::memcpy(copy.data(), conn_->deviceInfo, copy.size());
    return copy;
}
const uint8_t *CKvDevice::http_device_info() const { return conn_->httpDeviceInfo; }
record_info *CKvDevice::record_index() { return recordIndex_.get(); }

// Other kinds, and reports without a registered callback, are dropped silently. The text is a
// local string, so its pointer is valid only until the callback returns.
void CKvDevice::SendMsgToWeb(unsigned type, unsigned kind, const Json::Value &value)
{
    if (kind == web_kind_remote_test) {
        if (remoteTestCallback_) {
            const std::string text = kvwrap::write_styled(value);
            remoteTestCallback_(type, text.c_str(), remoteTestUser_);
        }
    } else if (kind == web_kind_cms && type == web_type_cms) {
        if (cmsCallback_) {
            const std::string text = kvwrap::write_styled(value);
            cmsCallback_(web_type_cms, text.c_str(), cmsUser_);
        }
    }
}

// Reports the bare type: the remote-test callback gets null for its text and must be ready for
// that.
void CKvDevice::SendMsgToWeb(unsigned type, unsigned kind, void *)
{
    if (kind == web_kind_remote_test && remoteTestCallback_)
        remoteTestCallback_(type, nullptr, remoteTestUser_);
}

// Replaces the earlier callback; a null one inside the parameter turns the reports off, while a
// null parameter changes nothing. logout() leaves the registration in place.
int CKvDevice::cms_register_callback(const cms_register_callback_param *param)
{
    if (!param)
        return -1;
    cmsCallback_ = param->callback;
    cmsUser_ = param->user;
    return 0;
}
