#pragma once
// A device of the live view's tree whose session is replaced by a new one
// through its own logins on the fake device library (the ways the client
// does it: Edit Device and Save, the new login after the device ended its
// session, a refused login and the operator's next edit), or logged out for
// good; the windows of the cases follow it as the client's do.
#include "PreviewTreeFixture.h"

#include <functional>

namespace pvtest {

// How a device's session is replaced in the cases below.
enum class How { EndedByDevice, Edited, RefusedThenEdited, LoggedOutForGood };

inline const char *name(How how)
{
    switch (how) {
    case How::EndedByDevice: return "the device ends the session";
    case How::Edited: return "Edit Device and Save";
    case How::RefusedThenEdited: return "a wrong password, then the right one";
    case How::LoggedOutForGood: return "a logout for good";
    }
    return "";
}

class NewSession : public TreePage {
protected:
    void SetUp() override
    {
        TreePage::SetUp();
        sessions = std::make_unique<DeviceSessions>(tree, model);
        d = dev(1);
        // The device on a session of its own login, as after a start.
        d->ResetLoginCurDev();
        sessions->loggedIn(d);
        ASSERT_TRUE(d->isLoggedIn());
    }
    void TearDown() override
    {
        sessions.reset();
        TreePage::TearDown();
    }
    // Replaces the device's session as `how` says; true when the case ends
    // with the device logged in on a new session.
    bool replace(How how)
    {
        switch (how) {
        case How::EndedByDevice:
            sessions->report("user or password error");
            break;
        case How::Edited:
            d->ResetLoginCurDev();
            settleWorker();
            break;
        case How::RefusedThenEdited:
            // The edit's login is refused (a mistyped password), then the
            // operator edits the device again with the right one.
            d->ResetLoginCurDev();
            settleWorker();
            sessions->report("user or password error");
            EXPECT_FALSE(d->isLoggedIn());
            afterRefusal();
            d->ResetLoginCurDev();
            settleWorker();
            break;
        case How::LoggedOutForGood:
            d->logout(false, true, true, true);
            settleWorker();
            return false;
        }
        whileWaiting();
        sessions->loggedIn(d);
        return d->isLoggedIn();
    }
    // Checks a case makes while the window waits (after a refusal, and before
    // the new session is logged in).
    std::function<void()> afterRefusal = [] {};
    std::function<void()> whileWaiting = [] {};
    // The starts of live streams from the `from`th on, all to the device's
    // last session.
    size_t startsTo(size_t from, void *session)
    {
        const std::vector<Start> all = starts();
        size_t n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].device == session ? 1 : 0;
        return n;
    }

    std::unique_ptr<DeviceSessions> sessions;
    DeviceIteminfo *d = nullptr;
};

inline const How kAllWays[] = {How::EndedByDevice, How::Edited, How::RefusedThenEdited, How::LoggedOutForGood};

} // namespace pvtest
