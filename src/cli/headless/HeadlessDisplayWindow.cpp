/*
 * Passes each text written to a display output on to the run's observer, together with the
 * output's name.
 */
#include "cli/headless/HeadlessDisplayWindow.h"

#include "cli/run/RunObserver.h"

CHeadlessDisplayWindow::CHeadlessDisplayWindow(const QString& strOutputName, CRunObserver* pObserver)
    : m_strOutputName(strOutputName), m_pObserver(pObserver)
{
}

void CHeadlessDisplayWindow::AppendText(const QString& strText)
{
  m_pObserver->OnDisplay(m_strOutputName, strText);
}
