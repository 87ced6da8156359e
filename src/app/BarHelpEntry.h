#pragma once
// The bars' help requests (F1 in an open menu or over a bar item) go to the program's help
// entry: the same way as context help (TWhatsThis::HelpCommand, by default the help router), so
// that pages open in the help window and context popups show through QWhatsThis.
class QPoint;
class QWidget;

namespace qv {

class BarHelpWindows;
class BarLibrary;
class THelpSystem;

// Points Library's help requests at Help's entry; a request after Help has gone is dropped.
// F1 that the bars take (their open menu, or the cursor on an item of theirs with a help
// context) is left to them by Help's context help, whichever of the two sees the key first.
// DisconnectBarHelp undoes the second part before Library or Windows go.
void ConnectBarHelp(BarLibrary& Library, const BarHelpWindows& Windows, THelpSystem& Help);
void DisconnectBarHelp(THelpSystem& Help);

// Whether F1 with the cursor at the screen point At concerns the bar window Bar of Owner's bars:
// the window under the point is Bar's (not a window lying over it), and the window with the
// keyboard is Owner or Bar's own. F1 in any other window is that window's help.
bool HelpPointOnBar(const QWidget& Bar, const QWidget& Owner, const QPoint& At);

}  // namespace qv
