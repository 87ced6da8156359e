#pragma once
// The bars' help requests (F1 in an open menu or over a bar item) go to the program's help
// entry: the same way as context help (TWhatsThis::HelpCommand, by default the help router), so
// that pages open in the help window and context popups show through QWhatsThis.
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

}  // namespace qv
