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
  IDS_PANEL_DISPLAY = 12000,       // "Display"
  IDS_PANEL_LAMP_UNDER2 = 12001,   // "Far under lamp"
  IDS_PANEL_LAMP_UNDER = 12002,    // "Under lamp"
  IDS_PANEL_LAMP_ACCEPT = 12003,   // "Accept lamp"
  IDS_PANEL_LAMP_OVER = 12004,     // "Over lamp"
  IDS_PANEL_LAMP_OVER2 = 12005,    // "Far over lamp"
  IDS_PANEL_LAMP_NET = 12006,      // "Net lamp"
  IDS_PANEL_LAMP_ZERO = 12007,     // "Zero lamp"
  IDS_PANEL_LAMP_MOTION = 12008,   // "Motion lamp"
  IDS_PANEL_LAMP_NEGATIVE = 12009, // "Negative lamp"
  IDS_PANEL_LAMP_KG = 12010,       // "kg lamp"
  IDS_PANEL_LAMP_G = 12011,        // "g lamp"
  IDS_PANEL_LAMP_LB = 12012,       // "lb lamp"
  IDS_PANEL_LAMP_OZ = 12013,       // "oz lamp"
  IDS_PANEL_KEY_OVER = 12014,      // "Over"
  IDS_PANEL_KEY_UNDER = 12015,     // "Under"
  IDS_PANEL_KEY_ZERO = 12016,      // "Zero"
  IDS_PANEL_KEY_UNIT = 12017,      // "Unit"
  IDS_PANEL_KEY_PRINT = 12018,     // "Print"
  IDS_PANEL_KEY_TARE = 12019,      // "Tare"
  IDS_PANEL_KEY_TARGET = 12020,    // "Target"
  IDS_PANEL_KEY_ID = 12021,        // "Id"
  IDS_PANEL_STRIP_STATUS = 12022,  // "Status"
  IDS_PANEL_STRIP_LOWER = 12023,   // "Lower limit"
  IDS_PANEL_STRIP_ACCEPT = 12024,  // "Accept weight"
  IDS_PANEL_STRIP_UPPER = 12025,   // "Upper limit"
  IDS_PANEL_STRIP_TARE = 12026,    // "Tare weight"
  // measure: Measurements page and dialog
  // output: Outputs page, the output kinds' dialogs and windows
};

// The text of nId; an empty text for an id the table does not hold.
QString GuiString(int nId);
