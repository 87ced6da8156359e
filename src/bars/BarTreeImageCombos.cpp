/*
 * Implements the logic of two combo items, one dropping down a tree of nodes and one a list of
 * strings with pictures, without drawing or showing a window. A tree node reports changes to its
 * tree, and a drop-down tree passes them to its combo, which updates its text and repaints its
 * controls. Node and text drive each other: choosing a node sets the text, setting the text looks
 * up a node, and a flag keeps the first path from running into the second. The image combo holds
 * its image indexes in a list parallel to the strings, so code that reorders one must reorder the
 * other. The layout functions at the end of each part only compute rectangles from their arguments
 * and the combo's state.
 */
#include "bars/BarTreeImageCombos.h"

#include <algorithm>

#include "bars/BarControlHost.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/FlagScope.h"
#include "core/StringUtil.h"

namespace qv {

namespace {

bool ValidIndex(const TuxBarImageList* List, int Index) { return List != nullptr && Index >= 0 && Index < List->Count(); }

// A cell of Width × Height at Left, centred vertically in R.
TRect CentredCell(const TRect& R, int Left, int Width, int Height) {
    // A cell 16 high in a rectangle from 0 to 22 starts at 3 and ends at 19. A cell higher than R
    // gets a negative offset and sticks out above and below.
    const int top = R.Top + ((R.Bottom - R.Top) - Height) / 2;
    return {Left, top, Left + Width, top + Height};
}

}  // namespace

// ---------------------------------------------------------------- the shared services

BarExtControlsUnit::BarExtControlsUnit(BarLibrary& Library) : library_(&Library) { Library.ExtControls = this; }

BarExtControlsUnit::~BarExtControlsUnit() {
    // Another unit created later on the same library has taken over the pointer; destroying this
    // one must then leave that one published.
    if (library_->ExtControls == this) library_->ExtControls = nullptr;
}

// The result is null while no unit is published, so callers check it before use.
BarExtControlsUnit* ExtControlsOf(const TuxBarItem& Item) { return Item.Manager().Library().ExtControls; }

namespace {

// The item's Glyph from a bitmap resource of the program, when the unit can draw it.
void TakeResourceGlyph(TuxBarItem& Item, const char* Resource) {
    // This runs in the combos' constructors, so ResourceGlyph has to be set before a combo is
    // created to have an effect on it.
    BarExtControlsUnit* unit = ExtControlsOf(Item);
    if (unit != nullptr && unit->ResourceGlyph) Item.SetGlyph(unit->ResourceGlyph(Resource));
}

}  // namespace

// ---------------------------------------------------------------- tree nodes

void TuxBarTreeNode::SetText(const std::string& Value) {
    // An equal value stops here, which keeps the combo from reporting a change and repainting for
    // nothing.
    if (Value == text_) return;
    text_ = Value;
    DataChanged();
}

void TuxBarTreeNode::SetImageIndex(int Value) {
    if (Value == imageIndex_) return;
    imageIndex_ = Value;
    DataChanged();
}

void TuxBarTreeNode::SetSelectedIndex(int Value) {
    if (Value == selectedIndex_) return;
    selectedIndex_ = Value;
    DataChanged();
}

void TuxBarTreeNode::SetStateIndex(int Value) {
    if (Value == stateIndex_) return;
    stateIndex_ = Value;
    DataChanged();
}

void TuxBarTreeNode::DataChanged() { tree_->NodeChanged(*this); }

bool TuxBarTreeNode::Contains(const TuxBarTreeNode* Other) const {
    // The walk goes from Other up through its parents, so it costs the depth and not the size of
    // the subtree. A null Other gives false, which lets NodeDeleting pass an empty selection or
    // focus unchecked.
    for (; Other != nullptr; Other = Other->parent_)
        if (Other == this) return true;
    return false;
}

int TuxBarTreeNode::Index() const {
    const int n = parent_ != nullptr ? parent_->Count() : tree_->Items().RootCount();
    for (int i = 0; i < n; ++i)
        if (&(parent_ != nullptr ? parent_->Item(i) : tree_->Items().Root(i)) == this) return i;
    // Reached when the node is no longer in its parent's list, as for a node that Delete has
    // already taken out while its children are being freed.
    return -1;
}

TuxBarTreeNode& TuxBarTreeNodes::AddChild(TuxBarTreeNode* Parent, std::string Text) {
    auto& siblings = SiblingsOf(Parent);
    siblings.push_back(std::make_unique<TuxBarTreeNode>(*tree_, Parent, std::move(Text)));
    // The reference is to the node itself, not to its slot in the vector, so it stays good when
    // the sort below moves the owning pointers about.
    TuxBarTreeNode& node = *siblings.back();
    if (tree_->SortType() != stNone) SortSiblings(siblings, false);
    return node;
}

void TuxBarTreeNodes::Delete(TuxBarTreeNode& Node) {
    // The tree is told while the node is still linked in, so that it and the combo can drop
    // pointers to this node or to one below it before anything is freed.
    tree_->NodeDeleting(Node);
    auto& siblings = SiblingsOf(Node.Parent());
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &Node; });
    if (it == siblings.end()) return;
    // Taking ownership here keeps the node alive until its children are gone: the recursive calls
    // reach the sibling list through the child's Parent(), which is this node.
    std::unique_ptr<TuxBarTreeNode> gone = std::move(*it);
    siblings.erase(it);
    // The children go the same way, the last first.
    while (!gone->children_.empty()) Delete(*gone->children_.back());
}

void TuxBarTreeNodes::Clear() {
    while (!roots_.empty()) Delete(*roots_.back());
}

std::vector<TuxBarTreeNode*> TuxBarTreeNodes::InTreeOrder() const {
    // The pointers are a snapshot; deleting nodes while going through the result leaves dangling
    // entries in it.
    std::vector<TuxBarTreeNode*> out;
    std::function<void(const std::vector<std::unique_ptr<TuxBarTreeNode>>&)> walk = [&](const auto& level) {
        for (const auto& n : level) {
            out.push_back(n.get());
            walk(n->children_);
        }
    };
    walk(roots_);
    return out;
}

void TuxBarTreeNodes::Assign(const TuxBarTreeNodes& Source) {
    // Without this test Clear would empty the source before it is copied.
    if (&Source == this) return;
    Clear();
    std::function<void(TuxBarTreeNode*, const TuxBarTreeNode&)> copy = [&](TuxBarTreeNode* parent, const TuxBarTreeNode& s) {
        TuxBarTreeNode& n = AddChild(parent, s.Text());
        // The fields are written directly instead of through the setters, so copying sends no
        // change notice per value.
        n.imageIndex_ = s.ImageIndex();
        n.selectedIndex_ = s.SelectedIndex();
        n.stateIndex_ = s.StateIndex();
        n.Expanded = s.Expanded;
        n.Data = s.Data;
        for (int i = 0; i < s.Count(); ++i) copy(&n, s.Item(i));
    };
    for (int i = 0; i < Source.RootCount(); ++i) copy(nullptr, Source.Root(i));
}

void TuxBarTreeNodes::Sort() { SortSiblings(roots_, true); }

// Deep also sorts the levels below; AddChild passes false because only the list it added to has
// changed. With stNone nothing is reordered.
void TuxBarTreeNodes::SortSiblings(std::vector<std::unique_ptr<TuxBarTreeNode>>& Siblings, bool Deep) {
    const TuxBarTreeSortType type = tree_->SortType();
    if (type != stNone) {
        std::stable_sort(Siblings.begin(), Siblings.end(), [&](const auto& a, const auto& b) {
            // A handler takes precedence over the sort type, stData included, and puts a first
            // when it returns a negative number. Without one, stText and stBoth both compare the
            // texts ignoring case. The sort is stable, so equal nodes keep their order.
            if (tree_->OnCompare) return tree_->OnCompare(*tree_, *a, *b) < 0;
            if (type == stData) return a->Data < b->Data;
            return UpperCase(a->Text()) < UpperCase(b->Text());
        });
    }
    if (Deep)
        for (auto& n : Siblings) SortSiblings(n->children_, true);
}

// ---------------------------------------------------------------- the tree

TuxBarTreeView::TuxBarTreeView(TuxBarTreeViewCombo& Combo, BarTreeRole Role) : combo_(&Combo), role_(Role) {}

TuxBarTreeView::~TuxBarTreeView() {
    // The nodes go while the tree's other members and the combo's link to it are still in place,
    // since each deletion calls back into both.
    items_.Clear();
    if (role_ == BarTreeRole::DropDown) combo_->TreeGoing(*this);
}

void TuxBarTreeView::SetSortType(TuxBarTreeSortType Value) {
    if (Value == sortType_) return;
    sortType_ = Value;
    // Going back to stNone leaves the nodes in the order they have.
    if (Value != stNone) items_.Sort();
}

void TuxBarTreeView::SetSelected(TuxBarTreeNode* Node, bool FollowEditor) {
    if (Node == selected_) return;
    selected_ = Node;
    // Clearing the selection leaves the focus where it was.
    if (Node != nullptr) Focused = Node;
    if (OnChange) OnChange(*this, Node);
    // PrepareDropDown and EditorFocused pass false for FollowEditor: there the selection is
    // derived from the combo's text or node, and must not write back into the editor.
    if (!FollowEditor || Node == nullptr || role_ != BarTreeRole::DropDown) return;
    // The editor of the link being edited shows the node's text; nothing is committed yet.
    TuxBarItemLink* link = combo_->CurrentItemLink();
    if (link != nullptr && link->Control() != nullptr && link->Control()->IsEditControl())
        combo_->SetCurrentText(Node->Text());
}

TuxBarTreeNode* TuxBarTreeView::FindNodeByText(const std::string& Text) const {
    for (TuxBarTreeNode* n : items_.InTreeOrder())
        if (SameText(n->Text(), Text)) return n;
    return nullptr;
}

void TuxBarTreeView::FullExpand() {
    for (TuxBarTreeNode* n : items_.InTreeOrder())
        if (n->HasChildren()) n->Expanded = true;
}

void TuxBarTreeView::ChooseNode() {
    TuxBarTreeNode* node = selected_;
    if (node == nullptr || !combo_->CanSelectNode(node)) return;
    if (role_ == BarTreeRole::Dialog) {
        // The dialog's nodes are copies that the combo must not keep, so only the text crosses
        // over, and SetText finds the matching node in the drop-down tree. Of several nodes with
        // the same text this is the first in tree order.
        combo_->SetText(node->Text());
        DialogOK = true;
        if (EndDialog) EndDialog();
        return;
    }
    if (TuxBarItemLink* link = combo_->CurrentItemLink(); link != nullptr) {
        link->MarkUsed(true);
        if (auto* host = dynamic_cast<BarControlHost*>(link->GetBarControl())) host->HideAll();
    }
    // The node may have gone meanwhile (a handler of the closing menus).
    if (selected_ == node) combo_->SetSelectedNode(node);
}

void TuxBarTreeView::DblClickOnNode(TuxBarTreeNode* Node) {
    // ChooseByDblClick makes the two gestures exclusive: with it set, the mouse release of
    // MouseUpOnNode does nothing, so a single click can't choose before the second one arrives.
    if (Node == nullptr || !combo_->ChooseByDblClick) return;
    SetSelected(Node);
    ChooseNode();
}

void TuxBarTreeView::MouseUpOnNode(TuxBarTreeNode* Node) {
    if (Node == nullptr || combo_->ChooseByDblClick) return;
    SetSelected(Node);
    ChooseNode();
}

void TuxBarTreeView::NodeDeleting(TuxBarTreeNode& Node) {
    // Contains covers the whole subtree, so deleting a parent also drops a selected or focused
    // descendant. OnChange is not called for a selection lost this way.
    if (Node.Contains(selected_)) selected_ = nullptr;
    if (Node.Contains(Focused)) Focused = nullptr;
    if (role_ == BarTreeRole::DropDown) combo_->NodeDeleting(Node);
}

void TuxBarTreeView::NodeChanged(TuxBarTreeNode& Node) {
    // Nodes of the dialog's copy stop here; they have no bearing on the combo until the dialog's
    // result is taken.
    if (role_ == BarTreeRole::DropDown) combo_->NodeChanged(Node);
}

// ---------------------------------------------------------------- tree-view combo

TuxBarTreeViewCombo::TuxBarTreeViewCombo(TuxBarManager& Manager, std::string ClassName)
    : TCustomuxBarCombo(Manager, std::move(ClassName)), tree_(std::make_unique<TuxBarTreeView>(*this, BarTreeRole::DropDown)) {
    SetShowEditor(false);
    TakeResourceGlyph(*this, "DXBARTREEVIEWCOMBO");
}

TuxBarTreeViewCombo::~TuxBarTreeViewCombo() {
    // The listeners capture this combo, so they have to be removed from the image lists, which may
    // outlive it.
    SetImages(nullptr);
    SetStateImages(nullptr);
    // Freed here and not with the members, because deleting the nodes calls back into the combo
    // and needs its other members alive. reset() empties the pointer before it destroys the tree,
    // so TreeGoing finds no match and returns.
    tree_.reset();
}

void TuxBarTreeViewCombo::TreeGoing(TuxBarTreeView& Tree) {
    // Called from the tree's destructor. A match means the tree is being deleted from outside
    // while still owned here, so ownership must be given up or it would be freed twice.
    if (tree_.get() != &Tree) return;
    (void)tree_.release();  // freed by whoever deletes it
    selectedNode_ = nullptr;
}

void TuxBarTreeViewCombo::SetShowImageInEdit(bool Value) {
    if (Value == showImageInEdit_) return;
    showImageInEdit_ = Value;
    if (Images() != nullptr || StateImages() != nullptr) LayoutChanged();
}

int TuxBarTreeViewCombo::DropDownHeight() const { return tree_ ? tree_->Height : 0; }
int TuxBarTreeViewCombo::DropDownWidth() const { return tree_ ? tree_->Width : 0; }
void TuxBarTreeViewCombo::SetDropDownHeight(int Value) {
    if (tree_) tree_->Height = std::max(Value, 100);
}
void TuxBarTreeViewCombo::SetDropDownWidth(int Value) {
    if (tree_) tree_->Width = std::max(Value, 100);
}

TuxBarImageList* TuxBarTreeViewCombo::Images() const { return tree_ ? tree_->Images : nullptr; }
TuxBarImageList* TuxBarTreeViewCombo::StateImages() const { return tree_ ? tree_->StateImages : nullptr; }

void TuxBarTreeViewCombo::SetImages(TuxBarImageList* Value) {
    if (!tree_ || tree_->Images == Value) return;
    // The old list's listener goes first, while its handle is still known; the handle is then
    // zeroed and replaced by that of the new list.
    if (tree_->Images != nullptr) tree_->Images->RemoveListener(imagesListener_);
    tree_->Images = Value;
    imagesListener_ = 0;
    if (Value != nullptr)
        imagesListener_ = Value->AddListener([this](bool Going) {
            // The list itself is going, so pointer and handle are only forgotten. A later
            // SetImages then has no dead list to call RemoveListener on.
            if (Going && tree_) {
                tree_->Images = nullptr;
                imagesListener_ = 0;
            }
            TreeImagesChanged();
        });
    if (!Loading()) TreeImagesChanged();
}

void TuxBarTreeViewCombo::SetStateImages(TuxBarImageList* Value) {
    if (!tree_ || tree_->StateImages == Value) return;
    if (tree_->StateImages != nullptr) tree_->StateImages->RemoveListener(stateImagesListener_);
    tree_->StateImages = Value;
    stateImagesListener_ = 0;
    if (Value != nullptr)
        stateImagesListener_ = Value->AddListener([this](bool Going) {
            if (Going && tree_) {
                tree_->StateImages = nullptr;
                stateImagesListener_ = 0;
            }
            TreeImagesChanged();
        });
    if (!Loading()) TreeImagesChanged();
}

void TuxBarTreeViewCombo::SetSelectedNode(TuxBarTreeNode* Node) {
    if (Node == selectedNode_) return;
    selectedNode_ = Node;
    SelectedNodeChanged();
}

void TuxBarTreeViewCombo::SelectedNodeChanged() {
    {
        // The flag stops SetText from looking the node up by its text. With two nodes called
        // "Other", choosing the second would otherwise move the selection to the first.
        FlagScope scope(settingFromNode_);
        const std::string text = selectedNode_ != nullptr ? selectedNode_->Text() : std::string();
        // When the text stays the same, as with a second node of equal text or a new image on the
        // selected node, SetText would return early, so Change is called directly.
        if (text != Text()) SetText(text);
        else Change();
    }
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Repaint(); });
}

void TuxBarTreeViewCombo::SetText(const std::string& Value) {
    if (Loading()) {
        pendingText_ = Value;
        hasPendingText_ = true;
        return;
    }
    if (Value == Text()) return;
    // A text that no node has leaves no node selected. The node is set before the inherited call,
    // so whatever that call runs already sees the node and not the previous one.
    if (!settingFromNode_) selectedNode_ = tree_ ? tree_->FindNodeByText(Value) : nullptr;
    TCustomuxBarCombo::SetText(Value);
}

void TuxBarTreeViewCombo::Loaded() {
    // Loading has to end first, or SetText below would only store the text again.
    EndLoading();
    if (!hasPendingText_) return;
    hasPendingText_ = false;
    SetText(pendingText_);
}

bool TuxBarTreeViewCombo::CanSelectNode(TuxBarTreeNode* Node) {
    bool can = true;
    if (OnCanSelectNode) OnCanSelectNode(*this, Node, can);
    return can;
}

bool TuxBarTreeViewCombo::CheckKeyForDropDownWindow(int Key, BarShiftState Shift) {
    if (Key == barkey::Return) return true;
    return TCustomuxBarCombo::CheckKeyForDropDownWindow(Key, Shift);
}

void TuxBarTreeViewCombo::PrepareDropDown() {
    if (!tree_) return;
    if (FullExpand) tree_->FullExpand();
    const std::string current = CurrentText();
    // The texts differ when the editor holds something not yet committed; the tree then follows
    // the editor, with no selection if no node matches. When they are equal the tree keeps its
    // selection.
    if (current != Text()) tree_->SetSelected(tree_->FindNodeByText(current), false);
    if (tree_->Selected() == nullptr && tree_->Items().GetFirstNode() != nullptr)
        tree_->Focused = tree_->Items().GetFirstNode();
}

void TuxBarTreeViewCombo::EditorFocused() {
    if (!tree_) return;
    // The selected node is preferred to a search by text, which would land on the first of several
    // nodes with equal text.
    tree_->SetSelected(selectedNode_ != nullptr ? selectedNode_ : tree_->FindNodeByText(Text()), false);
}

bool TuxBarTreeViewCombo::ShowsImageInEdit() const {
    return showImageInEdit_ && (Images() != nullptr || StateImages() != nullptr);
}

int TuxBarTreeViewCombo::MinLinkHeight(bool RotatedVertical) const {
    if (!ShowsImageInEdit() || RotatedVertical) return 0;
    int h = 0;
    if (Images() != nullptr) h = Images()->Height();
    if (StateImages() != nullptr) h = std::max(h, StateImages()->Height());
    // With images 16 high and state images 12 high the link needs at least 16 + 6 = 22.
    return h + 6;
}

void TuxBarTreeViewCombo::NodeDeleting(TuxBarTreeNode& Node) {
    // Only the node is dropped; the combo's text stays. The repaint removes the node's pictures
    // from the links.
    if (selectedNode_ != nullptr && Node.Contains(selectedNode_)) {
        selectedNode_ = nullptr;
        ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Repaint(); });
    }
}

void TuxBarTreeViewCombo::NodeChanged(TuxBarTreeNode& Node) {
    if (&Node == selectedNode_) SelectedNodeChanged();
}

void TuxBarTreeViewCombo::DoClick() {
    if (!Enabled()) return;
    TuxBarItem::DoClick();
    // A click handler takes the place of the dialog, and without a published dialog service the
    // click ends here too.
    if (OnClick || ReadOnly || !tree_) return;
    BarExtControlsUnit* unit = ExtControlsOf(*this);
    if (unit == nullptr || unit->Dialogs == nullptr) return;
    // The dialog works on a local copy, so nothing done in it touches the drop-down tree. The copy
    // and its nodes end with this method; only a text and the sizes are carried back.
    TuxBarTreeView dialog(*this, BarTreeRole::Dialog);
    dialog.Images = tree_->Images;
    dialog.StateImages = tree_->StateImages;
    dialog.Indent = tree_->Indent;
    dialog.ShowButtons = tree_->ShowButtons;
    dialog.ShowLines = tree_->ShowLines;
    dialog.ShowRoot = tree_->ShowRoot;
    dialog.SetSortType(tree_->SortType());
    dialog.Items().Assign(tree_->Items());
    dialog.Width = tree_->Width;
    dialog.Height = tree_->Height;
    if (FullExpand) dialog.FullExpand();
    // The node is looked up by text because the combo's selected node belongs to the other tree.
    if (TuxBarTreeNode* n = dialog.FindNodeByText(Text()); n != nullptr) dialog.SetSelected(n, false);
    else dialog.Focused = dialog.Items().GetFirstNode();
    // The dialog call has to stand first: DialogOK is set by ChooseNode while the dialog runs, and
    // is read only after it returns.
    const bool ok = unit->Dialogs->ExecuteTreeSelectDialog(*this, dialog) || dialog.DialogOK;
    if (ok && dialog.Selected() != nullptr) SetText(dialog.Selected()->Text());
    // A resized dialog resizes the drop-down too.
    if (tree_) {
        // The size is taken over after Cancel as well as after OK.
        tree_->Width = dialog.Width;
        tree_->Height = dialog.Height;
    }
}

TreeComboEditParts TreeComboEditLayout(const TuxBarTreeViewCombo& Combo, TRect R, bool Editing) {
    TreeComboEditParts out;
    const TuxBarTreeView* tree = Combo.Tree();
    out.Node = Editing && tree != nullptr ? tree->Selected() : Combo.SelectedNode();
    // With R from 0 to 100 across, state images 12 wide and images 16 wide, the state cell is 1 to
    // 13, the image cell 13 to 29, and the text runs from 34 to 98.
    R.Left += 1;
    if (const TuxBarImageList* state = Combo.StateImages(); state != nullptr && out.Node != nullptr &&
                                                             ValidIndex(state, out.Node->StateIndex())) {
        // The state cell takes up room only when there is a picture to draw, unlike the image cell
        // below, which is kept whenever Images is assigned so that the text doesn't shift between
        // nodes.
        out.StateImage = out.Node->StateIndex();
        out.StateCell = CentredCell(R, R.Left, state->Width(), state->Height());
        R.Left += state->Width();
    }
    if (const TuxBarImageList* images = Combo.Images(); images != nullptr) {
        if (out.Node != nullptr) {
            // The field shows the chosen node, so its selected picture comes first and the normal
            // one is the fallback when that index is outside the list.
            if (ValidIndex(images, out.Node->SelectedIndex())) out.Image = out.Node->SelectedIndex();
            else if (ValidIndex(images, out.Node->ImageIndex())) out.Image = out.Node->ImageIndex();
        }
        out.ImageCell = CentredCell(R, R.Left, images->Width(), images->Height());
        R.Left += images->Width() + 3;
    }
    out.Text = Editing ? Combo.CurrentText() : Combo.Text();
    out.TextRect = {R.Left + 2, R.Top, R.Right - 2, R.Bottom};
    return out;
}

namespace {

SelectDialogLayout DialogMetrics(int TextHeight0, int TextWidth0) {
    SelectDialogLayout d;
    // A "0" that is 15 high and 6 wide gives buttons 25 high and 72 wide with a margin of 25 / 4 =
    // 6.
    d.H = MulDiv(TextHeight0, 5, 3);
    d.W = 12 * TextWidth0;
    d.M = d.H / 4;
    return d;
}

void PlaceButtons(SelectDialogLayout& d, int Left) {
    d.OK = {Left, d.M, Left + d.W, d.M + d.H};
    // Cancel stands one margin below OK: with the sizes above, OK runs from 6 to 31 and Cancel
    // from 37 to 62.
    d.Cancel = {Left, d.OK.Bottom + d.M, Left + d.W, d.OK.Bottom + d.M + d.H};
}

}  // namespace

SelectDialogLayout TreeSelectDialogLayout(int TextHeight0, int TextWidth0, int TreeWidth, int TreeHeight) {
    SelectDialogLayout d = DialogMetrics(TextHeight0, TextWidth0);
    d.List = {d.M, d.M, d.M + TreeWidth, d.M + TreeHeight};
    PlaceButtons(d, d.List.Right + d.M);
    // Three margins lie across: left of the tree, between tree and buttons, and right of the
    // buttons. A tree of 150 × 200 with a margin of 6 and buttons 72 wide gives a client area of
    // 240 × 212.
    d.ClientWidth = TreeWidth + d.W + 3 * d.M;
    d.ClientHeight = TreeHeight + 2 * d.M;
    return d;
}

SelectDialogLayout ArrangeSelectDialog(int TextHeight0, int TextWidth0, int ClientWidth, int ClientHeight) {
    SelectDialogLayout d = DialogMetrics(TextHeight0, TextWidth0);
    // The inverse of TreeSelectDialogLayout: 240 × 212 gives the list back as 6 to 156 across and
    // 6 to 206 down, with the buttons at 162.
    d.List = {d.M, d.M, ClientWidth - d.W - 2 * d.M, ClientHeight - d.M};
    PlaceButtons(d, ClientWidth - d.M - d.W);
    d.ClientWidth = ClientWidth;
    d.ClientHeight = ClientHeight;
    return d;
}

// ---------------------------------------------------------------- image combo

TuxBarImageCombo::TuxBarImageCombo(TuxBarManager& Manager, std::string ClassName)
    : TuxBarCustomCombo(Manager, std::move(ClassName)) {
    SetShowEditor(false);
    TakeResourceGlyph(*this, "DXBARIMAGECOMBO");
}

TuxBarImageCombo::~TuxBarImageCombo() {
    // The listener captures this combo and must not stay behind in a list that lives longer.
    if (images_ != nullptr) images_->RemoveListener(listener_);
}

void TuxBarImageCombo::SetImages(TuxBarImageList* Value) {
    if (Value == images_) return;
    if (images_ != nullptr) images_->RemoveListener(listener_);
    images_ = Value;
    listener_ = 0;
    if (Value != nullptr)
        listener_ = Value->AddListener([this](bool Going) {
            if (Going) {
                // Both are cleared before ImagesChanged, so the controls lay themselves out as for
                // a combo without images.
                images_ = nullptr;
                listener_ = 0;
            }
            ImagesChanged();
        });
    if (!Loading()) ImagesChanged();
}

void TuxBarImageCombo::ImagesChanged() {
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Relayout(); });
}

void TuxBarImageCombo::SetShowText(bool Value) {
    if (Value == showText_) return;
    showText_ = Value;
    ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Repaint(); });
}

// Called before the slots are used, because the strings can change in the base class without them.
// It matches the count only: new entries get 0 (no image) and surplus slots are cut from the end.
// Code that reorders the strings has to move the slots itself, as AddItem and SetSorted do.
void TuxBarImageCombo::SyncSlots() const { slots_.resize(Items().size(), 0); }

int TuxBarImageCombo::ImageIndexes(int Index) const {
    SyncSlots();
    if (Index < 0 || Index >= static_cast<int>(slots_.size())) return -1;
    return slots_[static_cast<std::size_t>(Index)] - 1;
}

void TuxBarImageCombo::SetImageIndexes(int Index, int Value) {
    SyncSlots();
    if (Index < 0 || Index >= static_cast<int>(slots_.size())) return;
    // Image 3 is stored as 4 and no image as 0, the value SyncSlots fills in; a Value below -1
    // counts as none.
    slots_[static_cast<std::size_t>(Index)] = std::max(Value, -1) + 1;
    if (Index == ItemIndex()) ForEachControl([](TuxBarItemLink&, TuxBarItemControl& c) { c.Repaint(); });
}

void TuxBarImageCombo::AddItem(std::string Text, int ImageIndex) {
    SyncSlots();
    std::vector<std::pair<std::string, int>> entries;
    // Text and slot travel as pairs so that the sort moves them together. With "a" (image 0) and
    // "c" (image 2), adding "b" with image 5 turns the slots 1, 3 into 1, 6, 3.
    for (std::size_t i = 0; i < Items().size(); ++i) entries.emplace_back(Items()[i], slots_[i]);
    entries.emplace_back(std::move(Text), std::max(ImageIndex, -1) + 1);
    if (Sorted())
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> texts;
    std::vector<int> slots;
    for (auto& e : entries) {
        texts.push_back(std::move(e.first));
        slots.push_back(e.second);
    }
    slots_ = std::move(slots);
    // The base version is named explicitly, since this class's own SetItems would clear the slots
    // just set.
    TuxBarCustomCombo::SetItems(std::move(texts));  // already in order: the list keeps it
}

void TuxBarImageCombo::SetItems(std::vector<std::string> Value) {
    slots_.clear();
    TuxBarCustomCombo::SetItems(std::move(Value));
}

void TuxBarImageCombo::SetSorted(bool Value) {
    if (Value == Sorted()) return;
    if (Value) {
        SyncSlots();
        std::vector<std::size_t> order(Items().size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // The order is worked out before the base class sorts, while strings and slots still match
        // by position. Strings "b", "a" with slots 1, 2 give the order 1, 0 and the slots 2, 1.
        // The comparison has to agree with that of the list's own sort, or pictures end up beside
        // the wrong strings.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return Items()[a] < Items()[b]; });
        std::vector<int> slots;
        for (std::size_t i : order) slots.push_back(slots_[i]);
        slots_ = std::move(slots);
    }
    TuxBarCustomCombo::SetSorted(Value);
}

std::vector<int> TuxBarImageCombo::WriteImageIndexes() const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(Items().size()); ++i) out.push_back(ImageIndexes(i));
    return out;
}

void TuxBarImageCombo::ReadImageIndexes(const std::vector<int>& Values) {
    SyncSlots();
    // Surplus values are ignored, and entries past the end of a short list keep the image they
    // have.
    const std::size_t n = std::min(Values.size(), slots_.size());
    for (std::size_t i = 0; i < n; ++i) slots_[i] = std::max(Values[i], -1) + 1;
}

int TuxBarImageCombo::MeasureItem(int Index) const {
    int h = TuxBarCustomCombo::MeasureItem(Index);
    // With OnMeasureItem set, the height from the base class stands and the images don't raise it.
    if (!OnMeasureItem && images_ != nullptr) h = std::max(h, images_->Height() + 2);
    return h;
}

int TuxBarImageCombo::MeasureItemWidth(int Index) const {
    if (images_ == nullptr) return TuxBarCustomCombo::MeasureItemWidth(Index);
    // With the text hidden the width is that of the image + 2 alone: 18 for images 16 wide.
    return (showText_ ? TuxBarCustomCombo::MeasureItemWidth(Index) : 0) + images_->Width() + 2;
}

int TuxBarImageCombo::MinLinkHeight(bool RotatedVertical) const {
    return images_ != nullptr && !RotatedVertical ? images_->Height() + 6 : 0;
}

void TuxBarImageCombo::DoClick() {
    if (!Enabled()) return;
    TuxBarItem::DoClick();
    if (OnClick || ReadOnly) return;
    BarExtControlsUnit* unit = ExtControlsOf(*this);
    if (unit == nullptr || unit->Dialogs == nullptr) return;
    int index = ItemIndex();
    // The dialog changes a local index, so a cancelled dialog leaves the combo's entry as it was.
    if (unit->Dialogs->ExecuteImageSelectDialog(*this, index)) SetItemIndex(index);
}

ImageComboEntryParts ImageComboEntryLayout(const TuxBarImageCombo& Combo, int Index, TRect R, bool Editing) {
    ImageComboEntryParts out;
    out.ShowText = Combo.ShowText();
    const bool inList = Index >= 0 && Index < static_cast<int>(Combo.Items().size());
    // An Index outside the list, such as -1 for the edit field, shows the combo's own text and
    // gets no image.
    out.Text = inList ? Combo.Items()[static_cast<std::size_t>(Index)] : Combo.Text();
    const TuxBarImageList* images = Combo.Images();
    if (Combo.OnDrawItem || images == nullptr) {
        out.ComboDrawing = true;
        out.TextLeft = R.Left + 2;
        return out;
    }
    const int image = inList ? Combo.ImageIndexes(Index) : -1;
    const bool valid = ValidIndex(images, image);
    // An entry without a picture lets its text move left into the free space, but while editing
    // the cell keeps its width.
    const int cellWidth = valid || Editing ? images->Width() : 0;
    // In a rectangle from 0 to 100 with images 16 wide, the cell is 1 to 17 and the text starts at
    // 19; with the text hidden the cell is centred at 42 to 58.
    const int left = out.ShowText ? R.Left + 1 : R.Left + ((R.Right - R.Left) - cellWidth) / 2;
    out.ImageCell = CentredCell(R, left, cellWidth, images->Height());
    out.Image = valid ? image : -1;
    out.TextLeft = out.ImageCell.Right + 2;
    return out;
}

SelectDialogLayout ImageSelectDialogLayout(const TuxBarImageCombo& Combo, int TextHeight0, int TextWidth0,
                                           int DropDownWidth, int ListFrame) {
    SelectDialogLayout d = DialogMetrics(TextHeight0, TextWidth0);
    const int count = static_cast<int>(Combo.Items().size());
    const int clientHeight = Combo.MeasureItem(0) * std::min(count, Combo.DropDownCount);
    // The lower limit is two buttons and the margin between them. With H = 25, M = 6, a frame of 2
    // and rows 18 high, two entries need 36 + 4 = 40 and get 56, while three need 58 and keep it.
    const int height = std::max(clientHeight + 2 * ListFrame, d.M + 2 * d.H);
    const int width = DropDownWidth - 4 + 2 * ListFrame;
    d.List = {d.M, d.M, d.M + width, d.M + height};
    PlaceButtons(d, d.List.Right + d.M);
    d.ClientWidth = width + d.W + 3 * d.M;
    d.ClientHeight = height + 2 * d.M;
    return d;
}

}  // namespace qv
