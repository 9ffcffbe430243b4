#pragma once

#include <QWidget>

class CHistogramChart;
class CStatisticsFigures;
class CStatisticsModel;
class CTrendChart;
class CWevoDoc;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QTimer;

// A document's Statistics window: the indicator and the lot or time range at the top, the trend of
// the net weights with the limit lines, the histogram and the figures with the rules' verdicts,
// following new records while it is shown. The lot can be changed here; the rows shown go out as
// CSV and the view as a one-page PDF lot report.
class CStatisticsWnd : public QWidget
{
  Q_OBJECT

public:
  // How often a shown window looks for new records.
  static constexpr int STATS_REFRESH_MS = 1000;

  // The window of pDoc, made on first use and shown for nAddress (0: keeps its indicator, or takes
  // the first configured one).
  static CStatisticsWnd* ShowFor(CWevoDoc* pDoc, int nAddress, QWidget* pParent);
  ~CStatisticsWnd() override;

  CStatisticsModel& GetModel() const { return *m_pModel; }
  // Chooses the indicator shown.
  void SelectAddress(int nAddress);
  // Writes the rows shown as CSV, or the lot report as PDF; false with the reason in strError.
  bool ExportCsv(const QString& strPath, QString& strError) const;
  bool ExportPdf(const QString& strPath, QString& strError) const;
  // Starts a new lot now (as the "New lot" button does, without asking).
  bool StartLot(const QString& strLot);

protected:
  void showEvent(QShowEvent* pEvent) override;
  void hideEvent(QHideEvent* pEvent) override;

private:
  CStatisticsWnd(CWevoDoc* pDoc, QWidget* pParent);
  void FillAddresses();
  void FillLots();
  void ApplySelection();
  void OnChanged();
  void OnNewLot();
  void OnExportCsv();
  void OnExportPdf();
  QString GetIndicatorText() const;

  CWevoDoc* m_pDoc;
  CStatisticsModel* m_pModel;
  QComboBox* m_pAddress;
  QComboBox* m_pLot;
  QCheckBox* m_pRange;
  QDateTimeEdit* m_pFrom;
  QDateTimeEdit* m_pTo;
  QLabel* m_pStatus;
  CTrendChart* m_pTrend;
  CHistogramChart* m_pHistogram;
  CStatisticsFigures* m_pFigures;
  QTimer* m_pTimer;
  bool m_bFilling = false;
};
