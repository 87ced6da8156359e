// Draws the pictures of the help: the program's own main window and dialogs, made the way a user
// makes them (a scan opened through the main window, the menu commands triggered), rendered on
// the offscreen platform and saved as PNG files. The help build runs it before it writes the
// pages, so a window whose look changed is drawn anew and a picture that can no longer be made
// stops the build.
//
//   QT_QPA_PLATFORM=offscreen QUORVANTA_CONFIG_DIR=<empty folder> quorvanta_make_help_pictures <output folder>
//
// The scan is a two-phase mixture (corundum and zincite) calculated from the reference patterns
// beside the program: Cu K-Alpha1/2 pseudo-Voigt peaks on a curved background with a fixed
// pseudo-random noise, written as a plain step-scan listing.
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/ActionListMain.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "commands/Commands.h"
#include "core/Notifier.h"
#include "ui/refdb/EditRestrictionsDialog.h"
#include "document/ListPanes.h"
#include "ui/controls/SortGrid.h"
#include "ui/document/DocumentWindow.h"
#include "ui/document/ListPanesView.h"
#include "ui/refdb/SearchMatchDialog.h"

namespace {

using namespace qv;

struct Line {
    double TwoTheta;
    double Intensity;
};

// Cu K-Alpha1 lines of d-spacings and intensities (corundum 1.0, zincite 0.6 of the sum).
std::vector<Line> MixtureLines() {
    struct PhaseLine {
        double D, I;
    };
    // From data/refdata/patterns.tsv (P0001 corundum, P0002 zincite), the strong lines.
    static const PhaseLine corundum[] = {{3.48081, 63.0}, {2.55143, 97.1}, {2.38010, 44.3}, {2.08565, 100.0},
                                         {1.74040, 47.5}, {1.60153, 94.0}, {1.40482, 35.2}, {1.37409, 54.6},
                                         {1.23914, 18.0}, {1.19005, 10.0}};
    static const PhaseLine zincite[] = {{2.81440, 57.0}, {2.60330, 44.0}, {2.47590, 100.0}, {1.91120, 23.0},
                                        {1.62470, 32.0}, {1.40720, 29.0}, {1.37830, 23.0}, {1.35820, 11.0}};
    std::vector<Line> lines;
    const double lambda = 1.5406;
    for (const PhaseLine& l : corundum) lines.push_back({2 * std::asin(lambda / (2 * l.D)) * 180 / M_PI, l.I});
    for (const PhaseLine& l : zincite) lines.push_back({2 * std::asin(lambda / (2 * l.D)) * 180 / M_PI, 0.6 * l.I});
    return lines;
}

// The counts of the mixture from 20 to 80 degrees 2Theta in steps of 0.02.
void WriteScan(const std::string& file) {
    const double start = 20, step = 0.02, end = 80;
    const std::vector<Line> lines = MixtureLines();
    std::ofstream out(file, std::ios::binary);
    char header[64];
    std::snprintf(header, sizeof header, "%.2f %.2f %.2f\r\n", start, step, end);
    out << header;
    std::uint32_t seed = 12345;
    const int n = static_cast<int>(std::lround((end - start) / step)) + 1;
    for (int i = 0; i < n; ++i) {
        const double x = start + i * step;
        double y = 120 + 900 / (x - 8) + 0.4 * (80 - x);  // air scatter falling off, a slight slope
        for (const Line& l : lines) {
            const double x2 = 2 * std::asin(1.54439 / 1.5406 * std::sin(l.TwoTheta * M_PI / 360)) * 180 / M_PI;
            for (const auto& [pos, scale] : {std::pair{l.TwoTheta, 1.0}, std::pair{x2, 0.5}}) {
                const double w = 0.08 + 0.0015 * pos;  // FWHM
                const double u = (x - pos) / (w / 2);
                y += 60 * l.Intensity * scale * (0.6 / (1 + u * u) + 0.4 * std::exp(-0.693147 * u * u));
            }
        }
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / (1u << 24) - 0.5) * 2 * std::sqrt(y);
        out << static_cast<long>(std::lround(y + noise)) << ((i + 1) % 10 == 0 || i + 1 == n ? "\r\n" : " ");
    }
    if (!out) throw std::runtime_error("cannot write " + file);
}

class Pictures {
public:
    explicit Pictures(QString Folder) : folder_(std::move(Folder)) { QDir().mkpath(folder_); }

    void Save(QWidget& w, const char* name) {
        Settle();
        const QString file = folder_ + "/" + name + ".png";
        if (!w.grab().save(file)) throw std::runtime_error("cannot write " + file.toStdString());
    }
    // Lets the event loop show what is pending (layouts, paints, queued ends of work).
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    // Runs the loop until Done holds; a step that never comes stops the tool.
    static void WaitFor(const std::function<bool()>& Done, const char* what) {
        QElapsedTimer t;
        t.start();
        while (!Done()) {
            if (t.elapsed() > 20000) {
                std::string shown;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible()) shown += std::string(" ") + w->metaObject()->className();
                throw std::runtime_error(std::string("waited in vain for ") + what + " (shown:" + shown + ")");
            }
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }

private:
    QString folder_;
};

// The top-level window the last command showed besides the main window.
QWidget* NewWindow(const QWidget& main, const std::vector<QWidget*>& before) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &main && w->isVisible() && w->objectName() != "treatmentAnimation" &&
            std::find(before.begin(), before.end(), w) == before.end())
            return w;
    return nullptr;
}

std::vector<QWidget*> VisibleWindows() {
    std::vector<QWidget*> list;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) list.push_back(w);
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: quorvanta_make_help_pictures <output folder>\n";
        return 2;
    }
    // A step that never ends (a window that waits for an answer nobody gives) must not hang the
    // build: after three minutes the tool gives up.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::minutes(3));
        std::cerr << "quorvanta_make_help_pictures: no end after three minutes\n";
        std::_Exit(1);
    }).detach();
    QApplication app(argc, argv);
    SilentNotifier notifier;
    ScopedThreadNotifier useNotifier(notifier);
    try {
        Pictures pictures(QString::fromLocal8Bit(argv[1]));
        QTemporaryDir work;
        const std::string scan = QDir(work.path()).filePath("Mixture.RFL").toStdString();
        WriteScan(scan);

        // The start-up of the program (main.cpp): the registries bound to the actions.
        InitialiseProgram();
        {
            TfrmMain main({}, &ProgramWorkspace());
            ConnectSubClassesToActions(main.Commands().Descriptors());
            RegisterRestrictionDialogs();
            main.setWindowState(Qt::WindowNoState);
            main.setGeometry(0, 0, 1100, 880);
            main.show();
            main.OpenFile(scan);
            Pictures::WaitFor([&] { return main.ActiveDocumentWindow() != nullptr; }, "the scan's document");
            DocumentWindow& doc = *main.ActiveDocumentWindow();
            doc.parentWidget()->showMaximized();
            ActionListMain& commands = main.Commands();
            pictures.Save(main, "main-scan");

            // A command whose window is drawn and then closed again (Keep: left open).
            const auto shoot = [&](const char* command, const char* name, const std::function<void(QWidget&)>& then) {
                commands.UpdateAll();
                if (!commands.Action(command)->isEnabled())
                    throw std::runtime_error(std::string(command) + " is not available");
                const std::vector<QWidget*> before = VisibleWindows();
                // A modal dialog runs its own event loop inside the trigger: the window is taken
                // from a timer of that loop (a modeless one from the wait below).
                QPointer<QWidget> w;
                bool done = false;
                std::string failure;
                QTimer poll;
                poll.setInterval(10);
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    if (w != nullptr || (w = NewWindow(main, before)) == nullptr) return;
                    poll.stop();
                    try {
                        pictures.Save(*w, name);
                        then(*w);
                    } catch (const std::exception& e) {
                        failure = e.what();
                        w->close();
                    }
                    done = true;
                });
                poll.start();
                commands.Action(command)->trigger();
                Pictures::WaitFor([&] { return done; }, command);
                if (!failure.empty()) throw std::runtime_error(std::string(command) + ": " + failure);
                Pictures::WaitFor([&] { return w == nullptr || !w->isVisible() || !doc.Controller().Doc().Busy(); }, "the window to close");
                Pictures::Settle();
            };
            const auto cancel = [](QWidget& w) {
                if (auto* close = w.findChild<QPushButton*>("cmdClose")) close->click();
                else w.close();
            };
            const auto accept = [](QWidget& w) {
                QPushButton* ok = w.findChild<QPushButton*>("cmdAccept");
                if (ok == nullptr || !ok->isEnabled()) throw std::runtime_error("no Accept button");
                ok->click();
            };
            shoot("actCorrectBackground", "background-dialog", cancel);
            shoot("actSmoothing", "smoothing-dialog", cancel);
            shoot("actStripKAlpha2", "strip-dialog", cancel);
            shoot("actSearchPeaks", "peaksearch-dialog", [&](QWidget& w) {
                w.findChild<QPushButton*>("cmdAction")->click();
                Pictures::WaitFor([&] { return doc.Controller().Doc().HasPeaks(); }, "the peaks");
                pictures.Save(w, "peaksearch-dialog-found");
                accept(w);
            });
            Pictures::WaitFor([&] { return !doc.Controller().Doc().Busy(); }, "the peak search to end");
            pictures.Save(main, "main-peaks");
            shoot("actSearchMatch", "searchmatch-dialog", [&](QWidget& w) {
                auto* dialog = dynamic_cast<TfrmSearchMatch*>(&w);
                if (dialog == nullptr) throw std::runtime_error("Search-Match showed another window");
                dialog->SearchButton()->click();
                Pictures::WaitFor([&] { return doc.Controller().Doc().CandidateListNotEmpty(); }, "the candidates");
                dialog->Pages()->setCurrentIndex(1);
                pictures.Save(w, "searchmatch-parameters");
                dialog->Pages()->setCurrentIndex(2);
                pictures.Save(w, "searchmatch-automatic");
                dialog->AcceptButton()->click();
            });
            Pictures::WaitFor([&] { return !doc.Controller().Doc().Busy(); }, "search-match to end");
            pictures.Save(main, "main-candidates");

            // The best candidate accepted from its list's menu, then its pattern card.
            const auto popupCommand = [&](ListKind kind, const char* caption) {
                TSortGrid& grid = doc.Panes().Grid(kind);
                grid.MoveToCell(1, 1);
                std::unique_ptr<QMenu> menu(doc.Panes().CreatePopup(kind));
                for (QAction* a : menu->actions())
                    if (a->text() == QLatin1String(caption) && a->isEnabled()) return a->trigger(), true;
                return false;
            };
            if (!popupCommand(ListKind::Candidate, "Accept Candidate"))
                throw std::runtime_error("the candidate list offers no Accept Candidate");
            Pictures::WaitFor([&] { return !doc.Controller().Doc().SearchParameter.Patterns.empty(); }, "the accepted pattern");
            pictures.Save(main, "main-accepted");
            // The card is modal: it is drawn and closed from a timer of its own loop.
            {
                const std::vector<QWidget*> before = VisibleWindows();
                bool drawn = false;
                QTimer poll;
                poll.setInterval(10);
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    QWidget* card = NewWindow(main, before);
                    if (card == nullptr) return;
                    poll.stop();
                    card->resize(620, 700);
                    pictures.Save(*card, "pattern-card");
                    drawn = true;
                    card->close();
                });
                poll.start();
                if (!popupCommand(ListKind::Pattern, "Show Pattern..."))
                    throw std::runtime_error("the pattern list offers no Show Pattern");
                Pictures::WaitFor([&] { return drawn; }, "the pattern card");
            }
            shoot("actRestrictions", "restrictions-dialog", cancel);
            shoot("actSetOptions", "program-settings", cancel);
            shoot("actSetDocumentSettings", "document-settings", cancel);
            shoot("actSetDefaults", "instrument-defaults", cancel);
            shoot("actReportSettings", "report-definition", cancel);
            shoot("actEditParameterSets", "parameter-sets", cancel);
            shoot("actSetUserBatches", "user-batches", cancel);
            doc.Controller().Doc().Modified = false;
            main.MdiArea().closeAllSubWindows();
        }
        FinaliseProgram();
    } catch (const std::exception& e) {
        std::cerr << "quorvanta_make_help_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
