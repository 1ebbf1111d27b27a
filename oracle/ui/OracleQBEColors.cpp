// oracle/ui/OracleQBEColors.cpp
//
// The window side of query by example: while an Oracle dataset is in QBE
// mode, the data-aware controls of the application that show it take the
// colours of its QBE definition, and they get their own back when the mode
// ends. The dataset asks through its QBE colour handler
// (TOracleDataSet::SetQBEColorHandler), which this file installs from an
// initializer that nothing calls: CMakeLists.txt keeps the file in every
// program that links the library (--undefined=zorvet_oracle_qbe_colors),
// so the Oracle layer itself links no window library.
#include <algorithm>
#include <vector>

#include "oracle/OracleDataSet.h"
#include "platform/controls/Application.h"
#include "platform/controls/Control.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/PropertyRegistry.h"

namespace {

using TColoured = TOracleDataSet::TQBEColoured;

// Forgets `control` from `list` when it still shows the colour it was
// given; true when it did. A control freed meanwhile may have left its
// address to a new one, which is not to be touched.
bool Forget(std::vector<TColoured>& list, const TComponent* control, TColor now) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const TColoured& entry) {
    return entry.Control == control && entry.Color == now;
  });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Colours (or with `colour` false restores) `component` when it is a
// control showing `dataSet`, and the components it owns.
void ColorControls(TOracleDataSet& dataSet, TComponent* component, bool colour) {
  TOracleDataSet::TQBEColouredControls& coloured = dataSet.QBEColouredControls();
  if (auto* control = dynamic_cast<TControl*>(component)) {
    if (!colour) {
      if (Forget(coloured.Background, control, control->Color())) control->SetColor(clWindow);
      if (Forget(coloured.Font, control, control->Font()->Color()))
        control->Font()->SetColor(clWindowText);
    } else if (const TPropInfo* prop = GetPropInfo(control, "DataSource");
               prop && prop->Kind == tkClass) {
      const auto* source = dynamic_cast<TDataSource*>(GetObjectProp(control, prop));
      if (source && source->DataSet() == &dataSet) {
        const TColor background = dataSet.QBEDefinition()->QBEBackgroundColor();
        const TColor font = dataSet.QBEDefinition()->QBEFontColor();
        if (background != clNone && control->Color() == clWindow) {
          control->SetColor(background);
          coloured.Background.push_back({control, background});
        }
        if (font != clNone && control->Font()->Color() == clWindowText) {
          control->Font()->SetColor(font);
          coloured.Font.push_back({control, font});
        }
      }
    }
  }
  for (Integer i = 0; i < component->ComponentCount(); ++i)
    ColorControls(dataSet, component->Components(i), colour);
}

void UpdateColors(TOracleDataSet& dataSet) {
  const TColor font = dataSet.QBEDefinition()->QBEFontColor();
  const TColor background = dataSet.QBEDefinition()->QBEBackgroundColor();
  if (!Application) return;
  TOracleDataSet::TQBEColouredControls& coloured = dataSet.QBEColouredControls();
  const bool mode = dataSet.QBEMode();
  // What was coloured is restored even when the colours were cleared since.
  if (mode ? font == clNone && background == clNone
           : coloured.Font.empty() && coloured.Background.empty())
    return;
  // Both ways walk what the application holds: a remembered control is
  // only touched when it is still there.
  for (Integer i = 0; i < Application->ComponentCount(); ++i)
    ColorControls(dataSet, Application->Components(i), mode);
  if (!mode) coloured.Font.clear(), coloured.Background.clear();
}

}  // namespace

extern "C" {
extern const bool zorvet_oracle_qbe_colors;
const bool zorvet_oracle_qbe_colors = (TOracleDataSet::SetQBEColorHandler(&UpdateColors), true);
}
