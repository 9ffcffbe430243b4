#pragma once

class CSimBus;

// The usual start of a test's line: the bus on a fresh pseudo-terminal with one indicator.
class CSimBusStart
{
public:
  // Opens bus on a pty with an indicator at nAddress carrying dKg, with one printout queued when
  // bPrintout; false at the first step that fails.
  static bool Start(CSimBus& bus, int nAddress, double dKg, bool bPrintout = true);
};
