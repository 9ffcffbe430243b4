#pragma once

#include <QString>

// The desktop program's string table: every text its windows show, under its numeric id. Each
// subsystem keeps its ids together, in the order of the folders under src/gui.
enum GuiStringId : int {
  // app: start-up, main frame, About box, splash, help
  IDS_APP_TITLE = 57344,        // "Wevo"
  IDS_IDLE_PROMPT = 57345,      // "For Help, press F1."
  IDS_HELP_MODE_PROMPT = 57346, // "Select an object on which to get Help"
  IDS_PROMPT_FILE_NEW = 57600,
  IDS_PROMPT_FILE_OPEN = 57601,
  IDS_PROMPT_FILE_CLOSE = 57602,
  IDS_PROMPT_FILE_SAVE = 57603,
  IDS_PROMPT_FILE_SAVE_AS = 57604,
  IDS_PROMPT_FILE_MRU = 57616,
  IDS_PROMPT_WINDOW_ARRANGE = 57649,
  IDS_PROMPT_WINDOW_CASCADE = 57650,
  IDS_PROMPT_WINDOW_TILE = 57651,
  IDS_PROMPT_APP_ABOUT = 57664,
  IDS_PROMPT_APP_EXIT = 57665,
  IDS_PROMPT_HELP_INDEX = 57666,
  IDS_PROMPT_HELP_FINDER = 57667,
  IDS_PROMPT_CONTEXT_HELP = 57669,
  IDS_PROMPT_HELP = 57670,
  IDS_PROMPT_VIEW_TOOLBAR = 59392,
  IDS_PROMPT_VIEW_STATUS_BAR = 59393,
  IDS_PROMPT_SETTINGS = 32772,
  IDS_PROMPT_LEADER_HELP = 1200,
  IDS_INDICATOR_CAPS = 59137, // "CAP"
  IDS_INDICATOR_NUM = 59138,  // "NUM"
  IDS_INDICATOR_SCRL = 59139, // "SCRL"
  IDS_FAILED_TO_OPEN_DOC = 61697,
  IDS_FAILED_TO_SAVE_DOC = 61698,
  IDS_ASK_TO_SAVE = 61699, // "Save changes to %1?"
  IDS_INVALID_FORMAT = 61728,
  IDS_DOC_DEFAULT_NAME = 2100, // "Scales": new documents are "Scales1", "Scales2", ...
  IDS_FILE_FILTER = 2101,      // "Wevo Files (*.rv3)"
  IDS_MENU_FILE = 2110,
  IDS_MENU_VIEW = 2111,
  IDS_MENU_WINDOW = 2112,
  IDS_MENU_HELP = 2113,
  IDS_MENU_NEW = 2114,
  IDS_MENU_OPEN = 2115,
  IDS_MENU_CLOSE = 2116,
  IDS_MENU_SAVE = 2117,
  IDS_MENU_SAVE_AS = 2118,
  IDS_MENU_EXIT = 2119,
  IDS_MENU_TOOLBAR = 2120,
  IDS_MENU_STATUS_BAR = 2121,
  IDS_MENU_SETTINGS = 2122,
  IDS_MENU_CASCADE = 2123,
  IDS_MENU_TILE = 2124,
  IDS_MENU_ARRANGE = 2125,
  IDS_MENU_HELP_INDEX = 2126,
  IDS_MENU_HELP_TOPICS = 2127,
  IDS_MENU_LEADERS = 2128,
  IDS_MENU_ABOUT = 2129,
  IDS_MENU_CONTEXT_HELP = 2130,
  IDS_MENU_RECENT_FILE = 2131, // "&%1 %2": number and path of a recent file
  IDS_TOOLBAR_TITLE = 2132,
  IDS_ABOUT_TITLE = 2133,   // "About Wevo"
  IDS_ABOUT_VERSION = 2134, // "Version: "
  IDS_ABOUT_OK = 2135,
  IDS_SPLASH_VERSION = 2136,    // "Version %1"
  IDS_LINK_ERROR_PREFIX = 2150, // "Unable to open hyperlink:\n\n"
  IDS_LINK_OUT_OF_RESOURCES = 2151,
  IDS_LINK_FILE_NOT_FOUND = 2152,
  IDS_LINK_PATH_NOT_FOUND = 2153,
  IDS_LINK_ACCESS_DENIED = 2154,
  IDS_LINK_OUT_OF_MEMORY = 2155,
  IDS_LINK_BAD_FORMAT = 2156,
  IDS_LINK_SHARE = 2157,
  IDS_LINK_ASSOC_INCOMPLETE = 2158,
  IDS_LINK_DDE_TIMEOUT = 2159,
  IDS_LINK_DDE_FAIL = 2160,
  IDS_LINK_DDE_BUSY = 2161,
  IDS_LINK_NO_ASSOC = 2162,
  IDS_LINK_DLL_NOT_FOUND = 2163,
  IDS_LINK_UNKNOWN = 2164, // "Unknown Error (%d) occurred."
  IDS_CMD_NO_SPLASH = 2140,
  IDS_CMD_FILE = 2141,
  IDS_CMD_FILE_SYNTAX = 2142,
  // line: terminal, direct command, Serial line page, detection
  IDS_DIRECT_COMMAND_TITLE = 138, // "Send direct command"
  IDS_TERMINAL_SUFFIX = 2180,     // " - Terminal"
  IDS_DIRECT_COMMAND_LABEL = 2181,
  IDS_DIRECT_ADDRESS_LABEL = 2182,
  IDS_DIRECT_NO_ADDRESS = 2183,
  IDS_DIRECT_SEND = 2184,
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
