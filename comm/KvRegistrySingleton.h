#pragma once
// A process-wide object made on the first call of its accessor, once, from
// any thread, and deleted at process exit; afterwards the accessor answers
// null. The subsystem that owns the class installs how to make and delete it,
// so the registry needs no more than its name.
#include <QMutex>
#include <QMutexLocker>

#include <functional>

template <typename T>
class KvRegistrySingleton {
public:
    using Make = std::function<T *()>;
    using Drop = std::function<void(T *)>;

    static void install(Make make, Drop drop)
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        s.make = std::move(make);
        s.drop = std::move(drop);
    }

    // Null while nothing is installed and after release().
    static T *instance()
    {
        State &s = state();
        QMutexLocker lock(&s.mutex);
        if (s.released)
            return nullptr;
        if (!s.object && s.make)
            s.object = s.make();
        return s.object;
    }

    // Runs at process exit.
    static void release()
    {
        State &s = state();
        T *object = nullptr;
        Drop drop;
        {
            QMutexLocker lock(&s.mutex);
            object = s.object;
            s.object = nullptr;
            s.released = true;
            drop = s.drop;
        }
        if (object && drop)
            drop(object);
    }

private:
    struct State {
        QMutex mutex;
        T *object = nullptr;
        bool released = false;
        Make make;
        Drop drop;
    };
    struct Reaper {
        ~Reaper() { release(); }
    };

    static State &state()
    {
        // The state outlives every static destructor, so a call during exit
        // still finds its mutex; only the object is deleted, by the reaper.
        static State *s = new State;
        static Reaper reaper;
        return *s;
    }
};
