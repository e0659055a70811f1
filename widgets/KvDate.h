#pragma once

// The user's date and time display formats.
class KvDate {
public:
    // Index of the user's date pattern.
    static void setDateFormat(int index) { s_dateFormat = index; }
    static int dateFormat() { return s_dateFormat; }

private:
    static int s_dateFormat;
};
