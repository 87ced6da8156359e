#pragma once
// The main window as the document benchmarks need it: each opened file gets one fresh document
// controller, the previous one is dropped.
#include <memory>
#include <vector>

#include "document/DocumentController.h"
#include "core/Notifier.h"
#include "core/SettingsStore.h"
#include "core/UserSettings.h"
#include "document/FileOpener.h"
#include "numerics/SingleMath.h"
#include "params/GridSettingsContainer.h"

namespace qv::bench {

class DocumentHost : public OpenFileHost, public MainWindowServices {
public:
    DocumentController* NewDocumentWindow() override {
        windows.clear();
        views.clear();
        views.push_back(std::make_unique<DocumentView>());
        windows.push_back(std::make_unique<DocumentController>(*this, chooser, *views.back(), Context(), listLayouts));
        return windows.back().get();
    }
    WorkContext Context() { return {GetUserSettings(), UserRegistry(), GetNotifier(), random}; }
    RandomSource random;
    TGridSettingsContainer listLayouts{UserRegistry()};
    DocumentFileChooser chooser;
    std::vector<std::unique_ptr<DocumentView>> views;
    std::vector<std::unique_ptr<DocumentController>> windows;
};

}  // namespace qv::bench
