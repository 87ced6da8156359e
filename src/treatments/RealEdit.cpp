#include "treatments/RealEdit.h"

#include <algorithm>

#include "core/NumberText.h"
#include "core/StringUtil.h"

namespace qv {

double ValidatedValue(const SlitEdit& Edit) {
    const std::string text = Trim(Edit.Text);
    if (text.empty()) return std::clamp(0.0, Edit.Minimum, Edit.Maximum);
    double value = 0;
    std::string point = text;
    std::replace(point.begin(), point.end(), ',', '.');
    if (!TryStrToFloatPoint(point, value)) return Edit.Minimum;
    return std::clamp(value, Edit.Minimum, Edit.Maximum);
}

void LeaveValidated(SlitEdit& Edit) { Edit.Show(ValidatedValue(Edit)); }

SlitEdit MakeRealEdit(double Minimum, double Maximum, int Decimals, double Value, bool Enabled) {
    SlitEdit edit;
    edit.Minimum = Minimum;
    edit.Maximum = Maximum;
    edit.Decimals = Decimals;
    edit.Enabled = Enabled;
    edit.Show(Value);
    return edit;
}

}  // namespace qv
