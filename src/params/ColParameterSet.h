#pragma once
// TColParameterSet: all parameter sets of one kind, the built-in "Default" set plus every set the
// user stored, one of them current; and the registry of collection classes.
//
// Storage (the user settings store and exported settings files alike): one section per kind,
// named after the collection's class ("TColPSUserBatch"); the key "Last Used" names the set last
// used, every other key is a set name whose value is the set's value text. "Default" and
// "Document" are never written.
//
// A collection is created through its class (TColPSUserBatch::Create(Store) and the like, or the
// class reference of the registry) from the store whoever makes it holds: the built-in sets first,
// then the stored ones, then the set named by "Last Used" becomes current. Set names compare
// without regard to case throughout.
//
// A stored set that cannot be read is reported once while the collection loads and left out: the
// collection keeps its real "Default" and its other sets, and "Last Used" naming the set selects
// "Default". What becomes of the stored line is what the message says:
// - a kind with a kind text (the guarded kinds: user batches, list layouts, search-match, label
//   peaks, report, print and save settings) shows its load error, "Error during load of <kind>.
//   <kind> reset to default.": the set is reset to the default, and the next Save drops its line;
// - any other kind (the treatments) shows the error itself, prefixed with the set's name, and
//   "The set is not used and stays stored as it is.": the line is written back by Save as it is,
//   until a set of that name is stored or deleted.
// A value outside the range its dialog allows is named with its set and field either way.
//
// A set read from a stored line and still holding what was read (its stamp and every field) is
// saved with that line as it was stored, so that a line written by hand (fields missing
// at its end, numbers with other decimals) stays byte for byte until the set really changes. A
// line without a modification time or editor is written with them filled in.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/SettingsStore.h"
#include "core/StringUtil.h"
#include "params/ActionDescriptor.h"
#include "params/ParameterSet.h"

namespace qv {

class TColParameterSet;
class TUserSettings;

// The class reference of a collection kind: what the registry hands out.
class ColParameterSetClass {
public:
    virtual ~ColParameterSetClass() = default;
    // The collection's class name, which is also its section.
    virtual std::string ClassName() const = 0;
    // Built from Store (the user's settings store or an open settings file); a kind whose sets
    // follow the user's settings (the report definitions) takes them from Settings.
    virtual std::unique_ptr<TColParameterSet> Create(const SettingsStore& Store, const TUserSettings& Settings) const = 0;
    // Built from the settings file IniFileName, which must exist and be in ini form.
    virtual std::unique_ptr<TColParameterSet> CreateFromFile(const std::string& IniFileName,
                                                             const TUserSettings& Settings) const = 0;
};

class TColParameterSet {
protected:
    // Only the collection classes' own factories construct collections.
    class ConstructionKey {
        ConstructionKey() = default;
        friend class TColParameterSet;
    };

public:
    explicit TColParameterSet(ConstructionKey);
    virtual ~TColParameterSet();
    TColParameterSet(const TColParameterSet&) = delete;
    TColParameterSet& operator=(const TColParameterSet&) = delete;

    // The collection's class name: the section of its kind.
    virtual std::string ClassName() const = 0;

    // Stamps Set (editor = GetCurrentUserName(Settings), time = now), then as AddParameterSet,
    // and returns true. Settings are those of whoever stores the set. A set named "Last Used" (in
    // any case), which the store could never hold beside the entry of that name, is refused with
    // a message: false, the collection unchanged.
    bool StoreParameterSet(std::unique_ptr<TParameterSet> Set, const TUserSettings& Settings);
    // The current user name (GetCurrentUserName(Settings)) that the sets without an editor are
    // written with; until a maker or StoreParameterSet hands settings, the log-on name.
    void TakeCurrentUser(const TUserSettings& Settings);
    // Adds Set, or replaces the set of the same name (which is freed), and makes it current. The
    // entry takes the exact letters of Set's name.
    void AddParameterSet(std::unique_ptr<TParameterSet> Set);
    // A copy of the current set named Name; it belongs to the caller.
    std::unique_ptr<TParameterSet> CopyCurrentAs(const std::string& Name) const;
    std::string GetCurrentName() const;
    // The description of the current set (its GetInfo).
    virtual std::string GetCurrentInfo() const;
    // The set names in the collection's order (sorted without regard to case).
    TDynamicStringarray GetNames() const;
    int Count() const { return static_cast<int>(sets_.size()); }
    int CurrentIndex() const { return currentIndex_; }
    // True when the stored set named Name (without regard to case) could not be read (whether its
    // line is kept or dropped at the next save); such a name is not among GetNames and cannot be
    // selected.
    bool IsUnreadSet(std::string_view Name) const;
    // Makes the named set current and returns true; an unknown name makes "Default" current and
    // returns false. LastUsed is not changed.
    virtual bool SelectParameterSet(const std::string& Name);
    // Removes and frees the named set; false when there is none. When it was current, "Default"
    // becomes current. "Default" itself is never removed (false).
    bool DeleteParameterSet(const std::string& Name);
    // Removes every set but "Default", which becomes current, and forgets the stored lines kept.
    void DeleteAllButDefault();

    // Reads from the settings file IniFileName, which must exist and be in ini form (see LoadFrom).
    void LoadFromFile(const std::string& IniFileName);
    // Reads the kind's section of Store: every stored set is added, LastUsed becomes the value of
    // "Last Used" ("Default" when missing or naming no set) and that set is selected. Without a
    // section the sets stay and LastUsed keeps its value.
    void LoadFrom(const SettingsStore& Store);
    // Rewrites the kind's section in Store and writes Store to its file at once
    // (SaveSettingsStore). Store is left untouched when it already holds what would be written
    // (StoredAsIs): a settings file that could not be read at start stays as it is until the user
    // really changes something.
    void Save(SettingsStore& Store);
    // Rewrites the kind's section in the settings file IniFileName (created when missing).
    void SaveToFile(const std::string& IniFileName);
    // True when saving into Store would change nothing a later load sees: the kind's section holds
    // the sets' lines that would be written (in any order, none without a section), and its
    // "Last Used" selects the set LastUsed selects (a name of no set, empty or missing, selects
    // "Default").
    bool StoredAsIs(const SettingsStore& Store) const;
    // Replaces the kind's section of Store by "Last Used" = LastUsed and the sets in name order.
    // A set that the store cannot hold raises before the section is touched.
    void SaveTo(SettingsStore& Store) const;

    // The name written as "Last Used"; the callers set it before they save.
    std::string LastUsed;

    // --- The registry of collection classes -----------------------------------------------------
    // Registers Class under Key (normally its class name); an existing key (compared without
    // regard to case) changes nothing.
    static void RegisterCollectionClass(std::string_view Key, const ColParameterSetClass& Class);
    // The class registered under Key (without regard to case); nullptr when none.
    static const ColParameterSetClass* FindCollectionClass(std::string_view Key);
    // The class of entry Index in registration order; nullptr outside 0 .. count - 1.
    static const ColParameterSetClass* GetCollectionClass(int Index);
    static int CollectionClassCount();
    // Start-up binding: for each action in order, the first entry whose key equals its ColPSName
    // exactly is re-keyed to the action's Name (each entry once). An action that finds none while
    // its usage needs a collection fails the assertion
    // "ConnectSubClassesToActions: <Name> has no parameter set collection connected!".
    static void ConnectSubClassesToActions(std::span<const ActionDescriptor> ActionList);
    // Forgets every registered class (end of the program; tests).
    static void ClearCollectionClasses();

    // Replaces, for every registered kind, the kind's sets stored in Store by those of the
    // settings file, and writes Store (SaveSettingsStore). A kind without a section in the file
    // is left with no stored sets and an empty "Last Used". The whole file is read first; a file
    // that cannot be read or a kind that raises while it is read leaves Store as it was.
    // Settings are the user's (the report definitions' template folder).
    static void ImportAllFromIniFile(const std::string& FileName, SettingsStore& Store, const TUserSettings& Settings);
    // Writes the sets stored in Store of every registered kind into the settings file, each kind's
    // section erased and rewritten. All kinds are read first; one that raises leaves the file
    // unchanged.
    static void ExportAllToIniFile(const std::string& FileName, const SettingsStore& Store, const TUserSettings& Settings);

protected:
    // Adds the kind's built-in sets with AddParameterSet, at least the set named "Default".
    virtual void AddDefaultParameterSets() = 0;
    // Parses one stored line "<name>=<value text>" and adds the set.
    virtual void AddParameterSetFromString(const std::string& Line) = 0;

    // The name before the first "=" and the value text after it.
    static std::pair<std::string, std::string> SplitLine(const std::string& Line);
    // The guarded form of AddParameterSetFromString: the set that Read makes of the line is
    // added; when Read raises, the set is left out with the message of the top of this file:
    // Kind's load error and the line dropped at the next save, or (Kind empty) the error's own
    // message and the line kept as it is.
    using SetReader = std::function<std::unique_ptr<TParameterSet>(const std::string& Name, const std::string& ValueText)>;
    void AddGuardedFromString(const std::string& Line, const SetReader& Read, const std::string& Kind);

    const TParameterSet& CurrentSet() const;
    const TParameterSet& SetAt(int Index) const { return *sets_[static_cast<std::size_t>(Index)]; }

    // Creates a collection of class C (constructed with Args after the key): the built-in sets,
    // then the sets stored in Store.
    template <class C, class... Args>
    static std::unique_ptr<C> Construct(const SettingsStore& Store, Args&&... args) {
        auto collection = std::make_unique<C>(ConstructionKey{}, std::forward<Args>(args)...);
        collection->AddDefaults();
        collection->LoadFrom(Store);
        return collection;
    }

private:
    void AddDefaults();
    int IndexOf(std::string_view Name) const;
    // The sets (and the lines kept unread) as they are written, into Store's section; AsRead:
    // a set still as it was read with the line it was read from (the import and the export
    // write every set as it writes itself).
    void WriteSection(SettingsStore& Store, bool AsRead = true) const;
    std::string WrittenValues(const TParameterSet& Set, bool AsRead) const;
    static void CopySection(const SettingsStore& From, SettingsStore& To, const std::string& Section);

    std::string currentUser_;  // see TakeCurrentUser; empty: the log-on name
    std::vector<std::unique_ptr<TParameterSet>> sets_;  // sorted by name without regard to case
    int currentIndex_ = -1;
    std::vector<std::pair<std::string, std::string>> unreadLines_;  // name, value text as stored
    std::vector<std::string> resetNames_;  // sets of a guarded kind that were reset to default
    // The sets read from stored lines: the value text as stored and the set's values as read.
    struct ReadLine {
        std::string Name;
        std::string Stored;
        double Time = 0;
        std::string Editor;
        std::string Fields;  // the own fields as the set writes them
    };
    std::vector<ReadLine> readLines_;
};

// The base of the collection classes of one set class SetT (Derived is the collection class
// itself). Derived declares `static constexpr const char* kClassName` and, when it adds no state,
// inherits the constructor (using ParameterSetCollection::ParameterSetCollection).
template <class Derived, class SetT>
class ParameterSetCollection : public TColParameterSet {
public:
    using TColParameterSet::TColParameterSet;

    // Built from Store (the user's settings store or an open settings file).
    static std::unique_ptr<Derived> Create(const SettingsStore& Store) { return Construct<Derived>(Store); }
    // Built from the settings file IniFileName, which must exist and be in ini form.
    static std::unique_ptr<Derived> CreateFromFile(const std::string& IniFileName) {
        return Derived::Create(OpenSettingsFile(IniFileName, true));
    }
    // The built-in sets only, "Default" selected: what a worker starts with before its runner
    // loads the stored sets into it (TColParameterSet::LoadFrom).
    static std::unique_ptr<Derived> CreateBuiltIn() { return Derived::Create(SettingsStore{}); }

    std::string ClassName() const override { return Derived::kClassName; }

    // A copy of the current set named Name; it belongs to the caller.
    std::unique_ptr<SetT> CopyCurrentAs(const std::string& Name) const {
        std::unique_ptr<TParameterSet> copy = CurrentSet().CopyAs(Name);
        SetT& typed = dynamic_cast<SetT&>(*copy);
        copy.release();
        return std::unique_ptr<SetT>(&typed);
    }

protected:
    const SetT& Current() const { return dynamic_cast<const SetT&>(CurrentSet()); }
    const SetT& At(int Index) const { return dynamic_cast<const SetT&>(SetAt(Index)); }

    // A kind whose sets are made from its maker's settings (no default constructor, a reader
    // with more arguments) overrides both of these.
    void AddDefaultParameterSets() override {
        if constexpr (std::is_default_constructible_v<SetT>) AddParameterSet(std::make_unique<SetT>());
    }
    // Every kind reads guarded; a kind whose sets name a KindText() reports with that text.
    void AddParameterSetFromString(const std::string& Line) override {
        if constexpr (requires(const std::string& n) {
                          SetT::KindText();
                          SetT::ReadFromString(n, n);
                      }) {
            AddGuardedFromString(
                Line, [](const std::string& Name, const std::string& Values) { return SetT::ReadFromString(Name, Values); },
                SetT::KindText());
        } else if constexpr (requires(const std::string& n) { SetT::CreateFromString(n, n); }) {
            AddGuardedFromString(
                Line, [](const std::string& Name, const std::string& Values) { return SetT::CreateFromString(Name, Values); },
                std::string());
        } else if constexpr (requires(const std::string& n) { SetT::ReadFromString(n, n); }) {
            AddGuardedFromString(
                Line, [](const std::string& Name, const std::string& Values) { return SetT::ReadFromString(Name, Values); },
                std::string());
        } else {
            (void)Line;
        }
    }
};

// The registry's class reference of collection class C.
template <class C>
const ColParameterSetClass& CollectionClassOf() {
    class Class final : public ColParameterSetClass {
    public:
        std::string ClassName() const override { return C::kClassName; }
        std::unique_ptr<TColParameterSet> Create(const SettingsStore& Store, const TUserSettings& Settings) const override {
            std::unique_ptr<TColParameterSet> made;
            if constexpr (requires { C::Create(Store, Settings); }) made = C::Create(Store, Settings);
            else made = C::Create(Store);
            made->TakeCurrentUser(Settings);
            return made;
        }
        std::unique_ptr<TColParameterSet> CreateFromFile(const std::string& IniFileName,
                                                         const TUserSettings& Settings) const override {
            std::unique_ptr<TColParameterSet> made;
            if constexpr (requires { C::CreateFromFile(IniFileName, Settings); }) made = C::CreateFromFile(IniFileName, Settings);
            else made = C::CreateFromFile(IniFileName);
            made->TakeCurrentUser(Settings);
            return made;
        }
    };
    static const Class instance;
    return instance;
}

}  // namespace qv
