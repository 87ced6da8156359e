// Writes the sources of the program's compiled help into a folder: one page per help context
// number of help/topics.tsv, the overview pages of the commands and the windows, the popup texts
// (CSHelp.txt and a page showing them), the fixed pages of help/pages, and the help project
// Tessaly.qhp that qhelpgenerator compiles into Tessaly.qch.
//
//   quorvanta_make_help <help source folder> <output folder>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Topic {
    long Number = 0;
    std::string Title;
    std::string Text;
};

// The fixed pages, in their order in the contents.
struct Page {
    const char* File;
    const char* Title;
};
constexpr Page kPages[] = {
    {"1_help_context.htm", "Getting Help on What You See"},
    {"1_help_use.htm", "Using the Help Window"},
    {"2_custom_toolbar.htm", "Customizing the Toolbars"},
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

std::vector<Topic> ReadTopics(const fs::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    std::vector<Topic> topics;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": expected number, title, text");
        Topic t;
        t.Number = std::stol(line.substr(0, tab1));
        t.Title = line.substr(tab1 + 1, tab2 - tab1 - 1);
        t.Text = line.substr(tab2 + 1);
        for (const Topic& other : topics)
            if (other.Number == t.Number)
                throw std::runtime_error(file.string() + ":" + std::to_string(lineNo) + ": number given twice");
        topics.push_back(std::move(t));
    }
    return topics;
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::string Html(const std::string& title, const std::string& body) {
    return "<html><head><title>" + Escape(title) +
           "</title><link rel=\"stylesheet\" href=\"help.css\"></head>\n<body>\n<h1>" + Escape(title) + "</h1>\n" +
           body + "</body></html>\n";
}

bool IsCommand(const Topic& t) { return t.Number >= 10000 && t.Number < 80000; }

std::string ListPage(const std::vector<Topic>& topics, bool commands) {
    std::string body = "<ul>\n";
    for (const Topic& t : topics)
        if (IsCommand(t) == commands)
            body += "<li><a href=\"" + ContextPage(t.Number) + "\">" + Escape(t.Title) + "</a></li>\n";
    return body + "</ul>\n";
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
        std::vector<std::string> files;

        for (const fs::directory_entry& e : fs::directory_iterator(source / "pages")) {
            fs::copy_file(e.path(), out / e.path().filename(), fs::copy_options::overwrite_existing);
            files.push_back(e.path().filename().string());
        }
        std::string popupText;
        std::string popupPage = "<table>\n";
        for (const Topic& t : topics) {
            Write(out / ContextPage(t.Number),
                  Html(t.Title, "<p>" + Escape(t.Text) + "</p>\n<p class=\"context\">Help context " +
                                    std::to_string(t.Number) + "</p>\n"));
            files.push_back(ContextPage(t.Number));
            popupText += ".topic " + std::to_string(t.Number) + "\r\n" + t.Text + "\r\n\r\n";
            popupPage += "<tr><td><a name=\"" + std::to_string(t.Number) + "\">" + std::to_string(t.Number) +
                         "</a></td><td><a href=\"" + ContextPage(t.Number) + "\">" + Escape(t.Title) + "</a>: " +
                         Escape(t.Text) + "</td></tr>\n";
        }
        Write(out / "CSHelp.txt", popupText);
        Write(out / "CSHelp.htm", Html("Popup Texts", "<p>The short texts shown for the help context numbers.</p>\n" +
                                                          popupPage + "</table>\n"));
        Write(out / "commands.htm", Html("Commands", ListPage(topics, true)));
        Write(out / "windows.htm", Html("Windows and Dialogs", ListPage(topics, false)));
        for (const char* f : {"CSHelp.txt", "CSHelp.htm", "commands.htm", "windows.htm"}) files.push_back(f);

        std::ostringstream qhp;
        qhp << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QtHelpProject version=\"1.0\">\n"
            << "  <namespace>com.kelvorn.quorvanta.tessaly</namespace>\n  <virtualFolder>doc</virtualFolder>\n"
            << "  <filterSection>\n    <toc>\n      <section title=\"Velkor Quorvanta Help\" ref=\"index.htm\">\n";
        for (const Page& p : kPages) qhp << "        <section title=\"" << Escape(p.Title) << "\" ref=\"" << p.File << "\"/>\n";
        for (const bool commands : {true, false}) {
            qhp << "        <section title=\"" << (commands ? "Commands" : "Windows and Dialogs") << "\" ref=\""
                << (commands ? "commands.htm" : "windows.htm") << "\">\n";
            for (const Topic& t : topics)
                if (IsCommand(t) == commands)
                    qhp << "          <section title=\"" << Escape(t.Title) << "\" ref=\"" << ContextPage(t.Number) << "\"/>\n";
            qhp << "        </section>\n";
        }
        qhp << "        <section title=\"Popup Texts\" ref=\"CSHelp.htm\"/>\n      </section>\n    </toc>\n    <keywords>\n";
        // Each page is found by its help context number as the keyword's identifier.
        for (const Topic& t : topics)
            qhp << "      <keyword name=\"" << Escape(t.Title) << "\" id=\"" << t.Number << "\" ref=\""
                << ContextPage(t.Number) << "\"/>\n";
        for (const Page& p : kPages) qhp << "      <keyword name=\"" << Escape(p.Title) << "\" ref=\"" << p.File << "\"/>\n";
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
