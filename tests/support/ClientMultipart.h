// Test helper: an upload's multipart body laid out the way the plugin's client writes it, which
// the client's tests expect and the stand-in service's parser must take.
#pragma once

#include <string>

namespace vt::test {

inline std::string ClientMultipart(const std::string& Boundary, const std::string& Key,
                                   const std::string& Data) {
  return "\r\n--" + Boundary + "\r\nContent-Disposition: form-data; name=\"apikey\"\r\n\r\n" + Key +
         "\r\n--" + Boundary +
         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"dummy\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n" +
         Data + "\r\n--" + Boundary + "--\r\n";
}

} // namespace vt::test
