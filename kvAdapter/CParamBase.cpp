/*
 * Gives each page operation a default, so that a page overrides only the ones it serves.
 */
#include "CParamBase.h"

const char *const param_answer_err = "err";
const char *const param_answer_no_right = "no_right";

namespace {
// The default of the set operations: a page that does not override one answers 1 and stores
// nothing.
constexpr int saved = 1;
} // namespace

CParamBase::CParamBase() = default;
CParamBase::~CParamBase() = default;

std::string CParamBase::QueryAll(bool) { return param_answer_err; }
std::string CParamBase::QueryAll(std::string) { return param_answer_err; }
std::string CParamBase::GetAll() { return param_answer_err; }
std::string CParamBase::QueryOne(int) { return param_answer_err; }
std::string CParamBase::QueryOneEx(int) { return param_answer_err; }
std::string CParamBase::QueryAll2() { return param_answer_err; }
int CParamBase::SaveAll(std::string) { return saved; }
int CParamBase::SaveOne(int, std::string) { return saved; }
int CParamBase::ModifyPassword(std::string) { return saved; }
int CParamBase::SaveEx(std::string) { return saved; }
// A page that keeps data per device must override this, or the data outlasts the device's logout.
void CParamBase::forget(const CKvDevice *) {}
