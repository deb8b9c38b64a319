// The host's configure request: the options dialog over the settings as stored now, saved when
// confirmed. Kept apart from the dialog so that the dialog needs nothing of the plugin object.
#include "plugin/uOptions.h"
#include "plugin/uPlugin.h"
#include "plugin/ui/uOptionsUI.h"

bool TPlugin::Configure(const GUID*) {
  LoadOptions();
  auto Dialog = TFarDialog::Create<TOptionsDialog>();
  Dialog->Options = &Options();
  if (!Dialog->Execute())
    return false;
  Options().Save(false);
  return true;
}
