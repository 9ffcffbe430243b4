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
  IDS_SERIAL_PAGE = 14600,          // "Serial line"
  IDS_SERIAL_PORT = 14601,          // "&Port:"
  IDS_SERIAL_SPEED = 14602,         // "&Speed:"
  IDS_SERIAL_PARITY = 14603,        // "Pa&rity:"
  IDS_SERIAL_DATA_BITS = 14604,     // "Data bits:"
  IDS_SERIAL_REPLY_TIMEOUT = 14605, // "Reply timeout (ms):"
  IDS_SERIAL_EOL_DELAY = 14606,     // "EOL delay (ms):"
  IDS_SERIAL_GO_ONLINE = 14607,     // "Go on-line"
  IDS_SERIAL_AUTODETECT = 14608,    // "Auto&detect scales"
  IDS_SERIAL_PARAMETERS = 14609,    // "Serial line parameters"
  IDS_SERIAL_ADVANCED = 14610,      // "Advanced"
  IDS_SERIAL_START_BITS = 14611,    // "Start bits: 1"
  IDS_SERIAL_STOP_BITS = 14612,     // "Stop bits: 1"
  IDS_PARITY_NONE = 14613,          // "none"
  IDS_PARITY_ODD = 14614,           // "odd"
  IDS_PARITY_EVEN = 14615,          // "even"
  IDS_RANGE_MESSAGE = 14616,
  IDS_SERIAL_FAST_TIMING =
      14617, // "&Fast timing (this computer)"        // "Please enter an integer between %1 and %2."
  // doc: Settings sheet, Scales page, scale properties
  IDS_SETTINGS = 61453,          // "Settings"
  IDS_COLUMN_NAME = 61454,       // "Name"
  IDS_COLUMN_TYPE = 61455,       // "Type"
  IDS_COLUMN_ADDRESS = 61462,    // "Address"
  IDS_SCALES_PAGE = 14500,       // "Scales"
  IDS_BUTTON_ADD = 14501,        // "&Add..."
  IDS_BUTTON_PROPERTIES = 14502, // "&Properties..."
  IDS_BUTTON_REMOVE = 14503,     // "&Remove"
  IDS_SCALE_PROPERTIES = 14100,  // "Scale properties"
  IDS_LABEL_ADDRESS = 14101,     // "Address:"
  IDS_LABEL_NAME = 14102,        // "Name:"
  IDS_LABEL_REFRESH = 14103,     // "Refresh rate:"
  IDS_SHOW_DISPLAY = 14104,      // "&Show display"
  IDS_REFRESH_250MS = 14105,     // "250 ms", then 500 ms, 1 s, 2 s, 5 s, 10 s, 30 s up to 14111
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
  IDS_MEAS_PAGE = 14800,        // "Measurements"
  IDS_MEAS_PROPERTIES = 16100,  // "Measurement properties"
  IDS_MEAS_TYPE = 16101,        // "Measurement Type:"
  IDS_BUTTON_SETUP = 16102,     // "&Setup..."
  IDS_MEAS_NAME_EXISTS = 16103, // "Error: a measurement with the given name already exists."
  // output: Outputs page, the output kinds' dialogs and windows
  IDS_OUTPUTS_PAGE = 14700,              // "Outputs"
  IDS_COLUMN_TARGET = 61461,             // "Target"
  IDS_OUTPUT_PROPERTIES = 15100,         // "Output properties"
  IDS_OUTPUT_TYPE = 15101,               // "Output Type:"
  IDS_OUTPUT_NAME_EXISTS = 15102,        // "Error: an output with the given name already exists."
  IDS_LOG_FILE_FILTER = 114,             // "Log files (*.log);;All files (*.*)"
  IDS_FILE_OUTPUT_PROPERTIES = 15400,    // "File output properties"
  IDS_FILE_NAME = 15401,                 // "File name:"
  IDS_FILE_BROWSE = 15402,               // "&..."
  IDS_FILE_EDIT = 15403,                 // "&Edit file"
  IDS_FILE_CLEAR = 15404,                // "&Clear file"
  IDS_FILE_CANNOT_CREATE = 15405,        // "Cannot create the output file (%s). Check that ..."
  IDS_FILE_ACCESS_ERROR = 15406,         // "Error accessing the log file"
  IDS_FILE_CLEAR_QUESTION = 15407,       // "Empty the file %s? What it holds is lost."
  IDS_DISPLAY_OUTPUT = 16700,            // "Display output"
  IDS_DISPLAY_OUTPUT_PROPERTIES = 16800, // "Display output properties"
  IDS_DISPLAY_TITLE = 16801,             // "Window title:"
  IDS_DISPLAY_AUTO_CLEAR = 16802,        // "&Auto clear window"
  IDS_PRINTER_OUTPUT_PROPERTIES = 15700, // "Printer output properties"
  IDS_PRINTER_NAME = 15701,              // "Printer name:"
  IDS_PRINTER_SELECT = 15702,            // "&Select..."
  IDS_PRINTER_DEFAULT = 15703,           // "%1 (default)"
  IDS_SERIAL_OUTPUT_PROPERTIES = 15500,  // "Serial line output properties"
  IDS_STOP_BITS = 15501,                 // "Stop bits:"
};

// The text of nId; an empty text for an id the table does not hold.
QString GuiString(int nId);
