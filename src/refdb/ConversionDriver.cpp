#include "refdb/ConversionDriver.h"

#include <cmath>
#include <filesystem>

#include "core/Errors.h"
#include "core/Notifier.h"
#include "core/NumberText.h"
#include "core/ResourceTexts.h"
#include "core/StringUtil.h"
#include "engines/ProductRegistry.h"
#include "refdb/DatabaseFiles.h"
#include "refdb/Messages.h"
#include "refdb/PDF2Converter.h"
#include "refdb/RDBConverter.h"
#include "refdb/ReferenceDatabase.h"
#include "refdb/UlvarDBConverter.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::int64_t Round(double Value) { return static_cast<std::int64_t>(std::nearbyint(Value)); }

std::uintmax_t FileSize(const std::string& Path) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(Path, ec);
    return ec ? 0 : size;
}

bool FolderExists(const std::string& Folder) {
    std::error_code ec;
    return !Folder.empty() && fs::is_directory(Folder, ec);
}

}  // namespace

std::string ConversionFolderText(const std::string& Text) {
    std::string folder = Trim(Text);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

std::int64_t PDF2NeedKB(std::uintmax_t Pdf2Bytes) {
    const double s = static_cast<double>(Round(static_cast<double>(Pdf2Bytes) / 1024.0));
    return Round(s * 0.9046 + 102.33);
}

std::int64_t RelationalNeedKB(std::uintmax_t DatabaseFileBytes) {
    const double s = static_cast<double>(Round(static_cast<double>(DatabaseFileBytes) / 1024.0));
    return Round(s * 0.33);
}

std::string DiskSpaceQuestion(std::int64_t FreeKB, std::int64_t NeedKB) {
    return ResText(Res::DbConvOnlyFree) + std::to_string(Round(static_cast<double>(FreeKB) / 1024.0)) +
           ResText(Res::DbConvFreeNeed) + std::to_string(Round(static_cast<double>(NeedKB) / 1024.0)) +
           ResText(Res::DbConvReallyProceed);
}

std::string OverwriteQuestion(const std::string& Folder) {
    return "\"" + Folder + "\" \n" + ResText(Res::DbConvOverwrite);
}

std::optional<std::uintmax_t> FreeSpaceOf(const std::string& Folder) {
    std::error_code ec;
    const fs::space_info info = fs::space(Folder.empty() ? fs::path(".") : fs::path(Folder), ec);
    if (ec) return std::nullopt;
    return info.available;
}

void WireConversionStatus(TDBConverter& Converter, ConversionSource Source, ConversionStatusSink Sink) {
    auto phase = [Sink](Res Text, bool Repaint) {
        return [Sink, Text, Repaint](TDBConverter&) {
            ConversionStatus s;
            s.Panel0 = ResText(Text);
            s.Panel1 = std::string();
            s.Repaint = Repaint;
            Sink(s);
        };
    };
    auto cleared = [Sink](bool Repaint) {
        return [Sink, Repaint](TDBConverter&) {
            ConversionStatus s;
            s.Panel0 = std::string();
            s.Panel1 = std::string();
            s.Repaint = Repaint;
            Sink(s);
        };
    };
    auto item = [Sink](const std::string& Text) {
        ConversionStatus s;
        s.Panel1 = Text;
        Sink(s);
    };
    Converter.OnStartBackup = phase(Res::DbConvMakingBackup, true);
    Converter.OnFinishBackup = [Sink](TDBConverter&, const std::string& Folder) {
        ConversionStatus s;
        s.Panel0 = std::string();
        s.Panel1 = std::string();
        s.BackupFolder = Folder;
        Sink(s);
    };
    Converter.OnProcessPatternMsg = [item](const std::string& Text) {
        const bool digit = !Text.empty() && Text[0] >= '0' && Text[0] <= '9';
        item(ResText(digit ? Res::DbConvReferencePattern : Res::DbConvFile) + ": " + Text);
    };
    Converter.OnIndexPatternMsg = [item](const std::string& Code) {
        item(ResText(Res::DbConvReferencePattern) + ": " + Code);
    };
    Converter.OnStartConverting = phase(Res::DbConvConverting, false);
    Converter.OnFinishConverting = [Sink](TDBConverter&) {
        ConversionStatus s;
        s.Panel0 = std::string();
        s.Panel1 = std::string();
        s.ConvertingFinished = true;
        Sink(s);
    };
    Converter.OnStartIndexing = phase(Res::DbConvIndexing, false);
    Converter.OnFinishIndexing = phase(Res::DbConvFinished, false);
    if (Source == ConversionSource::Update) return;
    Converter.OnStartExtracting = phase(Res::DbConvExtracting, true);
    Converter.OnFinishExtracting = cleared(false);
    Converter.OnStartAppending = phase(Res::DbConvAppending, true);
    Converter.OnFinishAppending = cleared(false);
    if (Source != ConversionSource::Relational) return;
    if (auto* relational = dynamic_cast<TRDBConverter*>(&Converter)) {
        relational->OnStartConnecting = phase(Res::DbConvConnecting, true);
        relational->OnFinishConnecting = cleared(true);
        relational->OnReturnStatus = [Sink](TDBConverter&, const std::string& Text) {
            ConversionStatus s;
            s.Panel1 = Text;
            s.Repaint = true;
            Sink(s);
        };
    }
}

ConversionDriver::ConversionDriver(Notifier* Messages, ProductRegistry& Registry, TReferenceDatabase& Database,
                                   FreeSpaceFunc FreeSpace)
    : notifier_(Messages), registry_(Registry), database_(Database), freeSpace_(std::move(FreeSpace)) {}

Notifier& ConversionDriver::Messages() const { return notifier_ ? *notifier_ : GetNotifier(); }

std::string ConversionDriver::TargetFolder(const ConversionRequest& Request) {
    return Request.Source == ConversionSource::Update ? ConversionFolderText(Request.DatabaseFolder)
                                                      : ConversionFolderText(Request.TargetFolderText);
}

bool ConversionDriver::DiskCheck(const std::string& Folder, std::int64_t NeedKB) {
    const std::optional<std::uintmax_t> free = freeSpace_ ? freeSpace_(Folder) : std::nullopt;
    if (!free) return true;  // the system cannot tell: no question
    const std::int64_t freeKB = Round(static_cast<double>(*free) / 1024.0);
    if (freeKB >= NeedKB + 20000) return true;
    return AskQuestion(Messages(), DiskSpaceQuestion(freeKB, NeedKB), mbYes | mbNo, mbYes) == mbYes;
}

bool ConversionDriver::Check(const ConversionRequest& Request) {
    const std::string target = TargetFolder(Request);
    const std::string folderMissing =
        ResText(Res::DbConvFolder) + " \"" + target + "\" " + ResText(Res::DbConvDoesNotExist);
    std::int64_t need = 0;
    switch (Request.Source) {
        case ConversionSource::PDF2: {
            const std::string icdd = ConversionFolderText(Request.IcddFolderText);
            std::error_code ec;
            const std::string pdf2 = DatabaseFilePath(icdd, "PDF2.DAT");
            if (!fs::is_regular_file(pdf2, ec) || !fs::is_regular_file(DatabaseFilePath(icdd, "CODENS.DAT"), ec)) {
                ShowWarning(Messages(), ResText(Res::DbConvFilesNotFound) + " \"" + icdd + "\".");
                return false;
            }
            if (!FolderExists(target)) {
                ShowWarning(Messages(), folderMissing);
                return false;
            }
            need = PDF2NeedKB(FileSize(pdf2));
            break;
        }
        case ConversionSource::Relational:
            if (!FolderExists(target)) {
                ShowWarning(Messages(), folderMissing);
                return false;
            }
            need = RelationalNeedKB(FileSize(registry_.GetMDEFile(Request.Product)));
            break;
        case ConversionSource::Update: need = GetDatabaseSizeKB(target); break;
    }
    if (!DiskCheck(target, need)) return false;
    if (Request.Source != ConversionSource::Update && ReferenceDatabaseExists(target) && !Request.MakeBackup &&
        AskQuestion(Messages(), OverwriteQuestion(target), mbYes | mbCancel, mbYes) != mbYes)
        return false;
    if (Request.Source == ConversionSource::Relational) {
        // A registry that others can read is announced here, on the caller's thread, once.
        if (!registry_.OnWarning) registry_.OnWarning = [this](const std::string& Text) { ShowWarning(Messages(), Text); };
        registry_.GetProductPassword(Request.Product);
    }
    return true;
}

std::unique_ptr<TDBConverter> ConversionDriver::Prepare(const ConversionRequest& Request) {
    database_.Close();
    std::unique_ptr<TDBConverter> converter;
    switch (Request.Source) {
        case ConversionSource::PDF2: {
            auto pdf2 = std::make_unique<TPDF2Converter>();
            pdf2->SetICDDFolder(ConversionFolderText(Request.IcddFolderText));
            converter = std::move(pdf2);
            break;
        }
        case ConversionSource::Relational: {
            auto relational = std::make_unique<TRDBConverter>(registry_);
            relational->SetProduct(Request.Product);
            converter = std::move(relational);
            break;
        }
        case ConversionSource::Update: converter = std::make_unique<TUlvarDBConverter>(); break;
    }
    converter->SetDatabaseFolder(TargetFolder(Request));
    if (Request.Source != ConversionSource::Update) {
        converter->BackupOfExistingUlvarDatabase = Request.MakeBackup;
        converter->ExtractUserDataOfExistingUlvarDatabase = Request.ExtractUserData;
    }
    return converter;
}

ConversionOutcome ConversionDriver::Run(TDBConverter& Converter, const ConversionRequest& Request) {
    ConversionOutcome outcome;
    try {
        if (auto* relational = dynamic_cast<TRDBConverter*>(&Converter))
            relational->ConvertProduct(Request.Product);
        else
            Converter.Convert();
    } catch (const std::exception& e) {
        // The run's failures (files, sources, the library's file system and memory errors).
        outcome.Error = std::string(e.what());
    } catch (...) {  // boundary: the end of a worker's run; its defect is carried to the window thread
        outcome.Defect = std::current_exception();
    }
    return outcome;
}

bool ConversionDriver::Finish(const ConversionRequest& Request, const std::optional<std::string>& Error) {
    if (Error) ShowError(Messages(), *Error);
    const std::string target = TargetFolder(Request);
    // Whatever was opened while the run went on holds the replaced files: read the new set.
    database_.Close();
    if (Request.Source != ConversionSource::Update && !ReferenceDatabaseExists(target)) return false;
    database_.SetDatabaseName(target);
    try {
        database_.Open();
    } catch (const std::exception& e) {
        // A damaged database that stopped the run is not reported a second time.
        if (!Error || !Error->starts_with(e.what())) ShowError(Messages(), e.what());
        return false;
    }
    return true;
}

bool ConversionDriver::Convert(const ConversionRequest& Request, const std::function<void(TDBConverter&)>& Wire) {
    if (!Check(Request)) return false;
    std::unique_ptr<TDBConverter> converter = Prepare(Request);
    if (Wire) Wire(*converter);
    const ConversionOutcome outcome = Run(*converter, Request);
    const std::optional<std::string>& error = outcome.Error;
    const std::int64_t repeated = converter->GetRepeatedCodes();
    const std::string firstRepeated = converter->GetFirstRepeatedCode();
    const std::vector<std::pair<std::string, std::string>> renumbered = converter->GetRenumberedUserPatterns();
    converter.reset();
    if (!error && repeated > 0)
        ShowWarning(Messages(), FillRes(Res::DbConvRepeatedCodes, {std::to_string(repeated), firstRepeated}));
    if (!error && !renumbered.empty())
        ShowWarning(Messages(), FillRes(Res::DbConvRenumberedUserPatterns,
                                        {std::to_string(renumbered.size()), renumbered.front().first,
                                         renumbered.front().second}));
    Finish(Request, error);
    if (outcome.Defect) std::rethrow_exception(outcome.Defect);
    return !error;
}

bool IsOlderDatabase(const std::string& Folder) {
    try {
        if (Folder.empty() || !ReferenceDatabaseExists(Folder)) return false;
        TReferenceDatabase database;
        database.SetDatabaseName(Folder);
        double version = 0;
        const bool older = TryStrToFloatPoint(Trim(database.GetDatabaseVersion()), version) && version < 2.0;
        database.Close();
        return older;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace qv
