// Where a one-use upload URL may be used: the key travels with the upload, so only to the
// service's own hosts, and only over TLS.
#pragma once

#include <string>

// The address to send an upload to, from the upload URL the service named (Offered) and the
// address of the interface it was asked at (ApiBaseUrl, "https://host[:port]").
//
// Accepted: a URL whose host is the interface's host, or another host of its parent domain (the
// interface's host less its first label, www.virustotal.com -> *.virustotal.com), on the same
// port. An interface given by an IP address, or by a name of fewer than three labels, accepts its
// own host only: a parent of one label would be a whole top-level domain. An "http://" URL of such
// a host comes back as "https://" (an explicit ":80" dropped): the service names its upload host
// that way, and the key never goes out in clear.
//
// Raises EVirusTotalError for anything else, before anything is sent: a URL of a form the service
// never gives (user info, a host in another spelling, the shape VirusTotalCheckUploadUrl checks),
// or a host outside the service's domain, named in the message.
std::string VirusTotalUploadAddress(const std::string& ApiBaseUrl, const std::string& Offered);
