/*
 * Chains the bus calls with &&, so a failed step skips the later ones.
 */
#include "tests/support/SimBusStart.h"

#include "sim/SimBus.h"

bool CSimBusStart::Start(CSimBus& bus, int nAddress, double dKg, bool bPrintout)
{
  return bus.OpenPty() && bus.AddIndicator(nAddress) && bus.SetLoad(nAddress, dKg) &&
         (!bPrintout || bus.QueuePrintout(nAddress));
}
