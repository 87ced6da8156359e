// The entry point of the help window's module (HelpViewerModule.h).
#include "app/HelpViewerModule.h"

#include "app/HelpWindow.h"

extern "C" __attribute__((visibility("default"))) QWidget* QvCreateHelpWindow(const QString& CollectionFile,
                                                                              qv::HelpViewer** Viewer) {
    auto* window = new qv::THelpWindow(CollectionFile);
    if (Viewer != nullptr) *Viewer = window;
    return window;
}

namespace {
// The signature the program calls through.
[[maybe_unused]] constexpr qv::CreateHelpWindowFunction kChecked = &QvCreateHelpWindow;
}  // namespace
