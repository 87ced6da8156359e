#include "ui/reports/DesktopOpener.h"

#include <system_error>

#include <QDesktopServices>
#include <QFile>

#include "core/ResourceTexts.h"

namespace qv {

namespace {

class SystemDesktopOpener final : public DesktopOpener {
public:
    bool OpenUrl(const QUrl& Url) override { return QDesktopServices::openUrl(Url); }
};

DesktopOpener*& Installed() {
    static DesktopOpener* opener = nullptr;
    return opener;
}

}  // namespace

DesktopOpener& GetDesktopOpener() {
    static SystemDesktopOpener system;
    return Installed() ? *Installed() : system;
}

void SetDesktopOpener(DesktopOpener* Opener) { Installed() = Opener; }

bool ShowWordDocument(const std::filesystem::path& Path, std::string* Error) {
    const auto fail = [&](const std::string& why) {
        if (Error) *Error = ResText(Res::WordReportCannotShow) + " \"" + Path.string() + "\"" + (why.empty() ? "" : " " + why);
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Path, ec)) return fail(std::generic_category().message(ENOENT));
    const std::filesystem::path absolute = std::filesystem::absolute(Path, ec);
    const QUrl url = QUrl::fromLocalFile(QFile::decodeName((ec ? Path : absolute).c_str()));
    if (!GetDesktopOpener().OpenUrl(url)) return fail({});
    if (Error) Error->clear();
    return true;
}

}  // namespace qv
