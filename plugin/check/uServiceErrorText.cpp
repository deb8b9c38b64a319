// Texts of failed requests, from the language file, with what the exception carries.
#include "plugin/check/uServiceErrorText.h"

#include <cstdio>

#include "framework/FarModule.h"
#include "platform/Format.h"
#include "platform/Text.h"
#include "plugin/service/uJsonItems.h"
#include "plugin/service/uVirusTotal.h"
#include "plugin/uMessages.h"

// Each byte is read as unsigned, so bytes from 0x80 up reach the \xHH branch, and a backslash is
// doubled so that a \x already in the bytes cannot pass for one made here. Example: the bytes a,
// CR, LF, 0xFF give a\r\n\xFF.
std::wstring EscapedBytes(const std::string& Bytes) {
  std::wstring Text;
  for (const char Byte : Bytes) {
    const auto Code = static_cast<unsigned char>(Byte);
    if (Code == '\n') {
      Text += L"\\n";
    } else if (Code == '\r') {
      Text += L"\\r";
    } else if (Code == '\\') {
      Text += L"\\\\";
    } else if (Code >= 0x20 && Code < 0x7F) {
      Text += static_cast<wchar_t>(Code);
    } else {
      wchar_t Hex[8];
      // Eight wide characters hold the four of \xHH and the terminator.
      std::swprintf(Hex, 8, L"\\x%02X", static_cast<unsigned>(Code));
      Text += Hex;
    }
  }
  return Text;
}

namespace {
// The longest part of a redirection's address a box shows.
constexpr std::size_t RedirectShown = 200;
} // namespace

std::wstring ServiceErrorText(const std::exception& E) {
  // The kinds are tested from the plugin's specific service errors, to its own Exception, and last
  // any std::exception.
  if (dynamic_cast<const EVirusTotalDamagedAnswerError*>(&E))
    return FormatText(TFarModule::GetMessageText(MAnswerTooManyEngines),
                      static_cast<int>(MaxJsonItems));
  if (const auto* NotAReport = dynamic_cast<const EVirusTotalNotAReportError*>(&E))
    return NotAReport->Start.empty() ? TFarModule::GetMessageText(MAnswerEmpty)
                                     : FormatText(TFarModule::GetMessageText(MAnswerNotAReport),
                                                  EscapedBytes(NotAReport->Start));
  if (const auto* Status = dynamic_cast<const EVirusTotalStatusError*>(&E)) {
    // Statuses 300 to 399 are redirections: Location is cut to RedirectShown bytes before
    // escaping, with ... added when it was longer.
    if (Status->Status >= 300 && Status->Status <= 399) {
      // The address comes from the answer: shown escaped and cut, never followed.
      if (!Status->Location.empty())
        return FormatText(TFarModule::GetMessageText(MAnswerRedirectedTo), Status->Status,
                          EscapedBytes(Status->Location.substr(0, RedirectShown)) +
                              (Status->Location.size() > RedirectShown ? L"..." : L""));
      return FormatText(TFarModule::GetMessageText(MAnswerRedirected), Status->Status);
    }
    // The service's own message, when its answer carried one, is shown beside the status;
    // otherwise only the status number is shown.
    if (!Status->ServiceMessage.empty())
      return FormatText(TFarModule::GetMessageText(MAnswerServiceSaid), Status->Status,
                        Status->ServiceMessage);
    return FormatText(TFarModule::GetMessageText(MAnswerStatus), Status->Status);
  }
  if (const auto* Own = dynamic_cast<const Exception*>(&E))
    return Own->Message();
  // The standard message is taken as UTF-8.
  return Utf8ToWide(E.what());
}
