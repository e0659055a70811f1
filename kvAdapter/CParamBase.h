#pragma once
// Base of the device parameter pages: one page object per configuration
// message of the device, shared by every device. The router stores the
// device of the current request before each call. Query operations answer a
// JSON text, "err" (failure, or an operation the page does not serve) or
// "no_right" (the device refused for lack of rights); set operations answer
// 1 (done), 2 (no right) or anything else (failure).
#include <string>

#include <json/value.h>

class CKvDevice;

// Answers of the query operations besides JSON.
extern const char *const param_answer_err;
extern const char *const param_answer_no_right;

class CParamBase {
public:
    CParamBase();
    virtual ~CParamBase();
    CParamBase(const CParamBase &) = delete;
    CParamBase &operator=(const CParamBase &) = delete;

    // true: the device's default values; false: the current ones.
    virtual std::string QueryAll(bool defaults);
    virtual std::string QueryAll(std::string data);
    virtual std::string GetAll();
    virtual std::string QueryOne(int channel);
    virtual std::string QueryOneEx(int type);
    virtual std::string QueryAll2();
    virtual int SaveAll(std::string data);
    virtual int SaveOne(int channel, std::string data);
    virtual int ModifyPassword(std::string data);
    virtual int SaveEx(std::string data);
    // Drops what the page keeps of a device (its logout or destruction).
    virtual void forget(const CKvDevice *device);

    // The device of the current request (not owned).
    CKvDevice *m_device = nullptr;
    // The page's working value (its last parameter object).
    Json::Value m_json;
};
