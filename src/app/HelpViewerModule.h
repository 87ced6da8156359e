#pragma once
// The help window's module: the help window on Qt Help, in a library of its own beside the
// program ("libquorvanta_help_viewer.so"), loaded when help is first asked for. Most runs never
// open the help, and Qt Help with Qt SQL below it would otherwise be loaded at every start.
#include <QString>

class QWidget;

namespace qv {

class HelpViewer;

// The module's file name in the program folder.
inline constexpr const char* kHelpViewerModule = "libquorvanta_help_viewer.so";

// The module's one entry point: makes the help window on the collection file CollectionFile
// (made when missing) and returns it, top-level and hidden, with its viewer side in Viewer. The
// caller owns the window.
using CreateHelpWindowFunction = QWidget* (*)(const QString& CollectionFile, HelpViewer** Viewer);
inline constexpr const char* kCreateHelpWindowName = "QvCreateHelpWindow";

}  // namespace qv
