#pragma once
// The log subsystem's part of start-up: what it lends the layers below
// (tree rows, alarm rows, account deletions, playback rows, table repair)
// and the log page.
namespace kvapplogs {
// Before the registry repairs the databases.
void install();
} // namespace kvapplogs
