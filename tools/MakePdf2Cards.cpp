// Writes PDF2.DAT and CODENS.DAT in the 80-column card format from the calculated patterns of
// data/refdata (see Pdf2Cards.h):
//
//   quorvanta_make_pdf2_cards <refdata folder> <output folder> [--old-numbering] [--deleted=<n>]
//                             [--continued-names] [--ends=none|lf|crlf] [--copies=<n>]
#include <cstdio>
#include <exception>
#include <string>

#include "Pdf2Cards.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <refdata folder> <output folder> [--old-numbering] [--deleted=<n>] "
                     "[--continued-names] [--ends=none|lf|crlf] [--copies=<n>]\n",
                     argv[0]);
        return 2;
    }
    qv::pdf2cards::Options options;
    try {
        for (int i = 3; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--old-numbering") options.OldNumbering = true;
            else if (arg == "--continued-names") options.ContinuedNames = true;
            else if (arg.rfind("--deleted=", 0) == 0) options.DeletedPattern = std::stoll(arg.substr(10));
            else if (arg.rfind("--copies=", 0) == 0) options.Copies = std::stoll(arg.substr(9));
            else if (arg == "--ends=none") options.Ends = qv::pdf2cards::LineEnds::None;
            else if (arg == "--ends=lf") options.Ends = qv::pdf2cards::LineEnds::LF;
            else if (arg == "--ends=crlf") options.Ends = qv::pdf2cards::LineEnds::CRLF;
            else {
                std::fprintf(stderr, "unknown switch %s\n", argv[i]);
                return 2;
            }
        }
        const std::int64_t n = qv::pdf2cards::WriteCardFiles(argv[1], argv[2], options);
        std::printf("%lld patterns written to %s\n", static_cast<long long>(n), argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quorvanta_make_pdf2_cards: %s\n", e.what());
        return 1;
    }
}
