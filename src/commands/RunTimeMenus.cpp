#include "commands/RunTimeMenus.h"

#include "bars/BarTypes.h"
#include "commands/Commands.h"
#include "core/ResourceTexts.h"

namespace qv {

RunTimeEntries ReportEntries(const std::vector<std::string>& SortedNames) {
    RunTimeEntries e;
    for (int n = 0; n < static_cast<int>(SortedNames.size()); ++n) {
        const std::string& name = SortedNames[static_cast<std::size_t>(n)];
        const std::string rtf = RichTextReportActionName(n), word = WordReportActionName(n);
        const std::string shown = QuoteAccelerators(name);
        e.Actions.push_back({rtf, shown, ResText(Res::CmdMakeRtfReport) + ": " + name, "actCreateRTFReport", name});
        e.Actions.push_back({word, shown, ResText(Res::CmdMakeWordReport) + ": " + name, "actCreateWordReport", name});
        e.Links.push_back({kRtfReportMenu, n, rtf, false});
        e.Links.push_back({kWordReportMenu, n, word, false});
    }
    return e;
}

RunTimeEntries BatchEntries(const std::vector<std::string>& SortedNames, int ToolsEntries) {
    RunTimeEntries e;
    for (int n = 0; n < static_cast<int>(SortedNames.size()); ++n) {
        const std::string& name = SortedNames[static_cast<std::size_t>(n)];
        const std::string action = UserBatchActionName(n);
        e.Actions.push_back({action, QuoteAccelerators(name), ResText(Res::CmdExecuteUserBatch) + ": " + name,
                             "actExecuteUserBatch", name});
        e.Links.push_back({kBatchesToolbar, n, action, false});
        e.Links.push_back({kToolsMenu, ToolsEntries + n, action, n == 0});
    }
    return e;
}

}  // namespace qv
