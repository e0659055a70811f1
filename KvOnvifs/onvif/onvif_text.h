#pragma once
// Text scanners of the ONVIF client: service addresses, profile token forms,
// WS-Discovery answers, HTTP dates and fault texts. No SOAP runtime and no
// network: bytes in, fields out, every read bounded by the text it is given.
#include "onvif_client.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nvc {

// Copies src into dst of size dstSize, always NUL-terminating; a longer text
// is cut before the first letter that does not fit whole. For texts that are
// only shown (names, models, fault texts); an identifier, address or path
// goes through copyWhole.
void copyText(char *dst, size_t dstSize, const char *src);
// Copies src with its NUL into dst of size dstSize when it fits whole: true.
// Otherwise dst is left empty and false; a text that did not fit is logged
// with its length and what names it (what: "profile token"), never its bytes
// (an address may carry credentials); with what null nothing is logged (a
// credential's length is none of the log's business). For tokens, addresses
// and paths, which a cut would make name another one. A null src leaves dst
// empty (true).
bool copyWhole(char *dst, size_t dstSize, const char *src, const char *what);
// copyWhole when src is present; a null src leaves dst as it was (true).
bool copyWholeIf(char *dst, size_t dstSize, const char *src, const char *what);
// Decodes the %XX escapes of a text ("My%20Camera" is "My Camera"); an escape
// that is no two hexadecimal digits stays as it is.
std::string percentDecoded(const char *text, size_t size);
// Case-insensitive search of needle within the first len bytes of hay.
const char *findNoCase(const char *hay, size_t len, const char *needle);

// The path of a service address (the text after the host, up to the first
// blank), as GetEndPointStr finds it; false (out empty) when the address has
// no path or its path does not fit outSize whole.
bool servicePath(const char *address, char *out, size_t outSize);

// GetEndPointStr into a field of outSize bytes: the URL that calls an address
// the camera handed out; empty when none fits whole.
void endPointText(const char *serviceAddress, char *out, size_t outSize, NVC_Dev_s *dev);

// Builds "scheme://host:port/path" from the record's address and ports; an
// IPv6 address (one with a colon) is bracketed. Of the path, an '@' (which
// the SOAP runtime would read as the end of a user part and call the host
// after it) and every byte a URI may not hold as it is (blanks and other
// controls, letters beyond ASCII, " < > \ ^ ` { | }) go percent-encoded,
// which names the same path; its '%' escapes stay as written. False, out
// empty, when the URL does not fit outSize whole: a cut one would call
// another path.
bool buildUrl(const NVC_Dev_s *dev, const char *path, char *out, size_t outSize);
// The same with another port.
bool buildUrlAt(const NVC_Dev_s *dev, unsigned port, const char *path, char *out, size_t outSize);
// A host as a URL writes it, by the client's one rule (kvtext::url_host): an
// IPv6 address (one with a colon, not yet in brackets) bracketed, any other
// host as it is. Every client of the ONVIF camera (SOAP calls, the RTSP
// client) writes hosts so.
std::string urlHost(const std::string &host);

// An address taken apart in the forms cameras write it: a whole URL
// ("http://user:pw@host:port/path"), one without a scheme
// ("host:port/path", "//host/path"), or a path alone ("/onvif/media",
// "onvif/media"). Of a list (addresses separated by blanks) the first.
struct AddressParts {
    std::string scheme;        // as written ("http", "rtsp"); empty when none is
    std::string host;          // without brackets and user part; empty when none is written
    unsigned port = 0;         // the port written; 0 when none or one that cannot be read
    bool portWritten = false;  // a port follows the host, readable or not
    std::string path;          // after the '/' that ends the host, without it
};
// False (out cleared) when the address is missing or blank.
bool splitAddress(const char *address, AddressParts &out);
// True for an http or https URL that names a host: one the SOAP runtime can call.
bool callableUrl(const char *url);

// The channel (0..channelCount-1) a profile token belongs to, or -1.
// channelProfiles may be null (then it counts as empty). A token of none of
// the known forms goes to sourceChannel, the channel of its profile's video
// source, when that is one (0..channelCount-1); only without it do the
// digits of the token decide.
int groupChannel(const char *token, int channelCount, const NVC_Channel_s *channelProfiles, int sourceChannel = -1);
// True when a profile token reads as one of the forms that name its channel.
bool namedProfileForm(const char *token);

// One ProbeMatch into the work record (cleared first); false when the answer
// has no usable address and must be dropped. Any argument but xaddrs may be null.
bool parseProbeMatch(const char *xaddrs, const char *scopes, const char *endpointAddress, MVC_Probe_s *out);

// The WS-Security Created text ("2026-12-15T10:04:05Z", out holds 32 bytes)
// from the first "Date: " header line within len bytes of an HTTP reply.
bool createdFromHttpDate(const char *buf, size_t len, char *out);

// The address in the text of a literal element (a vendor child that holds a
// subscription address): from the first "http" of its text content up to the
// next markup; never from a tag, a namespace or an attribute value. False
// when the text names none.
bool addressInLiteral(const char *xml, std::string &out);

// True when a fault asks for WS-Security credentials.
bool faultNeedsWsse(const char *subcode, const char *faultString);

// UTC (seconds since 1970) of a local time, given as seconds since 1970 as
// if it were UTC, in the zone of a POSIX TZ text, the form of ONVIF's
// TimeZone.TZ ("CST-8", "CET-1CEST,M3.5.0,M10.5.0/3", "<+0530>-5:30"):
// offsets count west of UTC, summer time follows the text's rules. False
// when the text is no such zone.
bool localToUtc(const char *posixTz, int64_t localSeconds, int64_t *utcSeconds);

// Seconds since 1970 (UTC) of an xsd:dateTime ("2026-12-15T10:04:05Z",
// "2026-12-15T18:04:05.250+08:00"; without a zone taken as UTC), and the
// offset it was written with in seconds east of UTC; false when the text is
// not one.
bool dateTimeSeconds(const char *text, int64_t *out, int *eastSeconds = nullptr);

// ISO 8601 duration ("PT5S", "PT1M30.5S", "P1DT2H") in milliseconds; -1
// when the text is not one.
int64_t durationMs(const char *text);
// Milliseconds (negative: 0) as an xsd:duration ("PT5S", "PT1.500S").
void durationText(int64_t ms, char *out, size_t outSize);

} // namespace nvc
