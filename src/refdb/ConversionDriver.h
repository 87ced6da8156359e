#pragma once
// The rules of a conversion of the reference database as the user starts it: the folder texts,
// the checks before a run (source files, target folder, free disk space, overwriting), the
// converter made for the run, the progress texts of the status bar for each converter event, the
// closing of the program's database for the run and its reopening afterwards, and the test for an
// older database at the program's start.
//
// The window calls Check..., then Prepare (closes the database, makes the converter), runs
// TDBConverter::Convert (or ConvertProduct) where it likes (a worker thread in the program), and
// calls Finish with the error text, if any. Every message goes through the Notifier.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qv {

class Notifier;
class ProductRegistry;
class TDBConverter;
class TReferenceDatabase;

enum class ConversionSource { PDF2, Relational, Update };

// A folder taken from an edit: trimmed, with a trailing "/"; an empty text stays empty.
std::string ConversionFolderText(const std::string& Text);
// Kilobytes needed by a run: PDF-2 round(S x 0.9046 + 102.33), relational round(S x 0.33), with S
// the source's size in kilobytes (rounded).
std::int64_t PDF2NeedKB(std::uintmax_t Pdf2Bytes);
std::int64_t RelationalNeedKB(std::uintmax_t DatabaseFileBytes);
// The question asked when Free < Need + 20000 (both in kilobytes).
std::string DiskSpaceQuestion(std::int64_t FreeKB, std::int64_t NeedKB);
// The question asked before a database is overwritten.
std::string OverwriteQuestion(const std::string& Folder);

// The free space (bytes) of the drive holding Folder; empty when it cannot be told.
using FreeSpaceFunc = std::function<std::optional<std::uintmax_t>(const std::string& Folder)>;
std::optional<std::uintmax_t> FreeSpaceOf(const std::string& Folder);

// One change of the status bar: panel 0 holds the phase, panel 1 the item.
struct ConversionStatus {
    std::optional<std::string> Panel0, Panel1;
    bool Repaint = false;
    std::optional<std::string> BackupFolder;  // shown beside the controls
    bool ConvertingFinished = false;          // the stop button is of no use any more
    // The run is over. Until then the phase of panel 0 stays when the database's own progress
    // (an index rebuild inside a phase) ends.
    bool RunEnded = false;
};
using ConversionStatusSink = std::function<void(const ConversionStatus& Status)>;
// Wires the events of Converter to Sink as the run of Source needs (the relational events when
// Converter is a TRDBConverter). The sink is called on the thread that runs the converter.
void WireConversionStatus(TDBConverter& Converter, ConversionSource Source, ConversionStatusSink Sink);

// What the user chose for a run.
struct ConversionRequest {
    ConversionSource Source = ConversionSource::PDF2;
    std::string IcddFolderText;    // PDF-2: the folder with PDF2.DAT and CODENS.DAT
    std::string TargetFolderText;  // PDF-2 and relational: the folder of the converted database
    std::string Product;           // relational: the product identifier
    std::string DatabaseFolder;    // update: the folder of the older database
    bool MakeBackup = false;
    bool ExtractUserData = true;
};

// The end of a run: the error text of a run that failed, or a defect (a failed consistency
// check, anything that is no ordinary error) that the window thread hands to the error handler.
struct ConversionOutcome {
    std::optional<std::string> Error;
    std::exception_ptr Defect;
};

class ConversionDriver {
public:
    // Database: the program's reference database, closed for a run and reopened afterwards.
    // Messages: nullptr for the notifier installed at the time of each message.
    ConversionDriver(Notifier* Messages, ProductRegistry& Registry, TReferenceDatabase& Database,
                     FreeSpaceFunc FreeSpace = FreeSpaceOf);

    // The checks before a run, in order, with their messages and questions; false ends the run
    // before anything has changed.
    bool Check(const ConversionRequest& Request);
    // Closes the database and makes the configured converter of a checked request.
    std::unique_ptr<TDBConverter> Prepare(const ConversionRequest& Request);
    // Runs a prepared converter to its end in this thread (a worker's whole run): nothing leaves
    // it; the error text when it failed, the defect when one stopped it.
    static ConversionOutcome Run(TDBConverter& Converter, const ConversionRequest& Request);
    // After a run: an error is shown; the database is reopened on the target folder when it holds
    // a complete database (after an update: on the database folder in any case). True when the
    // database was reopened.
    bool Finish(const ConversionRequest& Request, const std::optional<std::string>& Error);
    // Check, Prepare, Run and Finish in this thread (headless runs and tests); Wire sets the
    // converter's events before it runs. A defect passes on to the caller after Finish.
    bool Convert(const ConversionRequest& Request, const std::function<void(TDBConverter&)>& Wire = {});

    // The target folder of Request.
    static std::string TargetFolder(const ConversionRequest& Request);

private:
    bool DiskCheck(const std::string& Folder, std::int64_t NeedKB);

    Notifier& Messages() const;

    Notifier* notifier_;
    ProductRegistry& registry_;
    TReferenceDatabase& database_;
    FreeSpaceFunc freeSpace_;
};

// True when Folder holds a complete database whose version is below "2.0" (the older format that
// the program offers to update at its start). Never raises.
bool IsOlderDatabase(const std::string& Folder);

}  // namespace qv
