#pragma once

#include <QString>

class CSimBus;
class CWevoDoc;

// What the demo set-up lacks when it cannot be made.
enum DemoSetupResult : int {
  DEMO_SETUP_OK = 0,
  DEMO_SETUP_NO_LEADER = 1, // the "Weighing log" leader was not found beside the program
};

// The demo both programs run: four simulated indicators of different units and rates, one of them
// unreliable on purpose, and a set-up that polls them and logs every record they print.
class CDemoSetup
{
public:
  // Count of the demo's indicators.
  static int IndicatorCount();
  // Adds the demo's indicators to bus, each running its weighing scenario.
  static void SetUpBus(CSimBus& bus);
  // Fills an empty doc: its line on strPort, the demo's indicators with their displays shown, a file
  // output writing strLogPath and a "Weighing log" measurement on it; with strWindowTitle given,
  // also a display output of that title and a second measurement writing to it.
  static DemoSetupResult Fill(CWevoDoc& doc, const QString& strPort, const QString& strLogPath,
                              const QString& strWindowTitle = QString());
};
