// ThreadSanitizer builds only. Qt 5 is not built with TSan: its QMutex,
// QSemaphore and QWaitCondition wait on futexes that TSan cannot see, so every
// access guarded by them would look unsynchronised. The test programs, and the
// client they start, define the few entry points the project calls, announce
// them to TSan and run Qt's own code; the definitions stay local to the
// program (KvTsanQt.map), so Qt's libraries keep calling Qt's own.
#include <QDeadlineTimer>
#include <QMutex>
#include <QSemaphore>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdlib>

namespace {

template <typename Fn>
Fn qtEntry(const char *mangledName)
{
    void *symbol = dlsym(RTLD_NEXT, mangledName);
    if (!symbol)
        std::abort(); // no Qt underneath: nothing sensible to run
    return reinterpret_cast<Fn>(symbol);
}

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = qtEntry<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    __tsan_mutex_pre_lock(this, 0);
    real(this);
    __tsan_mutex_post_lock(this, 0, 0);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto real = qtEntry<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    __tsan_mutex_pre_lock(this, __tsan_mutex_try_lock);
    const bool locked = real(this, timeout);
    __tsan_mutex_post_lock(this, locked ? __tsan_mutex_try_lock : __tsan_mutex_try_lock_failed, 0);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto real = qtEntry<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_mutex_pre_unlock(this, 0);
    real(this);
    __tsan_mutex_post_unlock(this, 0);
}

// A destroyed mutex is forgotten, so a later one at the same address (on the
// stack, in a static) starts unlocked; destroying one TSan sees locked is
// reported.
QMutex::~QMutex()
{
    static const auto real = qtEntry<void (*)(QMutex *)>("_ZN6QMutexD2Ev");
    __tsan_mutex_destroy(this, 0);
    real(this);
}

// Qt unlocks the mutex while waiting and locks it again before returning, in
// its own code: without saying so, the waiting thread would still hold the
// mutex for TSan, and the thread that locks it meanwhile to change the state
// and wake the waiter would be reported as a double lock.
namespace {

template <typename Wait>
bool waitAnnounced(QMutex *mutex, Wait wait)
{
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
    const bool woken = wait();
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
    return woken;
}

} // namespace

bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    static const auto real
        = qtEntry<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>("_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return waitAnnounced(lockedMutex, [&] { return real(this, lockedMutex, deadline); });
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    static const auto real
        = qtEntry<bool (*)(QWaitCondition *, QMutex *, unsigned long)>("_ZN14QWaitCondition4waitEP6QMutexm");
    return waitAnnounced(lockedMutex, [&] { return real(this, lockedMutex, time); });
}

void QSemaphore::release(int n)
{
    static const auto real = qtEntry<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}

void QSemaphore::acquire(int n)
{
    static const auto real = qtEntry<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto real = qtEntry<bool (*)(QSemaphore *, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool taken = real(this, n);
    if (taken)
        __tsan_acquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto real = qtEntry<bool (*)(QSemaphore *, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool taken = real(this, n, timeout);
    if (taken)
        __tsan_acquire(this);
    return taken;
}
