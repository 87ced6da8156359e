#pragma once
// Two combo items whose drop-down is more than a list of strings: the tree-view combo (a tree of
// nodes in a sizable drop-down, chosen by double-click or Enter) and the image combo (a string
// combo whose entries carry a picture of an image list). Both open a modal selection dialog when
// clicked without an OnClick handler.
//
// The nodes, the selection rules, the edit field's parts and the dialogs' layouts are here; the
// Qt layer (ui/bars/ExtControls) shows the tree in a QTreeWidget and the dialogs as QDialogs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/BarButtons.h"
#include "bars/BarExtItems.h"
#include "bars/BarHints.h"
#include "bars/BarImages.h"
#include "core/Rect.h"

namespace qv {

class TuxBarTreeView;
class TuxBarTreeViewCombo;
class TuxBarImageCombo;

// ---------------------------------------------------------------- the shared services

// The modal selection dialogs of the two combos (the Qt layer shows them; tests script them).
class BarSelectDialogs {
public:
    virtual ~BarSelectDialogs() = default;
    // Shows Tree (the dialog's own copy of the drop-down tree, sized and selected) until it ends;
    // the dialog leaves its selection and its tree's client size in Tree. True on OK.
    virtual bool ExecuteTreeSelectDialog(TuxBarTreeViewCombo& Combo, TuxBarTreeView& Tree) = 0;
    // Shows the entries of Combo in a list starting at ItemIndex; True on OK with the chosen
    // entry in ItemIndex.
    virtual bool ExecuteImageSelectDialog(TuxBarImageCombo& Combo, int& ItemIndex) = 0;
};

// What the tree-view and image combos, the spin edit, the progress item and the control container
// share while they are started: the selection dialogs, the timers of the spin buttons' repeat
// and the system's double-click time. The item classes themselves are registered by
// BarExtItemsUnit; this unit only publishes its services to the library.
class BarExtControlsUnit {
public:
    explicit BarExtControlsUnit(BarLibrary& Library);
    ~BarExtControlsUnit();
    BarExtControlsUnit(const BarExtControlsUnit&) = delete;
    BarExtControlsUnit& operator=(const BarExtControlsUnit&) = delete;
    BarSelectDialogs* Dialogs = nullptr;
    BarTimerSource* Timers = nullptr;
    int DoubleClickTime = 500;  // milliseconds
    // The pictures of the program's bitmap resources ("DXBARTREEVIEWCOMBO", "DXBARIMAGECOMBO")
    // that the combos take as their Glyph at creation; unset: no glyph.
    std::function<BarGlyph(const std::string& Resource)> ResourceGlyph;

private:
    BarLibrary* library_;
};
BarExtControlsUnit* ExtControlsOf(const TuxBarItem& Item);

// ---------------------------------------------------------------- tree nodes

enum TuxBarTreeSortType : std::uint8_t { stNone, stData, stText, stBoth };

class TuxBarTreeNode {
public:
    TuxBarTreeNode(TuxBarTreeView& Tree, TuxBarTreeNode* Parent, std::string Text)
        : tree_(&Tree), parent_(Parent), text_(std::move(Text)) {}
    TuxBarTreeNode(const TuxBarTreeNode&) = delete;
    TuxBarTreeNode& operator=(const TuxBarTreeNode&) = delete;

    TuxBarTreeView& TreeView() const { return *tree_; }
    TuxBarTreeNode* Parent() const { return parent_; }
    const std::string& Text() const { return text_; }
    // A change of the node's data tells the tree's combo.
    void SetText(const std::string& Value);
    int ImageIndex() const { return imageIndex_; }
    int SelectedIndex() const { return selectedIndex_; }
    int StateIndex() const { return stateIndex_; }
    void SetImageIndex(int Value);
    void SetSelectedIndex(int Value);
    void SetStateIndex(int Value);
    bool Expanded = false;
    std::intptr_t Data = 0;

    int Count() const { return static_cast<int>(children_.size()); }
    TuxBarTreeNode& Item(int Index) const { return *children_.at(static_cast<std::size_t>(Index)); }
    bool HasChildren() const { return !children_.empty(); }
    // Whether Other is this node or one below it.
    bool Contains(const TuxBarTreeNode* Other) const;
    // The index among its siblings.
    int Index() const;

private:
    friend class TuxBarTreeNodes;
    void DataChanged();
    TuxBarTreeView* tree_;
    TuxBarTreeNode* parent_;
    std::string text_;
    int imageIndex_ = -1, selectedIndex_ = -1, stateIndex_ = -1;
    std::vector<std::unique_ptr<TuxBarTreeNode>> children_;
};

// The nodes of one tree.
class TuxBarTreeNodes {
public:
    explicit TuxBarTreeNodes(TuxBarTreeView& Tree) : tree_(&Tree) {}
    ~TuxBarTreeNodes() { Clear(); }
    TuxBarTreeNodes(const TuxBarTreeNodes&) = delete;
    TuxBarTreeNodes& operator=(const TuxBarTreeNodes&) = delete;

    // A new node at the end of the top level or of Parent's children (sorted with the tree's
    // SortType).
    TuxBarTreeNode& Add(std::string Text) { return AddChild(nullptr, std::move(Text)); }
    TuxBarTreeNode& AddChild(TuxBarTreeNode* Parent, std::string Text);
    // Frees the node and the nodes below it, the tree told of each.
    void Delete(TuxBarTreeNode& Node);
    // Frees every node, the last first.
    void Clear();
    int RootCount() const { return static_cast<int>(roots_.size()); }
    TuxBarTreeNode& Root(int Index) const { return *roots_.at(static_cast<std::size_t>(Index)); }
    TuxBarTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }
    // Every node in tree order (a node, then its children).
    std::vector<TuxBarTreeNode*> InTreeOrder() const;
    int Count() const { return static_cast<int>(InTreeOrder().size()); }
    // Copies the nodes of Source (texts, images, data, expansion).
    void Assign(const TuxBarTreeNodes& Source);
    void Sort();

private:
    std::vector<std::unique_ptr<TuxBarTreeNode>>& SiblingsOf(TuxBarTreeNode* Parent) {
        return Parent != nullptr ? Parent->children_ : roots_;
    }
    void SortSiblings(std::vector<std::unique_ptr<TuxBarTreeNode>>& Siblings, bool Deep);
    TuxBarTreeView* tree_;
    std::vector<std::unique_ptr<TuxBarTreeNode>> roots_;
};

// ---------------------------------------------------------------- the tree

enum class BarTreeRole : std::uint8_t { DropDown, Dialog };

using BarTreeNodeEvent = std::function<void(TuxBarTreeView&, TuxBarTreeNode*)>;

class TuxBarTreeView {
public:
    TuxBarTreeView(TuxBarTreeViewCombo& Combo, BarTreeRole Role);
    // Frees the nodes first, the last first; the combo forgets a drop-down tree freed elsewhere.
    ~TuxBarTreeView();
    TuxBarTreeView(const TuxBarTreeView&) = delete;
    TuxBarTreeView& operator=(const TuxBarTreeView&) = delete;

    TuxBarTreeViewCombo& Combo() const { return *combo_; }
    BarTreeRole Role() const { return role_; }
    TuxBarTreeNodes& Items() { return items_; }
    const TuxBarTreeNodes& Items() const { return items_; }

    // Created invisible and read-only, 150 × 200 (the client size of the tree).
    bool Visible = false;
    bool ReadOnly = true;
    int Width = 150, Height = 200;
    TuxBarImageList* Images = nullptr;
    TuxBarImageList* StateImages = nullptr;
    int Indent = 19;
    bool ShowButtons = true, ShowLines = true, ShowRoot = true;
    TuxBarTreeSortType SortType() const { return sortType_; }
    void SetSortType(TuxBarTreeSortType Value);
    // The tree's own events (the combo publishes them).
    BarTreeNodeEvent OnExpanded, OnExpanding, OnChanging, OnCollapsed, OnCollapsing, OnGetImageIndex,
        OnGetSelectedIndex, OnChange;
    std::function<int(TuxBarTreeView&, const TuxBarTreeNode&, const TuxBarTreeNode&)> OnCompare;

    // The selection moved (the user or the program): in the drop-down of a link being edited the
    // editor shows the node's text; nothing is committed.
    TuxBarTreeNode* Selected() const { return selected_; }
    void SetSelected(TuxBarTreeNode* Node, bool FollowEditor = true);
    // The node that has the focus rectangle and is scrolled into view.
    TuxBarTreeNode* Focused = nullptr;
    // The first node in tree order whose text equals Text, ignoring case; nullptr for none.
    TuxBarTreeNode* FindNodeByText(const std::string& Text) const;
    void FullExpand();

    // Takes the selected node when the combo lets it: in the drop-down the link is marked used,
    // the menus close and the node becomes the combo's; in the dialog the combo's text becomes
    // the node's and the dialog ends with OK.
    void ChooseNode();
    // Enter; a double-click over a node (with ChooseByDblClick); a release over a node (without).
    void KeyEnter() { ChooseNode(); }
    void DblClickOnNode(TuxBarTreeNode* Node);
    void MouseUpOnNode(TuxBarTreeNode* Node);
    // The dialog role: set when the dialog ends with OK; EndDialog closes it (the Qt layer).
    bool DialogOK = false;
    std::function<void()> EndDialog;

    // From the nodes.
    void NodeDeleting(TuxBarTreeNode& Node);
    void NodeChanged(TuxBarTreeNode& Node);

private:
    TuxBarTreeViewCombo* combo_;
    BarTreeRole role_;
    TuxBarTreeNode* selected_ = nullptr;
    TuxBarTreeSortType sortType_ = stNone;
    TuxBarTreeNodes items_{*this};
};

// ---------------------------------------------------------------- tree-view combo

class TuxBarTreeViewCombo : public TCustomuxBarCombo {
public:
    explicit TuxBarTreeViewCombo(TuxBarManager& Manager, std::string ClassName = "TuxBarTreeViewCombo");
    ~TuxBarTreeViewCombo() override;

    bool AllowResizing = true;
    bool ChooseByDblClick = true;
    bool FullExpand = false;
    bool ShowImageInEdit() const { return showImageInEdit_; }
    void SetShowImageInEdit(bool Value);
    // Below 100 becomes 100.
    int DropDownHeight() const;
    void SetDropDownHeight(int Value);
    int DropDownWidth() const;
    void SetDropDownWidth(int Value);
    TuxBarImageList* Images() const;
    void SetImages(TuxBarImageList* Value);
    TuxBarImageList* StateImages() const;
    void SetStateImages(TuxBarImageList* Value);
    // The drop-down tree (owned; nullptr only when it was freed from elsewhere).
    TuxBarTreeView* Tree() const { return tree_.get(); }
    TuxBarTreeNodes& Items() { return tree_->Items(); }
    std::function<void(TuxBarTreeViewCombo&, TuxBarTreeNode* Node, bool& CanSelect)> OnCanSelectNode;

    TuxBarTreeNode* SelectedNode() const { return selectedNode_; }
    // A different node becomes the selected one and Text follows it.
    void SetSelectedNode(TuxBarTreeNode* Node);
    virtual void SelectedNodeChanged();
    // While loading the text waits for Loaded; otherwise the node of that text is selected (none
    // when no node has it).
    void SetText(const std::string& Value) override;
    void Loaded();
    // OnCanSelectNode asked with the node, CanSelect preset to True.
    bool CanSelectNode(TuxBarTreeNode* Node);
    // Enter always goes to the open tree.
    bool CheckKeyForDropDownWindow(int Key, BarShiftState Shift) override;
    // Before the drop-down opens: full expansion, the node of the editor's text selected, or the
    // first node focused.
    void PrepareDropDown();
    // A link's editor got the focus: the tree selects the selected node or the node of Text.
    void EditorFocused();
    // ShowImageInEdit with an image list assigned.
    bool ShowsImageInEdit() const;
    // The least height of a link (0: no minimum): the larger image height + 6.
    int MinLinkHeight(bool RotatedVertical) const;
    // The inherited click, then (no OnClick, not ReadOnly) the selection dialog.
    void DoClick() override;

    // From the tree.
    void TreeGoing(TuxBarTreeView& Tree);
    void NodeDeleting(TuxBarTreeNode& Node);
    void NodeChanged(TuxBarTreeNode& Node);
    void TreeImagesChanged() { LayoutChanged(); }

private:
    std::unique_ptr<TuxBarTreeView> tree_;
    TuxBarTreeNode* selectedNode_ = nullptr;
    std::string pendingText_;
    bool hasPendingText_ = false;
    bool settingFromNode_ = false;
    bool showImageInEdit_ = true;
    int imagesListener_ = 0, stateImagesListener_ = 0;
};

// The edit field of a link with ShowsImageInEdit: the node shown (the tree's selection while the
// link is edited, else the combo's), its state image and image with their cells, and the text.
struct TreeComboEditParts {
    const TuxBarTreeNode* Node = nullptr;
    int StateImage = -1;  // index into StateImages, -1: none drawn
    TRect StateCell;
    int Image = -1;       // index into Images, -1: none drawn (the cell is kept)
    TRect ImageCell;
    std::string Text;
    TRect TextRect;       // 2 pixels in; single line, vertically centred, no prefix
};
TreeComboEditParts TreeComboEditLayout(const TuxBarTreeViewCombo& Combo, TRect R, bool Editing);

// The selection dialogs: h = MulDiv(text height of "0", 5, 3), w = 12 × width of "0", m = h div 4;
// the list or tree at (m, m), "OK" and "Cancel" w × h at its right.
struct SelectDialogLayout {
    int H = 0, W = 0, M = 0;
    TRect List;  // the tree or the list box
    TRect OK, Cancel;
    int ClientWidth = 0, ClientHeight = 0;
};
// Around a tree of the given client size.
SelectDialogLayout TreeSelectDialogLayout(int TextHeight0, int TextWidth0, int TreeWidth, int TreeHeight);
// A resized dialog: the tree takes the rest, the buttons stay at the right.
SelectDialogLayout ArrangeSelectDialog(int TextHeight0, int TextWidth0, int ClientWidth, int ClientHeight);

// ---------------------------------------------------------------- image combo

class TuxBarImageCombo : public TuxBarCustomCombo {
public:
    explicit TuxBarImageCombo(TuxBarManager& Manager, std::string ClassName = "TuxBarImageCombo");
    ~TuxBarImageCombo() override;

    TuxBarImageList* Images() const { return images_; }
    // Listens to the list's changes and drops it when it goes; runs ImagesChanged (not while
    // loading).
    void SetImages(TuxBarImageList* Value);
    bool ShowText() const { return showText_; }
    void SetShowText(bool Value);
    // The image index of entry Index, -1 for none (an entry added without one has none).
    int ImageIndexes(int Index) const;
    void SetImageIndexes(int Index, int Value);
    // An entry with its image (sorted in with Sorted); without one it has none.
    void AddItem(std::string Text, int ImageIndex);
    void AddItem(std::string Text) { AddItem(std::move(Text), -1); }
    // New strings come without images.
    void SetItems(std::vector<std::string> Value);
    void SetSorted(bool Value);
    // The stored "ImageIndexes": one integer per entry; reading assigns them in order until the
    // list or the entries end.
    std::vector<int> WriteImageIndexes() const;
    void ReadImageIndexes(const std::vector<int>& Values);
    // The controls lay their bars out again.
    virtual void ImagesChanged();
    std::function<void(TuxBarImageCombo&, int Index, TRect R)> OnDrawItem;

    // Rows are at least Images.Height + 2 high (without OnMeasureItem); widths add the image.
    int MeasureItem(int Index) const override;
    int MeasureItemWidth(int Index) const override;
    int MinLinkHeight(bool RotatedVertical) const;
    // The inherited click, then (no OnClick, not ReadOnly) the selection dialog.
    void DoClick() override;

private:
    void SyncSlots() const;
    TuxBarImageList* images_ = nullptr;
    int listener_ = 0;
    bool showText_ = true;
    // Image index + 1 per entry (0: none), kept beside the strings.
    mutable std::vector<int> slots_;
};

// One entry of the image combo (Index −1: the edit field) in rectangle R.
struct ImageComboEntryParts {
    bool ComboDrawing = false;  // OnDrawItem or no Images: the plain combo drawing
    TRect ImageCell;            // zero width for an entry without a valid image, except while editing
    int Image = -1;             // drawn when valid
    bool ShowText = true;
    int TextLeft = 0;
    std::string Text;
};
ImageComboEntryParts ImageComboEntryLayout(const TuxBarImageCombo& Combo, int Index, TRect R, bool Editing);
// The image selection dialog: the list box's client height is the height of entry 0 ×
// min(count, DropDownCount), at least m + 2h overall; its client width the drop-down width − 4.
SelectDialogLayout ImageSelectDialogLayout(const TuxBarImageCombo& Combo, int TextHeight0, int TextWidth0,
                                           int DropDownWidth, int ListFrame);

}  // namespace qv
