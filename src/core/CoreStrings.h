#pragma once

#include <QString>

// The core's string table: every text the core shows a user, under its numeric id.
enum CoreStringId : int {
  IDS_SCALE_NAME_FORMAT = 105,
  IDS_DEVICES_DETECTED = 61448,
  IDS_ERROR_INIT_PORT = 61446,
  IDS_LEADER_UNKNOWN = 61466,
  IDS_ERROR_INIT_OUTPUT = 2005,
  IDS_LEADER_NAME_UNKNOWN = 2006,
  IDS_PRINTER_JOB_NAME = 2007,
  IDS_NOT_REGULAR_FILE = 2008,
  IDS_OUTPUT_FAILED = 2201,
  IDS_OUTPUT_RECOVERED = 2202,
  IDS_OUTPUT_SPOOL_FULL = 2203,
  IDS_OUTPUT_LOST = 2204,
  IDS_LATE_REPLY = 2206,
  IDS_DETECT_LINE_LOST = 2350,
  IDS_OUTPUT_KEPT = 2205,
  // A file output's name that only Windows can reach, as the reason of a failed write.
  IDS_FILE_OUTPUT_WINDOWS_NAME = 2400,
  // An output's failure with the reason (%3), or with why its records cannot be kept (%3 or %4).
  IDS_OUTPUT_FAILED_WHY = 2401,
  IDS_OUTPUT_FAILED_UNKEPT = 2402,
  IDS_OUTPUT_FAILED_WHY_UNKEPT = 2403,
  IDS_OUTPUT_NOT_KEPT = 2404,
  IDS_MEAS_OUTPUT_MISSING = 2405,
  // A text of %1 characters; the most a field takes, %2.
  IDS_TEXT_TOO_LONG = 2406,
  IDS_DETECTION_PROGRESS = 111,
  IDS_MODEL_NAME = 112,
  IDS_LINE_NOT_ONLINE = 117,
  IDS_ERROR_INIT_PORT_RETRY = 61447,
  IDS_OUTPUT_TYPE_FILE = 61456,
  IDS_OUTPUT_TYPE_DISPLAY = 61457,
  IDS_OUTPUT_TYPE_PRINTER = 61458,
  IDS_OUTPUT_TYPE_SERIAL = 61459,
  IDS_OUTPUT_TYPE_UNKNOWN = 61460,
  // Network port names: what is wrong with one, the name in %1.
  IDS_PORT_URL_NO_HOST = 2010,
  IDS_PORT_URL_NO_PORT = 2011,
  IDS_PORT_URL_PORT_RANGE = 2012,
  IDS_PORT_URL_BRACKET = 2013,
  IDS_PORT_URL_IPV6 = 2014,
  IDS_PORT_URL_IPV6_BRACKETS = 2015,
  IDS_PORT_URL_TRAILING = 2016,
  // Why a serial port could not be opened: "%1: %2" puts the path before the reason.
  IDS_PORT_ERROR_DETAIL = 2040,
  IDS_PORT_ERROR_ACCESS_HINT = 2041,
  IDS_PORT_ERROR_HELD = 2042,
  IDS_PORT_ERROR_HELD_BY = 2043,
  IDS_PORT_ERROR_SETTINGS = 2044,
  // every program's help and version
  IDS_HELP_OPTION = 2550,
  IDS_VERSION_OPTION = 2551,
  IDS_USAGE_PREFIX = 2552,
  IDS_VERSION_TEXT = 2553,
  IDS_USAGE_HINT = 2554,
  // The event log and the line's health: an address in %1 and a name in %2 where there are any.
  IDS_EVENT_COMM_ERROR = 2450,
  IDS_EVENT_RECOVERED = 2451,
  IDS_EVENT_LINE_LOST = 2452,
  IDS_EVENT_LINE_REOPENED = 2453,
  IDS_EVENT_LINE_REFUSED = 2454,
  IDS_EVENT_DETECTED = 2455,
  IDS_EVENT_DETECTED_NONE = 2456,
  IDS_EVENT_SETTINGS = 2457,
  IDS_HEALTH_OK = 2460,
  IDS_HEALTH_COMM_ERROR = 2461,
  IDS_HEALTH_LATE_REPLIES = 2462,
  IDS_HEALTH_OFFLINE = 2463,
  IDS_LINE_STATE_ONLINE = 2464,
  IDS_LINE_STATE_OFFLINE = 2465,
  IDS_LINE_STATE_LOST = 2466,
  IDS_LINE_STATE_FORMAT = 2467,
  IDS_LINE_NOT_ANSWERING = 2468,
  IDS_PORT_TEXT_NONE = 2470,
  IDS_PORT_TEXT_ODD = 2471,
  IDS_PORT_TEXT_EVEN = 2472,
  // A nominal quantity that cannot be read, the text in %1.
  IDS_NOMINAL_FORM = 2600,
  IDS_NOMINAL_UNIT = 2601,
  IDS_NOMINAL_ENTRY = 2602,
  // The records database: "%1: cannot %2: %3" names the database, the step and the reason.
  IDS_RECORDS_DB_ERROR = 2610,
  IDS_RECORDS_CONNECT = 2611,
  IDS_RECORDS_UPGRADE = 2612,
  IDS_RECORDS_WRITE = 2613,
  IDS_RECORDS_READ = 2614,
  IDS_RECORDS_NO_DRIVER = 2615,
  IDS_RECORDS_NEWER = 2616,
  IDS_RECORDS_BAD_URL = 2617,
  IDS_RECORDS_URL_OPTION = 2618,
  IDS_RECORDS_NO_DATABASE = 2619,
  IDS_EVENT_REMOTE_SENT = 2700,
  IDS_EVENT_REMOTE_NOT_SENT = 2701,
  IDS_EVENT_REMOTE_KEY = 2702,
  IDS_EVENT_REMOTE_LIMITS = 2703,
  // What a serial device server did with the line settings, after the port name; %1 (and %2) a
  // list of settings.
  IDS_RFC2217_OWN_SETTINGS = 2850,
  IDS_RFC2217_NO_ANSWER = 2851,
  IDS_RFC2217_KEEPS = 2852,
  IDS_RFC2217_UNCONFIRMED = 2853,
  IDS_RFC2217_KEEPS_UNCONFIRMED = 2854,
  IDS_RFC2217_BAUD_RATE = 2855,
  IDS_RFC2217_DATA_BITS = 2856,
  IDS_RFC2217_PARITY = 2857,
  IDS_RFC2217_STOP_BITS = 2858,
  IDS_RFC2217_FLOW_CONTROL = 2859,
  // A list of settings: the last one joined on, and any other.
  IDS_RFC2217_LIST_LAST = 2860,
  IDS_RFC2217_LIST_NEXT = 2861,
  // The settings a notice said were not in force are after all, on the same connection or on a
  // later one; after the port name.
  IDS_RFC2217_AGREED_LATE = 2862,
  IDS_RFC2217_NOW_AGREES = 2863,
  // The event of that, with its text in %1.
  IDS_EVENT_LINE_CONFIRMED = 2864,
  // A port's name (%1) that leads to another device than the one opened, after that vanished.
  IDS_PORT_OTHER_DEVICE = 2800,
};

// The text of id; an empty text for an id the table does not hold.
QString CoreString(int nId);
