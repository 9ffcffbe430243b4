#pragma once

// Every window, dialog and panel of the desktop program that a user fills in or clicks, each made
// as the program makes it and handed over while it is on the screen: for tests that check the same
// thing of all of them (context help, widths). Used by tests alone.

#include "core/doc/DocDialogs.h"
#include "core/doc/WevoDoc.h"
#include "core/measure/MeasLeaderRegistry.h"
#include "core/measure/Measurement.h"
#include "core/output/DisplayOutput.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"
#include "gui/app/MainFrame.h"
#include "gui/display/LimitsDlg.h"
#include "gui/display/ScaleDisplayForm.h"
#include "gui/doc/ConfigPropSht.h"
#include "gui/doc/ScalePropDlg.h"
#include "gui/line/DirectCommandDlg.h"
#include "gui/line/EventsWnd.h"
#include "gui/line/IndicatorsWnd.h"
#include "gui/line/SerialConfigDlg.h"
#include "gui/measure/MeasPropDlg.h"
#include "gui/output/DisplayOutputDlg.h"
#include "gui/output/DisplayOutputWnd.h"
#include "gui/output/FileOutputDlg.h"
#include "gui/output/OutputPropDlg.h"
#include "gui/output/PrinterOutputDlg.h"
#include "gui/output/SerialOutputDlg.h"
#include "gui/pictures/AboutBox.h"
#include "gui/records/StatisticsWnd.h"
#include "sim/SimBus.h"
#include "tests/gui/GuiTestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

// What the windows are made from: the main window (its toolbar, and the dialog width it sees to)
// and a document with the shipped leaders, whose line is a simulated bus.
struct CCatalogFixture
{
  bool Start()
  {
    if (!IsolateUserSettings())
      return false;
    m_pFrame = std::make_unique<CMainFrame>(QStringList{}, &m_prompt);
    m_pFrame->show();
    m_pDoc = std::make_unique<CWevoDoc>(QStringList{QStringLiteral(WEVO_BIN_DIR "/*.mlp")});
    return m_bus.OpenPty() && m_pDoc->GetLeaders().GetCount() >= 3;
  }
  // A new object of the leader shown as strName, or null.
  std::unique_ptr<CMeasurement> MakeMeasurement(const QString& strName) const
  {
    const CMeasLeaderRegistry& leaders = m_pDoc->GetLeaders();
    for (int i = 0; i < leaders.GetCount(); ++i) {
      quint16 nLeaderId = 0;
      QString strLeader;
      if (leaders.GetInfo(i, nLeaderId, strLeader) && strLeader == strName)
        return std::unique_ptr<CMeasurement>(leaders.CreateInstance(nLeaderId));
    }
    return nullptr;
  }

  CRecordingPrompt m_prompt;
  std::unique_ptr<CMainFrame> m_pFrame;
  std::unique_ptr<CWevoDoc> m_pDoc;
  CSimBus m_bus;
};

// Called with the window while it is on the screen.
using FnLook = std::function<void(QWidget*)>;

struct CCatalogEntry
{
  const char* m_pszName;
  // A dialog, as opposed to a panel, a toolbar or a window of the program's own frame.
  bool m_bDialog;
  // Makes the window, shows it, hands it to fnLook and closes it; false when it never came up.
  std::function<bool(CCatalogFixture&, const FnLook&)> m_fnOpen;
};

// Runs fnOpen, which shows a modal dialog and returns when it closes; the dialog goes to fnLook
// once it is on the screen and is then cancelled.
inline bool LookAtModal(const FnLook& fnLook, const std::function<void()>& fnOpen)
{
  bool bSeen = false;
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&bSeen, &fnLook] {
    auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (bSeen || !pDialog || !pDialog->isVisible())
      return;
    bSeen = true;
    fnLook(pDialog);
    pDialog->reject();
  });
  timer.start();
  fnOpen();
  return bSeen;
}

// Shows pWindow, a window of its own, and hands it to fnLook.
inline bool LookAtShown(QWidget* pWindow, const FnLook& fnLook)
{
  pWindow->show();
  fnLook(pWindow);
  pWindow->hide();
  return true;
}

// Runs a leader's own settings dialog.
inline bool LookAtLeader(CCatalogFixture& f, const QString& strLeader, const FnLook& fnLook)
{
  const std::unique_ptr<CMeasurement> pMeasurement = f.MakeMeasurement(strLeader);
  if (!pMeasurement)
    return false;
  pMeasurement->m_strName = strLeader;
  return LookAtModal(fnLook, [&] { pMeasurement->Configure(); });
}

inline QList<CCatalogEntry> WindowCatalog()
{
  return {
      {"front panel", false,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CScaleDisplayForm form(nullptr);
         return LookAtShown(&form, fnLook);
       }},
      {"main toolbar", false,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         auto* pToolBar = f.m_pFrame->findChild<QToolBar*>(QStringLiteral("toolBar"));
         if (pToolBar)
           fnLook(pToolBar);
         return pToolBar != nullptr;
       }},
      {"Settings", true,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         CSerialPageValues values;
         values.m_strPortName = f.m_bus.SlavePath();
         CConfigPropSht sheet(f.m_pDoc.get(), values);
         return LookAtShown(&sheet, fnLook);
       }},
      {"Automatic detection", true,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         CSerialPageValues values;
         values.m_strPortName = f.m_bus.SlavePath();
         values.m_nBaudRate = 9600;
         values.m_nReplyTimeout = 50;
         values.m_nEolDelay = 50;
         CSerialConfigDlg page(&f.m_pDoc->GetScaleTable(), values);
         page.show();
         auto* pDetect = page.findChild<QPushButton*>(QStringLiteral("buttonAutodetect"));
         return pDetect && LookAtModal(fnLook, [pDetect] { pDetect->click(); });
       }},
      {"Scale properties", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CScalePropDlg dialog({QStringLiteral("01"), QStringLiteral("02")}, 1, QStringLiteral("Hopper"), 500,
                              true);
         return LookAtShown(&dialog, fnLook);
       }},
      {"Output properties", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         COutputPropDlg dialog(nullptr);
         return LookAtShown(&dialog, fnLook);
       }},
      {"Measurement properties", true,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         CMeasPropDlg dialog(nullptr, &f.m_pDoc->GetLeaders());
         return LookAtShown(&dialog, fnLook);
       }},
      {"File output properties", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CFileOutputDlg dialog(QStringLiteral("Log"), QStringLiteral("weighings.log"));
         return LookAtShown(&dialog, fnLook);
       }},
      {"Serial line output properties", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CSerialOutput output;
         CSerialOutputDlg dialog(output);
         return LookAtShown(&dialog, fnLook);
       }},
      {"Printer output properties", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CPrinterOutput output;
         CPrinterOutputDlg dialog(output);
         return LookAtShown(&dialog, fnLook);
       }},
      {"Display output properties", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CDisplayOutput output;
         CDisplayOutputDlg dialog(output);
         return LookAtShown(&dialog, fnLook);
       }},
      {"display output window", false,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         CDisplayOutputWnd window(f.m_pFrame.get());
         window.Show();
         auto* pWindow = f.m_pFrame->findChild<QDialog*>(QStringLiteral("displayOutputWindow"));
         if (pWindow)
           fnLook(pWindow);
         return pWindow != nullptr;
       }},
      {"Send direct command", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CDirectCommandDlg dialog;
         dialog.SetValues(QStringLiteral("V"), -1);
         return LookAtShown(&dialog, fnLook);
       }},
      {"Limits", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CLimitsDlg dialog;
         return LookAtShown(&dialog, fnLook);
       }},
      {"Statistics", false,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         CStatisticsWnd* pWindow = CStatisticsWnd::ShowFor(f.m_pDoc.get(), 0, nullptr);
         return LookAtShown(pWindow, fnLook);
       }},
      {"Indicators", false,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         CIndicatorsWnd window(f.m_pDoc.get(), QStringLiteral("line.rv3"));
         return LookAtShown(&window, fnLook);
       }},
      {"Events", false,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         CEventsWnd window(f.m_pDoc.get(), QStringLiteral("line.rv3"));
         return LookAtShown(&window, fnLook);
       }},
      {"About", true,
       [](CCatalogFixture&, const FnLook& fnLook) {
         CAboutBox dialog;
         return LookAtShown(&dialog, fnLook);
       }},
      {"Weighing log properties", true,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         return LookAtLeader(f, QStringLiteral("Weighing log"), fnLook);
       }},
      {"Records properties", true,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         return LookAtLeader(f, QStringLiteral("Records"), fnLook);
       }},
      {"MQTT publisher properties", true,
       [](CCatalogFixture& f, const FnLook& fnLook) {
         return LookAtLeader(f, QStringLiteral("MQTT publisher"), fnLook);
       }},
  };
}

// The rows of a test's table: one per window of the catalog (per dialog when bDialogsOnly), each
// with the entry's place in the column nEntry.
inline void AddCatalogRows(bool bDialogsOnly)
{
  QTest::addColumn<int>("nEntry");
  const QList<CCatalogEntry> catalog = WindowCatalog();
  for (int i = 0; i < catalog.size(); ++i) {
    if (catalog.at(i).m_bDialog || !bDialogsOnly)
      QTest::newRow(catalog.at(i).m_pszName) << i;
  }
}
