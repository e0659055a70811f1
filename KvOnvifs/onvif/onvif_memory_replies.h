#pragma once
// Replies from memory instead of the network, for the fuzz targets and tests
// of the reply readers: while installed, every SOAP context of the client
// (creat_soap and the discovery probe) sends nowhere and reads its replies
// from this list. Each HTTP exchange takes the next reply (the last one
// repeats); the probe reads them one after another as datagrams. Not for
// concurrent use; an empty list restores the network.
#include <string>
#include <vector>

namespace nvc {

void setMemoryReplies(std::vector<std::string> replies);

} // namespace nvc
