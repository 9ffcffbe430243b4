/*
 * Checks the two hooks a user interface registers with COutputDialogs: a dialog for each kind of
 * output, run by Configure, and a factory that gives display outputs their windows. Counting
 * dialogs and recording windows take the place of real ones, so no GUI is needed. Registrations
 * outlive a test function while the registered objects are its locals, so cleanup() has to
 * withdraw them after each test.
 */
#include "core/doc/Archive.h"
#include "core/output/DisplayOutput.h"
#include "core/output/DisplayOutputWindowFactory.h"
#include "core/output/FileOutput.h"
#include "core/output/OutputDialogs.h"
#include "core/output/OutputFactory.h"
#include "core/output/OutputMap.h"
#include "core/output/PrinterOutput.h"
#include "core/output/SerialOutput.h"
#include "tests/core/output/RecordingWindow.h"

#include <QBuffer>
#include <QTest>
#include <memory>

namespace {

// Counts its runs and answers with a fixed result, so a test sees which kind's dialog ran.
template <class TOutput> class CCountingDialog : public COutputDialog<TOutput>
{
public:
  explicit CCountingDialog(int nResult) : m_nResult(nResult) {}
  int Run(TOutput& output) override
  {
    m_pLastOutput = &output;
    ++m_nRuns;
    return m_nResult;
  }
  // Handed back by Run, so a test can give one kind an answer that differs from the others.
  int m_nResult;
  int m_nRuns = 0;
  const TOutput* m_pLastOutput = nullptr;
};

class CRecordingWindowFactory : public CDisplayOutputWindowFactory
{
public:
  std::unique_ptr<CDisplayOutputWindow> CreateDisplayWindow() override
  {
    auto pWindow = std::make_unique<CRecordingWindow>();
    // The list borrows the pointer before ownership goes to the caller. An entry is good only
    // while the output that received the window lives.
    m_windows << pWindow.get();
    return pWindow;
  }
  QList<CRecordingWindow*> m_windows;
};

} // namespace

class TestOutputDialogs : public QObject
{
  Q_OBJECT

private slots:
  void cleanup()
  {
    // The cast names the kind to clear, which a plain nullptr could not. QTest calls this slot
    // even after a failed check.
    COutputDialogs::Register(static_cast<COutputDialog<CFileOutput>*>(nullptr));
    COutputDialogs::Register(static_cast<COutputDialog<CSerialOutput>*>(nullptr));
    COutputDialogs::Register(static_cast<COutputDialog<CPrinterOutput>*>(nullptr));
    COutputDialogs::Register(static_cast<COutputDialog<CDisplayOutput>*>(nullptr));
    COutputDialogs::RegisterWindowFactory(nullptr);
  }

  void configureRunsTheDialogOfItsOwnKind()
  {
    CCountingDialog<CFileOutput> file(0);
    CCountingDialog<CSerialOutput> serial(-1);
    CCountingDialog<CPrinterOutput> printer(0);
    CCountingDialog<CDisplayOutput> display(0);
    COutputDialogs::Register(&file);
    COutputDialogs::Register(&serial);
    COutputDialogs::Register(&printer);
    COutputDialogs::Register(&display);
    for (int nType : {OUTPUT_TYPE_FILE, OUTPUT_TYPE_SERIAL, OUTPUT_TYPE_PRINTER, OUTPUT_TYPE_DISPLAY}) {
      std::unique_ptr<COutput> pOutput = CreateOutput(nType);
      // Only the serial dialog answers -1, so the result shows both that the right dialog ran and
      // that Configure passes its answer on.
      QCOMPARE(pOutput->Configure(), nType == OUTPUT_TYPE_SERIAL ? -1 : 0);
    }
    QCOMPARE(file.m_nRuns, 1);
    QCOMPARE(serial.m_nRuns, 1);
    QCOMPARE(printer.m_nRuns, 1);
    QCOMPARE(display.m_nRuns, 1);

    // Without a registered dialog nothing is shown and nothing changes.
    COutputDialogs::Register(static_cast<COutputDialog<CSerialOutput>*>(nullptr));
    CSerialOutput output;
    // The result is 0 and not the -1 of the dialog registered before, so that dialog is really out
    // of use.
    QCOMPARE(output.Configure(), 0);
    QCOMPARE(serial.m_nRuns, 1);
  }

  void everyDisplayOutputGetsAWindow()
  {
    CRecordingWindowFactory factory;
    COutputDialogs::RegisterWindowFactory(&factory);
    std::unique_ptr<COutput> pMade = CreateOutput(OUTPUT_TYPE_DISPLAY);
    QCOMPARE(factory.m_windows.size(), 1);
    auto* pDisplay = static_cast<CDisplayOutput*>(pMade.get());
    QCOMPARE(pDisplay->GetWindow(), factory.m_windows.first());
    pDisplay->m_strName = QStringLiteral("Screen");
    pDisplay->SetTitle(QStringLiteral("Weights"));
    // Set on the window alone, as if a user had dragged it; storing has to fetch it from there.
    factory.m_windows.first()->m_offset = QPoint(100, 50);

    // A loaded display output has its window with the stored caption and position.
    COutputMap stored;
    // The map takes over the output, so pMade must let go of it or it would be deleted twice.
    QVERIFY(stored.Add(pMade.release()));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
      // The block ends the archive before the buffer under it is closed.
      CArchive ar(&buffer, ARCHIVE_STORE);
      stored.Serialize(ar);
    }
    buffer.close();
    // Opening again starts at the first byte, so loading reads what was just stored.
    buffer.open(QIODevice::ReadOnly);
    COutputMap loaded;
    CArchive ar(&buffer, ARCHIVE_LOAD);
    loaded.Serialize(ar);
    // One window for the output made above and one for the loaded output.
    QCOMPARE(factory.m_windows.size(), 2);
    CRecordingWindow* pWindow = factory.m_windows.last();
    QCOMPARE(static_cast<CDisplayOutput*>(loaded.Find(QStringLiteral("Screen")))->GetWindow(), pWindow);
    QCOMPARE(pWindow->m_strCaption, QStringLiteral("Weights"));
    QCOMPARE(pWindow->m_offset, QPoint(100, 50));
    QVERIFY(!pWindow->m_bVisible);

    // Other kinds get none.
    CreateOutput(OUTPUT_TYPE_FILE);
    QCOMPARE(factory.m_windows.size(), 2);
  }
};

QTEST_GUILESS_MAIN(TestOutputDialogs)
#include "tst_outputdialogs.moc"
