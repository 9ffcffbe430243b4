#pragma once

#include <QString>

// The desktop program's string table: every text its windows show, under its numeric id. Each
// subsystem keeps its ids together, in the order of the folders under src/gui.
enum GuiStringId : int {
  // app: start-up, main frame, About box, splash, help
  IDS_APP_TITLE = 57344, // "Wevo"
  // line: terminal, direct command, Serial line page, detection
  // doc: Settings sheet, Scales page, scale properties
  // display: front panel, keys, limits dialog
  // measure: Measurements page and dialog
  // output: Outputs page, the output kinds' dialogs and windows
};

// The text of nId; an empty text for an id the table does not hold.
QString GuiString(int nId);
