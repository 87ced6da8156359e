#include "params/SaveDocAsSet.h"

#include "core/Conversion.h"
#include "core/Cp1252.h"
#include "core/ResourceTexts.h"
#include "core/SetTexts.h"
#include "core/StringUtil.h"

namespace qv {

std::string SaveAsNameToFileName(const std::string& Name) {
    if (Trim(Name).empty()) return ResText(Res::DocUntitled);
    std::string name = Cp1252ToUtf8(Name);
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    // A name starting with "." (the extension alone, say) would be a hidden file.
    if (name.front() == '.') name.insert(0, ResText(Res::DocUntitled));
    return name;
}

std::unique_ptr<TPSSaveDocAs> TPSSaveDocAs::CreateFromString(const std::string& Name, const std::string& ValueText) {
    return LoadGuarded<TPSSaveDocAs>(Name, ValueText);
}

std::unique_ptr<TPSSaveDocAs> TPSSaveDocAs::ReadFromString(const std::string& Name, const std::string& ValueText) {
    auto set = std::make_unique<TPSSaveDocAs>();
    set->Name = Name;
    const ValueFields fields(ValueText);
    set->ModificationTime = fields.DateTime(1);
    set->ModificationEditor = fields.String(2);
    set->FileName = fields.String(3);
    set->FileNameType = IntToFileNameType(fields.Integer(4));
    set->OverwriteBehaviour = IntToOverwriteBehaviour(fields.Integer(5));
    set->SaveFolder = fields.String(6);
    set->UseFileOpenFolder = fields.Boolean(7);
    return set;
}

std::string TPSSaveDocAs::KindText() { return ResText(Res::SaveDocumentAsParameterSet); }

std::string TPSSaveDocAs::GetInfo() const {
    std::string info = ResText(Res::SaveDocAsSaveFolder) + " = ";
    if (UseFileOpenFolder) {
        info += ResText(Res::SaveDocAsUseFileOpenFolder) + ";";
    } else {
        info += ResText(Res::SaveDocAsCustom) + ";" + ResText(Res::SaveDocAsSaveFolder) + " = " + SaveFolder + ";";
    }
    info += ResText(Res::SaveDocAsFileNameSelection) + " = " + FileNameTypeToStr(FileNameType) + ";";
    if (FileNameType == fnCustom) info += ResText(Res::SaveDocAsFileName) + " = " + FileName + ";";
    info += ResText(Res::SaveDocAsOverwriteBehavior) + " = " + OverwriteBehaviourToStr(OverwriteBehaviour) + ";";
    info += ModificationInfo();
    return QuoteParameterValues(info);
}

std::string TPSSaveDocAs::GetParameterValues() const {
    std::string text = BaseValueText();
    AppendField(text, FileName);
    AppendIntField(text, FileNameTypeToInt(FileNameType));
    AppendIntField(text, OverwriteBehaviourToInt(OverwriteBehaviour));
    AppendField(text, SaveFolder);
    AppendBoolField(text, UseFileOpenFolder);
    return text;
}

std::unique_ptr<TParameterSet> TPSSaveDocAs::CopyAs(const std::string& Name) const {
    auto copy = std::make_unique<TPSSaveDocAs>(*this);
    copy->Name = Name;
    return copy;
}

}  // namespace qv
