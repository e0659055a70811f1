#pragma once
// Why the encrypted driver refused to open a file, as the native error code
// of its open error: the connection tells the operator which of the two it
// is, so a file that another key sealed is not taken for a damaged one.
namespace kvdb {
// Every page of the file refuses the key: another key (or not a database).
constexpr char kOpenWrongKey[] = "wrong key";
// Some pages refuse their check or the file ends inside a page.
constexpr char kOpenDamaged[] = "damaged";
} // namespace kvdb
