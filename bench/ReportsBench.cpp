// The two report writers over a document of 200 peaks, 20 accepted patterns and 50 candidates
// with the default definition plus the candidate list (the pattern list is one of its items):
// the rich text into the results window and saved as RTF, the word-processor document from the
// program's template. Each should stay well under 200 ms a report.
#include <filesystem>
#include <memory>
#include <string>

#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

#include "WidgetBenchMain.h"
#include "core/Candidates.h"
#include "core/MeasurementParameter.h"
#include "core/PeakTable.h"
#include "core/Paths.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "params/ReportSettingsSet.h"
#include "params/SaveDocAsSet.h"
#include "refdb/ReferencePattern.h"
#include "reports/ReportRuns.h"
#include "ui/reports/ReportTextWriter.h"

namespace qv::bench {
namespace {

namespace fs = std::filesystem;

// Gives back a PNG file held in memory. Each column gets one red pixel at row (x * 7) % height, so
// at height 770 the line starts again from row 0 at x = 110. The height must not be zero, because
// it is the divisor.
std::vector<unsigned char> Picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < width; ++x) image.setPixel(x, (x * 7) % height, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The document, the stored definition "Bench" and the save-as set writing into a temporary folder.
struct ReportBenchDocument {
    // Named after the process id, so two documents alive at once in one process would share it,
    // and the first one destroyed would delete it for both.
    fs::path folder;
    TMeasurementParameterarray scans;
    std::unique_ptr<TPeakTable> peaks = std::make_unique<TPeakTable>();
    TSearchParameter patterns;
    TColCandidate candidates;
    TDynamicStringarray history;
    ReportPictures pictures;

    ReportBenchDocument() {
        folder = fs::temp_directory_path() / ("qv-report-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        ::setenv("QUORVANTA_CONFIG_DIR", folder.string().c_str(), 1);
        // Comes after the variable is set and before the first settings call, so that a registry
        // held since an earlier benchmark in this process is not carried over.
        ReleaseUserRegistry();
        scans.resize(1);
        InitMeasurementParameter(scans[0], qv::GetUserSettings());
        scans[0].SCANNAME = "/data/bench.rd";
        scans[0].IOBS.assign(7000, 500);
        InitPeakTable(*peaks, qv::GetUserSettings());
        peaks->NOOFPEAKS = 200;
        // Entries count from 1: TWOTHETA runs from 10.5 to 110.0 and PEAKHEIGHT from 101 to 300.
        // Entry 0 stays as InitPeakTable left it.
        for (int i = 1; i <= 200; ++i) {
            peaks->TWOTHETA[i] = 10.0f + 0.5f * static_cast<float>(i);
            peaks->PEAKHEIGHT[i] = static_cast<float>(100 + i);
            peaks->FWHM[i] = 0.12f;
            peaks->SOURCE[i] = 3;
        }
        for (int p = 0; p < 20; ++p) {
            TAcceptedPattern a;
            a.Pattern = NewReferencePattern();
            a.Pattern->SetCommonName("Pattern number " + std::to_string(p) + " with a long common name");
            a.Score = 0.5;
            patterns.Patterns.push_back(std::move(a));
        }
        // Scores rise from 0 to 0.49 and numbers from 1000 to 1049, so the best-scored candidate
        // is added last.
        for (int c = 0; c < 50; ++c) {
            auto candidate = std::make_unique<TCandidate>();
            candidate->PDFNumber = 1000 + c;
            candidate->Score = 0.01 * c;
            candidate->Pattern = NewReferencePattern();
            candidate->Pattern->SetCommonName("Candidate " + std::to_string(c));
            candidates.Add(std::move(candidate));
        }
        for (int h = 0; h < 10; ++h) history.push_back("Step " + std::to_string(h) + ";First field;Second field;");
        pictures.MainPng = Picture(1050, 770);

        auto definitions = TColPSReportSettings::Create(UserRegistry(), GetUserSettings());
        auto definition = definitions->CopyCurrentAs("Bench");
        // The list grows before its new last slot is written: with 8 items copied, the count
        // becomes 9 and index 8 is filled, leaving the copied items as they were.
        definition->SetReportItemCount(definition->GetReportItemCount() + 1);
        definition->SetReportItem(definition->GetReportItemCount() - 1, {"actConfigureCandidateList", "Default", "Bookmark4"});
        definition->Show = false;
        // Refers by name to the save-as set stored below. Input() selects this definition by name
        // too, so the strings must agree.
        definition->SaveAsSetName = "Bench";
        definition->Template = (fs::path(ProgramFolder()) / "Quorvanta.ott").string();
        definitions->StoreParameterSet(std::move(definition), GetUserSettings());
        definitions->Save(UserRegistry());
        auto saveAs = std::make_unique<TPSSaveDocAs>();
        saveAs->Name = "Bench";
        saveAs->UseFileOpenFolder = false;
        saveAs->SaveFolder = folder.string();
        // Repeated runs write into the same folder, where an earlier report can already exist.
        saveAs->OverwriteBehaviour = obOverwrite;
        auto sets = TColPSSaveDocAs::Create(UserRegistry());
        sets->StoreParameterSet(std::move(saveAs), GetUserSettings());
        sets->Save(UserRegistry());
    }
    // The registry is released while its folder still exists. The error_code overload reports a
    // failed removal without throwing out of the destructor.
    ~ReportBenchDocument() {
        ReleaseUserRegistry();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Builds a fresh input for every report, and this copying is part of the measured time. Scans,
    // peaks and patterns are copied, but the history and candidates are only pointed to and the
    // picture callback holds this, so the document must outlive the input.
    ReportInput Input() const {
        ReportInput in(UserRegistry(), GetUserSettings());
        in.Scans.resize(1);
        CopyMeasurementParameter(scans[0], in.Scans[0]);
        in.PeakTable = std::make_unique<TPeakTable>(*peaks);
        CopyPatternList(patterns, in.Patterns);
        in.KAlpha1 = 1.5406f, in.KAlpha2 = 1.5444f, in.KA2KA1Ratio = 0.5f;
        in.History = &history;
        in.SettingsName = "Bench";
        in.Candidates = &candidates;
        // Whatever graphic is asked for, the callback returns a copy of the same pictures, in
        // which only MainPng was filled.
        in.Graphics = [this](const std::string&) { return pictures; };
        in.BatchMode = true;
        return in;
    }
};

void BM_RichTextReport(benchmark::State& state) {
    // Built ahead of the loop, so filling the tables and storing the definitions stay out of the
    // timing.
    ReportBenchDocument doc;
    for (auto _ : state) {
        TRichTextReport report([] { return std::make_unique<ResultsWindowReportWriter>(); }, doc.folder.string());
        report.CreateReport(doc.Input());
        if (report.Error()) state.SkipWithError(report.ErrorText().c_str());
    }
}
BENCHMARK(BM_RichTextReport)->Unit(benchmark::kMillisecond);

void BM_WordReport(benchmark::State& state) {
    ReportBenchDocument doc;
    for (auto _ : state) {
        WordReportServices services;
        // Puts the writer's temporary files under the document's folder, which the destructor
        // removes.
        services.TemporaryFolder = doc.folder;
        TWordReport report(services);
        report.CreateReport(doc.Input());
        if (report.Error()) {
            state.SkipWithError(report.ErrorText().c_str());
            // SkipWithError only records the failure; the break is what leaves the loop.
            break;
        }
    }
}
BENCHMARK(BM_WordReport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::bench

int main(int argc, char** argv) { return qv::bench::RunWidgetBenchmarks(argc, argv); }
