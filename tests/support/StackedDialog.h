// Test helper: an OK/Cancel dialog that stacks the controls its CreateControls hands to Stack,
// in that order, whenever it is laid out.
//
//   class TFormDialog : public vt::test::TStackedDialog {
//     using TStackedDialog::TStackedDialog;
//     void CreateControls() override { Edit = Stack(AddEdit(0, 0, 0, L"")); }
//   };
//
// Header-only: it needs the framework, which the dialog test programs link.
#pragma once

#include <vector>

#include "framework/FarStandardDialogs.h"

namespace vt::test {

class TStackedDialog : public TOkCancelDialog {
public:
  using TOkCancelDialog::TOkCancelDialog;

  void Clear() override {
    TOkCancelDialog::Clear();
    FStacked.clear();
  }
  void SetSize(int32_t Width, int32_t Height) override {
    TOkCancelDialog::SetSize(Width, Height);
    for (TControl* Control : FStacked)
      PlaceControl(Control);
  }

protected:
  template <class T> T* Stack(T* Control) {
    FStacked.push_back(Control);
    return Control;
  }

private:
  std::vector<TControl*> FStacked;
};

} // namespace vt::test
