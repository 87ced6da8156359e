#include "params/ColParameterSet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/ResourceTexts.h"
#include "core/UserStamps.h"
#include "params/ClassRegistry.h"

namespace qv {

namespace {

constexpr std::string_view kLastUsed = "Last Used";
constexpr std::string_view kDefault = "Default";
constexpr std::string_view kDocument = "Document";

ClassRegistry<const ColParameterSetClass*>& CollectionClasses() {
    static ClassRegistry<const ColParameterSetClass*> registry;
    return registry;
}

unsigned char FoldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The order of set names: without regard to the case of ASCII letters.
bool NameLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return FoldCase(static_cast<unsigned char>(x)) < FoldCase(static_cast<unsigned char>(y));
    });
}

// Names never written to a store: the built-in and the document's set, and "Last Used", which
// would overwrite the key of that name.
bool IsUnstoredName(std::string_view name) {
    return SameText(name, kDefault) || SameText(name, kDocument) || SameText(name, kLastUsed);
}

}  // namespace

TColParameterSet::TColParameterSet(ConstructionKey) {}

TColParameterSet::~TColParameterSet() = default;

void TColParameterSet::AddDefaults() {
    AddDefaultParameterSets();
    QV_ASSERT(currentIndex_ >= 0, "Create: The Default Parameterset must be Added!!");
}

int TColParameterSet::IndexOf(std::string_view Name) const {
    const auto it = std::lower_bound(sets_.begin(), sets_.end(), Name,
                                     [](const auto& set, std::string_view name) { return NameLess(set->Name, name); });
    if (it == sets_.end() || !SameText((*it)->Name, Name)) return -1;
    return static_cast<int>(it - sets_.begin());
}

bool TColParameterSet::StoreParameterSet(std::unique_ptr<TParameterSet> Set, const TUserSettings& Settings) {
    QV_ASSERT(Set != nullptr, "StoreParameterSet: no parameter set");
    if (SameText(Set->Name, kLastUsed)) {
        ShowWarning(ResText(Res::LastUsedIsReserved));
        return false;
    }
    TakeCurrentUser(Settings);
    Set->ModificationEditor = currentUser_;
    Set->ModificationTime = GetClock().Now();
    AddParameterSet(std::move(Set));
    return true;
}

void TColParameterSet::AddParameterSet(std::unique_ptr<TParameterSet> Set) {
    QV_ASSERT(Set != nullptr, "AddParameterSet: no parameter set");
    std::erase_if(unreadLines_, [&](const auto& line) { return SameText(line.first, Set->Name); });
    std::erase_if(resetNames_, [&](const auto& name) { return SameText(name, Set->Name); });
    int index = IndexOf(Set->Name);
    if (index >= 0) {
        sets_[static_cast<std::size_t>(index)] = std::move(Set);
    } else {
        const auto it = std::lower_bound(sets_.begin(), sets_.end(), Set->Name,
                                         [](const auto& set, std::string_view name) { return NameLess(set->Name, name); });
        index = static_cast<int>(it - sets_.begin());
        sets_.insert(it, std::move(Set));
    }
    currentIndex_ = index;
}

const TParameterSet& TColParameterSet::CurrentSet() const {
    QV_ASSERT(currentIndex_ >= 0 && currentIndex_ < Count(), "TColParameterSet: no current parameter set");
    return *sets_[static_cast<std::size_t>(currentIndex_)];
}

std::unique_ptr<TParameterSet> TColParameterSet::CopyCurrentAs(const std::string& Name) const {
    return CurrentSet().CopyAs(Name);
}

std::string TColParameterSet::GetCurrentName() const { return CurrentSet().Name; }

std::string TColParameterSet::GetCurrentInfo() const { return CurrentSet().GetInfo(); }

TDynamicStringarray TColParameterSet::GetNames() const {
    TDynamicStringarray names;
    names.reserve(sets_.size());
    for (const auto& set : sets_) names.push_back(set->Name);
    return names;
}

bool TColParameterSet::IsUnreadSet(std::string_view Name) const {
    return std::any_of(unreadLines_.begin(), unreadLines_.end(),
                       [&](const auto& line) { return SameText(line.first, Name); }) ||
           std::any_of(resetNames_.begin(), resetNames_.end(), [&](const auto& name) { return SameText(name, Name); });
}

bool TColParameterSet::SelectParameterSet(const std::string& Name) {
    const int index = IndexOf(Name);
    if (index >= 0) {
        currentIndex_ = index;
        return true;
    }
    currentIndex_ = IndexOf(kDefault);
    return false;
}

bool TColParameterSet::DeleteParameterSet(const std::string& Name) {
    std::erase_if(unreadLines_, [&](const auto& line) { return SameText(line.first, Name); });
    std::erase_if(readLines_, [&](const ReadLine& line) { return SameText(line.Name, Name); });
    std::erase_if(resetNames_, [&](const auto& name) { return SameText(name, Name); });
    const int index = IndexOf(Name);
    // "Default" stays: every collection must keep a set to fall back on.
    if (index < 0 || SameText(Name, kDefault)) return false;
    const bool wasCurrent = index == currentIndex_;
    sets_.erase(sets_.begin() + index);
    if (wasCurrent) currentIndex_ = IndexOf(kDefault);
    else if (index < currentIndex_) --currentIndex_;
    return true;
}

void TColParameterSet::DeleteAllButDefault() {
    std::erase_if(sets_, [](const auto& set) { return !SameText(set->Name, kDefault); });
    unreadLines_.clear();
    resetNames_.clear();
    readLines_.clear();
    currentIndex_ = 0;
}

// --- Storage -------------------------------------------------------------------------------------

std::pair<std::string, std::string> TColParameterSet::SplitLine(const std::string& Line) {
    const std::size_t equals = Line.find('=');
    if (equals == std::string::npos) return {Line, std::string()};
    return {Line.substr(0, equals), Line.substr(equals + 1)};
}

void TColParameterSet::AddGuardedFromString(const std::string& Line, const SetReader& Read, const std::string& Kind) {
    // Not a structured binding: the lambda below captures the name, which clang allows only
    // from version 16 for a binding.
    std::pair<std::string, std::string> split = SplitLine(Line);
    std::string& name = split.first;
    std::string& values = split.second;
    std::unique_ptr<TParameterSet> set;
    try {
        set = Read(name, values);
    } catch (const std::exception& e) {
        // A value out of range names the set and the field itself; another error gets the set's name.
        const bool outOfRange = dynamic_cast<const StoredValueOutOfRange*>(&e) != nullptr;
        const std::string error =
            outOfRange ? std::string(e.what()) : ResText(Res::PsdParameterSet) + " \"" + name + "\": " + e.what();
        if (!Kind.empty()) {
            // The guarded kinds: the set is reset to the default, as their load error says; its
            // line goes with the next save.
            ShowError(LoadErrorText(Kind) + (outOfRange ? " " + error : std::string()));
            if (IndexOf(name) < 0) {
                std::erase_if(unreadLines_, [&](const auto& line) { return SameText(line.first, name); });
                resetNames_.push_back(std::move(name));
            }
            return;
        }
        // A conversion error ends without a full stop ("'x' is not a valid integer value").
        const bool closed = !error.empty() && (error.back() == '.' || error.back() == '!' || error.back() == '?');
        ShowError(error + (closed ? " " : ". ") + ResText(Res::StoredSetKeptUnused));
        // A set of that name already held wins; otherwise the stored text waits unread.
        if (IndexOf(name) < 0) {
            std::erase_if(unreadLines_, [&](const auto& line) { return SameText(line.first, name); });
            unreadLines_.emplace_back(std::move(name), std::move(values));
        }
        return;
    }
    // What was read, to write the line back as it was stored while the set stays as read.
    std::erase_if(readLines_, [&](const ReadLine& line) { return SameText(line.Name, name); });
    readLines_.push_back(ReadLine{name, values, set->ModificationTime, set->ModificationEditor,
                                  FieldsAfterTimeAndEditor(set->GetParameterValues())});
    AddParameterSet(std::move(set));
}

void TColParameterSet::LoadFromFile(const std::string& IniFileName) { LoadFrom(OpenSettingsFile(IniFileName, true)); }

void TColParameterSet::LoadFrom(const SettingsStore& Store) {
    const std::string section = ClassName();
    if (Store.SectionExists(section)) {
        // The store looks keys up without regard to case, so "Last Used" is recognised the same way.
        for (const auto& [key, value] : Store.ReadSectionValues(section))
            if (!SameText(key, kLastUsed)) AddParameterSetFromString(key + "=" + value);
        LastUsed = Store.ReadString(section, kLastUsed, kDefault);
        if (IndexOf(LastUsed) < 0) LastUsed = std::string(kDefault);
    }
    SelectParameterSet(LastUsed);
}

void TColParameterSet::TakeCurrentUser(const TUserSettings& Settings) { currentUser_ = GetCurrentUserName(Settings); }

// A set is written with its editor, or with the current user's name when it has none (the
// second field, left empty by the set's own text).
std::string TColParameterSet::WrittenValues(const TParameterSet& Set, bool AsRead) const {
    std::string values = Set.GetParameterValues();
    // A set still as it was read keeps the line it was read from; one without a time or an
    // editor gets them written in (the writing rules of every set).
    if (AsRead && Set.ModificationTime != 0 && !Set.ModificationEditor.empty())
        for (const ReadLine& line : readLines_)
            if (SameText(line.Name, Set.Name) && line.Time == Set.ModificationTime &&
                line.Editor == Set.ModificationEditor && line.Fields == FieldsAfterTimeAndEditor(values))
                return line.Stored;
    if (Set.ModificationEditor.empty()) {
        const std::size_t firstEnd = values.find(';');
        if (firstEnd != std::string::npos)
            values.insert(firstEnd + 1, currentUser_.empty() ? GetWindowsUserName() : currentUser_);
    }
    return values;
}

void TColParameterSet::WriteSection(SettingsStore& Store, bool AsRead) const {
    const std::string section = ClassName();
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& set : sets_)
        if (!IsUnstoredName(set->Name)) lines.emplace_back(set->Name, WrittenValues(*set, AsRead));
    for (const auto& line : unreadLines_)
        if (!IsUnstoredName(line.first)) lines.push_back(line);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return NameLess(a.first, b.first); });
    Store.WriteString(section, kLastUsed, LastUsed);
    for (const auto& [name, values] : lines) Store.WriteString(section, name, values);
}

void TColParameterSet::CopySection(const SettingsStore& From, SettingsStore& To, const std::string& Section) {
    To.EraseSection(Section);
    for (const auto& [key, value] : From.ReadSectionValues(Section)) To.WriteString(Section, key, value);
}

void TColParameterSet::SaveTo(SettingsStore& Store) const {
    // Written to a scratch store first, so that a set the store cannot hold leaves the section
    // as it was.
    SettingsStore scratch;
    WriteSection(scratch);
    CopySection(scratch, Store, ClassName());
}

bool TColParameterSet::StoredAsIs(const SettingsStore& Store) const {
    SettingsStore scratch;
    WriteSection(scratch);
    const std::string section = ClassName();
    // The sets' lines in any order; "Last Used" as a load takes it: a name of no set (empty, or
    // no such line, or no section at all) selects "Default".
    const auto lines = [](const SettingsStore& From, const std::string& Section) {
        auto values = From.ReadSectionValues(Section);
        std::erase_if(values, [](const auto& line) { return SameText(line.first, kLastUsed); });
        std::sort(values.begin(), values.end());
        return values;
    };
    const auto lastUsedAsLoaded = [this](const std::string& Name) {
        return IndexOf(Name) < 0 ? std::string(kDefault) : Name;
    };
    return lines(scratch, section) == lines(Store, section) &&
           lastUsedAsLoaded(LastUsed) == lastUsedAsLoaded(Store.ReadString(section, kLastUsed, kDefault));
}

void TColParameterSet::Save(SettingsStore& Store) {
    if (StoredAsIs(Store)) return;
    SaveTo(Store);
    SaveSettingsStore(Store);
}

void TColParameterSet::SaveToFile(const std::string& IniFileName) {
    SettingsStore file = OpenSettingsFile(IniFileName, false);
    SaveTo(file);
    file.Save();
}

// --- The registry of collection classes ------------------------------------------------------------

void TColParameterSet::RegisterCollectionClass(std::string_view Key, const ColParameterSetClass& Class) {
    CollectionClasses().Register(Key, &Class);
}

const ColParameterSetClass* TColParameterSet::FindCollectionClass(std::string_view Key) {
    return CollectionClasses().Find(Key);
}

const ColParameterSetClass* TColParameterSet::GetCollectionClass(int Index) { return CollectionClasses().Get(Index); }

int TColParameterSet::CollectionClassCount() { return CollectionClasses().Count(); }

void TColParameterSet::ConnectSubClassesToActions(std::span<const ActionDescriptor> ActionList) {
    for (const ActionDescriptor& action : ActionList) {
        const bool bound = CollectionClasses().Bind(action.ColPSName, action.Name);
        QV_ASSERT(bound || !UsageNeedsCollection(action.ColPSUsage),
                  "ConnectSubClassesToActions: " + action.Name + " has no parameter set collection connected!");
    }
}

void TColParameterSet::ClearCollectionClasses() { CollectionClasses().Clear(); }

void TColParameterSet::ImportAllFromIniFile(const std::string& FileName, SettingsStore& Store,
                                            const TUserSettings& Settings) {
    const SettingsStore file = OpenSettingsFile(FileName, true);
    // Every kind is replaced by what the file holds: a kind the file has no section of keeps
    // only its built-in sets and an empty "Last Used", as on a workstation that never stored one.
    std::vector<std::unique_ptr<TColParameterSet>> kinds;
    for (int i = 0; i < CollectionClassCount(); ++i) kinds.push_back(GetCollectionClass(i)->Create(file, Settings));
    SettingsStore scratch;
    for (const auto& kind : kinds) kind->WriteSection(scratch, false);
    for (const auto& kind : kinds) CopySection(scratch, Store, kind->ClassName());
    SaveSettingsStore(Store);
}

void TColParameterSet::ExportAllToIniFile(const std::string& FileName, const SettingsStore& Store,
                                          const TUserSettings& Settings) {
    SettingsStore file = OpenSettingsFile(FileName, false);
    std::vector<std::unique_ptr<TColParameterSet>> kinds;
    for (int i = 0; i < CollectionClassCount(); ++i) kinds.push_back(GetCollectionClass(i)->Create(Store, Settings));
    SettingsStore scratch;
    for (const auto& kind : kinds) kind->WriteSection(scratch, false);
    for (const auto& kind : kinds) CopySection(scratch, file, kind->ClassName());
    file.Save();
}

}  // namespace qv
