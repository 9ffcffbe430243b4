#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CDocDialogs;
class CPrompt;
class CScaleViewFactory;
class CTerminalFrame;
class CWevoDoc;
class QMdiArea;

// The documents' own template: each document opened or made here gets its terminal window in the
// main frame's window area, which is the document's life: closing one closes the other. It also
// names new documents ("Scales1", "Scales2", ...) and asks before a modified one is closed.
// Ends the name of the copy that keeps a document's unsaved changes when a signal ends the program.
constexpr const char* GUI_RECOVERY_SUFFIX = ".recovered.rv3";

class CTerminalTemplate : public QObject
{
  Q_OBJECT

public:
  // Asks for the path a document is saved to, given its title; "" when the user cancelled.
  using PathChooser = std::function<QString(const QString& strTitle)>;

  CTerminalTemplate(QMdiArea* pArea, CPrompt* pPrompt, CDocDialogs* pDialogs, CScaleViewFactory* pViews,
                    QStringList pluginPatterns, QObject* pParent = nullptr);
  ~CTerminalTemplate() override;

  void SetPathChooser(PathChooser chooser) { m_chooser = std::move(chooser); }

  // File New: the document's Settings step first; null when it was cancelled, and nothing is left.
  CWevoDoc* NewDocument();
  // File Open: the document of strPath, activated when it is open already; null when it cannot be
  // loaded, after the reason was shown.
  CWevoDoc* OpenDocumentFile(const QString& strPath);
  // File Save: to the document's path, or Save As when it has none. False when not saved.
  bool SaveDocument(CWevoDoc* pDoc);
  bool SaveDocumentAs(CWevoDoc* pDoc);
  // "Save changes to ...?" for a modified document: true unless the user cancelled or saving failed.
  bool SaveModified(CWevoDoc* pDoc);
  // Closes pDoc after SaveModified: the line finishes first, then the windows and the document go.
  // False when the user kept it open.
  bool CloseDocument(CWevoDoc* pDoc);
  // Asks for every modified document first, then closes them all; false (and nothing closed)
  // when the user cancelled.
  bool CloseAllDocuments();
  // Closes every document without a question, as a signal to end the program asks: the line of
  // each finishes its exchange first. A document with unsaved changes is first written to a
  // recovery copy beside its file ("plant.recovered.rv3"; an untitled one in the state folder),
  // its own file left as last saved. One line per such document, saying where it went.
  QStringList CloseAllKeepingChanges();
  // Where the unsaved changes of pDoc go in CloseAllKeepingChanges.
  QString GetRecoveryPath(const CWevoDoc* pDoc) const;

  QList<CWevoDoc*> GetDocuments() const;
  // "Scales1" for a new document, else the file's name.
  QString GetTitle(const CWevoDoc* pDoc) const;
  CTerminalFrame* GetTerminalFrame(const CWevoDoc* pDoc) const;

signals:
  // A document came or went, or its title changed.
  void DocumentsChanged();
  // A file was opened or saved under strPath: the recent-file list takes it.
  void FileUsed(const QString& strPath);
  // A document's report for the status bar (an output that failed or works again, the line lost,
  // back or refused).
  void StatusReport(const QString& strText);

private:
  struct CEntry;
  CEntry* CreateEntry();
  CEntry* FindEntry(const CWevoDoc* pDoc) const;
  void ShowTerminal(CEntry* pEntry);
  void DestroyEntry(CEntry* pEntry);
  void SetTitle(CEntry* pEntry, const QString& strTitle);
  QString DescribeLoadError(const CWevoDoc& doc, const QString& strPath) const;
  // The framework's save-failed box, naming the file and the system's reason.
  void ReportSaveError(const CWevoDoc& doc, const QString& strPath) const;

  QMdiArea* m_pArea;
  CPrompt* m_pPrompt;
  CDocDialogs* m_pDialogs;
  CScaleViewFactory* m_pViews;
  QStringList m_pluginPatterns;
  PathChooser m_chooser;
  int m_nUntitledCount = 0;
  std::vector<std::unique_ptr<CEntry>> m_entries;
};
