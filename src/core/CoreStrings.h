#pragma once

#include <QString>

// The core's string table: every text the core shows a user, under its numeric id.
enum CoreStringId : int {
  IDS_SCALE_NAME_FORMAT = 105,       // "Scale %i"
  IDS_DEVICES_DETECTED = 61448,      // "Devices detected: %i"
  IDS_ERROR_INIT_PORT = 61446,       // "Error initalizing serial port!"
  IDS_LEADER_UNKNOWN = 61466,        // "The measurement leader [%i] is unknown."
  IDS_ERROR_INIT_OUTPUT = 2005,      // "Error initializing output: "
  IDS_LEADER_NAME_UNKNOWN = 2006,    // "unknown"
  IDS_PRINTER_JOB_NAME = 2007,       // "Wevo output"
  IDS_NOT_REGULAR_FILE = 2008,       // "not a regular file"
  IDS_OUTPUT_FAILED = 2201,          // "Output %1 failed (%2 waiting); its records are kept ..."
  IDS_OUTPUT_RECOVERED = 2202,       // "Output %1 works again; kept records written: %2."
  IDS_OUTPUT_SPOOL_FULL = 2203,      // "Output %1 keeps no more than %2 records; newer records are dropped."
  IDS_OUTPUT_LOST = 2204,            // "Output %1: records lost: %2."
  IDS_LATE_REPLY = 2206,             // "late reply from %1": the address, two digits
  IDS_OUTPUT_KEPT = 2205,            // "Output %1: records kept for the next start: %2."
  IDS_DETECTION_PROGRESS = 111,      // "Automatic detection of scales in progress..."
  IDS_MODEL_NAME = 112,              // "RV-3100": what a "?V" reply of an indicator contains
  IDS_LINE_NOT_ONLINE = 117,         // "Error accessing communication line: not on-line."
  IDS_ERROR_INIT_PORT_RETRY = 61447, // "Error initalizing serial port! Retry?"
  IDS_OUTPUT_TYPE_FILE = 61456,      // "file"
  IDS_OUTPUT_TYPE_DISPLAY = 61457,   // "display"
  IDS_OUTPUT_TYPE_PRINTER = 61458,   // "printer"
  IDS_OUTPUT_TYPE_SERIAL = 61459,    // "serial"
  IDS_OUTPUT_TYPE_UNKNOWN = 61460,   // "unknown"
  // Network port names: what is wrong with one, the name in %1.
  IDS_PORT_URL_NO_HOST = 2010,
  IDS_PORT_URL_NO_PORT = 2011,
  IDS_PORT_URL_PORT_RANGE = 2012,
  IDS_PORT_URL_BRACKET = 2013,
  IDS_PORT_URL_IPV6 = 2014,
  IDS_PORT_URL_IPV6_BRACKETS = 2015,
  IDS_PORT_URL_TRAILING = 2016,
  // Why a serial port could not be opened: "%1: %2" puts the path before the reason.
  IDS_PORT_ERROR_DETAIL = 2040,      // "%1: %2"
  IDS_PORT_ERROR_ACCESS_HINT = 2041, // "%1 (is the user in the dialout group?)"
  IDS_PORT_ERROR_HELD = 2042,        // "held by another program"
  IDS_PORT_ERROR_HELD_BY = 2043,     // "held by another program (PID %1)"
  IDS_PORT_ERROR_SETTINGS = 2044,    // "the device refuses the settings (%1)"
};

// The text of id; an empty text for an id the table does not hold.
QString CoreString(int nId);
