/*
 * Turns a bar manager's layout into named sections of values and back, in a registry form and an
 * ini form that share the same writers and readers, told apart by a flag. Saving walks the
 * options, the bars with their links, then the named sub-menu items. Loading applies the options,
 * lists the section names once, and lets BarReader restore bars before sub-menu items under one
 * update lock; the dock sites are laid out after that lock is released. Errors in a single link or
 * bar are caught close to where they arise, so the rest of the layout still loads. User glyphs
 * pass through the BMP routines at the end, in the registry form only.
 */
#include "bars/BarLayoutStore.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/DockSites.h"
#include "core/Errors.h"
#include "core/SettingsStore.h"

namespace qv {

namespace {

// Begins with a backslash and ends without one, the shape NormalizeBarRegistryPath gives a path,
// so BarRegistrySection can compare the two directly.
constexpr std::string_view kProductKey = "\\Software\\Kelvorn\\Quorvanta";

// Folds A to Z and leaves other bytes alone, so the result does not depend on the locale.
// ItemIndex and ChildIndex fold both the stored key and the searched name with it; changing one
// side alone would make look-ups miss.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithIgnoringCase(std::string_view Text, std::string_view Prefix) {
    if (Text.size() < Prefix.size()) return false;
    for (std::size_t i = 0; i < Prefix.size(); ++i)
        if (Lower(Text[i]) != Lower(Prefix[i])) return false;
    return true;
}

// The index of a name "<Prefix><decimal>" (no sign, no leading zeros, within int); -1 otherwise.
int IndexedName(std::string_view Name, std::string_view Prefix) {
    if (!StartsWithIgnoringCase(Name, Prefix)) return -1;
    const std::string_view digits = Name.substr(Prefix.size());
    // A lone zero is an index, a padded number is not: "Bar0" gives 0 and "Bar10" gives 10, while
    // "Bar01" and a bare "Bar" give -1. Otherwise "Bar1" and "Bar01" would claim the same bar.
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return -1;
    int value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end is checked as well
    // as the error code: "Bar3x" fails on the end, "Bar99999999999" on the range of int.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0) return -1;
    return value;
}

// The indexes below Count of the names "<Prefix><i>" among Names, ascending and unique.
std::vector<int> StoredIndexes(const std::vector<std::string>& Names, std::string_view Prefix, long long Count) {
    std::vector<int> out;
    // The loop runs over names that exist and uses Count just as an upper bound, so a huge stored
    // count costs nothing. The names Bar3, Bar0, Bar3 and Bar7 with a count of 5 give 0, 3.
    for (const std::string& n : Names)
        if (const int i = IndexedName(n, Prefix); i >= 0 && i < Count) out.push_back(i);
    std::sort(out.begin(), out.end());
    // unique drops neighbouring repeats, hence the sort before it. Repeats are normal: ChildIndex
    // lists a child again for each section nested below it.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::string Sub(std::string_view Section, std::string_view Name) {
    std::string s(Section);
    s += '\\';
    s += Name;
    return s;
}

// WriteLink and ReadLink share this test, so usage values are looked for under the same condition
// that stores them.
bool WritesUsage(const TuxBarItemLinks& Links) {
    return Links.Manager().Style() != bmsStandard && Links.UseRecentItems;
}

TuxBarDockingStyle StyleOf(int Value, TuxBarDockingStyle Default) {
    // The range is tested before the cast because the number comes from stored text and need not
    // be a docking style.
    return Value >= dsNone && Value <= dsBottom ? static_cast<TuxBarDockingStyle>(Value) : Default;
}

// ---- Reading values: the registry form raises on a missing or malformed number (the bar is
// then shown with the values read so far); the ini form takes the default.
class ValueSource {
public:
    ValueSource(const SettingsStore& Store, std::string Section, bool Strict)
        : store_(Store), section_(std::move(Section)), strict_(Strict) {}
    // Lets a caller treat a value as optional in the strict form, where Int raises on a missing
    // one.
    bool Has(std::string_view Key) const { return store_.KeyExists(section_, Key); }
    // In the strict form Default is ignored and an empty string is the fallback, without an error.
    // A bar with no stored caption therefore passes on an empty one there, not its current one.
    std::string Str(std::string_view Key, std::string_view Default) const {
        return store_.ReadString(section_, Key, strict_ ? std::string_view{} : Default);
    }
    int Int(std::string_view Key, int Default) const {
        if (!strict_) return store_.ReadInteger(section_, Key, Default);
        // Reading the text first tells a missing or malformed number from a real 0, which a read
        // with a default could not do. An empty text, "12x" and a number beyond int all raise.
        const std::string text = store_.ReadString(section_, Key, "");
        int value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size())
            throw ParseError("missing value");
        return value;
    }
    bool Bool(std::string_view Key, bool Default) const { return Int(Key, Default ? 1 : 0) != 0; }
    std::optional<std::vector<std::uint8_t>> Binary(std::string_view Key) const { return store_.ReadBinary(section_, Key); }
    const std::string& Section() const { return section_; }

private:
    // Held by reference: the store has to outlive this object.
    const SettingsStore& store_;
    std::string section_;
    bool strict_;
};

// ---- Writing

void WriteOptions(TuxBarManager& M, SettingsStore& S, std::string_view Section) {
    // ReadOptions makes the same style test. Under the standard style these two are not written,
    // and SaveToRegistry does not erase the options section, so values stored earlier under
    // another style stay there.
    if (M.Style() != bmsStandard) {
        S.WriteBool(Section, "MenusShowRecentItemsFirst", M.MenusShowRecentItemsFirst);
        S.WriteBool(Section, "ShowFullMenusAfterDelay", M.ShowFullMenusAfterDelay);
    }
    S.WriteBool(Section, "LargeIcons", M.LargeIcons());
    S.WriteInteger(Section, "MenuAnimations", M.MenuAnimations);
    S.WriteBool(Section, "ShowHint", M.ShowHint);
    S.WriteBool(Section, "ShowShortCutInHint", M.ShowShortCutInHint);
    // The loaders use this as the exclusive upper bound of the bar indexes, and its presence as
    // the sign that bars were stored at all; without it they do not restore bars.
    S.WriteInteger(Section, "BarCount", M.BarCount());
}

void WriteBar(const TuxBar& B, SettingsStore& S, std::string_view Section) {
    const TuxBars& bars = B.Bars();
    S.WriteString(Section, "Caption", B.Caption());
    // A bar without a dock control stores no path. On reading, the missing value becomes an empty
    // string, which goes to FindDockControl like a stored path.
    if (B.DockedDockControl() != nullptr)
        S.WriteString(Section, "DockedDockControl", bars.DockControlPath(B.DockedDockControl()));
    S.WriteInteger(Section, "DockedDockingStyle", B.DockedDockingStyle());
    S.WriteInteger(Section, "DockedLeft", B.DockedLeft());
    S.WriteInteger(Section, "DockedTop", B.DockedTop());
    S.WriteBool(Section, "OneOnRow", B.OneOnRow);
    // LoadFromIni takes a stored Row as the proof that a bar section is complete enough to
    // restore, so this value has to be written for each bar, whatever its docking state.
    S.WriteInteger(Section, "Row", B.Row());
    S.WriteInteger(Section, "FloatLeft", B.FloatLeft());
    S.WriteInteger(Section, "FloatTop", B.FloatTop());
    S.WriteInteger(Section, "FloatClientWidth", B.FloatClientWidth());
    S.WriteInteger(Section, "FloatClientHeight", B.FloatClientHeight());
    if (B.DockControl() != nullptr) S.WriteString(Section, "DockControl", bars.DockControlPath(B.DockControl()));
    S.WriteInteger(Section, "DockingStyle", B.DockingStyle());
    S.WriteBool(Section, "Visible", B.Visible());
}

// One link's values; the registry form writes the glyph and the define byte as binary.
void WriteLink(const TuxBarItemLink& L, SettingsStore& S, std::string_view Section, bool Registry) {
    const TuxBarItemLinks& links = L.Collection();
    S.WriteString(Section, "ItemName", L.Item()->Name);
    S.WriteBool(Section, "BeginGroup", L.BeginGroup());
    const std::uint8_t define = L.UserDefine();
    if (Registry)
        S.WriteBinary(Section, "UserDefine", std::span<const std::uint8_t>(&define, 1));
    else
        S.WriteInteger(Section, "UserDefine", define);
    // The bits of the define byte decide which user values are stored, and ReadLink looks for a
    // value only when its bit is set. A new user value needs its bit handled in both places.
    if ((define & udCaption) != 0) S.WriteString(Section, "UserCaption", L.UserCaption());
    // The define byte above may carry the glyph bit although no picture follows, as in the ini
    // form or with an empty glyph. ReadLink clears the bit in that case.
    if (Registry && (define & udGlyph) != 0 && !L.UserGlyph().Empty())
        S.WriteBinary(Section, "UserGlyph", GlyphToBmp(L.UserGlyph()));
    if ((define & udPaintStyle) != 0) S.WriteInteger(Section, "UserPaintStyle", L.UserPaintStyle());
    if ((define & udWidth) != 0) S.WriteInteger(Section, "UserWidth", L.UserWidth());
    if (links.OwnerKind() == TuxBarLinksOwner::Bar) S.WriteBool(Section, "Visible", L.Visible());
    if (WritesUsage(links)) {
        S.WriteInteger(Section, "UseCount", L.UseCount);
        S.WriteInteger(Section, "RecentIndex", L.GetRecentIndex());
    }
}

void SaveLinks(SettingsStore& S, std::string_view Section, const TuxBarItemLinks& Links, bool Registry) {
    // This counts all links, including those skipped below, because the reader uses it as a bound
    // on the index and not as a number of sections. With three links whose middle item has no
    // name, it stores 3 with ItemLink0 and ItemLink2, and reading yields two links in that order.
    S.WriteInteger(Section, "ItemLinkCount", Links.Count());
    for (int j = 0; j < Links.Count(); ++j) {
        const TuxBarItemLink* l = Links[j];
        // A link is found again through its item's name, so one without an item or a name could
        // not be restored.
        if (l->Item() == nullptr || l->Item()->Name.empty()) continue;
        const std::string name = "ItemLink" + std::to_string(j);
        WriteLink(*l, S, Registry ? Sub(Section, name) : std::string(Section) + "." + name, Registry);
    }
}

// The name becomes part of the section name "SubItem_<Name>", so unnamed sub-menu items are left
// out. Saving and loading both take their list from here and so agree on which items take part.
std::vector<TCustomuxBarSubItem*> NamedSubItems(const TuxBarManager& M) {
    std::vector<TCustomuxBarSubItem*> out;
    for (int i = 0; i < M.ItemCount(); ++i)
        if (auto* s = dynamic_cast<TCustomuxBarSubItem*>(&M.Item(i)); s != nullptr && !s->Name.empty())
            out.push_back(s);
    return out;
}

// ---- Look-ups made once per read

// The manager's items by name, ignoring case (the first of a name in item order).
class ItemIndex {
public:
    // The pointers are borrowed from the manager and the index is a snapshot: items added, renamed
    // or destroyed later are not reflected. try_emplace keeps the entry already there, so the
    // first item of a name wins.
    explicit ItemIndex(const TuxBarManager& M) {
        for (int i = 0; i < M.ItemCount(); ++i) byName_.try_emplace(Folded(M.Item(i).Name), &M.Item(i));
    }
    TuxBarItem* Find(std::string_view Name) const {
        const auto it = byName_.find(Folded(Name));
        return it == byName_.end() ? nullptr : it->second;
    }

private:
    static std::string Folded(std::string_view Name) {
        std::string f(Name);
        for (char& c : f) c = Lower(c);
        return f;
    }
    std::unordered_map<std::string, TuxBarItem*> byName_;
};

// The direct children of every section, from one pass over the section names: registry names
// nest with "\" (a section exists through its children too), ini names with ".".
class ChildIndex {
public:
    // Each separator in a name yields one parent and child pair. "Toolbars\Bar0\ItemLink2" adds
    // Bar0 under "toolbars" and ItemLink2 under "toolbars\bar0", so a bar is found even when just
    // its link section exists. One pass replaces a scan of all section names per bar.
    ChildIndex(const SettingsStore& S, char Separator) {
        for (const std::string& name : S.ReadSections())
            for (std::size_t at = name.find(Separator); at != std::string::npos; at = name.find(Separator, at + 1)) {
                const std::size_t next = name.find(Separator, at + 1);
                std::string parent = name.substr(0, at);
                for (char& c : parent) c = Lower(c);
                // For the last part next is npos, which makes substr take the rest of the name.
                children_[parent].push_back(name.substr(at + 1, next == std::string::npos ? next : next - at - 1));
            }
    }
    // The result refers into this index and is valid as long as the index lives. A section without
    // children gives the shared empty list.
    const std::vector<std::string>& Of(std::string_view Section) const {
        std::string key(Section);
        for (char& c : key) c = Lower(c);
        const auto it = children_.find(key);
        return it == children_.end() ? none_ : it->second;
    }

private:
    std::unordered_map<std::string, std::vector<std::string>> children_;
    std::vector<std::string> none_;
};

// ---- Reading links

// One link from its section; Registry: the define byte and the glyph are binary values.
void ReadLink(const ValueSource& V, TuxBarItemLinks& Links, bool Registry, const ItemIndex& Items) {
    TuxBarItem* item = Items.Find(V.Str("ItemName", ""));
    // Tested before Add, so a layout that names an item the manager does not have leaves no empty
    // link behind.
    if (item == nullptr) return;
    TuxBarItemLink& link = Links.Add();
    link.SetItem(item);
    if (link.Item() == nullptr) {
        // A placement the collection refuses (a sub-menu inside itself) leaves no link.
        Links.Delete(link.Index());
        return;
    }
    link.SetBeginGroup(V.Bool("BeginGroup", false));
    std::uint8_t define = 0;
    if (Registry) {
        const auto bytes = V.Binary("UserDefine");
        // Raising here keeps the link, which already has its item and group flag; LoadLinks
        // catches the error and goes on with the next one.
        if (!bytes || bytes->empty()) throw ParseError("missing value");
        define = (*bytes)[0];
    } else {
        define = static_cast<std::uint8_t>(V.Int("UserDefine", 0));
    }
    // A stored byte may have other bits set; only the four handled below reach the link.
    define &= udCaption | udGlyph | udPaintStyle | udWidth;
    // The flag without a glyph would stand for an empty picture: a layout that stores no glyph
    // (the ini form never does) leaves the item's own.
    std::optional<BarGlyph> glyph;
    if (Registry && (define & udGlyph) != 0)
        if (const auto bytes = V.Binary("UserGlyph")) glyph = GlyphFromBmp(*bytes);
    if (!glyph || glyph->Empty()) define &= static_cast<std::uint8_t>(~udGlyph);
    // Set after the glyph bit is settled, so the link is not marked as having its own picture when
    // none could be decoded.
    link.SetUserDefine(define);
    if ((define & udCaption) != 0) link.SetUserCaption(V.Str("UserCaption", ""));
    if ((define & udGlyph) != 0) link.SetUserGlyph(*glyph);
    if ((define & udPaintStyle) != 0) {
        // A number outside the enumeration falls back to psStandard instead of being cast.
        const int ps = V.Int("UserPaintStyle", 0);
        link.SetUserPaintStyle(ps >= psStandard && ps <= psCaptionGlyph ? static_cast<TuxBarPaintStyle>(ps) : psStandard);
    }
    if ((define & udWidth) != 0) link.SetUserWidth(V.Int("UserWidth", 100));
    // The visibility and the two usage values below are parked on the link, and LoadLinks calls
    // ApplyLoadedData when the reading ends. In the registry form they are optional: Has guards
    // the strict read, which would raise on a missing number.
    if (Links.OwnerKind() == TuxBarLinksOwner::Bar && (!Registry || V.Has("Visible")))
        link.PendingVisible = V.Bool("Visible", true);
    if (WritesUsage(Links)) {
        if (!Registry || V.Has("UseCount")) link.LoadedUseCount = V.Int("UseCount", 0);
        if (!Registry || V.Has("RecentIndex")) link.LoadedRecentIndex = V.Int("RecentIndex", -1);
    }
}

// Both forms: Sections are the existing link sections' names relative to Section's naming.
void LoadLinks(const SettingsStore& S, std::string_view Section, TuxBarItemLinks& Links, bool Registry,
               const std::vector<std::string>& Children, const ItemIndex& Items) {
    // The old links go before anything is read, so a section without ItemLinkCount leaves the
    // collection empty. A caller that wants to keep the links of an unstored collection has to
    // test first, as ReadSubItems does.
    Links.Clear();
    // A guard object, so that ApplyLoadedData runs once on the way out, also when ReadLink raises
    // something the catch below does not take.
    struct Apply {
        TuxBarItemLinks& links;
        ~Apply() { links.ApplyLoadedData(true); }
    } apply{Links};
    const long long count = Registry ? (S.KeyExists(Section, "ItemLinkCount") ? S.ReadInteger(Section, "ItemLinkCount", 0) : 0)
                                     : S.ReadInteger(Section, "ItemLinkCount", 0);
    for (const int j : StoredIndexes(Children, "ItemLink", count)) {
        const std::string name = "ItemLink" + std::to_string(j);
        const ValueSource v(S, Registry ? Sub(Section, name) : std::string(Section) + "." + name, Registry);
        try {
            ReadLink(v, Links, Registry, Items);
        } catch (const DataError&) {
            // A link that fails stays as far as it got; the next one is read.
        }
    }
}

// ---- Reading bars (both forms)

struct Pending {
    // Points at a bar owned by the collection. Run keeps these pointers while it adds further
    // bars, so adding must not move the existing ones.
    TuxBar* bar;
    std::string caption;
};

// Holds what one load shares between bars and sub-menu items. The order of the fields matters:
// children and items are built from m, s and registry, which must be initialised before them. Both
// are snapshots, so the reader has to be created when the store is filled and the manager's items
// exist.
struct BarReader {
    TuxBarManager& m;
    const SettingsStore& s;
    bool registry;
    std::string root;  // registry: the key's section; ini: the prefix S
    ChildIndex children{s, registry ? '\\' : '.'};
    ItemIndex items{m};

    std::string BarSection(int i) const {
        // The registry root has no trailing separator and the ini prefix already ends in one: root
        // "Toolbars" gives "Toolbars\Bar2", root "Form.Manager." gives "Form.Manager.Bar2".
        return registry ? Sub(root, "Bar" + std::to_string(i)) : root + "Bar" + std::to_string(i);
    }
    void ReadLinks(const std::string& section, TuxBarItemLinks& links) const {
        LoadLinks(s, section, links, registry, children.Of(section), items);
    }

    void Run(const std::vector<int>& stored) {
        TuxBars& bars = m.Bars();
        // Bars the layout restores start hidden, and so do bars made at run time that it does
        // not name; a predefined bar it does not name keeps its designed place and visibility.
        std::vector<bool> restored(static_cast<std::size_t>(bars.Count()), false);
        // With four bars, the first three predefined, and stored indexes 0 and 2, bars 0, 2 and 3
        // are hidden here and bar 1 is left alone. Indexes past the current bars are skipped, as
        // those bars are made further down.
        for (const int i : stored)
            if (i < bars.Count()) restored[static_cast<std::size_t>(i)] = true;
        for (int i = 0; i < bars.Count(); ++i)
            if (restored[static_cast<std::size_t>(i)] || !bars.Items(i).Predefined()) bars.Items(i).SetVisible(false);

        std::vector<Pending> captions;
        const int lastRow = std::max(static_cast<int>(stored.size()) - 1, 0);
        for (const int i : stored) {
            // Relies on stored being ascending and unique: after a bar is added for index i the
            // count is at most i + 1, so a later index cannot land on a bar just made for an
            // earlier one. Gaps close up: with two bars and stored indexes 0 and 5, the second one
            // is added as bar 2.
            TuxBar& bar = i < bars.Count() ? bars.Items(i) : bars.Add();
            const ValueSource v(s, BarSection(i), registry);
            const bool savedLock = bar.LockUpdate();
            // The lock covers the setters below and is put back to its former value, not simply
            // cleared, so a bar that was locked before the load stays locked.
            bar.SetLockUpdate(true);
            try {
                // Links come first. LoadLinks deals with data errors of single links itself, so a
                // bad link does not cost the bar its position, and a bad position does not cost it
                // the links.
                ReadLinks(v.Section(), bar.ItemLinks());
                // Collected before the first number is read, so the caption still takes part when
                // a later value raises.
                captions.push_back({&bar, v.Str("Caption", bar.Caption())});
                bar.SetDockedDockControl(bars.FindDockControl(v.Str("DockedDockControl", "")));
                bar.SetDockedDockingStyle(StyleOf(v.Int("DockedDockingStyle", bar.DockedDockingStyle()), dsTop));
                bar.SetDockedLeft(v.Int("DockedLeft", bar.DockedLeft()));
                bar.SetDockedTop(v.Int("DockedTop", bar.DockedTop()));
                bar.OneOnRow = v.Bool("OneOnRow", bar.OneOnRow);
                // Rows beyond the stored bars cannot hold anything: clamped before the dock
                // site makes empty rows up to it.
                bar.SetRow(std::min(v.Int("Row", bar.Row()), lastRow));
                bar.SetFloatLeft(v.Int("FloatLeft", bar.FloatLeft()));
                bar.SetFloatTop(v.Int("FloatTop", bar.FloatTop()));
                bar.SetFloatClientWidth(v.Int("FloatClientWidth", bar.FloatClientWidth()));
                bar.SetFloatClientHeight(v.Int("FloatClientHeight", bar.FloatClientHeight()));
                bar.SetDockControl(bars.FindDockControl(v.Str("DockControl", "")));
                bar.SetDockingStyle(StyleOf(v.Int("DockingStyle", bar.DockingStyle()), bar.DockingStyle()));
                const bool visible = v.Bool("Visible", false);
                BarsLoadingScope loading(bars);
                bar.SetVisible(visible || bar.IsMainMenu());
            } catch (const DataError&) {
                // In the registry form a missing Row, for example, ends the reading here: the
                // float position and docking values after it stay as they were, and the bar is
                // shown so that the user can still reach it.
                bar.SetVisible(true);
            }
            bar.SetLockUpdate(savedLock);
        }
        ApplyCaptions(captions);
        // A stored layout never hides the main menu bar.
        if (bars.MainMenuBar != nullptr) bars.MainMenuBar->SetVisible(true);
    }

    // Captions go in after every bar is read, so that exchanged captions are not refused by the
    // uniqueness rule; a caption another bar keeps (or a second stored bar claims) is refused.
    void ApplyCaptions(const std::vector<Pending>& captions) {
        TuxBars& bars = m.Bars();
        std::vector<std::string> taken;
        auto isTaken = [&](const std::string& c) { return std::find(taken.begin(), taken.end(), c) != taken.end(); };
        // The captions of bars outside the layout are fixed and block any stored bar that asks for
        // the same one.
        for (int i = 0; i < bars.Count(); ++i) {
            const TuxBar* b = &bars.Items(i);
            if (std::none_of(captions.begin(), captions.end(), [&](const Pending& p) { return p.bar == b; }))
                taken.push_back(b->Caption());
        }
        std::vector<std::optional<std::string>> granted(captions.size());
        // Claims are served in stored order, so the first of two bars asking for one caption gets
        // it. An empty entry in granted means the bar keeps its present caption.
        for (std::size_t k = 0; k < captions.size(); ++k)
            if (!isTaken(captions[k].caption)) {
                taken.push_back(captions[k].caption);
                granted[k] = captions[k].caption;
            }
        // A refused bar keeps its caption; a bar granted that caption keeps its own instead
        // (and so on, until no caption is given twice).
        for (bool changed = true; changed;) {
            // Say bars X, Y and Z are called A, B and C, Z is not in the layout, X asks for C and
            // Y asks for A. X is refused because Z holds C, so X stays A; this pass then takes A
            // away from Y, which stays B. The next pass finds no grant of B and ends the loop.
            changed = false;
            for (std::size_t k = 0; k < captions.size(); ++k) {
                if (granted[k] || captions[k].bar->Caption().empty()) continue;
                for (std::size_t j = 0; j < captions.size(); ++j)
                    if (granted[j] && *granted[j] == captions[k].bar->Caption() && captions[j].bar != captions[k].bar) {
                        // Grants are only withdrawn here, never given, so the passes must come to
                        // an end.
                        granted[j].reset();
                        changed = true;
                    }
            }
        }
        // The captions change one bar at a time: in an exchange of A and B both bars are called B
        // between the two calls. A uniqueness check inside RestoreCaption would break that.
        for (std::size_t k = 0; k < captions.size(); ++k)
            captions[k].bar->RestoreCaption(granted[k] ? *granted[k] : captions[k].bar->Caption());
    }

    void ReadSubItems() {
        // LoadLinks clears the collection it fills, so a sub-menu the layout does not mention is
        // skipped and keeps its present links. One stored as empty still has its ItemLinkCount of
        // 0 and is emptied.
        for (TCustomuxBarSubItem* sub : NamedSubItems(m)) {
            const std::string section = registry ? Sub(root, "SubItem_" + sub->Name) : root + "SubItem_" + sub->Name;
            if (registry ? s.SectionExists(section) : s.ReadInteger(section, "ItemLinkCount", -1) >= 0)
                ReadLinks(section, sub->ItemLinks());
        }
    }
};

}  // namespace

std::string NormalizeBarRegistryPath(std::string_view Path) {
    if (Path.empty()) return {};
    std::string p(Path);
    if (p.front() != '\\') p.insert(p.begin(), '\\');
    // A lone backslash is kept, since removing it would make the path look like an empty one.
    if (p.size() > 1 && p.back() == '\\') p.pop_back();
    return p;
}

std::string BarRegistrySection(std::string_view Path) {
    std::string p = NormalizeBarRegistryPath(Path);
    if (p.empty()) return {};
    // The character after the product key has to be a separator or the end, so a sibling key whose
    // name merely begins the same way is not cut. The product key by itself leaves an empty
    // section, for which saving and loading do nothing.
    if (StartsWithIgnoringCase(p, kProductKey) && (p.size() == kProductKey.size() || p[kProductKey.size()] == '\\'))
        p.erase(0, kProductKey.size());
    while (!p.empty() && p.front() == '\\') p.erase(p.begin());
    return p;
}

void SaveItemLinksToRegistry(SettingsStore& Store, std::string_view Section, const TuxBarItemLinks& Links) {
    SaveLinks(Store, Section, Links, true);
}

void LoadItemLinksFromRegistry(const SettingsStore& Store, std::string_view Section, TuxBarItemLinks& Links) {
    // A single collection needs just its own subsections, so SubSections is asked directly instead
    // of building a ChildIndex.
    LoadLinks(Store, Section, Links, true, Store.SubSections(Section), ItemIndex(Links.Manager()));
}

void SaveItemLinksToIniFile(SettingsStore& File, std::string_view Section, const TuxBarItemLinks& Links) {
    SaveLinks(File, Section, Links, false);
}

void LoadItemLinksFromIniFile(const SettingsStore& File, std::string_view Section, TuxBarItemLinks& Links) {
    // Of returns a reference into the temporary ChildIndex, which lives until this whole call
    // ends. Storing that reference in a variable first would leave it dangling.
    LoadLinks(File, Section, Links, false, ChildIndex(File, '.').Of(Section), ItemIndex(Links.Manager()));
}

namespace {

// Every section below Path (not Path itself) with its values, in name order.
std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> SectionsBelow(
    const SettingsStore& S, const std::string& Path) {
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> below;
    // The separator test after the prefix keeps a neighbour such as "Toolbars2" out when Path is
    // "Toolbars".
    for (const std::string& name : S.ReadSections())
        if (name.size() > Path.size() + 1 && StartsWithIgnoringCase(name, Path) && name[Path.size()] == '\\')
            below.emplace_back(name, S.ReadSectionValues(name));
    // Sorted so that SaveToRegistry can compare two stores whose sections stand in different
    // orders.
    std::sort(below.begin(), below.end());
    return below;
}

}  // namespace

void SaveToRegistry(TuxBarManager& Manager, SettingsStore& Store, std::string_view Path) {
    const std::string p = BarRegistrySection(Path);
    if (p.empty()) return;
    // The layout is first built in a store of its own. The real store is not written to until the
    // comparison is done, so an error while collecting leaves it as it was.
    SettingsStore layout;
    WriteOptions(Manager, layout, p);
    for (int i = 0; i < Manager.BarCount(); ++i) {
        const std::string section = Sub(p, "Bar" + std::to_string(i));
        WriteBar(Manager.Bar(i), layout, section);
        SaveLinks(layout, section, Manager.Bar(i).ItemLinks(), true);
    }
    for (TCustomuxBarSubItem* sub : NamedSubItems(Manager))
        SaveLinks(layout, Sub(p, "SubItem_" + sub->Name), sub->ItemLinks(), true);
    // A layout stored as it is stays where it is in the file (rewritten, its sections would move
    // to the file's end).
    const auto options = layout.ReadSectionValues(p);
    // Checks that the new options are stored with the same text; further keys in that section do
    // not count as a difference.
    const bool optionsStored = std::all_of(options.begin(), options.end(), [&](const auto& kv) {
        return Store.KeyExists(p, kv.first) && Store.ReadString(p, kv.first, "") == kv.second;
    });
    if (optionsStored && SectionsBelow(Store, p) == SectionsBelow(layout, p)) return;
    // The old subsections go first, otherwise bars and links that no longer exist would be read
    // back on the next load.
    for (const std::string& child : Store.SubSections(p)) Store.EraseSection(Sub(p, child));
    for (const std::string& section : layout.ReadSections())
        for (const auto& [key, value] : layout.ReadSectionValues(section)) Store.WriteString(section, key, value);
}

namespace {

// The options of the "Main" key or section, each only when stored (the ini form: with the
// current value as default).
void ReadOptions(TuxBarManager& M, const SettingsStore& S, std::string_view Section) {
    auto has = [&](std::string_view key) { return S.KeyExists(Section, key); };
    if (M.Style() != bmsStandard) {
        if (has("MenusShowRecentItemsFirst"))
            M.MenusShowRecentItemsFirst = S.ReadBool(Section, "MenusShowRecentItemsFirst", M.MenusShowRecentItemsFirst);
        if (has("ShowFullMenusAfterDelay"))
            M.ShowFullMenusAfterDelay = S.ReadBool(Section, "ShowFullMenusAfterDelay", M.ShowFullMenusAfterDelay);
    }
    if (has("LargeIcons")) M.SetLargeIcons(S.ReadBool(Section, "LargeIcons", M.LargeIcons()));
    if (has("MenuAnimations")) {
        const int a = S.ReadInteger(Section, "MenuAnimations", M.MenuAnimations);
        // A stored number outside the enumeration leaves the current setting in place.
        if (a >= maNone && a <= maSlide) M.MenuAnimations = static_cast<TuxBarMenuAnimations>(a);
    }
    if (has("ShowHint")) M.ShowHint = S.ReadBool(Section, "ShowHint", M.ShowHint);
    if (has("ShowShortCutInHint")) M.ShowShortCutInHint = S.ReadBool(Section, "ShowShortCutInHint", M.ShowShortCutInHint);
}

// After reading: rows left empty go, and every site lays its bars out again.
void Relayout(TuxBarManager& M) {
    // Both loaders call this after the block that holds their update lock, so the sites are laid
    // out with all bars in their final rows.
    for (TuxDockControl* site : M.Bars().DockControls()) {
        site->DropEmptyRows();
        site->UpdateDock();
    }
}

}  // namespace

void LoadFromRegistry(TuxBarManager& Manager, const SettingsStore& Store, std::string_view Path) {
    const std::string p = BarRegistrySection(Path);
    if (p.empty() || !Store.SectionExists(p)) return;
    {
        BarUpdateLock lock(Manager);
        ReadOptions(Manager, Store, p);
        BarReader reader{Manager, Store, true, p};
        // Without BarCount the bars stay untouched, but sub-menus are still read. A count of 0
        // does run the reader, which then hides the bars made at run time.
        if (Store.KeyExists(p, "BarCount")) {
            const long long n = Store.ReadInteger(p, "BarCount", 0);
            reader.Run(StoredIndexes(reader.children.Of(p), "Bar", n));
        }
        reader.ReadSubItems();
    }
    Relayout(Manager);
}

std::string BarIniPrefix(const TuxBarManager& Manager) {
    return Manager.Bars().OwnerFormName + "." + Manager.Name + ".";
}

void SaveToIni(TuxBarManager& Manager, SettingsStore& File) {
    const std::string s = BarIniPrefix(Manager);
    // Clears out bars and links that no longer exist. The prefix ends in a dot, so "Form.Bars."
    // does not match the sections of a manager called "Bars2".
    File.EraseSectionsStartingWith(s);
    WriteOptions(Manager, File, s + "Main");
    for (int i = 0; i < Manager.BarCount(); ++i) {
        const std::string section = s + "Bar" + std::to_string(i);
        WriteBar(Manager.Bar(i), File, section);
        SaveLinks(File, section, Manager.Bar(i).ItemLinks(), false);
    }
    for (TCustomuxBarSubItem* sub : NamedSubItems(Manager))
        SaveLinks(File, s + "SubItem_" + sub->Name, sub->ItemLinks(), false);
}

void LoadFromIni(TuxBarManager& Manager, const SettingsStore& File) {
    const std::string s = BarIniPrefix(Manager);
    {
        BarUpdateLock lock(Manager);
        ReadOptions(Manager, File, s + "Main");
        BarReader reader{Manager, File, false, s};
        // The default of -1 stands for a missing count, which differs from a stored 0: only the
        // latter runs the reader.
        const long long n = File.ReadInteger(s + "Main", "BarCount", -1);
        if (n >= 0) {
            std::vector<int> stored;
            // ChildIndex keys carry no trailing separator, so the prefix loses its last dot for
            // the look-up. A section without Row reads as -1000 and is dropped; this covers a Bar2
            // known only through "Bar2.ItemLink0", which the lenient ini form would otherwise
            // restore from defaults.
            for (const int i : StoredIndexes(reader.children.Of(s.substr(0, s.size() - 1)), "Bar", n))
                if (File.ReadInteger(reader.BarSection(i), "Row", -1000) >= -999) stored.push_back(i);
            reader.Run(stored);
        }
        reader.ReadSubItems();
    }
    Relayout(Manager);
}

void SaveToIniFile(TuxBarManager& Manager, const std::string& FileName) {
    if (FileName.empty()) return;
    SettingsStore file = OpenSettingsFile(FileName, false);
    try {
        SaveToIni(Manager, file);
    } catch (...) {
        // What was written so far still reaches the file.
        file.Save();
        // Passes the first error on. If the Save above raises as well, its error leaves the
        // function instead.
        throw;
    }
    file.Save();
}

void LoadFromIniFile(TuxBarManager& Manager, const std::string& FileName) {
    if (FileName.empty()) return;
    const SettingsStore file = OpenSettingsFile(FileName, true);
    LoadFromIni(Manager, file);
}

// ---------------------------------------------------------------- BMP images

namespace {

// Writes the low byte first whatever the machine's byte order: 0x1234 becomes 34 12. Bits above
// the lower sixteen are dropped, which Put32 relies on when it splits a value in two.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Does no range check: the caller has to make sure that at + 1 lies inside the data, or at + 3 for
// Get32. The result is 32 bits wide so that Get32 can shift it by 16 without losing bits.
std::uint32_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}
std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

}  // namespace

std::vector<std::uint8_t> GlyphToBmp(const BarGlyph& Glyph) {
    std::vector<std::uint8_t> b;
    // Fewer pixels than the size calls for counts as empty, so the loop below cannot read past the
    // end of Pixels. The result is then a bare header of size 0 by 0, which GlyphFromBmp refuses.
    const bool empty = Glyph.Empty() || Glyph.Pixels.size() < static_cast<std::size_t>(Glyph.Width) * Glyph.Height;
    const std::uint32_t w = empty ? 0 : static_cast<std::uint32_t>(Glyph.Width);
    const std::uint32_t h = empty ? 0 : static_cast<std::uint32_t>(Glyph.Height);
    // 54 is the 14-byte file header plus the 40-byte info header. A 16 by 16 glyph has 1024 bytes
    // of pixels and makes a file of 1078 bytes.
    const std::uint32_t data = w * h * 4;
    b.reserve(54 + data);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + data);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, 0);  // BI_RGB
    Put32(b, data);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    // A positive height means the last row comes first, so y runs from h - 1 down to 0, and not at
    // all for h = 0. Four bytes per pixel keep the rows on a 4-byte boundary without padding.
    for (std::uint32_t y = h; y-- > 0;)
        for (std::uint32_t x = 0; x < w; ++x) Put32(b, Glyph.Pixels[static_cast<std::size_t>(y) * w + x]);
    return b;
}

std::optional<BarGlyph> GlyphFromBmp(std::span<const std::uint8_t> Bytes) {
    // The length test comes first because all the header reads below, up to the four bytes at 30,
    // depend on it.
    if (Bytes.size() < 54 || Bytes[0] != 'B' || Bytes[1] != 'M') return std::nullopt;
    const std::uint32_t offset = Get32(Bytes, 10), header = Get32(Bytes, 14);
    const auto width = static_cast<std::int32_t>(Get32(Bytes, 18));
    const auto height = static_cast<std::int32_t>(Get32(Bytes, 22));
    const std::uint32_t bits = Get16(Bytes, 28), compression = Get32(Bytes, 30);
    if (header < 40 || Get16(Bytes, 26) != 1 || (bits != 24 && bits != 32) || compression != 0) return std::nullopt;
    // Glyphs are small: anything beyond 1024 pixels a side is not one.
    if (width <= 0 || width > 1024 || height == 0 || height < -1024 || height > 1024) return std::nullopt;
    // Negative heights mark images stored from the top row down. The limits above have already
    // ruled out the one value that cannot be negated.
    const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    // Rows are padded to whole groups of four bytes. Five pixels at 24 bits are 120 bits: (120 +
    // 31) / 32 is 4, so the row takes 16 bytes, 15 of them pixels.
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    // The offset is compared with the size before it is subtracted, so the subtraction cannot
    // wrap. The product is formed in 64 bits, and passing this test keeps the pixel reads below
    // inside Bytes.
    if (offset < 14 + header || offset > Bytes.size() || stride * rows > Bytes.size() - offset) return std::nullopt;
    BarGlyph g;
    g.Width = width;
    g.Height = static_cast<int>(rows);
    g.Pixels.resize(static_cast<std::size_t>(width) * rows);
    for (std::uint32_t y = 0; y < rows; ++y) {
        // In a bottom-up image of three rows, file row 0 goes to glyph row 2; a top-down image
        // keeps its order.
        const std::uint32_t target = height < 0 ? y : rows - 1 - y;
        const std::size_t row = offset + static_cast<std::size_t>(stride * y);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t px;
            // A 32-bit pixel is taken whole, top byte included, which mirrors GlyphToBmp. A 24-bit
            // pixel has no such byte and gets 0xFF there, with its three bytes placed in the same
            // positions.
            if (bits == 32) {
                px = Get32(Bytes, row + static_cast<std::size_t>(x) * 4);
            } else {
                const std::size_t at = row + static_cast<std::size_t>(x) * 3;
                px = 0xFF000000u | static_cast<std::uint32_t>(Bytes[at]) | static_cast<std::uint32_t>(Bytes[at + 1]) << 8 |
                     static_cast<std::uint32_t>(Bytes[at + 2]) << 16;
            }
            g.Pixels[static_cast<std::size_t>(target) * width + static_cast<std::size_t>(x)] = px;
        }
    }
    return g;
}

}  // namespace qv
