#pragma once
// String ids and sizes shared by the password dialogs.
namespace kvpwdui {
constexpr int kOkText = 715;
constexpr int kCancelText = 28;
constexpr int kButtonMinWidth = 80;
} // namespace kvpwdui
