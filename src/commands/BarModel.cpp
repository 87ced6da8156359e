#include "commands/BarModel.h"

#include <string>
#include <unordered_map>

#include "bars/BarButtons.h"
#include "bars/BarLibrary.h"
#include "bars/BarListItems.h"
#include "bars/BarManager.h"
#include "bars/BarSubItems.h"
#include "bars/Bars.h"
#include "bars/StandardPopupMenuButton.h"
#include "commands/CommandBars.h"
#include "commands/Commands.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

// The sub-menus that tear off into a floating toolbar, and that toolbar.
struct Detaching {
    std::string_view Caption;
    std::string_view Bar;
};
constexpr Detaching kDetaching[] = {
    {"C&ursor Mode", "Cursor Mode"},     {"Display &Mode", "Display Mode"},
    {"Main Grap&hics", "Main Graphics"}, {"A&dditional Graphics", "Additional Graphics"},
    {"&Retrieve Pattern by", "Retrieve Patterns"}, {"C&orrections", "Corrections"},
};

// A sub-item's component name from its caption: "mni" + the caption's letters and digits.
std::string SubItemName(std::string_view Caption) {
    std::string name = "mni";
    for (char c : Caption)
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return name;
}

TuxBarDockingStyle DockingStyleOf(DockSide Side) {
    switch (Side) {
        case DockSide::Top:
            return dsTop;
        case DockSide::Bottom:
            return dsBottom;
        case DockSide::Left:
            return dsLeft;
        case DockSide::Right:
            return dsRight;
        case DockSide::Floating:
            break;
    }
    return dsNone;
}

class Builder {
public:
    Builder(TuxBarManager& m, const BarActionLookup& actionOf) : m_(m), actionOf_(actionOf) {}

    void Run() {
        for (int i = 0; i < m_.ItemCount(); ++i) Index(m_.Item(i));
        for (const Command& c : MainCommands()) commands_.emplace(c.Name, &c);
        int group = 0;
        for (const auto& names : ExclusiveGroups()) {
            ++group;
            for (const std::string& n : names) groupOf_[n] = group;
        }
        for (const Command& c : MainCommands()) Button(c.Name);
        m_.Bars().OwnerFormName = "frmMain";
        TuxBar& mainMenu = m_.AddBar(std::string(kMainMenuBarName));
        mainMenu.SetCaption(std::string(kMainMenuBarName));
        mainMenu.SetIsMainMenu(true);
        mainMenu.SetDockingStyle(dsTop);
        mainMenu.SetVisible(true);
        // Each docked toolbar starts in a row of its own below the ones before it on its side;
        // the main menu bar has the top row. A bar hidden at first has a row of its own after
        // the shown ones of its side, which it takes when the user shows it.
        int rows[5] = {};
        rows[dsTop] = 1;
        for (const BarDefinition& def : MainToolbars())
            if (const TuxBarDockingStyle style = DockingStyleOf(def.Side); style != dsNone && def.Visible) ++rows[style];
        int shownRows[5] = {};
        shownRows[dsTop] = 1;
        // Toolbars first, so the sub-menus find the bars they tear off into.
        for (const BarDefinition& def : MainToolbars()) {
            TuxBar& bar = m_.AddBar(def.Name);
            bar.SetCaption(def.Caption);
            const TuxBarDockingStyle style = DockingStyleOf(def.Side);
            bar.SetDockingStyle(style);
            if (style != dsNone) {
                bar.SetRow(def.Visible ? shownRows[style]++ : rows[style]++);
                bar.OneOnRow = !def.Visible;
            }
            bar.SetVisible(def.Visible);
            Fill(bar.ItemLinks(), def.Entries);
        }
        for (const BarDefinition& def : MainMenuBar()) {
            auto& menu = Add<TuxBarSubItem>(SubItemName(def.Caption), CategoryOf("Menus"));
            menu.SetCaption(def.Caption);
            if (def.Name == "mnuFile") menu.SetBarSize(kSideBarWidth);
            Fill(menu.ItemLinks(), def.Entries);
            mainMenu.ItemLinks().Add().SetItem(&menu);
        }
    }

private:
    // The manager's items by name, as its own search finds them (case does not count): the model
    // looks up every item it links, and the manager would search its whole list each time.
    void Index(TuxBarItem& item) { byName_.try_emplace(LowerCase(item.Name), &item); }
    TuxBarItem* Find(std::string_view name) const {
        const auto it = byName_.find(LowerCase(name));
        return it == byName_.end() ? nullptr : it->second;
    }
    template <class T>
    T& Add(std::string name, int category) {
        T& item = m_.Add<T>(std::move(name), category);
        Index(item);
        return item;
    }

    int CategoryOf(std::string_view word) {
        const int i = m_.Categories().IndexOf(word);
        if (i >= 0) return i;
        // The first category replaces the "Default" every manager starts with.
        if (!renamedDefault_) {
            renamedDefault_ = true;
            m_.Categories().Insert(0, std::string(word));
            m_.Categories().Delete(1);
            return 0;
        }
        m_.Categories().Add(std::string(word));
        return m_.Categories().Count() - 1;
    }

    TuxBarButton& Button(std::string_view name) {
        if (auto* existing = dynamic_cast<TuxBarButton*>(Find(name))) return *existing;
        const auto it = commands_.find(name);
        const Command* c = it == commands_.end() ? nullptr : it->second;
        auto& b = Add<TuxBarButton>(std::string(name), CategoryOf(c != nullptr ? c->Category : "Menus"));
        if (c == nullptr) return b;
        if (c->Checked != nullptr) b.SetButtonStyle(bsChecked);
        if (auto g = groupOf_.find(std::string(name)); g != groupOf_.end()) b.SetGroupIndex(g->second);
        TuxBarAction* action = actionOf_ ? actionOf_(name) : nullptr;
        if (action != nullptr) {
            b.SetAction(action);
        } else {
            b.SetCaption(std::string(c->Caption));
            b.Hint = std::string(c->Hint);
            b.SetShortCut(TextToShortCut(c->ShortCut));
            b.HelpContext = c->HelpContext;
            b.SetEnabled(c->InitiallyEnabled);
        }
        return b;
    }

    void Fill(TuxBarItemLinks& links, const std::vector<BarEntry>& entries) {
        bool group = false;
        for (const BarEntry& e : entries) {
            TuxBarItem* item = nullptr;
            switch (e.Kind) {
                case BarEntryKind::Separator:
                    group = true;
                    continue;
                case BarEntryKind::Command:
                    item = &Button(e.Name);
                    break;
                case BarEntryKind::DropDown:
                    item = &DropDown(e);
                    break;
                case BarEntryKind::Submenu:
                    item = SubMenu(e);
                    break;
                case BarEntryKind::List:
                    item = List(e);
                    break;
                case BarEntryKind::Inert: {
                    const std::string name = SubItemName(e.Caption);
                    item = Find(name);
                    if (item == nullptr) {
                        item = &Add<TuxBarButton>(name, CategoryOf("Menus"));
                        item->SetCaption(e.Caption);
                    }
                    break;
                }
            }
            if (item == nullptr) continue;  // a run-time list whose item comes later
            TuxBarItemLink& link = links.Add();
            link.SetItem(item);
            link.SetBeginGroup(group && links.Count() > 1);
            group = false;
        }
    }

    TuxBarButton& DropDown(const BarEntry& e) {
        TuxBarButton& b = Button(e.Name);
        if (b.DropDownMenu() != nullptr) return b;
        b.SetButtonStyle(bsDropDown);
        TuxBarPopupMenu& menu = m_.AddPopupMenu("pm" + e.Name.substr(3));
        Fill(menu.ItemLinks(), e.Entries);
        b.SetDropDownMenu(&menu);
        return b;
    }

    TuxStandardPopupMenuBarButton& StandardDropDown(std::string_view name, std::string_view command,
                                                    std::string_view menu) {
        if (auto* existing = dynamic_cast<TuxStandardPopupMenuBarButton*>(Find(name))) return *existing;
        RegisterStandardPopupMenuBarButton(m_.Library());
        const Command* c = FindCommand(command);
        auto& b =
            Add<TuxStandardPopupMenuBarButton>(std::string(name), CategoryOf(c != nullptr ? c->Category : "Edit"));
        TuxBarAction* action = actionOf_ ? actionOf_(command) : nullptr;
        if (action != nullptr) {
            b.SetAction(action);
        } else if (c != nullptr) {
            b.SetCaption(std::string(c->Caption));
            b.Hint = std::string(c->Hint);
            b.HelpContext = c->HelpContext;
        }
        b.SetButtonStyle(bsDropDown);
        b.SetDropDownMenu(&m_.AddPopupMenu(std::string(menu)));
        return b;
    }

    TuxBarItem* SubMenu(const BarEntry& e) {
        // The toolbar list is an item of its own kind: a sub-menu rebuilt from the bars each time
        // it opens.
        if (e.Entries.size() == 1 && e.Entries[0].Kind == BarEntryKind::List && e.Entries[0].Name == "Toolbars")
            return &ToolbarsList(e);
        const std::string name = SubItemName(e.Caption);
        if (auto* existing = Find(name)) return existing;
        auto& sub = Add<TuxBarSubItem>(name, CategoryOf("Menus"));
        sub.SetCaption(e.Caption);
        for (const Detaching& d : kDetaching)
            if (d.Caption == e.Caption) {
                sub.Detachable = true;
                sub.SetDetachingBar(m_.IndexOfBar(m_.FindBar(d.Bar)));
            }
        Fill(sub.ItemLinks(), e.Entries);
        return &sub;
    }

    TuxBarItem& ToolbarsList(const BarEntry& e) {
        if (auto* existing = Find(kToolbarsListItemName)) return *existing;
        auto& list = Add<TuxBarToolbarsListItem>(std::string(kToolbarsListItemName), CategoryOf("View"));
        list.SetCaption(e.Caption);
        list.HelpContext = 14100;
        return list;
    }

    TuxBarItem* List(const BarEntry& e) {
        // Undo and Redo with the arrows that list the steps (the lists are the window's).
        if (e.Name == "UndoDropDown") return &StandardDropDown("uxUndo", "actUndo", "Undo");
        if (e.Name == "RedoDropDown") return &StandardDropDown("uxRedo", "actRedo", "Redo");
        // The window list and the recent files; the other run-time lists come with their items.
        if (e.Name != "Windows" && e.Name != "RecentFiles") return nullptr;
        const std::string name = e.Name == "Windows" ? "mniWindowList" : "mniRecentFiles";
        if (auto* existing = Find(name)) return existing;
        // The recent files are an MRU list: a long path shows with its middle given way to an
        // ellipsis. The settings keep the list and its length, so the item sets no limit.
        TuxBarListItem& list = e.Name == "Windows" ? static_cast<TuxBarListItem&>(Add<TuxBarListItem>(name, CategoryOf("Menus")))
                                                   : Add<TuxBarMRUListItem>(name, CategoryOf("Menus"));
        if (auto* mru = dynamic_cast<TuxBarMRUListItem*>(&list)) mru->SetMaxItemCount(0);
        list.ShowCheck = e.Name == "Windows";
        if (e.Name == "Windows") {
            list.SetCaption(e.Caption);
            list.Hint = "List of currently available Windows";
            list.HelpContext = 28040;
        } else if (const Command* open = FindCommand("actOpenRecentFile")) {
            // The recent files are the list of the command that opens one of them.
            // Its hint follows the caption while the command gives none.
            list.SetCaption(std::string(open->Caption));
            if (!open->Hint.empty()) list.Hint = std::string(open->Hint);
            list.HelpContext = open->HelpContext;
        }
        if (list.Caption().empty()) list.SetCaption(e.Name);
        return &list;
    }

    TuxBarManager& m_;
    const BarActionLookup& actionOf_;
    std::unordered_map<std::string_view, const Command*> commands_;
    std::unordered_map<std::string, int> groupOf_;
    std::unordered_map<std::string, TuxBarItem*> byName_;
    bool renamedDefault_ = false;
};

}  // namespace

void BuildBarModel(TuxBarManager& Manager, const BarActionLookup& ActionOf) {
    Manager.BeginLoading();
    struct End {
        TuxBarManager& m;
        ~End() { m.EndLoading(); }
    } end{Manager};
    Builder(Manager, ActionOf).Run();
    // Reset takes the bars' design from a fresh copy of the definition.
    BarLibrary& library = Manager.Library();
    Manager.Bars().ReadOriginalBars = [&library] { return BuildDesignedCopy(library); };
}

std::unique_ptr<TuxBarManager> BuildDesignedCopy(BarLibrary& Library) {
    // The temporary form the designed definition is read into.
    static const char kDesignedForm = 0;
    auto copy = std::make_unique<TuxBarManager>(Library, &kDesignedForm);
    BuildBarModel(*copy);
    return copy;
}

}  // namespace qv
