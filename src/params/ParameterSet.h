#pragma once
// TParameterSet: the named, time-stamped settings of one configurable operation, and its stored
// form, the value text.
//
// The value text is a sequence of fields, each closed by ";" (the last one too), without quoting
// or escaping: field 1 the modification time (day number, "." and 8 decimals), field 2 the
// modification editor, then the set's own fields in the fixed order of its class. A collection
// stores a set as the line <name>=<value text>. Names and user-entered texts therefore never hold
// ";" or "=" (the dialogs that enter them remove both).
//
// Every concrete set class TPS<Operation> follows one pattern:
// - its default constructor makes the built-in default set of its kind (name "Default");
// - a class function ReadFromString(Name, ValueText) reads a value text and lets any conversion
//   error pass; kinds whose reading is guarded add CreateFromString(Name, ValueText), which
//   shows the kind's load error and returns the default set instead (LoadGuarded below), and a
//   class function KindText() naming the kind in that message;
// - GetParameterValues writes the own fields in the positions ReadFromString reads them;
// - CopyAs copies every field, time and editor included, under a new name.
//
// Special names: "Default" is the built-in set of a kind and never stored; "Document" is the copy
// a document carries in its own file and never stored with the user settings; "Untitled" is the
// unsaved state of a parameter dialog and stored like any other set.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/Errors.h"
#include "core/Notifier.h"

namespace qv {

class SettingsStore;

class TParameterSet {
public:
    // The base defaults: Name "Default", editor "Dravonetics", time 31 March 2003 00:00.
    TParameterSet();
    virtual ~TParameterSet() = default;

    // The description: items "caption = value", each closed by ";".
    virtual std::string GetInfo() const = 0;
    // The value text.
    virtual std::string GetParameterValues() const = 0;
    // A new set of the same class and field values (time and editor included) named Name; the
    // copy belongs to the caller.
    virtual std::unique_ptr<TParameterSet> CopyAs(const std::string& Name) const = 0;

    // Writes the ident Name = GetParameterValues() into `Section` of the store.
    void WriteToIniFile(SettingsStore& IniFile, const std::string& Section) const;

    // --- Fields of a value text (Index 1-based) ------------------------------------------------
    // The text of field Index; a field beyond the last one, or a last field without its closing
    // ";", reads empty.
    static std::string GetStringValue(int Index, std::string_view ValueText);
    // True exactly when the field is "1".
    static bool GetBooleanValue(int Index, std::string_view ValueText);
    // A decimal integer; anything else raises ConvertError.
    static std::int32_t GetIntegerValue(int Index, std::string_view ValueText);
    // A real written with "." (StrToFloatPoint); anything else raises its Exception.
    static long double GetFloatValue(int Index, std::string_view ValueText);
    // A day number as GetFloatValue; one outside the years 1 .. 9999 raises ConvertError too.
    static DateTimeValue GetDateTimeValue(int Index, std::string_view ValueText);

    DateTimeValue ModificationTime;
    std::string ModificationEditor;
    std::string Name;

protected:
    TParameterSet(const TParameterSet&) = default;
    TParameterSet& operator=(const TParameterSet&) = default;

    // Fields 1 and 2 of the value text: the time (the present time when it is 0) and the editor
    // as it is, each closed by ";". Whoever stores a set stamps its editor
    // (TColParameterSet::StoreParameterSet); a set read with an empty editor is written back so.
    std::string BaseValueText() const;
    // Reads fields 1 and 2 into the time and the editor.
    void ReadBaseFields(std::string_view ValueText);
    // The two closing description items "Modification time" and "Modification editor".
    std::string ModificationInfo() const;
};

// A value text without its fields 1 and 2 (modification time and editor): the set's own fields,
// which a dialog's controls set. A text of fewer than two fields is returned as it is.
std::string FieldsAfterTimeAndEditor(std::string_view ValueText);

// The fields of a value text split once, read like the getters of TParameterSet (Index 1-based):
// only fields closed by ";" count, a field beyond them reads empty. For loaders that read many
// fields of a long text.
class ValueFields {
public:
    explicit ValueFields(std::string_view ValueText);
    // Number of closed fields.
    int Count() const { return static_cast<int>(fields_.size()); }
    std::string String(int Index) const;
    bool Boolean(int Index) const;
    std::int32_t Integer(int Index) const;
    long double Float(int Index) const;
    DateTimeValue DateTime(int Index) const;

private:
    std::vector<std::string_view> fields_;
};

// The values a parameter dialog lets the user enter for one field of a set, both ends included.
// The dialogs' models hold them; the readers of the stored sets refuse what lies outside them.
struct FieldRange {
    double Minimum = 0;
    double Maximum = 0;
};

// A stored value that its dialog could not have given; what() names the set, the field, the
// value and the range: "Parameter set "<set>": <field> <value> is outside the range <min> .. <max>.".
class StoredValueOutOfRange : public ConvertError {
public:
    using ConvertError::ConvertError;
};

// Refuses with StoredValueOutOfRange a value read from the stored set SetName that lies outside
// Range or is no number. Field is the field's caption in the set's description. A single is
// compared in single precision, as the set holds it, so that the ends written by the dialog read
// back inside.
void CheckStoredValue(std::int32_t Value, const FieldRange& Range, const std::string& SetName, const std::string& Field);
void CheckStoredValue(float Value, const FieldRange& Range, const std::string& SetName, const std::string& Field);
// The same for a single that the set holds in other units than its dialog shows (a ratio the
// dialog gives in ppm): Scale turns the stored value into the dialog's units, DialogRange is the
// range of the dialog's edit. The comparison is against DialogRange / Scale in single precision,
// so that what the dialog writes at its ends reads back; the message gives the value and the
// range in the dialog's units, and Field names them (the dialog's caption with its unit).
void CheckStoredValue(float Value, double Scale, const FieldRange& DialogRange, const std::string& SetName,
                      const std::string& Field);

// Append one field and its closing ";" (Booleans as "1"/"0", integers in decimal).
void AppendField(std::string& valueText, std::string_view field);
void AppendIntField(std::string& valueText, std::int32_t field);
void AppendBoolField(std::string& valueText, bool field);

// The message of a guarded loader that could not read a set of its kind:
// "Error during load of <kind>. <kind> reset to default.".
std::string LoadErrorText(const std::string& kind);

// The guarded loader of a kind: SetT::ReadFromString, or on any error but an assertion failure
// the kind's load error (error box) and the default set, whose name stays "Default". Context
// (the report definitions' system-files folder) goes to both the reader and the default set.
template <class SetT, class... Context>
std::unique_ptr<SetT> LoadGuarded(const std::string& Name, const std::string& ValueText, const Context&... Values) {
    try {
        return SetT::ReadFromString(Name, ValueText, Values...);
    } catch (const std::exception&) {
        ShowError(LoadErrorText(SetT::KindText()));
        return std::make_unique<SetT>(Values...);
    }
}

}  // namespace qv
