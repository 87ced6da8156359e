#pragma once
// Template files (.CLT): the options of new documents. A template is the "[OPTIONS]" block of a
// document behind two header lines:
//
//   [FILECREATEDWITH] Velkor Quorvanta 1.0d
//   [TEMPLATE]
//   [OPTIONS]
//   ...
//
// The standard template is "Normal.CLT" in the folder of the user setting "Template Directory".
#include <cstdint>
#include <string>

#include "core/DocumentOptions.h"

namespace qv {

class TUserSettings;

// Writes the template (temporary file renamed over FileName). Status: 0, or the OS code with
// the system's text for it in an error box; nothing is written then.
void ExportCLT(const std::string& FileName, const TOptional& Options, std::int32_t& Status);

// Reads the options block of a template into Options, which the caller has filled beforehand:
// keys the file lacks keep the caller's values. Any text file with an "[OPTIONS]" line is taken
// (a document gives its options); without that line Options stay as they are. Status: 0, or the
// OS code when the file cannot be opened (no message). A value the options reader refuses raises
// its Exception; the fields read before it keep their new values.
void ImportCLT(const std::string& FileName, TOptional& Options, std::int32_t& Status);

// The template folder ("Template Directory" of Settings) followed by "Normal.CLT"; an empty
// setting names the user's settings folder (UserConfigFolder), where the settings file lives.
std::string NormalTemplateFileName(const TUserSettings& Settings);

// What a new document does with the standard template: when "Normal.CLT" exists its options
// replace Options; when it does not exist, Options (the defaults) are written to it (its folder
// made when missing), so the template exists from then on. A template that cannot be opened or
// read, or cannot be created, leaves Options as they are, with a warning that names the file and
// the problem; each template file is warned about once per run, not at every open.
// The template is the one of Settings (NormalTemplateFileName).
void ApplyNormalTemplate(TOptional& Options, const TUserSettings& Settings);

// The same, with the options of a template that has not changed since the last call (same
// file, size and time) taken from Cache instead of reading the file again. Opening many files
// one after the other asks the file system at most every kTemplateRecheckMs milliseconds of the
// installed clock (GetClock): a template changed by another program is seen after that at the
// latest, one that this program writes (ExportCLT, the creation above) at the next call.
inline constexpr double kTemplateRecheckMs = 100;
struct TemplateCache;
void ApplyNormalTemplate(TOptional& Options, TemplateCache& Cache, const TUserSettings& Settings);

}  // namespace qv
