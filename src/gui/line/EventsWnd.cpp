/*
 * Shows a document's event log in a dockable table and exports its rows as text. CEventsModel
 * feeds the view, and both copying and saving take their lines from its RowText rather than from
 * the cells, so they agree with each other. Copying goes through SelectedText to the clipboard;
 * saving asks for a path, calls SaveText and reports a failure. The constructor reads the log from
 * pDoc, which must not be null.
 */
#include "gui/line/EventsWnd.h"

#include "core/doc/WevoDoc.h"
#include "gui/app/DesktopPrompt.h"
#include "gui/app/GuiStrings.h"
#include "gui/line/EventsModel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QSaveFile>
#include <QScrollBar>
#include <QTableView>

CEventsWnd::CEventsWnd(CWevoDoc* pDoc, const QString& strDocTitle, QWidget* pParent)
    : QDockWidget(pParent), m_pDoc(pDoc), m_pModel(new CEventsModel(&pDoc->GetEvents(), this)),
      m_pView(new QTableView)
{
  setObjectName(QStringLiteral("eventsWnd"));
  SetDocTitle(strDocTitle);
  m_pView->setObjectName(QStringLiteral("eventsView"));
  m_pView->setModel(m_pModel);
  m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pView->setWordWrap(false);
  m_pView->verticalHeader()->hide();
  m_pView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_pView->verticalHeader()->setDefaultSectionSize(m_pView->fontMetrics().height() + 6);
  m_pView->horizontalHeader()->setStretchLastSection(true);
  const QFontMetrics metrics = m_pView->fontMetrics();
  // Wide enough for an event of another day, which shows its date.
  m_pView->setColumnWidth(EVENTS_COL_TIME,
                          metrics.horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
  m_pView->setWhatsThis(GuiString(IDS_WHATSTHIS_EVENTS));
  // The view's own actions form its context menu, so adding the two actions below is enough to
  // fill it.
  m_pView->setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* pCopy = new QAction(GuiString(IDS_EVENTS_COPY), m_pView);
  pCopy->setObjectName(QStringLiteral("actionCopyEvents"));
  pCopy->setShortcut(QKeySequence::Copy);
  // Ctrl+C works only while the table itself has the focus, so it does not compete with a Copy
  // action elsewhere in the window.
  pCopy->setShortcutContext(Qt::WidgetShortcut);
  auto* pSave = new QAction(GuiString(IDS_EVENTS_SAVE), m_pView);
  pSave->setObjectName(QStringLiteral("actionSaveEvents"));
  m_pView->addActions({pCopy, pSave});
  connect(pCopy, &QAction::triggered, this, &CEventsWnd::CopySelection);
  connect(pSave, &QAction::triggered, this, &CEventsWnd::AskAndSave);
  // The newest entry stays in view while the user has not scrolled away from the end.
  connect(m_pModel, &QAbstractItemModel::rowsInserted, this, [this] {
    // The slack of 1 allows for a maximum that has already grown by the new row. Where the bar
    // counts rows, a view at the end at 40 still passes when the maximum becomes 41.
    if (m_pView->verticalScrollBar()->value() >= m_pView->verticalScrollBar()->maximum() - 1)
      m_pView->scrollToBottom();
  });
  setWidget(m_pView);
}

void CEventsWnd::SetDocTitle(const QString& strDocTitle)
{
  setWindowTitle(GuiString(IDS_EVENTS_TITLE).arg(strDocTitle));
}

QString CEventsWnd::SelectedText() const
{
  QList<int> rows;
  for (const QModelIndex& index : m_pView->selectionModel()->selectedRows())
    rows << index.row();
  // The selection model does not promise the rows in list order, so they are sorted first.
  std::sort(rows.begin(), rows.end());
  QStringList lines;
  for (int nRow : rows)
    lines << m_pModel->RowText(nRow);
  // Each line ends in a newline, the last one too; no selection gives an empty text and not a lone
  // newline, which CopySelection tests for.
  return lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CEventsWnd::SaveText(const QString& strPath, QString& strError) const
{
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed save
  // leaves an existing file as it was.
  QSaveFile file(strPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
    strError = file.errorString();
    return false;
  }
  for (int nRow = 0; nRow < m_pModel->rowCount(); ++nRow) {
    if (file.write((m_pModel->RowText(nRow) + QLatin1Char('\n')).toUtf8()) < 0)
      break;
  }
  if (!file.commit()) {
    strError = file.errorString();
    return false;
  }
  return true;
}

void CEventsWnd::CopySelection() const
{
  const QString strText = SelectedText();
  // With nothing selected the clipboard keeps what it holds.
  if (!strText.isEmpty())
    QApplication::clipboard()->setText(strText);
}

void CEventsWnd::AskAndSave()
{
  const QString strPath = QFileDialog::getSaveFileName(this, GuiString(IDS_EVENTS_SAVE_TITLE), QString(),
                                                       GuiString(IDS_TEXT_FILE_FILTER));
  // An empty path means the user cancelled.
  if (strPath.isEmpty())
    return;
  QString strError;
  // Both texts are filled in by one arg call, so a "%2" inside the path is not taken for a
  // placeholder.
  if (!SaveText(strPath, strError))
    CDesktopPrompt::Show(window(), QMessageBox::Critical, GuiString(IDS_APP_TITLE),
                         GuiString(IDS_EVENTS_SAVE_FAILED).arg(strPath, strError));
}
