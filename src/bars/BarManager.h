#pragma once
// The bar manager: the non-visual owner of one window's menus and toolbars, its commands (bar
// items), their categories and groups, and the look the bars share (style and size metrics,
// flat colours). At most one manager belongs to a window.
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bars/BarFonts.h"
#include "bars/BarImages.h"
#include "bars/BarItem.h"
#include "bars/BarPopupLinks.h"
#include "bars/BarTypes.h"

namespace qv {

class BarLibrary;
class TuxBarManager;
class TuxBarGroup;
class TuxBar;
class TuxBars;
class TuxBarPopupMenu;
class TuxBarImageList;

using BarGroupMember = std::variant<TuxBarItem*, TuxBarGroup*>;

// Switches several items, and other groups, together.
class TuxBarGroup {
public:
    explicit TuxBarGroup(TuxBarManager& Manager) : manager_(&Manager) {}
    std::string Name;
    TuxBarManager& Manager() const { return *manager_; }

    int Count() const { return static_cast<int>(members_.size()); }
    const BarGroupMember& Member(int Index) const { return members_.at(static_cast<std::size_t>(Index)); }
    // Nothing for nil or an existing member; a group that contains this one at any depth (or
    // this group itself) raises "You cannot create recursive groups".
    void Add(BarGroupMember Member);
    int IndexOf(BarGroupMember Member) const;
    void Remove(BarGroupMember Member);
    void MoveMember(int From, int To);
    // This group holds Group directly or in a nested group.
    bool Contains(const TuxBarGroup& Group) const;

    bool Enabled() const { return enabled_; }
    TuxBarItemVisible Visible() const { return visible_; }
    // Applied to every member (nested groups recursively), also when the value is unchanged.
    void SetEnabled(bool Value);
    void SetVisible(TuxBarItemVisible Value);

private:
    TuxBarManager* manager_;
    bool enabled_ = true;
    TuxBarItemVisible visible_ = ivAlways;
    std::vector<BarGroupMember> members_;
};

// The category names of a manager with each category's two switches; keeps the items' category
// indexes right when categories are inserted, deleted, exchanged or moved.
class TuxBarManagerCategories {
public:
    explicit TuxBarManagerCategories(TuxBarManager& Manager);
    int Count() const { return static_cast<int>(names_.size()); }
    const std::string& operator[](int Index) const { return names_.at(static_cast<std::size_t>(Index)); }
    int IndexOf(std::string_view Name) const;

    void Add(std::string Name) { Insert(Count(), std::move(Name)); }
    void Insert(int Index, std::string Name);
    // Frees the category's items; later categories move down; the last one deleted leaves "Default".
    void Delete(int Index);
    void Exchange(int A, int B);
    void Move(int From, int To);

private:
    friend class TuxBarManager;
    struct Record {
        TuxBarItemVisible ItemsVisible = ivAlways;
        std::optional<TuxBarItemVisible> PendingItemsVisible;  // read from a stored form
        bool Visible = true;
    };
    TuxBarManager* manager_;
    std::vector<std::string> names_;
    std::vector<std::optional<Record>> records_;
};

// Sets a manager's LockUpdate for the time of one change (bar windows stop redrawing) and
// restores the value it had, also when the change fails.
class BarUpdateLock {
public:
    explicit BarUpdateLock(TuxBarManager& Manager);
    ~BarUpdateLock();
    BarUpdateLock(const BarUpdateLock&) = delete;
    BarUpdateLock& operator=(const BarUpdateLock&) = delete;

private:
    TuxBarManager& manager_;
    bool saved_;
};

class TuxBarManager : public BarImageListWatcher, public BarPopupLinksOwner {
public:
    // Owner: the window the manager belongs to (nullptr: the library's main form). Raises
    // "TuxBarManager should have as its Owner - TForm (TCustomForm)" without a window and "A Form
    // should contain only a single TuxBarManager" for a window that has one.
    TuxBarManager(BarLibrary& Library, const void* Owner);
    ~TuxBarManager();
    TuxBarManager(const TuxBarManager&) = delete;
    TuxBarManager& operator=(const TuxBarManager&) = delete;

    BarLibrary& Library() const { return *library_; }
    const void* OwnerForm() const override { return owner_; }
    bool DesignTime() const override { return Designing; }
    std::string Name = "uxBarManager";

    // ---- Properties with plain storage
    bool AllowCallFromAnotherForm = false;
    bool AllowReset = true;
    bool AlwaysMerge = false;
    bool AlwaysSaveText = false;
    bool CanCustomize = true;
    bool HideFloatingBarsWhenInactive = true;
    bool MenusShowRecentItemsFirst = true;
    bool Scaled = true;
    bool ShowFullMenusAfterDelay = true;
    bool ShowHelpButton = false;
    bool ShowHint = true;
    bool ShowHintForDisabledItems = true;
    bool ShowShortCutInHint = false;
    bool StoreInIniFile = false;
    bool StoreInRegistry = false;
    bool StretchGlyphs = true;
    bool UseF10ForMenu = true;
    bool UseFullReset = false;
    bool UseSystemFont = true;
    int HelpContext = 0;
    TuxBarMenuAnimations MenuAnimations = maNone;
    std::string IniFileName;
    std::string RegistryPath;

    // ---- Properties with rules
    int ButtonArrowWidth() const { return buttonArrowWidth_; }
    // Below 2 ignored; like LargeIcons, a new value re-lays out the shown bars at once.
    void SetButtonArrowWidth(int Value);
    int LargeButtonArrowWidth() const { return largeButtonArrowWidth_; }
    void SetLargeButtonArrowWidth(int Value);  // below 2 ignored
    bool LargeIcons() const { return largeIcons_; }
    // Doubles the glyph and button size of the toolbars; the windows of the shown bars take the
    // new size at once and the dock sites place their rows again.
    void SetLargeIcons(bool Value);
    int MostRecentItemsPercents() const { return mostRecentItemsPercents_; }
    void SetMostRecentItemsPercents(int Value);  // above 100 stored as 100
    int RecentThreshold() const { return recentThreshold_; }
    TuxBarManagerStyle Style() const { return style_; }
    // A new style takes effect at once: the windows of the shown bars take its frames and
    // metrics, and the dock sites lay their rows out again.
    void SetStyle(TuxBarManagerStyle Value);
    int WaitForDockingTime() const { return waitForDockingTime_; }
    void SetWaitForDockingTime(int Value);  // negative ignored
    // The main menu bar's plain close button drawn flat; a change drops the main menu bar's
    // selection and lays it out again.
    bool FlatCloseButton() const { return flatCloseButton_; }
    void SetFlatCloseButton(bool Value);
    // The main menu bar's plain close button; a change works as FlatCloseButton's.
    bool ShowCloseButton() const { return showCloseButton_; }
    void SetShowCloseButton(bool Value);
    // The dock sites' sunken border; every site that has none of its own takes a change at once.
    bool SunkenBorder() const { return sunkenBorder_; }
    void SetSunkenBorder(bool Value);
    // The picture of the customising dialog's help button (empty: its text); every change
    // reaches an open dialog through OnHelpButtonGlyphChanged.
    const BarGlyph& HelpButtonGlyph() const { return helpButtonGlyph_; }
    void SetHelpButtonGlyph(BarGlyph Value);
    std::function<void()> OnHelpButtonGlyphChanged;
    // Bars left without an available link by a category's visibility hide (and come back).
    bool AutoHideEmptyBars() const { return autoHideEmptyBars_; }
    // Switched off: no bar carries the mark that it was hidden for being empty.
    void SetAutoHideEmptyBars(bool Value);
    bool AutoDockColor() const { return autoDockColor_; }
    // A change reaches every dock site at once (the owner window's colour or DockColor).
    void SetAutoDockColor(bool Value);
    // While AutoDockColor the owner window's colour (given), else the stored one.
    BarRgb DockColor(BarRgb OwnerColour) const { return autoDockColor_ ? OwnerColour : dockColor_; }
    // Stores the colour and switches AutoDockColor off; every dock site shows it at once.
    void SetDockColor(BarRgb Value);

    // ---- Metrics
    int GripOffset() const { return gripOffset_; }
    int GripAreaWidth() const { return gripAreaWidth_; }
    int MenuSeparatorIndent() const { return menuSeparatorIndent_; }
    int GlyphSize() const { return glyphSize_; }
    int DefaultButtonWidth() const { return defaultButtonWidth_; }
    int DefaultButtonHeight() const { return defaultButtonHeight_; }
    int ArrowWidth() const { return arrowWidth_; }
    // The arrow width of large buttons.
    int LargeArrowWidth() const { return style_ == bmsFlat ? largeButtonArrowWidth_ - 1 : largeButtonArrowWidth_; }
    bool IsFlat() const { return style_ == bmsFlat; }
    bool UsesRecentItems() const { return style_ != bmsStandard && MenusShowRecentItemsFirst; }

    // ---- State
    bool IsCustomizing = false;
    bool Designing = false;
    bool IsTearingOffMenu = false;
    bool IsDragging = false;  // a customising drag runs
    bool FormActive = false;
    bool Modified = false;
    // While set, the dock sites do not place their rows and bar windows are not rebuilt; cleared,
    // every dock site places its rows (what changed meanwhile shows at once).
    bool LockUpdate() const { return lockUpdate_; }
    void SetLockUpdate(bool Value);
    bool IsLoading() const { return loading_; }
    bool IsDestroying() const { return destroying_; }
    bool IsCustomizingOrDesigning() const { return IsCustomizing || Designing; }
    void MarkModified();

    // ---- Items, in the order of the customising dialog's command list
    TuxBarItem& AddItem(std::string Name, int Category = 0, std::string ClassName = "TuxBarButton");
    // A new item of class T (a descendant of TuxBarItem taking the manager first).
    template <class T, class... Args>
    T& Add(std::string Name, int Category, Args&&... More) {
        auto item = std::make_unique<T>(*this, std::forward<Args>(More)...);
        T& ref = *item;
        ref.Name = std::move(Name);
        ref.Category = Category;
        AdoptItem(std::move(item));
        return ref;
    }
    void AdoptItem(std::unique_ptr<TuxBarItem> Item);
    // Frees the item: it leaves every group and the temporary items.
    void DeleteItem(TuxBarItem& Item);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    TuxBarItem& Item(int Index) const { return *items_.at(static_cast<std::size_t>(Index)); }
    TuxBarItem* FindItemByName(std::string_view Name) const;  // ignoring case
    std::vector<TuxBarItem*> GetItemsByCategory(int Category) const;
    std::vector<TuxBarItem*> GetVisibleItemsByCategory(int Category) const;
    void MoveItem(int From, int To);
    void ExchangeItems(int A, int B);

    // ---- Categories
    TuxBarManagerCategories& Categories() { return categories_; }
    const TuxBarManagerCategories& Categories() const { return categories_; }
    TuxBarItemVisible GetCategoryItemsVisible(int Index) const;
    void SetCategoryItemsVisible(int Index, TuxBarItemVisible Value);
    bool GetCategoryVisible(int Index) const;
    void SetCategoryVisible(int Index, bool Value);
    int CategoryIndexOfVisible(int N) const;
    void ChangeItemsCategory(int From, int To);
    // Loading: category visibilities read from a stored form wait until EndLoading.
    void BeginLoading() { loading_ = true; }
    void EndLoading();

    // ---- Popup menus attached to controls of the window
    TuxBarPopupMenuLinks PopupMenuLinks{*this};

    // ---- Clicks: every item click is announced here first; errors of a click go to the
    // application's error handler.
    std::function<void(TuxBarItem&)> OnClickItem;
    void DoClickItem(TuxBarItem& Item) {
        if (OnClickItem) OnClickItem(Item);
    }
    std::function<void(std::exception_ptr)> OnClickError;
    // Link events (not while loading; deletions not while the manager goes away).
    std::function<void(TuxBarManager&, TuxBarItemLink&)> OnItemLinkAdd, OnItemLinkChange, OnItemLinkDelete;
    // The link a customising drag is moving (its group separator is handed on when it goes).
    TuxBarItemLink* DraggingLink = nullptr;
    // Set while a bar's Reset copies links from the designed definition: links take the item of
    // the same name instead of the source's item.
    bool Resetting = false;
    // Tells the form designer (and the stored layout) that the bars changed.
    void DesignerModified() { MarkModified(); }

    // ---- Toolbars and popup menus (the bars collection keeps its order)
    TuxBar& AddBar(std::string Name);
    void DeleteBar(TuxBar& Bar);
    int BarCount() const { return static_cast<int>(bars_.size()); }
    TuxBar& Bar(int Index) const { return *bars_.at(static_cast<std::size_t>(Index)); }
    int IndexOfBar(const TuxBar* Bar) const;
    TuxBar* FindBar(std::string_view Name) const;
    TuxBarPopupMenu& AddPopupMenu(std::string Name);
    int PopupMenuCount() const { return static_cast<int>(popupMenus_.size()); }
    TuxBarPopupMenu& PopupMenu(int Index) const { return *popupMenus_.at(static_cast<std::size_t>(Index)); }
    // Frees every bar, popup menu, item and group (the designed definition is rebuilt next).
    void ClearModel();

    // ---- Groups
    TuxBarGroup& AddGroup(std::string Name = {});
    void DeleteGroup(TuxBarGroup& Group);
    int GroupCount() const { return static_cast<int>(groups_.size()); }
    TuxBarGroup& GroupByIndex(int Index) const { return *groups_.at(static_cast<std::size_t>(Index)); }

    // ---- Fonts: the manager's font and the bar font the bar windows draw item texts with
    const BarFont& Font() const { return font_; }
    // A font given to the manager: UseSystemFont goes off (unless the system font is being
    // applied); with Scaled the menu font's height stays; the bar font is rebuilt and every font
    // listener told.
    void SetFont(const BarFont& Value);
    // Switched on: the system menu font at once.
    void SetUseSystemFont(bool Value);
    // Switched on without UseSystemFont: the menu font's height at once.
    void SetScaled(bool Value);
    // The system's fonts changed: with UseSystemFont the menu font, else with Scaled its height.
    void ApplySystemFont();
    // The bar font: with Scaled the font at the icon-title font's height (at least 11 pixels).
    const BarFont& BarFontHandle() const { return barFont_; }
    const BarFont& GetFontHandle() const { return barFont_; }
    // Told after every change of the fonts (bars and popup menus without a font of their own,
    // the Qt fonts); answers an id for RemoveFontListener.
    int AddFontListener(std::function<void()> Listener);
    void RemoveFontListener(int Id);

    // ---- Image lists (not owned): the pictures of items by ImageIndex
    TuxBarImageList* Images() const { return images_; }
    TuxBarImageList* HotImages() const { return hotImages_; }
    TuxBarImageList* LargeImages() const { return largeImages_; }
    // Each setter watches the new list and refreshes the glyphs that use it.
    void SetImages(TuxBarImageList* Value);
    void SetHotImages(TuxBarImageList* Value);
    void SetLargeImages(TuxBarImageList* Value);
    // The glyph of every item with an image refreshed, with LockUpdate set meanwhile; nothing
    // while loading or destroying.
    void RefreshImages();
    void RefreshHotImages();
    void RefreshLargeImages();
    // From a watched list: its pictures changed, or it goes away (then it is dropped).
    void ImageListChanged(TuxBarImageList& List) override;
    void ImageListGoing(TuxBarImageList& List) override;

    // ---- The five colours of the flat look (FlatBarColours), made again from the system's
    // colours whenever they change; the light face is the one this library's own controls use.
    const std::array<BarRgb, 5>& FlatColours() const { return flatColours_; }
    void SetSystemColours(BarRgb Face, BarRgb Highlight, BarRgb Window, BarRgb Shadow);
    // ---- The bars as a collection: edge dock sites, docking rules and events, drag state
    TuxBars& Bars() const { return *barsCollection_; }
    // The windows of the bars shown now make their item controls again and re-lay out in the
    // current style and size metrics, then the dock sites place their rows (nothing while
    // loading). NewSizes: the button sizes changed (floating windows keep their rows).
    void UpdateBarWindows(bool NewSizes = false);

private:
    // The main menu bar's window drops its selection and lays its links out again.
    void RebuildMainMenuBar();
    void ComputeSizeMetrics();
    void ApplyStyleMetrics();
    void FontChanged();
    void SetImageList(TuxBarImageList*& Slot, TuxBarImageList* Value);
    void RefreshItemGlyphs();

    BarLibrary* library_;
    const void* owner_ = nullptr;
    bool createFailed_ = true;
    bool loading_ = false;
    bool destroying_ = false;
    int buttonArrowWidth_ = 11;
    int largeButtonArrowWidth_ = 13;
    bool largeIcons_ = false;
    int mostRecentItemsPercents_ = 95;
    int recentThreshold_ = 20;
    TuxBarManagerStyle style_ = bmsStandard;
    int waitForDockingTime_ = 21;
    bool autoDockColor_ = true;
    bool autoHideEmptyBars_ = false;
    BarGlyph helpButtonGlyph_;
    bool flatCloseButton_ = false;
    bool showCloseButton_ = false;
    bool sunkenBorder_ = false;
    bool lockUpdate_ = false;
    BarRgb dockColor_{192, 192, 192};
    int gripOffset_ = 0, gripAreaWidth_ = 0, menuSeparatorIndent_ = 0;
    int glyphSize_ = 0, defaultButtonWidth_ = 0, defaultButtonHeight_ = 0, arrowWidth_ = 0;
    std::vector<std::unique_ptr<TuxBarItem>> items_;
    std::vector<std::unique_ptr<TuxBar>> bars_;
    std::vector<std::unique_ptr<TuxBarPopupMenu>> popupMenus_;
    std::vector<std::unique_ptr<TuxBarGroup>> groups_;
    TuxBarManagerCategories categories_;
    BarFont font_;
    BarFont barFont_;
    bool settingSystemFont_ = false;
    int lastFontListener_ = 0;
    std::vector<std::pair<int, std::function<void()>>> fontListeners_;
    TuxBarImageList* images_ = nullptr;
    TuxBarImageList* hotImages_ = nullptr;
    TuxBarImageList* largeImages_ = nullptr;
    std::array<BarRgb, 5> flatColours_ =
        FlatBarColours({192, 192, 192}, {0, 0, 128}, {255, 255, 255}, {128, 128, 128});
    std::unique_ptr<TuxBars> barsCollection_;
};

}  // namespace qv
