/*
 * Shows a document's line health as a dockable table with one row for each address the model
 * holds. The constructor ties CIndicatorsModel to the document's health data and sets row height
 * and column widths once from the font. GetFullSize builds on those same widths and that height,
 * and activating a row emits IndicatorActivated. The document is read at construction and passed
 * on with the signal, so it must not be null and must outlive the window's use of it.
 */
#include "gui/line/IndicatorsWnd.h"

#include "core/doc/WevoDoc.h"
#include "core/health/IndicatorHealth.h"
#include "gui/app/GuiStrings.h"
#include "gui/line/IndicatorsModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

CIndicatorsWnd::CIndicatorsWnd(CWevoDoc* pDoc, const QString& strDocTitle, QWidget* pParent)
    : QDockWidget(pParent), m_pDoc(pDoc), m_pModel(new CIndicatorsModel(&pDoc->GetHealth(), this)),
      m_pView(new QTableView)
{
  setObjectName(QStringLiteral("indicatorsWnd"));
  SetDocTitle(strDocTitle);
  m_pView->setObjectName(QStringLiteral("indicatorsView"));
  m_pView->setModel(m_pModel);
  m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pView->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pView->setAlternatingRowColors(true);
  m_pView->setWordWrap(false);
  m_pView->verticalHeader()->hide();
  // Rows of one height drawn without measuring each, so that 99 rows stay cheap.
  m_pView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_pView->verticalHeader()->setDefaultSectionSize(m_pView->fontMetrics().height() + 6);
  m_pView->setWhatsThis(GuiString(IDS_WHATSTHIS_INDICATORS));
  // Wide enough for the texts the columns take, measured once.
  const QFontMetrics metrics = m_pView->fontMetrics();
  m_pView->setColumnWidth(INDICATORS_COL_ADDRESS,
                          metrics.horizontalAdvance(GuiString(IDS_INDICATORS_COL_ADDRESS)) + 16);
  // Names have no fixed length, so the column gets room for twelve wide letters.
  m_pView->setColumnWidth(INDICATORS_COL_NAME, metrics.horizontalAdvance(QStringLiteral("M")) * 12);
  m_pView->setColumnWidth(INDICATORS_COL_STATE,
                          metrics.horizontalAdvance(CIndicatorHealth::StateText(HEALTH_COMM_ERROR)) + 16);
  m_pView->setColumnWidth(INDICATORS_COL_SINCE, metrics.horizontalAdvance(QStringLiteral("00:00:00")) + 24);
  // The heading ids must run in column order from IDS_INDICATORS_COL_ADDRESS:
  // INDICATORS_COL_LAST_REPLY is 4 and takes that id plus 4. A column put into the enum needs its
  // string at the same place.
  for (int nColumn = INDICATORS_COL_LAST_REPLY; nColumn < INDICATORS_COL_COUNT; ++nColumn)
    m_pView->setColumnWidth(nColumn,
                            metrics.horizontalAdvance(GuiString(IDS_INDICATORS_COL_ADDRESS + nColumn)) + 16);
  setWidget(m_pView);
  // An address alone does not say which line it belongs to, so the document goes with it.
  connect(m_pView, &QTableView::activated, this, [this](const QModelIndex& index) {
    emit IndicatorActivated(m_pDoc, m_pModel->GetAddress(index.row()));
  });
}

// Gives the window size at which nRows rows and all columns fit without scrolling. With a frame of
// 1, a header of 24 and rows of 20, ten rows need 2 + 24 + 200 = 226 pixels, plus what surrounds
// the view.
QSize CIndicatorsWnd::GetFullSize(int nRows) const
{
  // Room for the vertical scroll bar is counted even when the rows would not need one.
  int nWidth = 2 * m_pView->frameWidth() + m_pView->verticalScrollBar()->sizeHint().width();
  for (int nColumn = 0; nColumn < INDICATORS_COL_COUNT; ++nColumn)
    nWidth += m_pView->columnWidth(nColumn);
  const int nHeight = 2 * m_pView->frameWidth() + m_pView->horizontalHeader()->sizeHint().height() +
                      nRows * m_pView->verticalHeader()->defaultSectionSize();
  // A docked window's size counts its title bar, which the last row would give way to.
  const QSize chrome = (size() - m_pView->size()).expandedTo(QSize(0, 0));
  // The surroundings were held at 0 or more, since a window not yet laid out can be smaller than
  // its view and would otherwise shrink the result.
  return QSize(nWidth, nHeight) + chrome;
}

void CIndicatorsWnd::SetDocTitle(const QString& strDocTitle)
{
  setWindowTitle(GuiString(IDS_INDICATORS_TITLE).arg(strDocTitle));
}
