// Writes the sources of the program's compiled help into a folder: one page per help context
// number of help/topics.tsv (its text written in help/topics/<number>.htm, and for a command the
// places it sits in the menus and toolbars, its shortcut and when it is unavailable, all taken
// from the command table and the bar definition), the pages of help/pages (procedures and
// overview pages, in the contents order of help/contents.tsv), the popup texts CSHelp.txt, and
// the help project Tessaly.qhp that qhelpgenerator compiles into Tessaly.qch. The pictures the
// pages show are expected in <output folder>/pictures (made before by quorvanta_make_help_pictures);
// a page that shows a missing picture, a command without a page and a page without a text stop
// the build.
//
//   quorvanta_make_help <help source folder> <output folder>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/CommandBars.h"
#include "commands/CommandHelp.h"
#include "commands/Commands.h"
#include "formats/FormatTable.h"

namespace {

namespace fs = std::filesystem;
using qv::BarEntry;
using qv::BarEntryKind;

struct Topic {
    long Number = 0;
    std::string Title;
    std::string Text;
    std::vector<std::string> See;  // procedure pages the topic belongs to
};

struct ContentsEntry {
    int Level = 0;
    std::string File;
    std::string Title;
};

std::string Escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string ContextPage(long number) { return "context_" + std::to_string(number) + ".htm"; }

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// The lines of a tab-separated file without comments and empty lines, with their numbers.
std::vector<std::pair<int, std::vector<std::string>>> ReadTable(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<std::pair<int, std::vector<std::string>>> rows;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        rows.emplace_back(lineNo, SplitTabs(line));
    }
    return rows;
}

std::vector<Topic> ReadTopics(const fs::path& file) {
    std::vector<Topic> topics;
    for (auto& [lineNo, f] : ReadTable(file)) {
        const std::string where = file.string() + ":" + std::to_string(lineNo) + ": ";
        if (f.size() < 3 || f.size() > 4) throw std::runtime_error(where + "expected number, title, text [, see]");
        Topic t;
        t.Number = std::stol(f[0]);
        t.Title = f[1];
        t.Text = f[2];
        if (f.size() == 4) {
            std::stringstream see(f[3]);
            for (std::string page; std::getline(see, page, ',');)
                if (!page.empty()) t.See.push_back(page);
        }
        for (const Topic& other : topics)
            if (other.Number == t.Number) throw std::runtime_error(where + "number given twice");
        topics.push_back(std::move(t));
    }
    return topics;
}

std::vector<ContentsEntry> ReadContents(const fs::path& file) {
    std::vector<ContentsEntry> entries;
    for (auto& [lineNo, f] : ReadTable(file)) {
        if (f.size() != 3)
            throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": expected level, file, title");
        entries.push_back({std::stoi(f[0]), f[1], f[2]});
    }
    return entries;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// A page; Context (not 0) is recorded in the page's head, where the help finds it and the reader
// does not see it.
// Written: the page's text was written for it (help/topics/<number>.htm), not only its short text.
std::string Html(const std::string& title, const std::string& body, long context = 0, bool written = false) {
    std::string head = "<html><head><title>" + Escape(title) + "</title>";
    if (context != 0) head += "<meta name=\"help-context\" content=\"" + std::to_string(context) + "\">";
    if (written) head += "<meta name=\"help-text\" content=\"written\">";
    return head + "<link rel=\"stylesheet\" href=\"help.css\"></head>\n<body>\n<h1>" + Escape(title) + "</h1>\n" +
           body + "</body></html>\n";
}

std::string Plain(std::string_view caption) {
    std::string out;
    for (const char c : caption)
        if (c != '&') out += c;
    if (out.size() > 3 && out.compare(out.size() - 3, 3, "...") == 0) out.resize(out.size() - 3);
    return out;
}

// Where each command sits: "File > Open", "Standard Toolbar", ...
void CollectPlaces(const std::vector<BarEntry>& entries, const std::string& path,
                   std::map<std::string, std::vector<std::string>>& places) {
    for (const BarEntry& e : entries) {
        if (e.Kind == BarEntryKind::Command || e.Kind == BarEntryKind::DropDown) {
            const qv::Command* c = qv::FindCommand(e.Name);
            const std::string here = path + " > " + (c != nullptr ? Plain(c->Caption) : e.Name);
            places[e.Name].push_back(here);
            CollectPlaces(e.Entries, here, places);
        } else if (e.Kind == BarEntryKind::Submenu) {
            CollectPlaces(e.Entries, path + " > " + Plain(e.Caption), places);
        }
    }
}

std::string CommandSections(const std::vector<const qv::Command*>& commands,
                            const std::map<std::string, std::vector<std::string>>& menus,
                            const std::map<std::string, std::vector<std::string>>& bars) {
    std::string body = "<h2>Where you find it</h2>\n<table>\n";
    for (const qv::Command* c : commands) {
        std::string where;
        const std::string name(c->Name);
        if (auto it = menus.find(name); it != menus.end())
            for (const std::string& p : it->second) where += (where.empty() ? "" : "<br>") + Escape(p);
        if (auto it = bars.find(name); it != bars.end()) {
            std::set<std::string> seen;
            std::string list;
            for (const std::string& p : it->second) {
                const std::string bar = p.substr(0, p.find(" > "));
                if (seen.insert(bar).second) list += (list.empty() ? "" : ", ") + bar;
            }
            where += (where.empty() ? "" : "<br>") + Escape((seen.size() > 1 ? "Toolbars: " : "Toolbar: ") + list);
        }
        if (!c->ShortCut.empty()) where += (where.empty() ? "" : "<br>") + ("Shortcut <kbd>" + Escape(std::string(c->ShortCut)) + "</kbd>");
        if (where.empty()) where = "Not on a menu or toolbar of its own: it is a step of user batches and reports, or you add it "
                                   "to a toolbar with Customize (right click on a toolbar).";
        body += "<tr><td><b>" + Escape(Plain(c->Caption)) + "</b></td><td>" + where + "</td></tr>\n";
    }
    body += "</table>\n<h2>When it is not available</h2>\n";
    std::string reasons;
    for (const qv::Command* c : commands) {
        const qv::CommandAvailability a = qv::AvailabilityOf(*c);
        std::string own;
        if (a.Never) own = "<li>This version of the program does not offer it: the entry stays grey.</li>\n";
        if (!a.OnlyInViews.empty()) {
            std::string views;
            for (std::size_t i = 0; i < a.OnlyInViews.size(); ++i)
                views += (i == 0 ? "" : i + 1 == a.OnlyInViews.size() ? " or " : ", ") + a.OnlyInViews[i];
            own += "<li>The main graphics shows another view than the " + Escape(views) + " view.</li>\n";
        }
        for (const std::string& r : a.Reasons) own += "<li>" + Escape(r) + "</li>\n";
        if (own.empty()) continue;
        reasons += (commands.size() > 1 ? "<p><b>" + Escape(Plain(c->Caption)) + "</b> is grey when:</p>\n" : "") +
                   "<ul>\n" + own + "</ul>\n";
    }
    if (reasons.empty()) reasons = "<p>It is always available.</p>\n";
    else if (commands.size() == 1) reasons = "<p>The command is grey when:</p>\n" + reasons;
    return body + reasons;
}

// What a file of each kind brings into the program.
const char* GivesText(qv::ContentKind kind) {
    switch (kind) {
        case qv::ContentKind::Scans: return "One or more measured scans, with the instrument values the file holds.";
        case qv::ContentKind::Peaks: return "A peak list; the program simulates a scan from the peaks.";
        case qv::ContentKind::PeaksWithBackground:
            return "A peak list with the background under each peak; the program simulates a scan from them.";
        case qv::ContentKind::ScansOrPeaks: return "A measured profile, or else a peak list (then a simulated scan).";
        case qv::ContentKind::Document:
            return "A whole document as it was saved: scans, peaks, accepted patterns, candidates, lettering, views "
                   "and settings.";
        case qv::ContentKind::Options: return "Document settings only (a template), no scan.";
    }
    return "";
}

// The tables the pages ask for with a marker: the file types the program opens and writes.
std::string FileTypeTables(std::string html) {
    const std::string openMarker = "<!--open-formats-->", saveMarker = "<!--save-types-->";
    if (const std::size_t at = html.find(openMarker); at != std::string::npos) {
        std::string table = "<table>\n<tr><th>File type</th><th>Extensions</th><th>What it brings</th></tr>\n";
        for (const qv::FormatDescriptor* f : qv::OpenFormats()) {
            if (f->Description.empty() || f->Read == nullptr) continue;
            std::string ext;
            for (const std::string_view e : f->Extensions)
                if (!e.empty()) ext += (ext.empty() ? "" : ", ") + std::string(e);
            table += "<tr><td>" + Escape(std::string(f->Description)) + "</td><td>" + Escape(ext) + "</td><td>" +
                     GivesText(f->Gives) + "</td></tr>\n";
        }
        html.replace(at, openMarker.size(), table + "</table>\n");
    }
    if (const std::size_t at = html.find(saveMarker); at != std::string::npos) {
        std::string table = "<table>\n<tr><th>File type</th><th>What is written</th></tr>\n";
        for (const qv::WriterEntry* w : qv::SaveTypes()) {
            const char* what = "";
            switch (w->Kind) {
                case qv::WriteKind::Document: what = "The whole document; the window takes the file's name."; break;
                case qv::WriteKind::WholeFile: what = "One file with the document's settings (and, for the older document format, its scans)."; break;
                case qv::WriteKind::Scan: what = "The working scan; further scans of the document can be ticked to be written beside it, each under a name of its own."; break;
                case qv::WriteKind::Peaks: what = "The peak list (you choose whether the included or the excluded peaks, or both, are written)."; break;
                case qv::WriteKind::Picture: what = "A picture of the graphics as it is shown."; break;
                case qv::WriteKind::None: break;
            }
            table += "<tr><td>" + Escape(std::string(w->Caption)) + "</td><td>" + what + "</td></tr>\n";
        }
        html.replace(at, saveMarker.size(), table + "</table>\n");
    }
    return html;
}

std::string TitleOf(const std::string& html) {
    static const std::regex title("<title>([^<]*)</title>");
    std::smatch m;
    return std::regex_search(html, m, title) ? m[1].str() : std::string();
}

// The size of a PNG picture from its header; {0, 0} when the file is no PNG.
std::pair<int, int> PngSize(const fs::path& file) {
    const std::string head = ReadFile(file).substr(0, 24);
    if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
    const auto be32 = [&head](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v * 256 + static_cast<unsigned char>(head[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// Stops the build on a picture the pages show that was not made, and gives a picture wider than
// the help window's page its size scaled down to fit.
std::string FitPictures(const std::string& page, const std::string& html, const fs::path& out) {
    constexpr int kMaxWidth = 620;
    static const std::regex img("<img([^>]*) src=\"([^\"]+)\"");
    std::string result;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), img); it != std::sregex_iterator(); ++it) {
        const fs::path file = out / (*it)[2].str();
        if (!fs::exists(file))
            throw std::runtime_error(page + " shows the picture " + (*it)[2].str() + ", which was not made");
        result += html.substr(last, static_cast<std::size_t>(it->position()) - last) + it->str();
        last = static_cast<std::size_t>(it->position() + it->length());
        const auto [w, h] = PngSize(file);
        if (w > kMaxWidth)
            result += " width=\"" + std::to_string(kMaxWidth) + "\" height=\"" + std::to_string(h * kMaxWidth / w) + "\"";
    }
    return result + html.substr(last);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: quorvanta_make_help <help source folder> <output folder>\n";
        return 2;
    }
    try {
        const fs::path source = argv[1];
        const fs::path out = argv[2];
        fs::create_directories(out);
        const std::vector<Topic> topics = ReadTopics(source / "topics.tsv");
        const std::vector<ContentsEntry> contents = ReadContents(source / "contents.tsv");
        std::vector<std::string> files;
        std::map<std::string, std::string> pageTitles;

        for (const fs::directory_entry& e : fs::directory_iterator(source / "pages")) {
            const std::string name = e.path().filename().string();
            const std::string html = e.path().extension() == ".htm"
                                         ? FitPictures(name, FileTypeTables(ReadFile(e.path())), out)
                                         : ReadFile(e.path());
            Write(out / name, html);
            files.push_back(name);
            if (e.path().extension() == ".htm") pageTitles[name] = TitleOf(html);
        }
        for (const ContentsEntry& c : contents)
            if (!pageTitles.count(c.File)) throw std::runtime_error("contents.tsv names " + c.File + ", which is not in pages/");
        if (fs::exists(out / "pictures"))
            for (const fs::directory_entry& e : fs::directory_iterator(out / "pictures"))
                files.push_back("pictures/" + e.path().filename().string());

        // The commands by the page they lead to.
        std::map<long, std::vector<const qv::Command*>> commandsOf;
        for (const qv::Command& c : qv::MainCommands()) {
            const long context = qv::CommandHelpContext(c);
            if (context == 0) throw std::runtime_error("the command " + std::string(c.Name) + " has no help context");
            commandsOf[context].push_back(&c);
        }
        std::map<std::string, std::vector<std::string>> menus, bars;
        for (const qv::BarDefinition& m : qv::MainMenuBar()) CollectPlaces(m.Entries, Plain(m.Caption), menus);
        for (const qv::BarDefinition& b : qv::MainToolbars()) CollectPlaces(b.Entries, b.Caption, bars);

        std::set<long> numbers;
        std::string popupText;
        for (const Topic& t : topics) {
            numbers.insert(t.Number);
            const fs::path own = source / "topics" / (std::to_string(t.Number) + ".htm");
            const bool written = fs::exists(own);
            std::string body = written ? FitPictures(own.filename().string(), ReadFile(own), out)
                                       : "<p>" + Escape(t.Text) + "</p>\n";
            if (auto it = commandsOf.find(t.Number); it != commandsOf.end())
                body += CommandSections(it->second, menus, bars);
            if (!t.See.empty()) {
                body += "<h2>See also</h2>\n<ul>\n";
                for (const std::string& p : t.See) {
                    const auto title = pageTitles.find(p);
                    if (title == pageTitles.end())
                        throw std::runtime_error("topic " + std::to_string(t.Number) + " refers to " + p + ", which is not in pages/");
                    body += "<li><a href=\"" + p + "\">" + Escape(title->second) + "</a></li>\n";
                }
                body += "</ul>\n";
            }
            Write(out / ContextPage(t.Number), Html(t.Title, body, t.Number, written));
            files.push_back(ContextPage(t.Number));
            popupText += ".topic " + std::to_string(t.Number) + "\r\n" + t.Text + "\r\n\r\n";
        }
        for (const auto& [context, commands] : commandsOf)
            if (!numbers.count(context))
                throw std::runtime_error("the command " + std::string(commands.front()->Name) + " leads to the help context " +
                                         std::to_string(context) + ", which has no line in topics.tsv");
        Write(out / "CSHelp.txt", popupText);

        const auto isCommand = [&](const Topic& t) { return commandsOf.count(t.Number) != 0; };
        const auto listPage = [&](bool commands) {
            std::string body = "<ul>\n";
            for (const Topic& t : topics)
                if (isCommand(t) == commands)
                    body += "<li><a href=\"" + ContextPage(t.Number) + "\">" + Escape(t.Title) + "</a></li>\n";
            return body + "</ul>\n";
        };
        Write(out / "commands.htm", Html("Commands", "<p>Every command of the menus and toolbars, with what it does, "
                                                     "where you find it and when it is unavailable.</p>\n" + listPage(true)));
        Write(out / "windows.htm", Html("Windows and Dialogs", "<p>Every window, dialog, page and list of the program, "
                                                               "with what each of its fields means.</p>\n" + listPage(false)));
        for (const char* f : {"CSHelp.txt", "commands.htm", "windows.htm"}) files.push_back(f);

        std::ostringstream qhp;
        qhp << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QtHelpProject version=\"1.0\">\n"
            << "  <namespace>com.kelvorn.quorvanta.tessaly</namespace>\n  <virtualFolder>doc</virtualFolder>\n"
            << "  <filterSection>\n    <toc>\n      <section title=\"Velkor Quorvanta Help\" ref=\"index.htm\">\n";
        int level = 0;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const ContentsEntry& c = contents[i];
            while (level > c.Level) {
                qhp << std::string(8 + 2 * --level, ' ') << "</section>\n";
            }
            const bool opens = i + 1 < contents.size() && contents[i + 1].Level > c.Level;
            qhp << std::string(8 + 2 * c.Level, ' ') << "<section title=\"" << Escape(c.Title) << "\" ref=\"" << c.File
                << (opens ? "\">\n" : "\"/>\n");
            if (opens) level = c.Level + 1;
        }
        while (level > 0) qhp << std::string(8 + 2 * --level, ' ') << "</section>\n";
        for (const bool commands : {true, false}) {
            qhp << "        <section title=\"" << (commands ? "Commands" : "Windows and Dialogs") << "\" ref=\""
                << (commands ? "commands.htm" : "windows.htm") << "\">\n";
            for (const Topic& t : topics)
                if (isCommand(t) == commands)
                    qhp << "          <section title=\"" << Escape(t.Title) << "\" ref=\"" << ContextPage(t.Number) << "\"/>\n";
            qhp << "        </section>\n";
        }
        qhp << "      </section>\n    </toc>\n    <keywords>\n";
        // Each page is found by its help context number as the keyword's identifier.
        for (const Topic& t : topics)
            qhp << "      <keyword name=\"" << Escape(t.Title) << "\" id=\"" << t.Number << "\" ref=\""
                << ContextPage(t.Number) << "\"/>\n";
        for (const ContentsEntry& c : contents)
            qhp << "      <keyword name=\"" << Escape(c.Title) << "\" ref=\"" << c.File << "\"/>\n";
        qhp << "    </keywords>\n    <files>\n";
        for (const std::string& f : files) qhp << "      <file>" << Escape(f) << "</file>\n";
        qhp << "    </files>\n  </filterSection>\n</QtHelpProject>\n";
        Write(out / "Tessaly.qhp", qhp.str());
    } catch (const std::exception& e) {
        std::cerr << "quorvanta_make_help: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
