#pragma once
// The bars' help requests (F1 in an open menu or over a bar item) go to the program's help
// entry: the same way as context help (TWhatsThis::HelpCommand, by default the help router), so
// that pages open in the help window and context popups show through QWhatsThis.
namespace qv {

class BarLibrary;
class THelpSystem;

// Points Library's help requests at Help's entry; a request after Help has gone is dropped.
void ConnectBarHelp(BarLibrary& Library, THelpSystem& Help);

}  // namespace qv
