#pragma once

#include <QString>

// The core's string table: every text the core shows a user, under its numeric id.
enum CoreStringId : int {
  IDS_SCALE_NAME_FORMAT = 2001,     // "Scale %i"
  IDS_DEVICES_DETECTED = 2002,      // "Devices detected: %i"
  IDS_ERROR_INIT_PORT = 2003,       // "Error initalizing serial port!"
  IDS_LEADER_UNKNOWN = 2004,        // "The measurement leader [%i] is unknown."
  IDS_ERROR_INIT_OUTPUT = 2005,     // "Error initializing output: "
  IDS_LEADER_NAME_UNKNOWN = 2006,   // "unknown"
  IDS_PRINTER_JOB_NAME = 2007,      // "Wevo output"
};

// The text of id; an empty text for an id the table does not hold.
QString CoreString(int nId);
