#pragma once

#include "core/doc/TrafficTerminal.h"

class CRunObserver;

// The terminal of a headless run: each piece of traffic, in the terminal's form, to the observer.
class CHeadlessTerminal : public CTrafficTerminal
{
public:
  explicit CHeadlessTerminal(CRunObserver* pObserver) : m_pObserver(pObserver) {}

  // A piece that the terminal would not show (empty after its substitutions) is not passed on.
  void AppendTraffic(const QString& strText) override;

private:
  CRunObserver* m_pObserver;
};
