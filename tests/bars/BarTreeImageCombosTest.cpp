// The tree-view combo and the image combo: which node is selected and when Text follows it, the
// choosing rules of the drop-down and of the selection dialog, the image slots of the entries and
// the layouts of the edit field, the entries and the dialogs, without a display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ToolbarLinks.h"
#include "bars/BarControlHost.h"
#include "bars/BarLibrary.h"
#include "bars/BarManager.h"
#include "bars/BarTreeImageCombos.h"
#include "bars/Bars.h"

namespace qv {
namespace {

// A link's edit control: while active its editor holds a text of its own.
struct EditRecorder : TuxBarItemControl {
    // Only repaints and relayouts are recorded, because the tests here count just the relayouts.
    std::vector<std::string> events;
    // Decides where a click in the tree goes: an active control gets the node's text in its editor
    // before anything is committed.
    bool active = false;
    std::string editor;
    void Repaint() override { events.push_back("repaint"); }
    void Relayout() override { events.push_back("relayout"); }
    bool Active() const override { return active; }
    bool IsEditControl() const override { return true; }
    std::string EditorText() const override { return editor; }
    void SetEditorText(const std::string& Text) override { editor = Text; }
};

// A toolbar window that counts the closing of its menu chain.
struct HostWindow : BarControlHost {
    // The fixture must set this before anything asks for the manager, since BarManager
    // dereferences it.
    TuxBarManager* manager = nullptr;
    // Grows by one when a choice closes the menus, so an unchanged count shows that nothing was
    // chosen.
    int hideAll = 0;
    bool IsToolbar() const override { return true; }
    bool IsDockedToolbar() const override { return true; }
    bool IsVisible() const override { return true; }
    void Relayout() override {}
    void PostRelayout() override {}
    TRect ClientRect() const override { return {0, 0, 800, 30}; }
    TuxBarManager& BarManager() const override { return *manager; }
    bool IsPopupWindow() const override { return false; }
    int PaintType() const override { return ptHorizontal; }
    bool IsCustomizing() const override { return false; }
    bool IsActive() const override { return true; }
    bool FlatItems() const override { return false; }
    bool HasOwnerRect() const override { return false; }
    int ItemTextHeight() const override { return 18; }
    int ArrowSize() const override { return 4; }
    int EditHeight() const override { return 20; }
    int ComboButtonWidth() const override { return 11; }
    // A fixed 7 pixels per character, so that widths in the tests can be worked out by hand:
    // "Axis" is 28.
    int TextWidth(std::string_view Text) const override { return 7 * static_cast<int>(Text.size()); }
    int FontPointSize() const override { return 8; }
    BarPoint CursorPos() const override { return {}; }
    bool LeftButtonDown() const override { return false; }
    BarPoint ClientToScreen(BarPoint P) const override { return P; }
    void RepaintControl(TuxBarItemControl&) override {}
    void HideAll() override { ++hideAll; }
    void SelectControl(TuxBarItemControl*) override {}
};

// Scripted answers of the selection dialogs.
struct ScriptedSelectDialogs : BarSelectDialogs {
    // The answers to give. A dialog without a script returns false, which counts as cancelled and
    // leaves the combo's value alone.
    std::function<bool(TuxBarTreeViewCombo&, TuxBarTreeView&)> tree;
    std::function<bool(TuxBarImageCombo&, int&)> image;
    // Counts the calls for both dialogs, with or without a script, so a test can also show that
    // none was opened.
    int shown = 0;
    bool ExecuteTreeSelectDialog(TuxBarTreeViewCombo& C, TuxBarTreeView& T) override {
        ++shown;
        return tree ? tree(C, T) : false;
    }
    bool ExecuteImageSelectDialog(TuxBarImageCombo& C, int& I) override {
        ++shown;
        return image ? image(C, I) : false;
    }
};

// Holds a combo with a tree of five nodes in two branches, on a bar whose window counts closings.
// The combo is a member and so is made before the constructor body runs, that is, before the
// dialogs and the control makers are set.
struct TreeComboTest : ::testing::Test {
    const char form = 0;
    BarLibrary lib;
    TuxBarManager m{lib, &form};
    BarExtControlsUnit unit{lib};
    ScriptedSelectDialogs dialogs;
    TuxBar& bar = m.AddBar("Tools");
    HostWindow window;
    TuxBarTreeViewCombo& combo = m.Add<TuxBarTreeViewCombo>("Tree", 0);
    // Samples ─ Quartz, Corundum; Standards ─ Silicon
    TuxBarTreeNode *samples, *quartz, *corundum, *standards, *silicon;

    TreeComboTest() {
        // DoClick reaches its dialog through the unit, so the scripted answers must be in place
        // before a test clicks.
        unit.Dialogs = &dialogs;
        window.manager = &m;
        // Show returns its control as an EditRecorder, so both combo classes need a maker that
        // builds one.
        for (const char* c : {"TuxBarTreeViewComboControl", "TuxBarImageComboControl"})
            lib.RegisterControlMaker(c, [](TuxBarItemLink&) { return std::make_unique<EditRecorder>(); });
        lib.RegisterBarItem("TuxBarTreeViewCombo", "TuxBarTreeViewComboControl", true);
        lib.RegisterBarItem("TuxBarImageCombo", "TuxBarImageComboControl", true);
        bar.ItemLinks().SetBarControl(&window);
        TuxBarTreeNodes& n = combo.Items();
        // The nodes belong to the combo's tree and these pointers only refer to them. After a node
        // or its parent is deleted, or the tree is cleared, they must not be used.
        samples = &n.Add("Samples");
        quartz = &n.AddChild(samples, "Quartz");
        corundum = &n.AddChild(samples, "Corundum");
        standards = &n.Add("Standards");
        silicon = &n.AddChild(standards, "Silicon");
    }
    EditRecorder& Show(TuxBarItem& Item) { return test::ShowLink<EditRecorder>(bar.ItemLinks(), Item); }
};

// ---------------------------------------------------------------- tree-view combo

TEST_F(TreeComboTest, TextSelectsTheFirstNodeOfThatTextIgnoringCase) {
    EXPECT_EQ(combo.DropDownWidth(), 150);
    EXPECT_EQ(combo.DropDownHeight(), 200);
    // Both sizes have a floor of 100, so 50 and even 99 are raised to it.
    combo.SetDropDownWidth(50);
    combo.SetDropDownHeight(99);
    EXPECT_EQ(combo.DropDownWidth(), 100);
    EXPECT_EQ(combo.DropDownHeight(), 100);
    EXPECT_FALSE(combo.ShowEditor());

    // A second match that differs only in case and comes later in the tree, to show that the
    // search stops at the first one.
    combo.Items().AddChild(standards, "quartz");
    combo.SetText("QUARTZ");
    EXPECT_EQ(combo.SelectedNode(), quartz) << "the first in tree order";
    // A text without a node is still accepted. It clears the selection instead of keeping the old
    // node.
    combo.SetText("Mica");
    EXPECT_EQ(combo.SelectedNode(), nullptr);
    EXPECT_EQ(combo.Text(), "Mica");
    // The link also works the other way: selecting a node writes its text.
    combo.SetSelectedNode(silicon);
    EXPECT_EQ(combo.Text(), "Silicon");
}

TEST_F(TreeComboTest, ASingleClickOnlyPreviewsAndEnterOrADoubleClickChooses) {
    EditRecorder& c = Show(combo);
    c.active = true;
    c.editor = "";
    TuxBarTreeView& tree = *combo.Tree();
    // Read before the choice, because a committed choice must raise it.
    const int uses = bar.ItemLinks().GetItem(0)->UseCount;
    // Together these two calls are a single click: the press selects the node and the release
    // reports it.
    tree.SetSelected(corundum);
    tree.MouseUpOnNode(corundum);
    EXPECT_EQ(c.editor, "Corundum") << "the editor shows the node at once";
    EXPECT_EQ(combo.Text(), "") << "nothing is committed by a click";
    EXPECT_EQ(window.hideAll, 0);

    // Enter takes the node selected in the tree, here the one that the click only previewed.
    tree.KeyEnter();
    EXPECT_EQ(combo.Text(), "Corundum");
    EXPECT_EQ(combo.SelectedNode(), corundum);
    EXPECT_EQ(window.hideAll, 1) << "the menus close";
    EXPECT_GT(bar.ItemLinks().GetItem(0)->UseCount, uses) << "the link counts as used";

    // The double-click names its node, so it chooses Silicon although Corundum is still the
    // selected one.
    tree.DblClickOnNode(silicon);
    EXPECT_EQ(combo.Text(), "Silicon");
    EXPECT_EQ(window.hideAll, 2);

    // Turns the roles round: the mouse release now commits the node instead of previewing it.
    combo.ChooseByDblClick = false;
    tree.DblClickOnNode(quartz);
    EXPECT_EQ(combo.Text(), "Silicon") << "a double-click does not choose then";
    tree.MouseUpOnNode(quartz);
    EXPECT_EQ(combo.Text(), "Quartz") << "the release does";
}

TEST_F(TreeComboTest, NodesTheHandlerRefusesAreNeverChosen) {
    // Lets through only nodes without children, so Samples is refused and Quartz is accepted.
    combo.OnCanSelectNode = [](TuxBarTreeViewCombo&, TuxBarTreeNode* Node, bool& Can) { Can = !Node->HasChildren(); };
    Show(combo).active = true;
    TuxBarTreeView& tree = *combo.Tree();
    tree.SetSelected(samples);
    // Enter and the double-click must both ask the handler. A refusal leaves the menus open as
    // well, which the unchanged count shows.
    tree.KeyEnter();
    tree.DblClickOnNode(samples);
    EXPECT_EQ(combo.SelectedNode(), nullptr);
    EXPECT_EQ(window.hideAll, 0);
    tree.DblClickOnNode(quartz);
    EXPECT_EQ(combo.SelectedNode(), quartz);
    EXPECT_TRUE(combo.CheckKeyForDropDownWindow(barkey::Return, 0)) << "Enter goes to the open tree";
}

TEST_F(TreeComboTest, TheSelectedNodeFollowsDeletionAndTextChanges) {
    combo.SetSelectedNode(quartz);
    int changes = 0;
    // Attached after the first selection, so that only the changes of the node are counted.
    combo.OnChange = [&](TuxBarItem&) { ++changes; };
    // The new node text is carried into the combo's text and raises OnChange once, not once for
    // each of the two.
    quartz->SetText("Alpha quartz");
    EXPECT_EQ(combo.Text(), "Alpha quartz");
    EXPECT_EQ(changes, 1);
    quartz->SetImageIndex(3);
    EXPECT_EQ(changes, 2) << "same text: OnChange only";
    EXPECT_EQ(combo.SelectedNode(), quartz);

    // Deleting Samples takes Quartz and Corundum with it, 3 of the 5 nodes. The combo must let go
    // of its node although it was not the one named in the call.
    combo.Items().Delete(*samples);  // the parent of the selected node
    EXPECT_EQ(combo.SelectedNode(), nullptr);
    EXPECT_EQ(combo.Text(), "Alpha quartz") << "the text stays";
    EXPECT_EQ(combo.Items().Count(), 2);
    combo.SetSelectedNode(silicon);
    // The combo and the tree each hold a selection of their own. Both are set here, so that Clear
    // has to reset both.
    combo.Tree()->SetSelected(silicon, false);
    combo.Items().Clear();
    EXPECT_EQ(combo.SelectedNode(), nullptr);
    EXPECT_EQ(combo.Tree()->Selected(), nullptr);
}

TEST_F(TreeComboTest, ATextReadWhileLoadingSelectsItsNodeOnceLoaded) {
    combo.BeginLoading();
    // While loading, the text is held back, because the nodes it should match may not have been
    // read yet. Loaded then applies it and looks up the node.
    combo.SetText("Silicon");
    EXPECT_EQ(combo.Text(), "");
    combo.Loaded();
    EXPECT_EQ(combo.Text(), "Silicon");
    EXPECT_EQ(combo.SelectedNode(), silicon);
}

TEST_F(TreeComboTest, OpeningExpandsAndSelectsTheEditorsNodeOrFocusesTheFirst) {
    EditRecorder& c = Show(combo);
    c.active = true;
    // Makes PrepareDropDown open both branches, not just the one that holds the selected node.
    combo.FullExpand = true;
    // The node is looked up by the editor's text, again ignoring case. The combo's own text is
    // still empty here.
    c.editor = "corundum";
    combo.PrepareDropDown();
    EXPECT_TRUE(samples->Expanded && standards->Expanded);
    EXPECT_EQ(combo.Tree()->Selected(), corundum);
    EXPECT_EQ(c.editor, "corundum") << "opening does not retype the editor";
    // Clears the tree by hand, so that the next opening starts without a selection and the
    // unmatched text cannot find an old one.
    combo.Tree()->SetSelected(nullptr);
    c.editor = "nothing";
    combo.PrepareDropDown();
    EXPECT_EQ(combo.Tree()->Selected(), nullptr);
    EXPECT_EQ(combo.Tree()->Focused, samples);
    // Focusing the editor brings the tree's selection in line with the current text, without
    // opening the drop-down.
    combo.SetText("Silicon");
    combo.EditorFocused();
    EXPECT_EQ(combo.Tree()->Selected(), silicon);
}

TEST_F(TreeComboTest, TheSelectionDialogCommitsOnOKAndHandsItsSizeToTheDropDown) {
    combo.SetText("Quartz");
    // The dialog works on a tree of its own with copies of all five nodes. It starts with the
    // drop-down's width and the node that matches the text.
    dialogs.tree = [&](TuxBarTreeViewCombo&, TuxBarTreeView& t) {
        EXPECT_EQ(t.Role(), BarTreeRole::Dialog);
        EXPECT_EQ(t.Items().Count(), 5);
        EXPECT_EQ(t.Selected()->Text(), "Quartz") << "the dialog starts at the node of Text";
        EXPECT_EQ(t.Width, 150);
        // Changes both the size and the selection before cancelling. The size is kept and the
        // selection is dropped.
        t.Width = 320;
        t.Height = 240;
        t.SetSelected(t.FindNodeByText("Silicon"));
        return false;  // cancelled
    };
    combo.DoClick();
    EXPECT_EQ(combo.Text(), "Quartz");
    EXPECT_EQ(combo.DropDownWidth(), 320) << "a resized dialog resizes the drop-down, OK or not";
    EXPECT_EQ(combo.DropDownHeight(), 240);

    dialogs.tree = [&](TuxBarTreeViewCombo&, TuxBarTreeView& t) {
        bool ended = false;
        // A choice in a dialog tree ends the dialog through this callback and sets DialogOK, where
        // the drop-down tree would commit and close the menus.
        t.EndDialog = [&] { ended = true; };
        t.SetSelected(t.FindNodeByText("Silicon"));
        t.DblClickOnNode(t.Selected());
        EXPECT_TRUE(ended);
        return t.DialogOK;
    };
    combo.DoClick();
    EXPECT_EQ(combo.Text(), "Silicon");
    EXPECT_EQ(combo.SelectedNode(), silicon) << "the drop-down's node, not the dialog's copy";

    // An empty handler is enough, since what counts is that one is set. The count stays at the two
    // dialogs opened above.
    combo.OnClick.Run = [](void*) {};
    combo.DoClick();
    EXPECT_EQ(dialogs.shown, 2) << "an OnClick handler replaces the dialog";
}

TEST_F(TreeComboTest, EditFieldShowsTheNodesStateImageAndImageBeforeTheText) {
    // The two lists differ in size, so the checks can tell the state cell from the image cell.
    TuxBarImageList images(16, 16), states(12, 12);
    for (int i = 0; i < 4; ++i) images.Add("img" + std::to_string(i));
    states.Add("unchecked");
    states.Add("checked");
    combo.SetImages(&images);
    // The image height of 16 plus 6.
    EXPECT_EQ(combo.MinLinkHeight(false), 22);
    combo.SetStateImages(&states);
    quartz->SetImageIndex(2);
    // The list has the indexes 0 to 3, so 9 is not valid and the node's image index 2 is taken.
    quartz->SetSelectedIndex(9);  // not in the list: the image index is used
    quartz->SetStateIndex(1);
    combo.SetSelectedNode(quartz);
    // The cells follow each other from x = 1: the state image to 13, the image to 29, and the text
    // 5 further on at 34. Each is centred in the height of 22: (22 - 12) / 2 = 5 and (22 - 16) / 2
    // = 3.
    TreeComboEditParts p = TreeComboEditLayout(combo, {0, 0, 100, 22}, false);
    EXPECT_EQ(p.StateImage, 1);
    EXPECT_EQ(p.StateCell, (TRect{1, 5, 13, 17}));
    EXPECT_EQ(p.Image, 2);
    EXPECT_EQ(p.ImageCell, (TRect{13, 3, 29, 19}));
    EXPECT_EQ(p.TextRect, (TRect{34, 0, 98, 22}));
    EXPECT_EQ(p.Text, "Quartz");

    combo.SetText("Mica");  // no node: no images, the text keeps its place after the image cell
    p = TreeComboEditLayout(combo, {0, 0, 100, 22}, false);
    EXPECT_EQ(p.Image, -1);
    EXPECT_EQ(p.StateImage, -1);
    // The width of the image cell stays reserved, but that of the state cell does not, so the text
    // moves from 34 to 22.
    EXPECT_EQ(p.TextRect.Left, 1 + 16 + 3 + 2);

    combo.SetShowImageInEdit(false);
    // 0 means that the combo asks for no minimum height.
    EXPECT_EQ(combo.MinLinkHeight(false), 0);
    combo.SetShowImageInEdit(true);
    EXPECT_EQ(combo.MinLinkHeight(true), 0) << "not on a rotated toolbar";
    // The lists are locals and end before the combo, which lives in the fixture, so they are taken
    // off first.
    combo.SetImages(nullptr);
    combo.SetStateImages(nullptr);
}

TEST_F(TreeComboTest, AnImageListThatGoesIsDropped) {
    EditRecorder& c = Show(combo);
    {
        // Lives in an inner block, so that it is destroyed while the combo still uses it.
        TuxBarImageList images(20, 20);
        combo.SetImages(&images);
        EXPECT_EQ(std::count(c.events.begin(), c.events.end(), "relayout"), 1);
        // The combo listens to its list: adding an image lays the link out again, just as
        // assigning the list did.
        images.Add("one");
        EXPECT_EQ(std::count(c.events.begin(), c.events.end(), "relayout"), 2);
    }
    // The list's end must clear the combo's pointer, or the next drawing would use a destroyed
    // list.
    EXPECT_EQ(combo.Images(), nullptr);
    EXPECT_FALSE(combo.ShowsImageInEdit());
}

TEST_F(TreeComboTest, BothCombosTakeTheirGlyphFromTheProgramsPictures) {
    std::vector<std::string> asked;
    // Called once for each new combo. The pixel carries the number of the request, so each glyph
    // can be traced to its own call.
    unit.ResourceGlyph = [&](const std::string& Resource) {
        asked.push_back(Resource);
        BarGlyph g;
        g.Width = g.Height = 1;
        g.Pixels = {0xFF000000u + static_cast<std::uint32_t>(asked.size())};
        return g;
    };
    // Made after the hook is set and in this order, which fixes both the order of the names and
    // the pixel values 1 and 2.
    auto& tree = m.Add<TuxBarTreeViewCombo>("Tree2", 0);
    auto& image = m.Add<TuxBarImageCombo>("Image2", 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"DXBARTREEVIEWCOMBO", "DXBARIMAGECOMBO"}));
    EXPECT_EQ(tree.Glyph().Pixels, std::vector<std::uint32_t>{0xFF000001u});
    EXPECT_EQ(image.Glyph().Pixels, std::vector<std::uint32_t>{0xFF000002u});
    EXPECT_TRUE(combo.Glyph().Empty()) << "made before the pictures were known";
}

TEST(SelectDialogLayoutTest, ButtonsBesideTheTreeAndTheTreeTakesAResize) {
    // "0" 13 high and 7 wide: h = 22, w = 84, m = 5.
    const SelectDialogLayout d = TreeSelectDialogLayout(13, 7, 150, 200);
    // The sums run from the left: the list ends at 5 + 150, the buttons start a margin later at
    // 160 and are 84 wide, and a last margin gives 249. Cancel starts a margin below OK, at 27 + 5
    // = 32.
    EXPECT_EQ(d.List, (TRect{5, 5, 155, 205}));
    EXPECT_EQ(d.OK, (TRect{160, 5, 244, 27}));
    EXPECT_EQ(d.Cancel, (TRect{160, 32, 244, 54}));
    EXPECT_EQ(d.ClientWidth, 249);
    EXPECT_EQ(d.ClientHeight, 210);
    // After a resize the sums run from the right: the buttons keep their size and end at 300 - 5 =
    // 295, so they start at 211, and the list takes what is left, up to 206.
    const SelectDialogLayout r = ArrangeSelectDialog(13, 7, 300, 260);
    EXPECT_EQ(r.List, (TRect{5, 5, 206, 255}));
    EXPECT_EQ(r.OK, (TRect{211, 5, 295, 27}));
    EXPECT_EQ(r.Cancel.Top, 32);
    // Unchanged size: the same layout.
    const SelectDialogLayout same = ArrangeSelectDialog(13, 7, d.ClientWidth, d.ClientHeight);
    EXPECT_EQ(same.List, d.List);
    EXPECT_EQ(same.OK, d.OK);
}

// ---------------------------------------------------------------- image combo

struct ImageComboTest : TreeComboTest {
    // Three images with the indexes 0 to 2. The tests use 7 as an index beyond the list.
    TuxBarImageList images{16, 16};
    TuxBarImageCombo& ic = m.Add<TuxBarImageCombo>("Pictures", 0);
    ImageComboTest() {
        for (int i = 0; i < 3; ++i) images.Add("img" + std::to_string(i));
        ic.SetImages(&images);
    }
    // The list is a member of this class and is destroyed before the manager in the base class,
    // which holds the combo. It is therefore taken off while both still exist.
    ~ImageComboTest() override { ic.SetImages(nullptr); }
};

TEST_F(ImageComboTest, EntriesKeepTheirImagesThroughSortingAndTheStoredList) {
    ic.AddItem("Plain");
    EXPECT_EQ(ic.ImageIndexes(0), -1) << "an entry without an image has none";
    ic.AddItem("Zoom", 2);
    ic.AddItem("Axis", 1);
    // Sorting moves each image index along with its text: Plain, Zoom, Axis with -1, 2, 1 become
    // Axis, Plain, Zoom with 1, -1, 2.
    ic.SetSorted(true);
    // Goes in at its sorted place, the second, and the indexes behind it must shift with their
    // entries.
    ic.AddItem("Cursor", 0);
    ASSERT_EQ(ic.Items(), (std::vector<std::string>{"Axis", "Cursor", "Plain", "Zoom"}));
    EXPECT_EQ(ic.WriteImageIndexes(), (std::vector<int>{1, 0, -1, 2}));

    ic.ReadImageIndexes({2, 2});
    EXPECT_EQ(ic.WriteImageIndexes(), (std::vector<int>{2, 2, -1, 2})) << "a shorter list leaves the rest";
    // A longer list is cut: the two surplus numbers are dropped and create no entries.
    ic.ReadImageIndexes({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(ic.WriteImageIndexes(), (std::vector<int>{0, 0, 0, 0}));
    // The order is now Axis, Cursor, Extra, Plain, Zoom. The new entry has no image, Zoom keeps
    // its 0 at index 4, and index 7 lies past the end and reads as -1.
    ic.AddItem("Extra");  // sorted in between
    EXPECT_EQ(ic.ImageIndexes(2), -1);
    EXPECT_EQ(ic.ImageIndexes(4), 0);
    EXPECT_EQ(ic.ImageIndexes(7), -1);
    ic.AddItem("Able");  // sorted in first: the others keep their images
    EXPECT_EQ(ic.WriteImageIndexes(), (std::vector<int>{-1, 0, 0, -1, 0, 0}));
    ic.SetItems({"One", "Two"});
    EXPECT_EQ(ic.WriteImageIndexes(), (std::vector<int>{-1, -1})) << "new strings come without images";
}

TEST_F(ImageComboTest, EntriesWithoutAValidImageShowOnlyTheirTextYetStayAlignedInTheOpenList) {
    ic.AddItem("Axis", 1);
    ic.AddItem("None");
    ic.AddItem("Beyond", 7);
    const TRect row{0, 0, 120, 18};
    // The image cell runs from 1 to 17 and the text starts 2 pixels after it.
    ImageComboEntryParts p = ImageComboEntryLayout(ic, 0, row, false);
    EXPECT_EQ(p.Image, 1);
    EXPECT_EQ(p.ImageCell, (TRect{1, 1, 17, 17}));
    EXPECT_EQ(p.TextLeft, 19);
    // Three ways to have no image: an entry without one, an entry whose index 7 is beyond the
    // list, and no entry at all.
    for (int i : {1, 2, -1}) {
        p = ImageComboEntryLayout(ic, i, row, false);
        EXPECT_EQ(p.Image, -1) << i;
        EXPECT_EQ(p.TextLeft, 3) << i << ": only the text in the edit field";
        p = ImageComboEntryLayout(ic, i, row, true);
        EXPECT_EQ(p.TextLeft, 19) << i << ": aligned with its neighbours while editing";
    }
    ic.SetShowText(false);
    // Without text the image is centred in the row: (120 - 16) / 2 = 52.
    p = ImageComboEntryLayout(ic, 0, row, false);
    EXPECT_EQ(p.ImageCell.Left, 52) << "centred without text";
    ic.SetImages(nullptr);
    // Without an image list the layout hands the entry back to the plain combo's drawing.
    EXPECT_TRUE(ImageComboEntryLayout(ic, 0, row, false).ComboDrawing);
}

TEST_F(ImageComboTest, RowsAndLinksMakeRoomForTheImages) {
    ic.AddItem("Axis", 1);
    ic.TextHeight = 13;
    // The image needs 16 + 2 = 18, more than the text height of 13, so the image decides.
    EXPECT_EQ(ic.MeasureItem(0), 18);
    EXPECT_EQ(ic.MeasureItemWidth(0), 28 + 2 + 16 + 2);
    ic.SetShowText(false);
    // Without text the width shrinks to the image's 16 plus 2.
    EXPECT_EQ(ic.MeasureItemWidth(0), 18);
    EXPECT_EQ(ic.MinLinkHeight(false), 22);
    EXPECT_EQ(ic.MinLinkHeight(true), 0);
    // The handler gets the height by reference, after the image has been allowed for, and may go
    // below what the image needs.
    ic.OnMeasureItem = [](TuxBarCustomCombo&, int, int& H) { H = 10; };
    EXPECT_EQ(ic.MeasureItem(0), 10) << "a measuring handler has the last word";
}

TEST_F(ImageComboTest, TheSelectionDialogSetsItemIndexOnOK) {
    for (const char* t : {"A", "B", "C"}) ic.AddItem(t, 0);
    ic.SetItemIndex(1);
    // The dialog gets the current index by reference. A change to it counts only if the dialog
    // returns true.
    dialogs.image = [](TuxBarImageCombo&, int& Index) {
        EXPECT_EQ(Index, 1);
        Index = 2;
        return false;
    };
    ic.DoClick();
    EXPECT_EQ(ic.ItemIndex(), 1);
    dialogs.image = [](TuxBarImageCombo&, int& Index) {
        Index = 2;
        return true;
    };
    ic.DoClick();
    EXPECT_EQ(ic.ItemIndex(), 2);
    EXPECT_EQ(ic.Text(), "C");

    ic.TextHeight = 13;
    ic.DropDownCount = 2;
    SelectDialogLayout d = ImageSelectDialogLayout(ic, 13, 7, 150, 2);
    // Two rows would need 2 * 18 + 4 = 40, which is below 5 + 2 * 22 = 49, so the floor decides.
    EXPECT_EQ(d.List, (TRect{5, 5, 5 + 146 + 4, 5 + 49})) << "at least m + 2h high";
    ic.DropDownCount = 8;
    // Brings the list to eight entries, as many as DropDownCount allows, so the rows now decide
    // the height: 148.
    for (int i = 0; i < 5; ++i) ic.AddItem("More", 0);
    d = ImageSelectDialogLayout(ic, 13, 7, 150, 2);
    EXPECT_EQ(d.List.Bottom - d.List.Top, 8 * 18 + 4);
}

}  // namespace
}  // namespace qv
