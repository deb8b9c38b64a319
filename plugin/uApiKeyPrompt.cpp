// The box for a check without an API key, which offers the settings at once.
#include "plugin/uBoxText.h"
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"

bool TPlugin::AskForApiKey() {
  std::vector<std::wstring> Lines{GetMessageText(MTitle)};
  for (const auto& Line : BoxTextLines(GetMessageText(MNoApiKey), BoxTextWidth()))
    Lines.push_back(Line);
  Lines.push_back(GetMessageText(MOpenSettings));
  Lines.push_back(GetMessageText(MCancel));
  if (Message(Lines, FMSG_WARNING, 2, HelpApiKey) != 0)
    return false;
  // The user came to check a file: once a key is saved the check goes on with it.
  return Configure(nullptr) && !Options().GetApiKey().empty();
}
