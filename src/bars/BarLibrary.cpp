/*
 * Keeps the shared registries of the toolbar framework: managers, item classes, bar windows,
 * shortcuts, temporary items and control makers. Managers, windows and temporary items are held as
 * plain pointers that the library does not own, so each has to be taken off its list before it is
 * destroyed. The first manager added installs the shared hooks and the last one removed takes them
 * away. An item class maps to a control class name, and looking it up may first run a waiting
 * registrar that adds the record. CreateItemControl then turns that name into a control through
 * its maker.
 */
#include "bars/BarLibrary.h"

#include <algorithm>
#include <cstddef>

#include "bars/BarItem.h"

namespace qv {

// Seven of the ten records are public, so PublicItemClassCount starts at 7 when nothing else is
// registered.
BarLibrary::BarLibrary(BarHookHost* Hooks) : hooks_(Hooks) {
    RegisterBarItem("TuxBarButton", "TuxBarButtonControl", true);
    RegisterBarItem("TuxBarEdit", "TuxBarEditControl", true);
    RegisterBarItem("TCustomuxBarCombo", "TCustomuxBarComboControl", true);
    RegisterBarItem("TuxBarCombo", "TuxBarComboControl", true);
    RegisterBarItem("TuxBarSubItem", "TuxBarSubItemControl", true);
    RegisterBarItem("TuxBarListItem", "TuxBarContainerItemControl", true);
    RegisterBarItem("TuxBarContainerItem", "TuxBarContainerItemControl", true);
    RegisterBarItem("TuxBarQuickCustExtButton", "TuxBarQuickCustExtButtonControl", false);
    RegisterBarItem("TuxBarQuickCustItem", "TuxBarQuickCustItemControl", false);
    RegisterBarItem("TSystemMenuSubItem", "TSystemMenuSubItemControl", false);
}

BarLibrary::~BarLibrary() = default;

TuxBarManager* BarLibrary::BarManagerByForm(const void* Form) const {
    if (Form == nullptr) return nullptr;
    for (std::size_t i = 0; i < managers_.size(); ++i)
        if (managerForms_[i] == Form) return managers_[i];
    return nullptr;
}

TuxBarManager* BarLibrary::ManagerForNewItem(const void* Form) const {
    if (TuxBarManager* own = BarManagerByForm(Form)) return own;
    return managers_.empty() ? nullptr : managers_.front();
}

void BarLibrary::AddManager(TuxBarManager& Manager, const void* Form) {
    // Adding a manager again changes neither vector, not even its form, so their indexes keep
    // matching.
    if (std::find(managers_.begin(), managers_.end(), &Manager) == managers_.end()) {
        managers_.push_back(&Manager);
        managerForms_.push_back(Form);
    }
    if (!hooksInstalled_) {
        // Set before the call, so a manager added from inside InstallHooks does not install them
        // again. It is set without a host too.
        hooksInstalled_ = true;
        if (hooks_ != nullptr) hooks_->InstallHooks();
    }
}

void BarLibrary::RemoveManager(TuxBarManager& Manager) {
    // Walks from the back so that an erase does not move entries still to be visited.
    for (std::size_t i = managers_.size(); i-- > 0;)
        if (managers_[i] == &Manager) {
            managers_.erase(managers_.begin() + static_cast<std::ptrdiff_t>(i));
            managerForms_.erase(managerForms_.begin() + static_cast<std::ptrdiff_t>(i));
        }
    if (managers_.empty() && hooksInstalled_) {
        hooksInstalled_ = false;
        if (hooks_ != nullptr) hooks_->RemoveHooks();
    }
}

// Duplicate names are accepted: ControlClassFor returns the first matching record and
// UnregisterBarItem erases just that one.
void BarLibrary::RegisterBarItem(std::string_view ItemClass, std::string_view ControlClass, bool Public) {
    itemClasses_.push_back({std::string(ItemClass), std::string(ControlClass), Public});
}

void BarLibrary::RegisterBarItemOnDemand(std::string_view ItemClass, ItemClassRegistrar Registrar) {
    onDemand_.emplace_back(std::string(ItemClass), std::move(Registrar));
}

bool BarLibrary::ItemClassWaiting(std::string_view ItemClass) const {
    return std::any_of(onDemand_.begin(), onDemand_.end(), [&](const auto& w) { return w.first == ItemClass; });
}

bool BarLibrary::RegisterWaiting(std::string_view ItemClass) {
    auto it = std::find_if(onDemand_.begin(), onDemand_.end(), [&](const auto& w) { return w.first == ItemClass; });
    if (it == onDemand_.end()) return false;
    // The registrar is moved out and its entry erased before it runs, because it may itself change
    // onDemand_ and invalidate the iterator. A nested lookup of the same class also cannot start
    // it twice.
    ItemClassRegistrar registrar = std::move(it->second);
    onDemand_.erase(it);
    if (registrar) registrar(*this);
    return true;
}

void BarLibrary::UnregisterBarItem(std::string_view ItemClass) {
    std::erase_if(onDemand_, [&](const auto& w) { return w.first == ItemClass; });
    auto it = std::find_if(itemClasses_.begin(), itemClasses_.end(),
                           [&](const BarItemClassRecord& r) { return r.ItemClass == ItemClass; });
    if (it != itemClasses_.end()) itemClasses_.erase(it);
}

int BarLibrary::PublicItemClassCount() {
    while (!onDemand_.empty()) RegisterWaiting(std::string(onDemand_.front().first));
    return static_cast<int>(std::count_if(itemClasses_.begin(), itemClasses_.end(),
                                          [](const BarItemClassRecord& r) { return r.Public; }));
}

std::string BarLibrary::PublicItemClass(int N) {
    if (N < 0) return {};
    PublicItemClassCount();
    // Only public records count N down: with the constructor's records, N = 1 passes TuxBarButton
    // and returns TuxBarEdit.
    for (const auto& r : itemClasses_)
        if (r.Public && N-- == 0) return r.ItemClass;
    return {};
}

std::string BarLibrary::ControlClassFor(std::string_view ItemClass) {
    // The first pass finds a known record; failing that, a waiting registrar runs and the second
    // pass finds what it added.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& r : itemClasses_)
            if (r.ItemClass == ItemClass) return r.ControlClass;
        if (!RegisterWaiting(ItemClass)) break;
    }
    return {};
}

void BarLibrary::AddBarControl(BarWindowPort* Control) {
    if (Control != nullptr && !IsBarControlAlive(Control)) liveBars_.push_back(Control);
}

void BarLibrary::RemoveBarControl(BarWindowPort* Control) {
    std::erase(liveBars_, Control);
    if (ActiveBarWindow == Control) ActiveBarWindow = nullptr;
}

bool BarLibrary::IsBarControlAlive(const BarWindowPort* Control) const {
    return Control != nullptr && std::find(liveBars_.begin(), liveBars_.end(), Control) != liveBars_.end();
}

BarWindowPort* BarLibrary::GetActiveBarWindow() const {
    // ActiveBarWindow is a public field, so its value is checked against the live list before it
    // is handed out.
    return IsBarControlAlive(ActiveBarWindow) ? ActiveBarWindow : nullptr;
}

void BarLibrary::CountShortCut(int ShortCut, int Delta) {
    // An unknown shortcut starts at 0 here. A count of 0 or below is erased, since
    // AnyItemHasShortCut tests only whether the key exists.
    int& n = shortCuts_[ShortCut];
    n += Delta;
    if (n <= 0) shortCuts_.erase(ShortCut);
}

void BarLibrary::AddTemporaryItem(BarTemporaryItem& Item) {
    if (std::find(temporary_.begin(), temporary_.end(), &Item) == temporary_.end()) temporary_.push_back(&Item);
}

void BarLibrary::FreeUnusedTemporaryItems() {
    for (std::size_t i = temporary_.size(); i-- > 0;) {
        // Freeing one item may take others off the list as well, so the index can lie past the new
        // end.
        if (i >= temporary_.size()) continue;
        BarTemporaryItem* item = temporary_[i];
        if (!item->TemporaryItemShown()) item->FreeTemporaryItem();  // leaves the list
    }
}

void BarLibrary::RegisterControlMaker(std::string_view ControlClass, ItemControlMaker Maker) {
    controlMakers_[std::string(ControlClass)] = std::move(Maker);
}

bool BarLibrary::HasControlMaker(std::string_view ControlClass) const {
    auto it = controlMakers_.find(std::string(ControlClass));
    return it != controlMakers_.end() && it->second;
}

std::unique_ptr<TuxBarItemControl> BarLibrary::CreateItemControl(std::string_view ControlClass,
                                                                 TuxBarItemLink& Link) const {
    auto it = controlMakers_.find(std::string(ControlClass));
    if (it == controlMakers_.end() || !it->second) return nullptr;
    return it->second(Link);
}

void BarLibrary::ForgetItem(const BarTemporaryItem& Item) { std::erase(temporary_, &Item); }

}  // namespace qv
