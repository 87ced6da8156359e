#include "params/ListLayoutEditor.h"

#include <algorithm>

namespace qv {

int LayoutLines::IndexOf(const std::string& text) const {
    for (int i = 0; i < Count(); ++i)
        if (lines_[static_cast<std::size_t>(i)].Text == text) return i;
    return -1;
}

void LayoutLines::KeepOneVisible() {
    const auto checked = std::count_if(lines_.begin(), lines_.end(), [](const LayoutLine& l) { return l.Checked; });
    for (LayoutLine& line : lines_) line.Enabled = !(checked == 1 && line.Checked);
}

LayoutButtons LayoutLines::Buttons() {
    KeepOneVisible();
    LayoutButtons b;
    if (selected_ < 0) return b;
    const LayoutLine& line = lines_[static_cast<std::size_t>(selected_)];
    b.Hide = line.Checked && line.Enabled;
    b.Show = line.Enabled && !b.Hide;
    b.MoveUp = selected_ > 0;
    b.MoveDown = selected_ < Count() - 1;
    return b;
}

void LayoutLines::SetChecked(int index, bool checked) {
    if (index < 0 || index >= Count()) return;
    LayoutLine& line = lines_[static_cast<std::size_t>(index)];
    if (!line.Enabled) return;
    line.Checked = checked;
    KeepOneVisible();
}

void LayoutLines::MoveUp() {
    if (selected_ <= 0) return;
    std::swap(lines_[static_cast<std::size_t>(selected_)], lines_[static_cast<std::size_t>(selected_ - 1)]);
    --selected_;
}

void LayoutLines::MoveDown() {
    if (selected_ < 0 || selected_ >= Count() - 1) return;
    std::swap(lines_[static_cast<std::size_t>(selected_)], lines_[static_cast<std::size_t>(selected_ + 1)]);
    ++selected_;
}

void LayoutLines::Drop(int from, int target) {
    if (from < 0 || from >= Count()) return;
    target = std::clamp(target, 0, Count());
    // a copy is inserted at the target row, then the dragged line is removed
    const LayoutLine moved = lines_[static_cast<std::size_t>(from)];
    lines_.insert(lines_.begin() + target, moved);
    lines_.erase(lines_.begin() + (target <= from ? from + 1 : from));
    selected_ = IndexOf(moved.Text);
}

}  // namespace qv
