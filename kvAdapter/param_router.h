#pragma once
// Routing of kv_query_param and kv_set_param to the parameter pages: a
// registry from device message number to the page class that serves it,
// filled once; each device gets its own page object of a number on first use,
// and the request's type picks the page operation. Calls on one device's page
// never overlap (one lock per page); calls of different devices never wait
// for each other, so a device that is slow to answer holds up no other.
#include "CParamBase.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CKvDevice;

class param_router {
public:
    using factory = std::function<std::unique_ptr<CParamBase>()>;
    struct page_row {
        int message;
        const char *page_class;     // the page class the number needs
        factory make;               // empty while that class does not exist
    };

    explicit param_router(std::vector<page_row> table);
    ~param_router();

    // Creates the pages once (later calls return at once).
    void fill();
    // Deletes the pages and empties the registry for good.
    void clear();
    // Drops the device's pages. Waits only for a call of that same device to
    // end (its connection is stopped first, so the call ends at once); calls
    // of other devices, whatever they wait for, are never waited for.
    void forget(const CKvDevice *device);

    int query(CKvDevice *device, const char *request, char *buffer, int size);
    int set(CKvDevice *device, const char *request, const char *data);

    // The router of kv_query_param and kv_set_param.
    static param_router &global();

private:
    struct page {
        std::unique_ptr<CParamBase> object;
        std::mutex mutex;
    };
    // The device's page of a message number, made on first use, or null; a
    // page stays alive while a call holds it, even across clear() and forget().
    std::shared_ptr<page> find(const CKvDevice *device, int message);
    // The common path of query and set: fills the registry, checks the device
    // and the request, finds the page and runs op(page, type, data) under the
    // page's lock with the device set; op's result is the call's result.
    template <class Op>
    int on_page(CKvDevice *device, const char *request, Op &&op);

    std::vector<page_row> table_;
    std::atomic<bool> filled_{false};
    std::mutex fill_mutex_;
    std::mutex map_mutex_;
    std::map<int, factory> factories_;
    std::map<std::pair<const CKvDevice *, int>, std::shared_ptr<page>> pages_;
};

// The 94 message numbers of the registry and the page class each needs, in
// ascending order; rows whose class does not exist yet have no factory.
const std::vector<param_router::page_row> &param_page_table();

// Fills the registry of the global router once.
void init_global_param_page();
// Deletes the pages of the global router (shut-down of the wrapper).
void uninit_global_param_page();
