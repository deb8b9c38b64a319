// What the user is told of a failed request: what happened and what to do, in the plugin's words.
#pragma once

#include <exception>
#include <string>

// The text of E for a box or a results row: an answer that is not a report (with its first bytes,
// escaped), a redirection, the service's own message for a status the client gives no meaning,
// or else E's own message.
std::wstring ServiceErrorText(const std::exception& E);
// Bytes as printable ASCII: others as \xHH, line ends as \n and \r.
std::wstring EscapedBytes(const std::string& Bytes);
