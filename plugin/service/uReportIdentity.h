// Whether an answer of the service is about the file it was asked about.
#pragma once

#include <string>

class IVirusTotalReport;

// What the report names as its file where that is not the file asked about, or "" when all it
// names fits. Asked is the file's SHA-256, SHA-1 or MD5 in hexadecimal (told apart by length);
// each hash of that kind the report gives is compared (v2: the "sha256", "sha1" or "md5"
// member; v3: the attributes' or, for an analysis, its file's), and a v3 object's id too: a
// file's must be the asked SHA-256, an analysis's the id that was asked for.
std::wstring ForeignHash(const IVirusTotalReport& Report, const std::wstring& Asked);
