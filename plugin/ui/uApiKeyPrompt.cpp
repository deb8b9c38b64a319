// The box for a check without an API key, which offers the settings at once.
#include "plugin/uHelpTopics.h"
#include "plugin/uMessages.h"
#include "plugin/uPlugin.h"

bool TPlugin::AskForApiKey() {
  if (Message({GetMessageText(MTitle), GetMessageText(MNoApiKey), GetMessageText(MOpenSettings),
               GetMessageText(MCancel)},
              FMSG_WARNING, 2, HelpApiKey) != 0)
    return false;
  // The user came to check a file: once a key is saved the check goes on with it.
  return Configure(nullptr) && !Options().GetApiKey().empty();
}
