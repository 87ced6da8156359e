// The peak-label settings: value text, reading (guarded), info text and the collection.
#include "ParamsFixture.h"
#include "core/UserSettings.h"
#include "params/LabelPeaksSet.h"

namespace qv::test {
namespace {

class LabelPeaksSetTest : public ParamsTest {};

std::unique_ptr<TPSLabelPeaks> Sample() {
    auto set = std::make_unique<TPSLabelPeaks>();
    set->Name = "Mine";
    set->ModificationTime = 40000.5;
    set->ModificationEditor = "ed";
    set->AlignmentHorizontal = -3;
    set->AlignmentVertical = 12;
    set->AlignmentAngle = 45;
    set->AutomaticColor = true;
    set->LabelExcludedPeaks = true;
    set->LabelIncludedPeaks = false;
    set->RestrictionType = lrMostIntensePeaks;
    set->RestrictionValue = 7;
    set->Font.Name = "Arial";
    set->Font.Height = -13;
    set->Font.Color = 255;
    set->Font.Style.set(fsBold).set(fsUnderline);
    set->LabelTypes.set(1).set(10).set(16);
    set->LabelText = "free text";
    return set;
}

TEST_F(LabelPeaksSetTest, ValueTextIsPaddedAndReadsBack) {
    const auto set = Sample();
    const std::string text = set->GetParameterValues();
    const std::string fields = "40000.50000000;ed;-3;12;45;1;1;1;7;Arial;-13;255;1010;01000000001000001;free text;";
    EXPECT_EQ(text, fields + std::string(fields.size(), ' '));
    const auto read = TPSLabelPeaks::CreateFromString("Mine", text);
    EXPECT_EQ(read->GetParameterValues(), text);
    EXPECT_EQ(read->Font, set->Font);
    EXPECT_TRUE(read->LabelExcludedPeaks);
    EXPECT_FALSE(read->LabelIncludedPeaks);
    EXPECT_EQ(read->RestrictionType, lrMostIntensePeaks);
    EXPECT_EQ(read->LabelText, "free text");
    EXPECT_TRUE(notifier_.MessageTexts().empty());
}

TEST_F(LabelPeaksSetTest, SelectedPeaksField) {
    struct Case {
        const char* field;
        bool included, excluded;
    };
    for (const Case& c : {Case{"0", true, false}, Case{"1", false, true}, Case{"2", true, true}, Case{"x", true, true}}) {
        const std::string text = std::string("40000;ed;0;0;90;0;") + c.field + ";0;-1;Arial;-16;0;0000;" +
                                 std::string(17, '0') + ";;";
        const auto set = TPSLabelPeaks::CreateFromString("S", text);
        EXPECT_EQ(set->Name, "S") << c.field;
        EXPECT_EQ(set->LabelIncludedPeaks, c.included) << c.field;
        EXPECT_EQ(set->LabelExcludedPeaks, c.excluded) << c.field;
    }
}

TEST_F(LabelPeaksSetTest, OlderElevenCharacterLabelTypesAreAccepted) {
    const auto set = TPSLabelPeaks::CreateFromString("S", "40000;ed;0;0;90;0;0;0;-1;Arial;-16;0;0000;01000000001;t;");
    EXPECT_EQ(set->Name, "S");
    EXPECT_TRUE(set->LabelTypes.test(1));
    EXPECT_TRUE(set->LabelTypes.test(10));
    EXPECT_EQ(set->LabelTypes.count(), 2u);
}

TEST_F(LabelPeaksSetTest, AnUnreadableFieldGivesTheDefaultSet) {
    for (const char* text : {"40000;ed;zero;0;90;0;0;0;-1;Arial;-16;0;0000;" "00000000000000000;;",
                             "40000;ed;0;0;90;0;0;5;-1;Arial;-16;0;0000;" "00000000000000000;;",  // restriction 5
                             "40000;ed;0;0;90;0;0;0;-1;Arial;-16;0;00;" "00000000000000000;;"}) {
        notifier_.Clear();
        const auto set = TPSLabelPeaks::CreateFromString("Document", text);
        EXPECT_EQ(set->Name, "Default");
        EXPECT_EQ(set->GetParameterValues(), TPSLabelPeaks().GetParameterValues());
        ASSERT_EQ(notifier_.MessageTexts().size(), 1u) << text;
        EXPECT_EQ(notifier_.MessageTexts()[0],
                  "Error during load of Label Peaks Parameter Set. Label Peaks Parameter Set reset to default.");
    }
}

TEST_F(LabelPeaksSetTest, InfoText) {
    auto set = Sample();
    const std::string info = set->GetInfo();
    const std::string items =
        "Alignment horizontal = \"-3\";Alignment vertical = \"12\";Alignment angle = \"45\";"
        "Automatic color = \"Yes\";Selected peaks = \"Excluded\";Restriction to = \"7 most intense peaks\";"
        "Font name = \"Arial\";Font size = \"10\";Font color = \"255\";Font style = \"Bold, Underline\";"
        "Labels = \"Angle, Text, Space Group\";Text = \"free text\";Modification time = \"";
    EXPECT_EQ(info.substr(0, items.size()), items);
    EXPECT_TRUE(info.ends_with(";Modification editor = \"ed\";")) << info;
    struct Case {
        TPeakLabelRestriction type;
        int value;
        const char* item;
    };
    for (const Case& c : {Case{lrFirstPeaks, 20, "Restriction to = \" first 20 peaks\";"},
                          Case{lrFirstPeaks, -1, "Restriction to = \"all peaks\";"},
                          Case{lrMinIntensityPercent, 30, "Select = \"30% of highest intensity\";"}}) {
        set->RestrictionType = c.type;
        set->RestrictionValue = c.value;
        EXPECT_NE(set->GetInfo().find(c.item), std::string::npos) << c.item;
    }
    // Without the label type "Text" the text is not shown.
    set->LabelTypes.reset(10);
    EXPECT_EQ(set->GetInfo().find("Text ="), std::string::npos);
    set->LabelIncludedPeaks = true;
    EXPECT_NE(set->GetInfo().find("Selected peaks = \"All\";"), std::string::npos);
}

TEST_F(LabelPeaksSetTest, DefaultSetAndCopy) {
    const TPSLabelPeaks def;
    EXPECT_EQ(def.Name, "Default");
    EXPECT_EQ(def.Font.Size(), 12);
    EXPECT_EQ(def.Font.Color, TLabelFont::kWindowText);
    EXPECT_TRUE(def.LabelIncludedPeaks);
    EXPECT_FALSE(def.LabelExcludedPeaks);
    EXPECT_EQ(def.AlignmentAngle, 90);
    EXPECT_EQ(def.RestrictionValue, -1);
    const auto copy = Sample()->CopyAs("Other");
    EXPECT_EQ(copy->Name, "Other");
    EXPECT_EQ(copy->GetParameterValues(), Sample()->GetParameterValues());
}

TEST_F(LabelPeaksSetTest, CollectionStoresAndReadsItsSets) {
    {
        auto col = TColPSLabelPeaks::Create(UserRegistry());
        EXPECT_EQ(col->GetCurrentName(), "Default");
        col->StoreParameterSet(Sample(), GetUserSettings());
        auto doc = Sample();
        doc->Name = "Document";
        col->StoreParameterSet(std::move(doc), GetUserSettings());
        col->LastUsed = "Mine";
        col->Save(UserRegistry());
    }
    auto col = TColPSLabelPeaks::Create(UserRegistry());
    EXPECT_EQ(col->Count(), 2);  // "Document" is never stored
    EXPECT_EQ(col->GetCurrentName(), "Mine");
    EXPECT_EQ(col->GetAlignmentAngle(), 45);
    EXPECT_EQ(col->GetRestrictionType(), lrMostIntensePeaks);
    EXPECT_EQ(col->GetFont().Name, "Arial");
    EXPECT_EQ(col->GetLabelText(), "free text");
}

}  // namespace
}  // namespace qv::test
